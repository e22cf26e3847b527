// The engine's shared numbers as module attributes, so that the package's
// Python reads the same values as the core (kelda_native.constants).
#include "extension/registration.hpp"
#include "native/constants/constants.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

void register_constants(py::module_& m) {
    m.attr("J2000_JD") = kn::kJ2000;
    m.attr("SECONDS_PER_DAY") = kn::kSecondsPerDay;
    m.attr("DAYS_PER_JULIAN_YEAR") = kn::kDaysPerJulianYear;
    m.attr("DAYS_PER_JULIAN_CENTURY") = kn::kDaysPerJulianCentury;
    m.attr("TT_MINUS_TAI_S") = kn::kTtMinusTaiSeconds;
    m.attr("AU_KM") = kn::kAstronomicalUnitKm;
    m.attr("LIGHT_KM_PER_DAY") = kn::kLightKmPerDay;
    m.attr("SUN_RADIUS_KM") = kn::kSunRadiusKm;
    m.attr("MOON_RADIUS_KM") = kn::kMoonRadiusKm;
    m.attr("EARTH_RADIUS_KM") = kn::kEarthRadiusKm;
    m.attr("EARTH_POLAR_RADIUS_KM") = kn::kWgs84B;
}

}  // namespace kelda::extension
