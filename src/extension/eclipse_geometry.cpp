// The eclipse geometry that the package's classification shares with the
// engine's search: the Earth's shadow at the Moon.
#include <array>

#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/events/eclipses.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

void register_eclipse_geometry(py::module_& m) {
    m.def(
        "earth_shadow",
        [](const std::array<double, 3>& sun_km, const std::array<double, 3>& moon_km, double r_sun_km,
           double r_moon_km, double r_earth_km) {
            const kn::EarthShadow s = kn::earth_shadow(kn::Vec3{sun_km[0], sun_km[1], sun_km[2]},
                                                       kn::Vec3{moon_km[0], moon_km[1], moon_km[2]}, r_sun_km,
                                                       r_moon_km, r_earth_km);
            return py::make_tuple(s.penumbra_deg, s.umbra_deg, s.moon_deg);
        },
        py::arg("sun_km"), py::arg("moon_km"), py::arg("r_sun_km"), py::arg("r_moon_km"), py::arg("r_earth_km"),
        R"doc(The Earth's shadow at the Moon, as the lunar eclipse search sees it.

Args:
    sun_km: the Sun's geocentric position [x, y, z], km.
    moon_km: the Moon's geocentric position [x, y, z], km, in the same axes.
    r_sun_km, r_moon_km, r_earth_km: the radii, km.

Returns:
    (penumbra_deg, umbra_deg, moon_deg): the angular radii, seen from the
    Earth's centre, of the penumbra and the umbra (the Earth's parallax
    enlarged by one per cent after Danjon) and of the Moon, degrees. The
    search's contacts lie where the Moon's centre is penumbra_deg + moon_deg
    from the antisolar point.

Raises:
    TypeError: a position is not a sequence of three floats.)doc");
}

}  // namespace kelda::extension
