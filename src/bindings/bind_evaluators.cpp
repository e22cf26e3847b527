// The evaluator tree: IEvaluator with its cached evaluate and batch, the
// in-memory interpolators, the time-scale adaptor, the combinators, the
// observer shift and the catalogue star. All held by shared ownership, so
// composites keep their operands alive; None for an operand arrives empty.
#include <vector>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/evaluators/composite_evaluators.hpp"
#include "native/evaluators/evaluator.hpp"
#include "native/evaluators/in_memory_evaluators.hpp"
#include "native/evaluators/observer_evaluators.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

py::list state_list(const kn::StateVector& s) {
    py::list out(6);
    for (std::size_t i = 0; i < 6; ++i) out[i] = py::float_(s[i]);
    return out;
}

}  // namespace

void register_ievaluator(py::module_& m) {
    py::class_<kn::IEvaluator, kn::EvaluatorPtr>(m, "IEvaluator")
        .def("evaluate",
             [](kn::IEvaluator& self, double epoch) {
                 return state_list(without_gil([&] { return self.evaluate(epoch); }));
             })
        .def("evaluate_batch", [](kn::IEvaluator& self, const std::vector<double>& epochs) {
            std::vector<kn::StateVector> states(epochs.size(), kn::StateVector{});
            without_gil([&] { self.evaluate_batch(epochs.data(), epochs.size(), states.data()); });
            py::list out(states.size());
            for (std::size_t i = 0; i < states.size(); ++i) out[i] = state_list(states[i]);
            return out;
        });
}

void register_tt_to_tdb_evaluator(py::module_& m) {
    py::class_<kn::TtToTdbEvaluator, kn::IEvaluator, std::shared_ptr<kn::TtToTdbEvaluator>>(m, "TtToTdbEvaluator")
        .def(py::init<kn::EvaluatorPtr>(), py::arg("raw_tdb_evaluator"))
        .def_static("convert", &kn::TtToTdbEvaluator::convert, py::arg("jd_tt"));
}

void register_chebyshev_evaluator(py::module_& m) {
    py::class_<kn::ChebyshevEvaluator, kn::IEvaluator, std::shared_ptr<kn::ChebyshevEvaluator>>(m,
                                                                                               "ChebyshevEvaluator")
        .def(py::init<double, double, std::int64_t, std::int64_t, std::int64_t, std::vector<double>>());
}

void register_type13_evaluator(py::module_& m) {
    auto cls = py::class_<kn::Type13Evaluator, kn::IEvaluator, std::shared_ptr<kn::Type13Evaluator>>(
        m, "Type13Evaluator");
    cls.def(py::init<std::vector<double>, std::vector<double>, std::int64_t>());
    m.attr("LagrangeEvaluator") = cls;
}

void register_composite_evaluators(py::module_& m) {
    py::class_<kn::RelativeEvaluator, kn::IEvaluator, std::shared_ptr<kn::RelativeEvaluator>>(m, "RelativeEvaluator")
        .def(py::init<kn::EvaluatorPtr, kn::EvaluatorPtr>());
    py::class_<kn::SumEvaluator, kn::IEvaluator, std::shared_ptr<kn::SumEvaluator>>(m, "SumEvaluator")
        .def(py::init<kn::EvaluatorPtr, kn::EvaluatorPtr>());
    py::class_<kn::NegateEvaluator, kn::IEvaluator, std::shared_ptr<kn::NegateEvaluator>>(m, "NegateEvaluator")
        .def(py::init<kn::EvaluatorPtr>());
}

void register_topocentric_and_fixed_star_evaluators(py::module_& m) {
    py::class_<kn::TopocentricEvaluator, kn::IEvaluator, std::shared_ptr<kn::TopocentricEvaluator>>(
        m, "TopocentricEvaluator")
        .def(py::init<kn::EvaluatorPtr, double, double, double>());
    py::class_<kn::FixedStarEvaluator, kn::IEvaluator, std::shared_ptr<kn::FixedStarEvaluator>>(m,
                                                                                               "FixedStarEvaluator")
        .def(py::init<double, double, double, double, double, double>(), py::arg("ra_deg"), py::arg("dec_deg"),
             py::arg("pmra_mas"), py::arg("pmdec_mas"), py::arg("parallax"), py::arg("rv"));
}

}  // namespace kelda::bindings
