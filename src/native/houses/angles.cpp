#include "native/houses/angles.hpp"

#include <cmath>

#include "native/geometry/coordinates.hpp"

namespace kelda::native {

namespace {

constexpr double kTwoPow52 = 4503599627370496.0;

// Of the two opposite ecliptic points g and g + 180, the one whose longitude
// is nearer to the reference right ascension; g on a tie.
double nearer_candidate(double g, double reference) {
    const double h = norm360(g + 180.0);
    return angular_distance(h, reference) < angular_distance(g, reference) ? h : g;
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
    return nearer_candidate(g, norm360(armc + 90.0));
}

double vertex_from_armc(double armc, double obliquity, double lat) {
    const double p = lat * kDegToRad;
    if (std::fabs(std::sin(p)) < 1e-9) return 0.0;
    const double a = armc * kDegToRad;
    const double e = obliquity * kDegToRad;
    const double cot_p = std::cos(p) / std::sin(p);
    const double g =
        norm360(std::atan2(-std::cos(a), std::sin(a) * std::cos(e) - cot_p * std::sin(e)) * kRadToDeg);
    // The western intersection is the one west of the meridian: its right
    // ascension, not its longitude, lies within 90 degrees of the west point's.
    // Where |lat| < obliquity the two intersections can pass near the zenith
    // and nadir, and a longitude test would then pick the eastern one.
    const double h = norm360(g + 180.0);
    const double west = norm360(armc - 90.0);
    const auto right_ascension = [e](double lon_deg) {
        const double l = lon_deg * kDegToRad;
        return std::atan2(std::sin(l) * std::cos(e), std::cos(l)) * kRadToDeg;
    };
    return angular_distance(right_ascension(h), west) < angular_distance(right_ascension(g), west) ? h : g;
}

double east_point_from_armc(double armc, double obliquity) {
    const double b = norm360(armc + 90.0) * kDegToRad;
    const double e = obliquity * kDegToRad;
    return norm360(std::atan2(std::cos(e) * std::sin(b), std::cos(b)) * kRadToDeg);
}

}  // namespace kelda::native
