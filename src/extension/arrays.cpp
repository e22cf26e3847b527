// States on numpy arrays: epochs are read straight from the caller's buffer
// and states written straight into a new (n, 6) array, with the interpreter
// lock released for the whole loop and no Python objects in between.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/evaluators/segment_chain.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

using Epochs = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::array_t<double> new_states(const Epochs& epochs) {
    if (epochs.ndim() > 1) throw std::invalid_argument("epochs must be a one-dimensional array");
    return py::array_t<double>({epochs.size(), py::ssize_t{6}});
}

// Any evaluator, through its own evaluate_batch.
py::array_t<double> evaluate_states(const kn::EvaluatorPtr& evaluator, const Epochs& epochs) {
    if (!evaluator) throw std::invalid_argument("evaluate_states requires an evaluator");
    py::array_t<double> out = new_states(epochs);
    static_assert(sizeof(kn::StateVector) == 6 * sizeof(double));
    auto* states = reinterpret_cast<kn::StateVector*>(out.mutable_data());
    const double* t = epochs.data();
    const auto n = static_cast<std::size_t>(epochs.size());
    {
        py::gil_scoped_release release;
        evaluator->evaluate_batch(t, n, states);
    }
    return out;
}

std::shared_ptr<kn::SegmentChainEvaluator> make_chain(
    const std::vector<std::pair<double, std::vector<kn::SpkSegmentEvaluatorPtr>>>& links) {
    std::vector<kn::SegmentLink> native;
    native.reserve(links.size());
    for (const auto& [sign, segments] : links) native.push_back({sign, segments});
    return std::make_shared<kn::SegmentChainEvaluator>(std::move(native));
}

py::array_t<double> chain_states(const kn::SegmentChainEvaluator& chain, const Epochs& epochs) {
    py::array_t<double> out = new_states(epochs);
    const double* t = epochs.data();
    double* o = out.mutable_data();
    const auto n = static_cast<std::size_t>(epochs.size());
    {
        py::gil_scoped_release release;
        chain.states(t, n, o);
    }
    return out;
}

}  // namespace

void register_arrays(py::module_& m) {
    py::class_<kn::SegmentChainEvaluator, kn::IEvaluator, std::shared_ptr<kn::SegmentChainEvaluator>>(
        m, "SegmentChainEvaluator",
        "The state of a body relative to another, summed from SPK segments: km and km/day on the\n"
        "kernel's axes at TDB Julian days, whatever the segment types. links is a list of\n"
        "(sign, [SpkSegmentEvaluator, ...]) with sign +1 or -1; at an epoch each link uses the last\n"
        "of its segments that covers it.")
        .def(py::init(&make_chain), py::arg("links"))
        .def_property_readonly("start_jd", &kn::SegmentChainEvaluator::start_jd,
                               "First TDB Julian day every link covers.")
        .def_property_readonly("end_jd", &kn::SegmentChainEvaluator::end_jd, "Last TDB Julian day every link covers.")
        .def("states", &chain_states, py::arg("epochs"),
             "States at a 1-d array of TDB Julian days: a new array (n, 6), km and km/day.");
    m.def("evaluate_states", &evaluate_states, py::arg("evaluator"), py::arg("epochs"),
          "States of any IEvaluator at a 1-d array of epochs: a new array (n, 6), in its units.");
}

}  // namespace kelda::extension
