// CubicSmoothingSpline. Fitting is linear in the number of points and keeps the
// interpreter lock, as evaluation does.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "native/spline/smoothing_spline.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

void register_smoothing_spline(py::module_& m) {
    py::class_<kn::CubicSmoothingSpline>(m, "CubicSmoothingSpline")
        .def(py::init<std::vector<double>, std::vector<double>, double>(), py::arg("x"), py::arg("y"), py::arg("p"))
        .def("evaluate", &kn::CubicSmoothingSpline::evaluate, py::arg("target"))
        .def("get_knots", &kn::CubicSmoothingSpline::knots)
        .def("get_y_hat", &kn::CubicSmoothingSpline::y_hat)
        .def("get_M", &kn::CubicSmoothingSpline::second_derivatives);
}

}  // namespace kelda::bindings
