// The Moon's mean node and mean perigee from the Delaunay arguments that the
// nutation series uses (Simon et al. 1994, as the IERS Conventions 2003 give
// them), on numpy arrays of TT epochs.
#include <cmath>
#include <cstddef>
#include <vector>

#include <pybind11/numpy.h>

#include "extension/registration.hpp"
#include "native/constants/constants.hpp"
#include "native/time/nutation.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

using Epochs = py::array_t<double, py::array::c_style | py::array::forcecast>;

constexpr double kDegPerRad = kn::kRadToDeg;
using kn::kDaysPerJulianCentury;
using kn::kJ2000;

// Indices of the Delaunay arguments among the fundamental arguments.
constexpr std::size_t kMeanAnomaly = 0;      // l
constexpr std::size_t kArgumentOfLatitude = 2;  // F = L - Omega
constexpr std::size_t kNode = 4;             // Omega

double wrap_degrees(double x) {
    double r = std::fmod(x, 360.0);
    if (r < 0.0) r += 360.0;
    return r >= 360.0 ? 0.0 : r;
}

// Columns: the mean node's longitude, the mean perigee's longitude (degrees,
// mean equinox of date, [0, 360)) and their rates (degrees per day). The mean
// perigee is L - l = F + Omega - l, a longitude counted along the ecliptic to
// the node and from there along the mean orbit.
py::array_t<double> lunar_mean_elements(const Epochs& jd) {
    std::vector<py::ssize_t> shape(jd.shape(), jd.shape() + jd.ndim());
    shape.push_back(4);
    py::array_t<double> out(shape);
    const double* t = jd.data();
    double* o = out.mutable_data();
    const auto n = static_cast<std::size_t>(jd.size());
    {
        py::gil_scoped_release release;
        for (std::size_t i = 0; i < n; ++i) {
            const double c = (t[i] - kJ2000) / kDaysPerJulianCentury;
            const auto phi = kn::nutation_fundamental_arguments(c);
            const auto rate = kn::nutation_fundamental_argument_rates(c);
            const double node = phi[kNode];
            const double perigee = phi[kArgumentOfLatitude] + phi[kNode] - phi[kMeanAnomaly];
            const double per_day = kDegPerRad / kDaysPerJulianCentury;
            o[4 * i] = wrap_degrees(node * kDegPerRad);
            o[4 * i + 1] = wrap_degrees(perigee * kDegPerRad);
            o[4 * i + 2] = rate[kNode] * per_day;
            o[4 * i + 3] = (rate[kArgumentOfLatitude] + rate[kNode] - rate[kMeanAnomaly]) * per_day;
        }
    }
    return out;
}

}  // namespace

void register_points(py::module_& m) {
    m.def("lunar_mean_elements", &lunar_mean_elements, py::arg("jd_tt"),
          "The Moon's mean node and mean perigee at TT epochs (Simon et al. 1994).\n"
          "\n"
          "The node is the Delaunay argument Omega; the perigee is L - l = F + Omega - l, a\n"
          "longitude counted along the ecliptic to the mean node and from there along the mean\n"
          "orbit. Both are referred to the mean equinox of date (no nutation).\n"
          "\n"
          "Args:\n"
          "    jd_tt: epochs, Julian days TT: a float or an array of any shape.\n"
          "\n"
          "Returns:\n"
          "    A new array of shape jd_tt.shape + (4,): the node's and the perigee's longitudes,\n"
          "    degrees in [0, 360), and their rates, degrees per day.\n"
          "\n"
          "Raises:\n"
          "    TypeError: jd_tt cannot be read as an array of floats.");
}

}  // namespace kelda::extension
