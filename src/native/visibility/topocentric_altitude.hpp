// Altitude of a body above the horizon of a site on the Earth, and the
// instant within half a day at which the Sun reaches a given altitude.
//
// The reduction is a compact apparent place: annual aberration (when an Earth
// evaluator is given), IAU 2006 bias-precession (the long-term model far from
// J2000), IAU 2000A nutation from the registered tables, apparent sidereal
// time, a site at zero height on the WGS-84 ellipsoid, and an optional
// refraction (Bennett 1982 with the usual pressure and temperature scaling).
// There is no light-time correction: the body is taken at the TT of
// observation, TT = jd_ut + delta_t / 86400 (delta_t in seconds).
#pragma once

#include <optional>

#include "native/ephemeris/evaluator.hpp"

namespace kelda::native {

// Altitude in degrees of the body whose geocentric ICRF position (km) target
// gives, seen at UT1 Julian day jd_ut from geodetic latitude lat_deg and east
// longitude lon_deg. earth, when not null, gives the Earth's barycentric
// velocity (km/day) for annual aberration; its position is not used.
// Refraction is added only when use_refraction is true and the geometric
// altitude exceeds -5 degrees. Nothing is checked: evaluator and nutation
// failures propagate (std::runtime_error when no nutation tables are
// registered); a body at the site gives NaN.
double target_topocentric_altitude(IEvaluator& target, bool use_refraction, IEvaluator* earth, double jd_ut,
                                   double lat_deg, double lon_deg, double pressure_mbar, double temperature_c,
                                   double delta_t);

// The UT instant at which the Sun's geometric altitude (no refraction) equals
// target_alt: rising through it in [jd_midnight, jd_midnight + 0.5] when
// morning, setting through it in [jd_midnight + 0.5, jd_midnight + 1]
// otherwise, solved by the Brent procedure to 1e-10 day. Empty when the end
// altitudes do not bracket target_alt in that sense (a crossing that the ends
// do not show is not looked for) or when the solve fails; failures of the two
// end evaluations propagate.
std::optional<double> find_sun_at_alt(IEvaluator& sun, double jd_midnight, double lat_deg, double lon_deg,
                                      double target_alt, bool morning, double delta_t, IEvaluator* earth);

}  // namespace kelda::native
