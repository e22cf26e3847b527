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

// A new list of the six values, built with the C API directly: batches
// build one per epoch, and this is most of their cost.
PyObject* new_state_list(const kn::StateVector& s) {
    PyObject* row = PyList_New(6);
    if (row == nullptr) throw py::error_already_set();
    for (std::size_t i = 0; i < 6; ++i) {
        PyObject* value = PyFloat_FromDouble(s[i]);
        if (value == nullptr) {
            Py_DECREF(row);
            throw py::error_already_set();
        }
        PyList_SET_ITEM(row, static_cast<Py_ssize_t>(i), value);
    }
    return row;
}

py::list state_list(const kn::StateVector& s) { return py::reinterpret_steal<py::list>(new_state_list(s)); }

// Pauses the cyclic garbage collector while a large result is built: the
// rows hold only floats and cannot form cycles, and a collection every few
// hundred new lists would traverse the growing result again and again.
class CollectorPause {
public:
    CollectorPause() : was_enabled_(PyGC_Disable() != 0) {}
    ~CollectorPause() {
        if (was_enabled_) PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    bool was_enabled_;
};

py::list state_rows(const std::vector<kn::StateVector>& states) {
    const CollectorPause pause;
    PyObject* rows = PyList_New(static_cast<Py_ssize_t>(states.size()));
    if (rows == nullptr) throw py::error_already_set();
    py::list out = py::reinterpret_steal<py::list>(rows);  // releases the rows built so far on failure
    for (std::size_t i = 0; i < states.size(); ++i) {
        PyList_SET_ITEM(rows, static_cast<Py_ssize_t>(i), new_state_list(states[i]));
    }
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
            return state_rows(states);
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
