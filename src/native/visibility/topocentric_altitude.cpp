#include "native/visibility/topocentric_altitude.hpp"

#include <algorithm>
#include <cmath>
#include <exception>

#include "native/constants/constants.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/math/roots.hpp"
#include "native/runtime/interrupt.hpp"
#include "native/time/calendar.hpp"
#include "native/time/nutation.hpp"
#include "native/time/precession.hpp"
#include "native/time/sidereal.hpp"

namespace kelda::native {

namespace {

// Absolute tolerance of the Sun-altitude solve, days.
constexpr double kSunAltitudeTolerance = 1e-10;

// Bennett's refraction for an apparent altitude h (degrees), scaled for
// pressure (mbar) and temperature (Celsius); degrees.
double refraction_deg(double h, double pressure_mbar, double temperature_c) {
    const double cotangent = 1.02 / std::tan((h + 10.3 / (h + 5.11)) * kDegToRad);
    return (283.0 / (273.0 + temperature_c)) * (pressure_mbar / 1010.0) * cotangent / 60.0;
}

}  // namespace

double target_topocentric_altitude(IEvaluator& target, bool use_refraction, IEvaluator* earth, double jd_ut,
                                   double lat_deg, double lon_deg, double pressure_mbar, double temperature_c,
                                   double delta_t) {
    const double jd_tt = jd_ut + delta_t / kSecondsPerDay;
    const StateVector state = target.evaluate(jd_tt);
    Vec3 p{state[0], state[1], state[2]};
    if (earth != nullptr && p.norm() > 1e-10) {
        const StateVector e = earth->evaluate(jd_tt);
        p = apply_aberration_velocity(p, Vec3{e[3], e[4], e[5]});
    }

    const double eps_a = mean_obliquity_p03(jd_tt) * kDegToRad;
    const NutationAngles nut = nutation_2000a(jd_tt);
    const Vec3 x = nutation_matrix(eps_a, nut.dpsi, nut.deps) * (bias_precession_matrix(jd_tt) * p);

    const double eps = eps_a + nut.deps;
    const double theta_deg = apparent_sidereal_time(jd_ut, nut.dpsi * kRadToDeg, eps * kRadToDeg) + lon_deg;
    const Vec3 site = geodetic_to_cartesian_wgs84(theta_deg, lat_deg, 0.0);

    const Vec3 r = x / kAstronomicalUnitKm - site / kAstronomicalUnitKm;
    const double dec = std::asin(std::clamp(r.z / r.norm(), -1.0, 1.0));
    const double hour_angle = theta_deg * kDegToRad - std::atan2(r.y, r.x);
    const double lat = lat_deg * kDegToRad;
    const double sin_h = std::cos(dec) * std::cos(lat) * std::cos(hour_angle) + std::sin(dec) * std::sin(lat);
    const double h = std::asin(std::clamp(sin_h, -1.0, 1.0)) * kRadToDeg;

    if (use_refraction && h > -5.0) return h + refraction_deg(h, pressure_mbar, temperature_c);
    return h;
}

std::optional<double> find_sun_at_alt(IEvaluator& sun, double jd_midnight, double lat_deg, double lon_deg,
                                      double target_alt, bool morning, double delta_t, IEvaluator* earth) {
    const double t0 = morning ? jd_midnight : jd_midnight + 0.5;
    const double t1 = t0 + 0.5;
    const auto offset = [&](double t) {
        return target_topocentric_altitude(sun, false, earth, t, lat_deg, lon_deg, 1013.25, 10.0, delta_t) -
               target_alt;
    };
    const double f0 = offset(t0);
    const double f1 = offset(t1);
    const bool bracketed = morning ? (f0 <= 0.0 && f1 >= 0.0) : (f1 <= 0.0 && f0 >= 0.0);
    if (!bracketed) return std::nullopt;
    try {
        return brent_root(offset, t0, t1, kSunAltitudeTolerance);
    } catch (const Interrupted&) {
        throw;  // a stop request, not a failed solve
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace kelda::native
