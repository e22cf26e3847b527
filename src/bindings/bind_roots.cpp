// The one-dimensional solvers on Python callables. The callables run with the
// interpreter lock held throughout; whatever they raise passes through.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "native/ephemeris/light_time.hpp"
#include "native/math/roots.hpp"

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
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100,
        R"doc(Root of f in [a, b] by Brent's method.

Args:
    f: callable taking a float and returning a float; whatever it raises
        passes through.
    a: one end of the bracket (same unit as the root, e.g. a Julian day).
    b: the other end; f(a) and f(b) must not have the same sign.
    tol: absolute tolerance on both |f| and the bracket width (default 1e-12).
    max_iter: iteration limit (default 100); the best estimate so far is
        returned when it runs out.

Returns:
    float: the root.

Raises:
    RuntimeError: "brent_root: root not bracketed" when f(a)·f(b) > 0.)doc");
    m.def(
        "brent_minimize",
        [](const py::function& f, double a, double b, double tol, int max_iter) {
            return kn::brent_minimize(scalar(f), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100,
        R"doc(Abscissa of a minimum of f in [a, b] by Brent's method.

Golden-section search with parabolic steps; for a maximum, minimise −f.

Args:
    f: callable taking a float and returning a float.
    a: lower end of the interval (a < b).
    b: upper end of the interval.
    tol: relative tolerance on the abscissa (default 1e-12; the absolute
        part is tol/10).
    max_iter: iteration limit (default 100); the best point so far is
        returned when it runs out.

Returns:
    float: the abscissa of the minimum found.)doc");
    m.def(
        "newton_safe",
        [](const py::function& f, const py::function& df, double a, double b, double tol, int max_iter) {
            return kn::newton_safe(scalar(f), scalar(df), a, b, tol, max_iter);
        },
        py::arg("f"), py::arg("df"), py::arg("a"), py::arg("b"), py::arg("tol") = 1e-12, py::arg("max_iter") = 100,
        R"doc(Root of f in [a, b] by Newton's method, safeguarded by bisection.

Args:
    f: callable taking a float and returning a float.
    df: callable returning the derivative of f.
    a: one end of the bracket.
    b: the other end.
    tol: absolute tolerance on |f| and on the bracket width (default 1e-12).
    max_iter: iteration limit (default 100); the current estimate is
        returned when it runs out.

Returns:
    float: the root (a, b or the midpoint at once when |f| < tol there).

Raises:
    RuntimeError: "newton_safe: root not bracketed" when f(a)·f(b) > 0.)doc");
    m.def(
        "find_roots",
        [](const py::function& f, double a, double b, double dt, double tol) {
            return kn::find_roots(scalar(f), a, b, dt, tol);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12,
        R"doc(Every root of f in [a, b] that sampling at steps of dt reveals.

Each sign change (or zero) between consecutive samples is refined with
``brent_root``; the last step is shortened to end at b. Roots closer than
dt in pairs may be missed; a sample landing exactly on a root reports it
twice.

Args:
    f: callable taking a float and returning a float.
    a: start of the interval.
    b: end of the interval.
    dt: sampling step, positive, in the unit of a and b.
    tol: tolerance of each refinement (default 1e-12).

Returns:
    list[float]: the roots in increasing order.

Raises:
    ValueError: "find_roots: a and b must be finite and dt a positive step
        that advances the scan".)doc");
    m.def(
        "find_extrema",
        [](const py::function& f, double a, double b, double dt, double tol) {
            return kn::find_extrema(scalar(f), a, b, dt, tol);
        },
        py::arg("f"), py::arg("a"), py::arg("b"), py::arg("dt"), py::arg("tol") = 1e-12,
        R"doc(Abscissae of the local extrema of f that sampling at steps of dt reveals.

Samples a, a + dt, a + 2dt, ... up to b; each strict local minimum or
maximum among three consecutive samples is refined with
``brent_minimize``. Equal neighbouring samples form no extremum.

Args:
    f: callable taking a float and returning a float.
    a: start of the interval.
    b: end of the interval.
    dt: sampling step, positive, in the unit of a and b.
    tol: tolerance of each refinement (default 1e-12).

Returns:
    list[float]: the abscissae in increasing order (minima and maxima
    mixed); empty when fewer than three samples fit.

Raises:
    ValueError: "find_extrema: a and b must be finite and dt a positive step
        that advances the scan".)doc");
    m.def(
        "solve_light_time",
        [](const py::function& target_ephemeris, const kn::Vec3& observer_pos, double t_obs, double initial_tau,
           double tol, int max_iter) {
            const auto target = [&target_ephemeris](double t) { return target_ephemeris(t).cast<kn::Vec3>(); };
            return kn::solve_light_time(target, observer_pos, t_obs, initial_tau, tol, max_iter);
        },
        py::arg("target_ephemeris"), py::arg("observer_pos"), py::arg("t_obs"), py::arg("initial_tau") = 0.0,
        py::arg("tol") = 1e-12, py::arg("max_iter") = 10,
        R"doc(Light time from a target to an observer, by fixed-point iteration.

Iterates τ = |target(t_obs − τ) − observer_pos| / c.

Args:
    target_ephemeris: callable taking a Julian day (the scale of ``t_obs``,
        usually TDB) and returning the target's position as a Vec3 in au.
    observer_pos: the observer's position at ``t_obs``, Vec3 in au, same
        origin and frame.
    t_obs: epoch of observation, Julian day (TDB for an SPK ephemeris).
    initial_tau: starting light time, days (default 0.0).
    tol: convergence tolerance, days (default 1e-12).
    max_iter: iteration limit (default 10); the last value is returned when
        it runs out.

Returns:
    float: the light time τ, days (0.005775518331436996 per au).)doc");
}

}  // namespace kelda::bindings
