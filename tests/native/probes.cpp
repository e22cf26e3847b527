// _kelda_native_probes: core routines that the public module uses internally
// but does not expose, bound for the tests that compare them with their
// reference implementations. Not installed; built beside _kelda_native.
#include <pybind11/pybind11.h>

#include "native/time/precession.hpp"

namespace py = pybind11;
namespace kn = kelda::native;

namespace {

int* volatile planted_leak_sink;  // see planted_leak

py::list rows(const kn::Mat3& m) {
    py::list out;
    for (const auto& row : m.data) out.append(py::make_tuple(row[0], row[1], row[2]));
    return out;
}

}  // namespace

PYBIND11_MODULE(_kelda_native_probes, m) {
    m.def("bias_precession_matrix", [](double jd_tt) { return rows(kn::bias_precession_matrix(jd_tt)); },
          py::arg("jd_tt"));
    m.def(
        "nutation_matrix",
        [](double eps_a, double dpsi, double deps) { return rows(kn::nutation_matrix(eps_a, dpsi, deps)); },
        py::arg("mean_obliquity_rad"), py::arg("dpsi_rad"), py::arg("deps_rad"));
    // Loses 400 bytes on purpose: the leak job runs it once to show that its
    // report rule recognises a leak made by our code.
    m.def("planted_leak", [] {
        planted_leak_sink = new int[100];
        planted_leak_sink = nullptr;
    });
}
