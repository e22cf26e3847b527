// States on numpy arrays: epochs are read straight from the caller's buffer
// and states written straight into a new (n, 6) array, with the interpreter
// lock released for the whole loop and no Python objects in between.
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "extension/epoch_array.hpp"
#include "extension/registration.hpp"
#include "native/ephemeris/segment_chain.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

using Epochs = EpochArray;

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
    const std::vector<std::pair<double, std::vector<kn::SpkSegmentEvaluatorPtr>>>& links, std::string label) {
    std::vector<kn::SegmentLink> native;
    native.reserve(links.size());
    for (const auto& [sign, segments] : links) native.push_back({sign, segments});
    return std::make_shared<kn::SegmentChainEvaluator>(std::move(native), std::move(label));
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
        "The state of a body relative to another, summed from SPK segments at TDB epochs.\n"
        "\n"
        "States are km and km/day on the kernel's axes, whatever the segments' types. Each link\n"
        "adds (sign +1) or subtracts (sign -1) the state of one target relative to its centre;\n"
        "at an epoch a link uses the last of its segments that covers it.")
        .def(py::init(&make_chain), py::arg("links"), py::kw_only(), py::arg("label") = "",
             "Chain SPK segments into one evaluator.\n"
             "\n"
             "Args:\n"
             "    links: a list of (sign, [SpkSegmentEvaluator, ...]) with sign +1.0 or -1.0; the\n"
             "        segments of a link are one target and centre in file order.\n"
             "    label: what the chain gives, for example \"moon relative to earth, de421.bsp\": the\n"
             "        note of a coverage failure names it with the epoch and the coverage.\n"
             "\n"
             "Raises:\n"
             "    ValueError: a sign is not +1 or -1, or a link has no segments or a None segment.")
        .def_property_readonly("label", &kn::SegmentChainEvaluator::label, "What the chain gives, as built.")
        .def_property_readonly("start_jd", &kn::SegmentChainEvaluator::start_jd,
                               "First epoch every link covers, Julian day TDB.")
        .def_property_readonly("end_jd", &kn::SegmentChainEvaluator::end_jd, "Last epoch every link covers, Julian day TDB.")
        .def("states", &chain_states, py::arg("epochs"),
             "States at an array of epochs, read from its buffer and written into a new array.\n"
             "\n"
             "Args:\n"
             "    epochs: a 1-d array (or a float) of Julian days TDB.\n"
             "\n"
             "Returns:\n"
             "    A new array (len(epochs), 6): position (km) and velocity (km/day).\n"
             "\n"
             "Raises:\n"
             "    ValueError: epochs has more than one dimension, an epoch is not finite, or no\n"
             "        segment of a link covers it (the note names the label, the epoch as a date and\n"
             "        the link's coverage).");
    m.def("evaluate_states", &evaluate_states, py::arg("evaluator"), py::arg("epochs"),
          "States of any IEvaluator at an array of epochs, with the lock released for the loop.\n"
          "\n"
          "Args:\n"
          "    evaluator: the IEvaluator to evaluate.\n"
          "    epochs: a 1-d array (or a float) of Julian days in the evaluator's own time scale\n"
          "        (TT for TtToTdbEvaluator, TDB for SPK segments).\n"
          "\n"
          "Returns:\n"
          "    A new array (len(epochs), 6) in the evaluator's units (km and km/day for the\n"
          "    kernels' evaluators).\n"
          "\n"
          "Raises:\n"
          "    ValueError: evaluator is None, epochs has more than one dimension, or the evaluator\n"
          "        refuses an epoch.");
}

}  // namespace kelda::extension
