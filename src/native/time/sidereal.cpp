#include "native/time/sidereal.hpp"

#include <cmath>

#include "native/geometry/coordinates.hpp"
#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

// ERA in turns before reduction (IAU 2000: 0.7790572732640 + 1.00273781191135448 Du).
double rotation_turns(double jd_ut) {
    return (jd_ut - kJ2000) * 1.0027378119113546 + 0.779057273264;
}

double turns_to_degrees(double u) { return (u - std::floor(u)) * 360.0; }

double reduce_degrees(double g) { return g - 360.0 * std::floor(g / 360.0); }

double reduce_radians(double x) { return x - kTwoPi * std::floor(x / kTwoPi); }

// GMST before reduction: ERA plus the IAU 2006 polynomial in arcseconds.
double unreduced_gmst(double jd_ut) {
    const double t = (jd_ut - kJ2000) / kDaysPerJulianCentury;
    const double p = ((1.3915817 * t) * t + (4612.156534 * t + 0.014506)) - ((4.4e-7 * t) * t) * t -
                     (((2.9956e-5 * t) * t) * t) * t - ((((3.68e-8 * t) * t) * t) * t) * t;
    return p / 3600.0 + turns_to_degrees(rotation_turns(jd_ut));
}

// Complementary terms of the equation of the equinoxes (IERS Conventions
// 2003, table 5.2e, terms above 0.5 microarcsecond), arcseconds.
double complementary_terms_arcsec(double t) {
    const double om = reduce_radians((((0.007702 * t + 7.4722) * t - 6962890.5431) * t + 450160.398036) *
                                     kArcsecToRad);
    const double f = reduce_radians((1739527262.8478 * t + 335779.526232) * kArcsecToRad);
    const double d = reduce_radians((1602961601.209 * t + 1072260.703692) * kArcsecToRad);
    const double b = 2.0 * f;
    const double c = 2.0 * f - 2.0 * d;
    const double periodic = 0.00264096 * std::sin(om) + 6.352e-5 * std::sin(2.0 * om) +
                            1.175e-5 * std::sin(c + 3.0 * om) + 1.121e-5 * std::sin(om + c) -
                            4.55e-6 * std::sin(c + 2.0 * om) + 2.02e-6 * std::sin(b + 3.0 * om) +
                            1.98e-6 * std::sin(om + b);
    return periodic - 1.72e-6 * std::sin(3.0 * om) - (8.7e-7 * t) * std::sin(om);
}

}  // namespace

double earth_rotation_angle(double jd_ut) { return turns_to_degrees(rotation_turns(jd_ut)); }

double greenwich_mean_sidereal_time(double jd_ut) { return reduce_degrees(unreduced_gmst(jd_ut)); }

double apparent_sidereal_time(double jd_ut, double nutation_longitude_deg, double obliquity_deg) {
    const double t = (jd_ut - kJ2000) / kDaysPerJulianCentury;
    const double gm = reduce_degrees(unreduced_gmst(jd_ut));
    const double a = (complementary_terms_arcsec(t) / 3600.0 +
                      std::cos(obliquity_deg * kPi / 180.0) * nutation_longitude_deg) +
                     gm;
    return reduce_degrees(a);
}

}  // namespace kelda::native
