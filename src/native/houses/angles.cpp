#include "native/houses/angles.hpp"

#include <cmath>

#include "native/geometry/coordinates.hpp"

namespace kelda::native {

namespace {

constexpr double kTwoPow52 = 4503599627370496.0;

// Of the two opposite ecliptic points g and g + 180 (degrees), the one whose
// right ascension is nearer to `reference`, a right ascension; g on a tie.
// Comparing right ascensions puts the choice on the reference's side of the
// meridian; comparing longitudes instead picks the wrong point where the two
// candidates lie near the meridian (the Vertex where |lat| < obliquity, the
// Ascendant inside the polar circles).
double nearer_by_right_ascension(double g, double obliquity_rad, double reference) {
    const auto right_ascension = [obliquity_rad](double lon_deg) {
        const double l = lon_deg * kDegToRad;
        return std::atan2(std::sin(l) * std::cos(obliquity_rad), std::cos(l)) * kRadToDeg;
    };
    const double h = norm360(g + 180.0);
    return angular_distance(right_ascension(h), reference) < angular_distance(right_ascension(g), reference) ? h : g;
}

}  // namespace

double mod360(double a) {
    const double q = a / 360.0;
    const double whole = std::fabs(q) < kTwoPow52 ? std::floor(q) : q;
    return a - 360.0 * whole;
}

double norm360(double a) {
    const double r = mod360(a);
    return (r >= 360.0 || r < 0.0) ? 0.0 : r;
}

double angular_distance(double a, double b) {
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

double mc_from_armc(double armc, double obliquity) {
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    return norm360(std::atan2(std::sin(a), std::cos(a) * std::cos(e)) * kRadToDeg);
}

double asc_from_armc(double armc, double obliquity, double lat) {
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double p = lat * kDegToRad;
    const double g =
        norm360(std::atan2(-std::cos(a), std::sin(a) * std::cos(e) + std::tan(p) * std::sin(e)) * kRadToDeg);
    return nearer_by_right_ascension(g, e, norm360(armc + 90.0));
}

double vertex_from_armc(double armc, double obliquity, double lat) {
    const double p = lat * kDegToRad;
    if (std::fabs(std::sin(p)) < 1e-9) return 0.0;
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double cot_p = std::cos(p) / std::sin(p);
    const double g =
        norm360(std::atan2(-std::cos(a), std::sin(a) * std::cos(e) - cot_p * std::sin(e)) * kRadToDeg);
    return nearer_by_right_ascension(g, e, norm360(armc - 90.0));
}

double east_point_from_armc(double armc, double obliquity) {
    const double b = norm360(armc + 90.0) * kDegToRad;
    const double e = obliquity * kDegToRad;
    return norm360(std::atan2(std::cos(e) * std::sin(b), std::cos(b)) * kRadToDeg);
}

}  // namespace kelda::native
