#include "native/lola/sky_plane.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "native/geometry/coordinates.hpp"
#include "native/lola/position_angle.hpp"

namespace kelda::native::lola {

namespace {

constexpr double kOrthonormalTolerance = 1e-12;
constexpr double kMaxBinCount = 262144.0;
// How far W/w may sit from a whole number of bins.
constexpr double kBinCountTolerance = 1e-10;

[[noreturn]] void fail_argument(const char* method, const char* reason) {
    throw std::invalid_argument(std::string(method) + reason);
}

[[noreturn]] void fail_domain(const char* method, const char* reason) {
    throw std::domain_error(std::string(method) + reason);
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool within_tolerance(double deviation) { return std::fabs(deviation) <= kOrthonormalTolerance; }

void check_sky_basis(const char* method, const SkyBasis& basis) {
    const Vec3& d = basis.observer_dir;
    const Vec3& e = basis.sky_east;
    const Vec3& n = basis.sky_north;
    if (!finite(d) || !finite(e) || !finite(n)) fail_argument(method, ": sky-basis vectors must be finite");
    const double nd = d.norm();
    const double ne = e.norm();
    if (nd == 0.0 || ne == 0.0) fail_argument(method, ": sky-basis vectors must be nonzero");
    const double nn = n.norm();
    if (nn == 0.0) fail_argument(method, ": sky-basis vectors must be nonzero");
    if (!(within_tolerance(nd - 1.0) && within_tolerance(ne - 1.0) && within_tolerance(nn - 1.0) &&
          within_tolerance(dot(e, d)) && within_tolerance(dot(d, n)) && within_tolerance(dot(e, n)))) {
        fail_argument(method, ": sky-basis vectors must be orthonormal");
    }
}

void check_observer_distance(const char* method, double distance_km) {
    if (!(distance_km > 0.0)) fail_argument(method, ": observer distance must be positive or infinity");
}

// Radius at the observer's distance D of a point with sky radius rho and depth h
// toward the observer (see the header).
double perspective_radius(const char* method, double rho, double h, double distance_km) {
    if (!std::isfinite(rho) || rho < 0.0 || !std::isfinite(h)) {
        fail_argument(method, ": projected point coordinates must be finite");
    }
    if (std::isinf(distance_km)) return rho;
    if (h >= distance_km) fail_argument(method, ": point reaches or passes the observer");
    const double gap = distance_km - h;
    const double hyp = std::hypot(gap, rho);
    const double scaled_rho = rho * distance_km;
    double r;
    if (std::isfinite(gap) && std::isfinite(hyp) && std::isfinite(scaled_rho)) {
        r = scaled_rho / hyp;
    } else {
        // The same quantity with every length divided by the largest one, for
        // lengths near the top of the double range.
        const double s = std::max({rho, std::fabs(h), distance_km});
        const double q = h < 0.0 ? distance_km / s + (-h) / s : (distance_km - h) / s;
        r = ((rho / s) / std::hypot(q, rho / s)) * distance_km;
    }
    if (!std::isfinite(r)) fail_domain(method, ": perspective-equivalent radius is non-finite");
    return r;
}

// The largest radius per bin and the earliest point giving it. Bins live in a
// dense table when there are no more of them than points (the pass over the
// points then dominates), otherwise in a hash map sized for the points, so that
// very fine bins over a sparse cloud cost little.
class BinMaxima {
public:
    struct Best {
        double radius;
        std::size_t index;
    };

    BinMaxima(std::int64_t bin_count, std::size_t point_count)
        : dense_(static_cast<std::size_t>(bin_count) <= point_count) {
        if (dense_) {
            table_.assign(static_cast<std::size_t>(bin_count), Best{0.0, kEmpty});
        } else {
            sparse_.reserve(point_count);
        }
    }

    // Bin k takes (r, i) when empty or when r is strictly larger than its radius.
    void offer(std::int64_t k, double r, std::size_t i) {
        Best& b = dense_ ? table_[static_cast<std::size_t>(k)] : sparse_.try_emplace(k, Best{0.0, kEmpty}).first->second;
        if (b.index == kEmpty || r > b.radius) b = {r, i};
    }

    // Calls f(k, best) for the occupied bins in ascending k.
    template <class F>
    void for_each_occupied(F f) const {
        if (dense_) {
            for (std::size_t k = 0; k < table_.size(); ++k) {
                if (table_[k].index != kEmpty) f(static_cast<std::int64_t>(k), table_[k]);
            }
            return;
        }
        std::vector<std::int64_t> keys;
        keys.reserve(sparse_.size());
        for (const auto& entry : sparse_) keys.push_back(entry.first);
        std::sort(keys.begin(), keys.end());
        for (const std::int64_t k : keys) f(k, sparse_.at(k));
    }

private:
    static constexpr std::size_t kEmpty = static_cast<std::size_t>(-1);
    bool dense_;
    std::vector<Best> table_;
    std::unordered_map<std::int64_t, Best> sparse_;
};

double depth(const Vec3& d, double x, double y, double z) { return z * d.z + (x * d.x + y * d.y); }

double along(const Vec3& e, double x, double y, double z) { return x * e.x + y * e.y + z * e.z; }

}  // namespace

SkyPlaneProjection project_to_sky_plane(const LolaPointCloud& cloud, const SkyBasis& basis,
                                        double observer_distance_km) {
    constexpr const char* kMethod = "project_to_sky_plane";
    check_sky_basis(kMethod, basis);
    check_observer_distance(kMethod, observer_distance_km);

    const std::size_t n = cloud.size();
    const double* xs = cloud.x().data();
    const double* ys = cloud.y().data();
    const double* zs = cloud.z().data();
    SkyPlaneProjection out{std::vector<double>(n), std::vector<double>(n), std::vector<double>(n),
                           std::vector<double>(n)};
    for (std::size_t i = 0; i < n; ++i) {
        const double east = along(basis.sky_east, xs[i], ys[i], zs[i]);
        const double north = along(basis.sky_north, xs[i], ys[i], zs[i]);
        const double h = depth(basis.observer_dir, xs[i], ys[i], zs[i]);
        out.east_km[i] = east;
        out.north_km[i] = north;
        out.radius_km[i] = perspective_radius(kMethod, std::hypot(east, north), h, observer_distance_km);
        double pa = std::atan2(east, north) * kRadToDeg;
        if (pa < 0.0) pa += 360.0;
        if (pa >= 360.0) pa -= 360.0;
        out.pa_deg[i] = pa;
    }
    return out;
}

SkyPlanePaBinMaxima project_max_radius_per_pa_bin(const LolaPointCloud& cloud, const SkyBasis& basis,
                                                  const PaBinning& binning, double observer_distance_km,
                                                  std::optional<double> raw_radius_min_km,
                                                  std::optional<double> raw_radius_max_km) {
    constexpr const char* kMethod = "project_max_radius_per_pa_bin";
    check_sky_basis(kMethod, basis);
    check_observer_distance(kMethod, observer_distance_km);

    const double lower = binning.pa_lower_unwrapped_deg;
    const double upper = binning.pa_upper_unwrapped_deg;
    const double width = binning.bin_width_deg;
    if (!std::isfinite(lower) || !std::isfinite(upper) || !std::isfinite(width)) {
        fail_argument(kMethod, ": PA bounds and bin width must be finite");
    }
    const double span = upper - lower;
    if (!(std::isfinite(span) && span > 0.0 && span <= 360.0)) {
        fail_argument(kMethod, ": unwrapped PA interval must have width in (0, 360]");
    }
    if (!(width > 0.0 && width <= span)) {
        fail_argument(kMethod, ": bin width must be positive and no wider than the PA interval");
    }
    // The bin count stays a double until it is known to be a small whole number.
    const double q = span / width;
    const double rounded = std::round(q);
    if (!(std::isfinite(q) && rounded >= 1.0 && std::fabs(q - rounded) <= kBinCountTolerance &&
          rounded <= kMaxBinCount)) {
        fail_argument(kMethod, ": PA interval must contain an integer number of bins no greater than 262144");
    }
    const auto bin_count = static_cast<std::int64_t>(rounded);

    if (raw_radius_min_km.has_value() != raw_radius_max_km.has_value()) {
        fail_argument(kMethod, ": raw radial shell requires both minimum and maximum bounds");
    }
    const bool shell = raw_radius_min_km.has_value();
    const double shell_min = shell ? *raw_radius_min_km : 0.0;
    const double shell_max = shell ? *raw_radius_max_km : 0.0;
    if (shell && !(std::isfinite(shell_min) && std::isfinite(shell_max) && shell_min >= 0.0 &&
                   shell_min <= shell_max)) {
        fail_argument(kMethod, ": raw radial shell must be finite, nonnegative, and ordered");
    }

    const double lower_wrapped = wrap_360(lower);
    const std::size_t n = cloud.size();
    const double* xs = cloud.x().data();
    const double* ys = cloud.y().data();
    const double* zs = cloud.z().data();

    BinMaxima maxima(bin_count, n);
    std::int64_t admitted = 0;

    for (std::size_t i = 0; i < n; ++i) {
        const double x = xs[i];
        const double y = ys[i];
        const double z = zs[i];
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) {
            fail_argument(kMethod, ": point coordinates must be finite");
        }
        if (shell) {
            const double raw = std::hypot(std::hypot(x, y), z);
            if (!(raw >= shell_min && raw <= shell_max)) {
                fail_domain(kMethod, ": point lies outside the admitted raw radial shell");
            }
        }
        const double east = along(basis.sky_east, x, y, z);
        const double north = along(basis.sky_north, x, y, z);
        const double rho = std::hypot(east, north);
        if (rho == 0.0) continue;

        double offset = wrap_360(std::atan2(east, north) * kRadToDeg) - lower_wrapped;
        if (offset < 0.0) offset += 360.0;
        const double unwrapped = offset + lower;
        if (!(unwrapped >= lower && unwrapped < upper)) continue;
        const double k = std::floor((unwrapped - lower) / width);
        if (k >= rounded) continue;  // rounding at the upper end

        const double r = perspective_radius(kMethod, rho, depth(basis.observer_dir, x, y, z), observer_distance_km);
        ++admitted;
        maxima.offer(static_cast<std::int64_t>(k), r, i);
    }

    SkyPlanePaBinMaxima out;
    out.bin_count = bin_count;
    out.admitted_source_point_count = admitted;
    maxima.for_each_occupied([&](std::int64_t k, const BinMaxima::Best& b) {
        out.bin_indices.push_back(k);
        out.bin_centers_unwrapped_deg.push_back((static_cast<double>(k) + 0.5) * width + lower);
        out.radii_km.push_back(b.radius);
        out.point_indices.push_back(static_cast<std::int64_t>(b.index));
    });
    return out;
}

}  // namespace kelda::native::lola
