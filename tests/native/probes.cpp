// _kelda_native_probes: core routines that the public module uses internally
// but does not expose, bound for the tests that compare them with their
// reference implementations. Not installed; built beside _kelda_native.
#include <pybind11/pybind11.h>

#include "native/time/nutation.hpp"
#include "native/time/precession.hpp"

namespace py = pybind11;
namespace kn = kelda::native;

namespace {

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
    m.def(
        "nutation_2000a_term_by_term",
        [](double jd_tt) {
            const kn::NutationAngles a = kn::nutation_2000a_term_by_term(jd_tt);
            return py::make_tuple(a.dpsi, a.deps);
        },
        py::arg("jd_tt"), "The registered series summed row by row with the C library's sine and cosine (radians).");
}
