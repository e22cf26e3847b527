#include "native/time/precession.hpp"

#include <cmath>

#include "native/geometry/coordinates.hpp"
#include "native/time/calendar.hpp"
#include "native/time/nutation.hpp"

namespace kelda::native {

namespace {

// IAU 2006 bias-precession from the Fukushima-Williams angles (arcseconds,
// T in Julian centuries TT from J2000): PB = R1(-eps_a) R3(-psi) R1(phi) R3(gamma).
Mat3 iau2006_bias_precession(double t, double mean_obliquity_rad) {
    const double gamma =
        (-0.052928 + (10.556378 + (0.4932044 + (-0.00031238 + (-0.000002788 + 0.000000026 * t) * t) * t) * t) * t);
    const double phi =
        (84381.412819 + (-46.811016 + (0.0511268 + (0.00053289 + (-0.00000044 - 0.0000000176 * t) * t) * t) * t) * t);
    const double psi =
        (-0.041775 + (5038.481484 + (1.5584175 + (-0.00018522 + (-0.000026452 - 0.0000000148 * t) * t) * t) * t) * t);
    return Mat3::rot_x(-mean_obliquity_rad) * Mat3::rot_z(-psi * kArcsecToRad) * Mat3::rot_x(phi * kArcsecToRad) *
           Mat3::rot_z(gamma * kArcsecToRad);
}

// Long-term model: a periodic term of a pole series is, in arcseconds,
// cos(2 pi T / period) * cos_x + sin(2 pi T / period) * sin_x for each of
// the two coordinates (T in Julian centuries, period in centuries).
struct PeriodicTerm {
    double period;
    double cos_x, cos_y, sin_x, sin_y;
};

// The equator pole (X, Y) and the ecliptic pole (P, Q) series of Vondrak,
// Capitaine and Wallace (2011): polynomial coefficients by power of T, then
// the periodic terms, arcseconds.
constexpr double kEquatorPolynomial[4][2] = {
    {5453.282155, -73750.930350},
    {0.4252841, -0.7675452},
    {-0.00037173, -0.00018725},
    {-0.000000152, 0.000000231},
};
constexpr PeriodicTerm kEquatorPeriodic[] = {
    {256.75, -819.940624, 75004.344875, 81491.287984, 1558.515853},
    {708.15, -8444.676815, 624.033993, 787.163481, 7774.939698},
    {274.20, 2600.009459, 1251.136893, 1251.296102, -2219.534038},
    {241.45, 2755.175630, -1102.212834, -1257.950837, -2523.969396},
    {2309.00, -167.659835, -2660.664980, -2966.799730, 247.850422},
    {492.20, 871.855056, 699.291817, 639.744522, -846.485643},
    {396.10, 44.769698, 153.167220, 131.600209, -1393.124055},
    {288.90, -512.313065, -950.865637, -445.040117, 368.526116},
    {231.10, -819.415595, 499.754645, 584.522874, 749.045012},
    {1610.00, -538.071099, -145.188210, -89.756563, 444.704518},
    {620.00, -189.793622, 558.116553, 524.429630, 235.934465},
    {157.87, -402.922932, -23.923029, -13.549067, 374.049623},
    {220.30, 179.516345, -165.405086, -210.157124, -171.330180},
    {1200.00, -9.814756, 9.344131, -44.919798, -22.899655},
};
constexpr double kEclipticPolynomial[4][2] = {
    {5851.607687, -1600.886300},
    {-0.1189000, 1.1689818},
    {-0.00028913, -0.00000020},
    {0.000000101, -0.000000437},
};
constexpr PeriodicTerm kEclipticPeriodic[] = {
    {708.15, -5486.751211, -684.661560, 667.666730, -5523.863691},
    {2309.00, -17.127623, 2446.283880, -2354.886252, -549.747450},
    {1620.00, -617.517403, 399.671049, -428.152441, -310.998056},
    {492.20, 413.442940, -356.652376, 376.202861, 421.535876},
    {1183.00, 78.614193, -186.387003, 184.778874, -36.776172},
    {622.00, -180.732815, -316.800070, 335.321713, -145.278396},
    {882.00, -87.676083, 198.296701, -185.138669, -34.744450},
    {547.00, 46.140315, 101.135679, -120.972830, 22.885731},
};
// Obliquity of the ecliptic at J2000 in the long-term model (arcseconds).
constexpr double kLongTermObliquityJ2000 = 84381.406;
// The model's frame bias: offsets of the pole in x and y and of the
// equinox (arcseconds).
constexpr double kFrameBiasX = -0.016617;
constexpr double kFrameBiasY = -0.0068192;
constexpr double kFrameBiasRa = -0.0146;

// Sum of a pole series at T: the two coordinates in radians.
template <std::size_t N>
std::array<double, 2> pole_series(double t, const double (&polynomial)[4][2], const PeriodicTerm (&periodic)[N]) {
    double x = 0.0;
    double y = 0.0;
    const double w = kTwoPi * t;
    for (const PeriodicTerm& term : periodic) {
        const double a = w / term.period;
        const double s = std::sin(a);
        const double c = std::cos(a);
        x += c * term.cos_x + s * term.sin_x;
        y += c * term.cos_y + s * term.sin_y;
    }
    double power = 1.0;
    for (const auto& coefficient : polynomial) {
        x += coefficient[0] * power;
        y += coefficient[1] * power;
        power *= t;
    }
    return {x * kArcsecToRad, y * kArcsecToRad};
}

// Long-term bias-precession: the rows of the precession matrix are the
// mean equinox, the third axis and the equator pole of date (all in the
// J2000 mean frame), then the frame bias is applied to first order.
Mat3 long_term_bias_precession(double t) {
    const auto [x, y] = pole_series(t, kEquatorPolynomial, kEquatorPeriodic);
    const double zz = 1.0 - x * x - y * y;
    const Vec3 equator_pole{x, y, zz < 0.0 ? 0.0 : std::sqrt(zz)};

    const auto [p, q] = pole_series(t, kEclipticPolynomial, kEclipticPeriodic);
    const double ww = 1.0 - p * p - q * q;
    const double w = ww < 0.0 ? 0.0 : std::sqrt(ww);
    const double s = std::sin(kLongTermObliquityJ2000 * kArcsecToRad);
    const double c = std::cos(kLongTermObliquityJ2000 * kArcsecToRad);
    const Vec3 ecliptic_pole{p, -q * c - w * s, -q * s + w * c};

    const Vec3 equinox = cross(equator_pole, ecliptic_pole).unit();
    const Vec3 middle = cross(equator_pole, equinox);
    const Vec3 rows[3] = {equinox, middle, equator_pole};

    const double dx = kFrameBiasX * kArcsecToRad;
    const double dy = kFrameBiasY * kArcsecToRad;
    const double dr = kFrameBiasRa * kArcsecToRad;
    Mat3 pb;
    for (int i = 0; i < 3; ++i) {
        const Vec3& r = rows[i];
        pb.data[i] = {r.x - r.y * dr + r.z * dx, r.x * dr + r.y + r.z * dy, -r.x * dx - r.y * dy + r.z};
    }
    return pb;
}

}  // namespace

Mat3 bias_precession_matrix(double jd_tt) {
    const double t = (jd_tt - kJ2000) / kDaysPerJulianCentury;
    if (std::fabs(t) <= kIau2006PrecessionCenturies) {
        return iau2006_bias_precession(t, mean_obliquity_p03(jd_tt) * kDegToRad);
    }
    return long_term_bias_precession(t);
}

Mat3 nutation_matrix(double mean_obliquity_rad, double dpsi_rad, double deps_rad) {
    return Mat3::rot_x(-(mean_obliquity_rad + deps_rad)) * Mat3::rot_z(-dpsi_rad) * Mat3::rot_x(mean_obliquity_rad);
}

TrueFrameOfDate true_frame_of_date(double jd_tt, const NutationAngles& nutation) {
    const double eps_a = mean_obliquity_p03(jd_tt) * kDegToRad;
    return {nutation_matrix(eps_a, nutation.dpsi, nutation.deps) * bias_precession_matrix(jd_tt),
            eps_a + nutation.deps};
}

double ecliptic_longitude_of_date(const TrueFrameOfDate& frame, const Vec3& gcrs) {
    const Vec3 x = frame.gcrs_to_true * gcrs;
    const double eps = frame.true_obliquity_rad;
    const double y = x.y * std::cos(eps) + x.z * std::sin(eps);
    if (y == 0.0 && x.x == 0.0) return 0.0;  // the zero vector; atan2 of signed zeros could give 180
    return std::atan2(y, x.x) * kRadToDeg;
}

}  // namespace kelda::native
