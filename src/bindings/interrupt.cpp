// Ctrl-C for long native calls. The core polls a hook between units of work;
// the hook installed here takes the interpreter lock, runs the interpreter's
// signal handlers and, when one raised (KeyboardInterrupt from Ctrl-C), keeps
// that exception for this thread and tells the core to stop. The core then
// unwinds with kelda::native::Interrupted, which the translator below turns
// back into the kept exception.
#include "bindings/registration.hpp"

#include <atomic>
#include <utility>

#include "native/runtime/interrupt.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// Signal handlers run only on the interpreter's main thread.
std::atomic<unsigned long> g_main_thread{0};

// The exception raised by a signal handler during a native call of this thread.
thread_local PyObject* t_pending = nullptr;

bool interpreter_wants_stop() noexcept {
    if (PyThread_get_thread_ident() != g_main_thread.load(std::memory_order_relaxed)) return false;
    if (Py_IsFinalizing()) return false;
    py::gil_scoped_acquire gil;
    if (PyErr_CheckSignals() == 0) return false;
    Py_XDECREF(t_pending);
    t_pending = PyErr_GetRaisedException();
    return true;
}

}  // namespace

void install_interrupt_hook() {
    g_main_thread.store(py::module_::import("threading").attr("main_thread")().attr("ident").cast<unsigned long>(),
                        std::memory_order_relaxed);
    kn::set_interrupt_hook(&interpreter_wants_stop);
    py::register_exception_translator([](std::exception_ptr p) {
        try {
            if (p) std::rethrow_exception(p);
        } catch (const kn::Interrupted&) {
            if (PyObject* exc = std::exchange(t_pending, nullptr)) {
                PyErr_SetRaisedException(exc);
            } else {
                PyErr_SetNone(PyExc_KeyboardInterrupt);
            }
        }
    });
}

}  // namespace kelda::bindings
