#include "native/geometry/coordinates.hpp"

#include <algorithm>
#include <cmath>

#include "native/constants/constants.hpp"

namespace kelda::native {

namespace {
constexpr double kTwoPow52 = 4503599627370496.0;
}  // namespace

double normalize_degrees(double x) {
    const double q = x / 360.0;
    double r = x;
    if (std::fabs(q) < kTwoPow52) r = x - 360.0 * std::floor(q);
    if (!(r >= 0.0 && r < 360.0)) r = 0.0;
    return r;
}

Vec3 spherical_to_vec3(double first_deg, double second_deg, double dist) {
    const double a = first_deg * kDegToRad;
    const double d = second_deg * kDegToRad;
    const double rc = dist * std::cos(d);
    return {rc * std::cos(a), rc * std::sin(a), dist * std::sin(d)};
}

Spherical vec3_to_spherical_signed(const Vec3& v) {
    const double r = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (r == 0.0) return {0.0, 0.0, 0.0};
    double c = v.z / r;
    if (c >= 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return {std::atan2(v.y, v.x) * kRadToDeg, std::asin(c) * kRadToDeg, r};
}

Spherical vec3_to_spherical(const Vec3& v) {
    Spherical s = vec3_to_spherical_signed(v);
    if (s.dist != 0.0) s.lon_deg = normalize_degrees(s.lon_deg);
    return s;
}

Vec3 geodetic_to_cartesian_wgs84(double lon_deg, double lat_deg, double elevation_m) {
    const double lon = lon_deg * kDegToRad;
    const double lat = lat_deg * kDegToRad;
    const double h = elevation_m / 1000.0;
    const double sin_lat = std::sin(lat);
    const double n = kWgs84A / std::sqrt(1.0 - kWgs84E2 * sin_lat * sin_lat);
    const double rho = (h + n) * std::cos(lat);
    return {rho * std::cos(lon), rho * std::sin(lon), (n * kWgs84OneMinusE2 + h) * sin_lat};
}

AnglePair ecliptic_to_equatorial(double lon_deg, double lat_deg, double obliquity_deg) {
    const double l = lon_deg * kDegToRad, b = lat_deg * kDegToRad, e = obliquity_deg * kDegToRad;
    const double sin_dec = std::clamp(std::sin(e) * std::cos(b) * std::sin(l) + std::cos(e) * std::sin(b), -1.0, 1.0);
    const double ra = std::atan2(std::cos(e) * std::sin(l) - std::tan(b) * std::sin(e), std::cos(l));
    return {normalize_degrees(ra * kRadToDeg), std::asin(sin_dec) * kRadToDeg};
}

AnglePair equatorial_to_ecliptic(double ra_deg, double dec_deg, double obliquity_deg) {
    const double a = ra_deg * kDegToRad, d = dec_deg * kDegToRad, e = obliquity_deg * kDegToRad;
    const double sin_lat = std::clamp(std::cos(e) * std::sin(d) - std::sin(a) * (std::sin(e) * std::cos(d)), -1.0, 1.0);
    const double lon = std::atan2(std::cos(e) * std::sin(a) + std::tan(d) * std::sin(e), std::cos(a));
    return {normalize_degrees(lon * kRadToDeg), std::asin(sin_lat) * kRadToDeg};
}

double angular_separation(const Vec3& a, const Vec3& b) {
    const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z) * std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    if (n == 0.0) return 0.0;
    double c = dot(a, b) / n;
    if (!(c < 1.0)) c = 1.0;  // also catches NaN
    if (c < -1.0) c = -1.0;
    return std::acos(c) * kRadToDeg;
}

Vec3 apply_aberration_velocity(const Vec3& xyz, const Vec3& velocity_km_per_day) {
    const double d = std::sqrt(xyz.x * xyz.x + xyz.y * xyz.y + xyz.z * xyz.z);
    if (d < 1e-10) return xyz;
    const Vec3 beta = velocity_km_per_day / kLightKmPerDay;
    const double g = std::sqrt(1.0 - dot(beta, beta));
    const Vec3 u = xyz / d;
    const double p = dot(u, beta);
    const double inv_g = 1.0 / g;
    const double t = p / (inv_g + 1.0) + 1.0;
    const double q = (p + 1.0) * inv_g;
    const Vec3 w{(u.x + t * beta.x) / q, (u.y + t * beta.y) / q, (beta.z * t + u.z) / q};
    return (d / w.norm()) * w;
}

}  // namespace kelda::native
