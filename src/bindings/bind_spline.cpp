// CubicSmoothingSpline. Fitting is linear in the number of points and keeps the
// interpreter lock, as evaluation does.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "native/spline/smoothing_spline.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

void register_smoothing_spline(py::module_& m) {
    py::class_<kn::CubicSmoothingSpline>(m, "CubicSmoothingSpline", R"doc(A natural cubic smoothing spline.

Minimises Σ(yᵢ − s(xᵢ))² + p·∫s''(x)² dx (Reinsch's form, all weights 1).
p = 0 interpolates the points; a larger p gives a smoother curve, tending to
the least-squares straight line. Outside the knots the spline is constant.
Units are the caller's; p is in (y unit)²·(x unit)³.)doc")
        .def(py::init<std::vector<double>, std::vector<double>, double>(), py::arg("x"), py::arg("y"), py::arg("p"),
             R"doc(Fit the spline to the points (x, y).

Args:
    x: knots, a list of finite floats, strictly increasing.
    y: values at the knots, the same length as ``x``.
    p: smoothing weight, finite and ≥ 0.

Raises:
    ValueError: "CubicSmoothingSpline: x and y must have the same non-zero
        length", "CubicSmoothingSpline: p must be finite and non-negative",
        "CubicSmoothingSpline: x and y values must be finite",
        "CubicSmoothingSpline: x values must be strictly increasing".
    RuntimeError: "CubicSmoothingSpline Cholesky: system is not
        positive-definite" for a numerically degenerate system.)doc")
        .def("evaluate", &kn::CubicSmoothingSpline::evaluate, py::arg("target"), R"doc(Value of the spline at ``target``.

Args:
    target: abscissa, in the unit of the knots; below the first knot the
        first smoothed value is returned, above the last the last one.

Returns:
    float: the spline's value.

Raises:
    ValueError: "CubicSmoothingSpline: target must be finite".)doc")
        .def("get_knots", &kn::CubicSmoothingSpline::knots, R"doc(The knots x.

Returns:
    list[float]: a copy of the knots.)doc")
        .def("get_y_hat", &kn::CubicSmoothingSpline::y_hat, R"doc(The smoothed values at the knots.

Returns:
    list[float]: ŷ, one value per knot (equal to y when p = 0).)doc")
        .def("get_M", &kn::CubicSmoothingSpline::second_derivatives, R"doc(The second derivatives at the knots.

Returns:
    list[float]: M, one value per knot, 0 at both ends (natural spline).)doc");
}

}  // namespace kelda::bindings
