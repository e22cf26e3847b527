// Failures that carry a note (which body, which epoch, which coverage) reach
// Python as the exception their kind maps to, with the note added, from every
// module's functions: a search of the engine that meets the end of a
// kernel's coverage deep inside its scan says where, as a direct evaluation
// does.
#include <exception>

#include "extension/registration.hpp"
#include "native/runtime/noted_error.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

void register_noted_errors(py::module_&) {
    // Global, so that the engine's own functions translate these too; tried
    // before the binding library's standard translation.
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const kn::NotedInvalidArgument& e) {
            PyErr_SetString(PyExc_ValueError, e.what());
            PyObject* raised = PyErr_GetRaisedException();
            PyObject* added = PyObject_CallMethod(raised, "add_note", "s", e.note().c_str());
            if (added == nullptr) {
                PyErr_Clear();  // a note that cannot be added leaves the failure as it is
            } else {
                Py_DECREF(added);
            }
            PyErr_SetRaisedException(raised);
        }
    });
}

}  // namespace kelda::extension
