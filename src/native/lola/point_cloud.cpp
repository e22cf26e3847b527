#include "native/lola/point_cloud.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "native/geometry/coordinates.hpp"
#include "native/lola/position_angle.hpp"
#include "native/runtime/number_text.hpp"

namespace kelda::native::lola {

namespace {

// Below this sky-plane extent (km) a point lies on the line of sight through the centre.
constexpr double kOnAxisKm = 1e-15;

// e·p in the component order the filters share.
double along(const Vec3& e, double x, double y, double z) { return x * e.x + y * e.y + z * e.z; }

// Distance between the position angle of (east, north), in [0, 360), and
// pa_deg, already in [0, 360), folded once about 180 so that 350 and 10 are 20 apart.
double position_angle_offset(double east, double north, double pa_deg) {
    double a = std::atan2(east, north) * kRadToDeg;
    if (a < 0.0) a += 360.0;
    double delta = std::fabs(a - pa_deg);
    if (delta > 180.0) delta = 360.0 - delta;
    return delta;
}

// The filters' centre angle reduced to one turn. The fold above is right only
// for an angle in [0, 360): 450 would keep the points near 0 and 90, and 3.6e8
// or infinity every point. Callers pass unwrapped angles (the binning takes
// them too), so any finite angle is accepted and reduced exactly.
double centre_position_angle(const char* method, double pa_deg) {
    if (!std::isfinite(pa_deg)) {
        throw std::invalid_argument(std::string(method) + ": pa_deg must be finite (any finite angle in degrees is "
                                    "taken, reduced to [0, 360)); got " + number_text(pa_deg));
    }
    return wrap_360(pa_deg);
}

// Copies the points for which keep(x, y, z) holds into a new cloud, in order.
template <class Keep>
LolaPointCloud select(const LolaPointCloud& cloud, Keep keep) {
    const std::size_t n = cloud.size();
    const double* xs = cloud.x().data();
    const double* ys = cloud.y().data();
    const double* zs = cloud.z().data();
    std::vector<double> x, y, z;
    x.reserve(n);
    y.reserve(n);
    z.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (!keep(xs[i], ys[i], zs[i])) continue;
        x.push_back(xs[i]);
        y.push_back(ys[i]);
        z.push_back(zs[i]);
    }
    return LolaPointCloud(std::move(x), std::move(y), std::move(z));
}

}  // namespace

LolaPointCloud::LolaPointCloud(std::vector<double> x, std::vector<double> y, std::vector<double> z)
    : x_(std::move(x)), y_(std::move(y)), z_(std::move(z)) {
    if (x_.size() != y_.size() || x_.size() != z_.size()) {
        throw std::invalid_argument("LolaPointCloud: coordinate vectors must have the same size");
    }
}

LolaPointCloud filter_by_visibility(const LolaPointCloud& cloud, const Vec3& t) {
    return select(cloud, [&](double x, double y, double z) { return (y * t.y + t.x * x) + z * t.z > 0.0; });
}

LolaPointCloud filter_by_position_angle(const LolaPointCloud& cloud, const Vec3& east, const Vec3& north,
                                        double pa_deg, double half_width_deg) {
    const double pa = centre_position_angle("filter_by_position_angle", pa_deg);
    return select(cloud, [&](double x, double y, double z) {
        const double se = along(east, x, y, z);
        const double sn = along(north, x, y, z);
        if (std::fabs(se) < kOnAxisKm && std::fabs(sn) < kOnAxisKm) return false;
        return half_width_deg >= position_angle_offset(se, sn, pa);
    });
}

LolaPointCloud filter_by_radius(const LolaPointCloud& cloud, const Vec3& east, const Vec3& north,
                                double min_radius_km) {
    return select(cloud, [&](double x, double y, double z) {
        const double se = along(east, x, y, z);
        const double sn = along(north, x, y, z);
        return min_radius_km <= std::sqrt(se * se + sn * sn);
    });
}

LolaPointCloud filter_combined(const LolaPointCloud& cloud, const Vec3& t, const Vec3& east, const Vec3& north,
                               double pa_deg, double half_width_deg, double min_radius_km) {
    const double pa = centre_position_angle("filter_combined", pa_deg);
    return select(cloud, [&](double x, double y, double z) {
        if (!((t.x * x + t.y * y) + t.z * z > 0.0)) return false;
        const double se = along(east, x, y, z);
        const double sn = along(north, x, y, z);
        const double rho = std::sqrt(se * se + sn * sn);
        if (min_radius_km > rho || rho < kOnAxisKm) return false;
        return half_width_deg >= position_angle_offset(se, sn, pa);
    });
}

SphericalCoords to_spherical(const LolaPointCloud& cloud) {
    return cartesian_to_spherical_bulk(cloud.x(), cloud.y(), cloud.z());
}

}  // namespace kelda::native::lola
