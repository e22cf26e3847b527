// The occultation search; it runs with the interpreter lock released.
#include <stdexcept>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/eclipses/occultations.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

void register_occultations(py::module_& m) {
    py::class_<kn::OccultationEvent>(m, "OccultationEvent")
        .def_readonly("t_mid", &kn::OccultationEvent::t_mid)
        .def_readonly("separation_min", &kn::OccultationEvent::separation_min)
        .def_readonly("t_start", &kn::OccultationEvent::t_start)
        .def_readonly("t_end", &kn::OccultationEvent::t_end)
        .def_readonly("is_total", &kn::OccultationEvent::is_total);

    // None for an evaluator is refused before any work with a RuntimeError
    // without message, the failure of a reference argument that callers of
    // this function have always met (the binding library now reports such an
    // argument as a TypeError instead).
    m.def(
        "find_occultations",
        [](const kn::EvaluatorPtr& target1, double r1_km, const kn::EvaluatorPtr& target2, double r2_km,
           const kn::EvaluatorPtr& observer, double a, double b, double dt) {
            if (!target1 || !target2 || !observer) throw std::runtime_error("");
            return without_gil(
                [&] { return kn::find_occultations(*target1, r1_km, *target2, r2_km, *observer, a, b, dt); });
        },
        py::arg("target1"), py::arg("r1_km"), py::arg("target2"), py::arg("r2_km"), py::arg("observer"), py::arg("a"),
        py::arg("b"), py::arg("dt"));
}

}  // namespace kelda::bindings
