// The one-dimensional solvers on Python callables. The callables run with the
// interpreter lock held throughout; whatever they raise passes through.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "native/search/roots.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// A Python callable as a double(double) function object.
auto scalar(const py::function& f) {
    return [&f](double x) { return f(x).cast<double>(); };
}

}  // namespace

void register_root_finders(py::module_& m) {
    m.def(
        "brent_root",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            return kn::brent_root(scalar(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100);
    m.def(
        "brent_minimize",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            return kn::brent_minimize(scalar(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100);
    m.def(
        "newton_safe",
        [](const py::function& f, const py::function& df, double a, double b, double tol, int max_iter) {
            return kn::newton_safe(scalar(f), scalar(df), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("df"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100);
    m.def(
        "find_roots",
        [](const py::function& f, double a, double b, double dt, double tol) {
            return kn::find_roots(scalar(f), a, b, dt, tol);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12);
    m.def(
        "find_extrema",
        [](const py::function& f, double a, double b, double dt, double tol) {
            return kn::find_extrema(scalar(f), a, b, dt, tol);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12);
    m.def(
        "solve_light_time",
        [](const py::function& target_ephemeris, const kn::Vec3& observer_pos, double t_obs, double initial_tau,
           double tol, int max_iter) {
            const auto target = [&target_ephemeris](double t) { return target_ephemeris(t).cast<kn::Vec3>(); };
            return kn::solve_light_time(target, observer_pos, t_obs, initial_tau, tol, max_iter);
        },
        py::arg("target_ephemeris"), py::arg("observer_pos"), py::arg("t_obs"), py::arg("initial_tau") = 0.0,
        py::arg("tol") = 1e-12, py::arg("max_iter") = 10);
}

}  // namespace kelda::bindings
