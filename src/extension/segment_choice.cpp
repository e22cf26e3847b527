// The kernels' segment-choice rule for Python callers that pick segments
// themselves (routes for the planetary evaluator), so that they choose as
// the native evaluators do.
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/ephemeris/segment_choice.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

void register_segment_choice(py::module_& m) {
    m.def(
        "serving_segment",
        [](const std::vector<std::pair<double, double>>& coverages, double jd_tdb) -> std::optional<std::size_t> {
            const std::size_t i =
                kn::serving_segment_index(coverages.size(), jd_tdb, [&](std::size_t k) { return coverages[k]; });
            if (i == coverages.size()) return std::nullopt;
            return i;
        },
        py::arg("coverages"), py::arg("jd_tdb"),
        "Which of a body's segments serves an epoch: the rule of every evaluator of this package.\n"
        "\n"
        "A kernel may cover one body (relative to one centre) with several segments, as JPL's long\n"
        "ephemerides do; the segment that serves an epoch is the last one in file order whose\n"
        "inclusive coverage holds it (later segments have priority, as in NAIF's readers).\n"
        "\n"
        "Args:\n"
        "    coverages: the segments' (start, end) coverages, Julian days TDB, in file order.\n"
        "    jd_tdb: the epoch, Julian day TDB.\n"
        "\n"
        "Returns:\n"
        "    The index of the serving segment in coverages, or None when none covers the epoch\n"
        "    (or it is not a number).\n"
        "\n"
        "Raises:\n"
        "    TypeError: coverages is not a sequence of pairs of floats.");
}

}  // namespace kelda::extension
