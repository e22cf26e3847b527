#include "native/lola/bulk.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "native/geometry/coordinates.hpp"
#include "native/lola/nan_order.hpp"
#include "native/math/vector_math.hpp"

namespace kelda::native::lola {

namespace {

// Below this length (km) a point is treated as the origin.
constexpr double kZeroLengthKm = 1e-15;

void require_same_size(std::size_t a, std::size_t b, std::size_t c) {
    if (a != b || a != c) throw std::invalid_argument("LOLA: Coordinate vectors must have the same size");
}

void require_same_bin_size(std::size_t bins, std::size_t radii) {
    if (bins != radii) throw std::invalid_argument("LOLA: bin_indices and radius_km must have the same size");
}

Components sized_components(std::size_t n) { return {std::vector<double>(n), std::vector<double>(n), std::vector<double>(n)}; }

}  // namespace

std::vector<double> dot_product_bulk(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z, const Vec3& r) {
    require_same_size(x.size(), y.size(), z.size());
    std::vector<double> out(x.size());
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = r.x * x[i] + r.y * y[i] + r.z * z[i];
    return out;
}

Components cross_product_bulk(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                              const Vec3& r) {
    require_same_size(x.size(), y.size(), z.size());
    Components out = sized_components(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        out.x[i] = r.z * y[i] - r.y * z[i];
        out.y[i] = z[i] * r.x - x[i] * r.z;
        out.z[i] = x[i] * r.y - r.x * y[i];
    }
    return out;
}

Components project_onto_plane_bulk(std::span<const double> x, std::span<const double> y,
                                   std::span<const double> z, const Vec3& n) {
    require_same_size(x.size(), y.size(), z.size());
    Components out = sized_components(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double l = (y[i] * n.y + x[i] * n.x) + z[i] * n.z;
        out.x[i] = x[i] - n.x * l;
        out.y[i] = y[i] - n.y * l;
        out.z[i] = z[i] - n.z * l;
    }
    return out;
}

Components normalize_vectors_bulk(std::span<const double> x, std::span<const double> y,
                                  std::span<const double> z) {
    require_same_size(x.size(), y.size(), z.size());
    Components out = sized_components(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double m = std::sqrt(x[i] * x[i] + y[i] * y[i] + z[i] * z[i]);
        if (m < kZeroLengthKm) continue;  // stays (0, 0, 0)
        out.x[i] = x[i] / m;
        out.y[i] = y[i] / m;
        out.z[i] = z[i] / m;
    }
    return out;
}

SphericalCoords cartesian_to_spherical_bulk(std::span<const double> x, std::span<const double> y,
                                            std::span<const double> z) {
    require_same_size(x.size(), y.size(), z.size());
    const std::size_t n = x.size();
    SphericalCoords out;
    out.lon_deg.reserve(n);
    out.lat_deg.reserve(n);
    out.radius_km.reserve(n);
    // Blocks small enough to stay in the first-level cache between the passes
    // (radius and sine of latitude, then the vector arctangents, then
    // degrees), appended to the outputs: each output is written once.
    constexpr std::size_t kBlock = 512;
    double sine_lat[kBlock], lon[kBlock], lat[kBlock], radius[kBlock];
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t m = std::min(kBlock, n - start);
        const double* xs = x.data() + start;
        const double* ys = y.data() + start;
        const double* zs = z.data() + start;
        for (std::size_t i = 0; i < m; ++i) {
            const double r = std::sqrt(xs[i] * xs[i] + ys[i] * ys[i] + zs[i] * zs[i]);
            radius[i] = r;
            sine_lat[i] = std::clamp(zs[i] / r, -1.0, 1.0);  // a NaN stays NaN
        }
        atan2_array(ys, xs, lon, m);
        asin_array(sine_lat, lat, m);
        for (std::size_t i = 0; i < m; ++i) {
            if (radius[i] < kZeroLengthKm) {  // at the origin both angles are 0
                lon[i] = 0.0;
                lat[i] = 0.0;
            } else {
                lon[i] *= kRadToDeg;
                lat[i] *= kRadToDeg;
            }
        }
        out.lon_deg.insert(out.lon_deg.end(), lon, lon + m);
        out.lat_deg.insert(out.lat_deg.end(), lat, lat + m);
        out.radius_km.insert(out.radius_km.end(), radius, radius + m);
    }
    return out;
}

Components spherical_to_cartesian_bulk(std::span<const double> lon_deg, std::span<const double> lat_deg,
                                       std::span<const double> radius_km) {
    require_same_size(lon_deg.size(), lat_deg.size(), radius_km.size());
    Components out = sized_components(lon_deg.size());
    for (std::size_t i = 0; i < lon_deg.size(); ++i) {
        const double lon = lon_deg[i] * kDegToRad;
        const double lat = lat_deg[i] * kDegToRad;
        const double rc = std::cos(lat) * radius_km[i];
        out.x[i] = std::cos(lon) * rc;
        out.y[i] = rc * std::sin(lon);
        out.z[i] = std::sin(lat) * radius_km[i];
    }
    return out;
}

std::vector<double> normalize_longitude_bulk(std::span<const double> lon_deg) {
    std::vector<double> out(lon_deg.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        double v = std::fmod(lon_deg[i] + 180.0, 360.0);
        if (v < 0.0) v += 360.0;
        // A tiny negative remainder plus 360 can round up to 360, which would give +180.
        if (v >= 360.0) v -= 360.0;
        out[i] = v - 180.0;
    }
    return out;
}

std::vector<std::int32_t> bin_by_position_angle(std::span<const double> pa_deg, double target_pa_deg,
                                                double bin_width_deg) {
    if (!std::isfinite(bin_width_deg) || bin_width_deg == 0.0) {
        throw std::invalid_argument("LOLA: bin_width_deg must be finite and nonzero");
    }
    if (!std::isfinite(target_pa_deg)) throw std::invalid_argument("LOLA: pa_deg and target_pa_deg must be finite");
    std::vector<std::int32_t> out(pa_deg.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double pa = pa_deg[i];
        if (!std::isfinite(pa)) throw std::invalid_argument("LOLA: pa_deg and target_pa_deg must be finite");
        double d = pa - target_pa_deg;
        // The difference of two huge angles may overflow; their remainders cannot.
        if (!std::isfinite(d)) d = std::fmod(pa, 360.0) - std::fmod(target_pa_deg, 360.0);
        // fmod is exact, so this equals subtracting 360 repeatedly, without the
        // unbounded loop for huge angles.
        d = std::fmod(d, 360.0);
        if (d > 180.0) d -= 360.0;
        if (d <= -180.0) d += 360.0;
        const double bin = std::round(d / bin_width_deg);
        if (!(bin >= -2147483648.0 && bin <= 2147483647.0)) {
            throw std::invalid_argument("LOLA: position-angle bin index does not fit a 32-bit integer");
        }
        out[i] = static_cast<std::int32_t>(bin);
    }
    return out;
}

std::vector<std::int64_t> lexsort_by_bin_and_radius(std::span<const std::int32_t> bin_indices,
                                                    std::span<const double> radius_km) {
    require_same_bin_size(bin_indices.size(), radius_km.size());
    std::vector<std::int64_t> order(bin_indices.size());
    std::iota(order.begin(), order.end(), std::int64_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::int64_t a, std::int64_t b) {
        const auto ia = static_cast<std::size_t>(a);
        const auto ib = static_cast<std::size_t>(b);
        if (bin_indices[ia] != bin_indices[ib]) return bin_indices[ia] < bin_indices[ib];
        return less_nan_last(radius_km[ia], radius_km[ib]);
    });
    return order;
}

MaxPerBin select_max_radius_per_bin(std::span<const std::int32_t> bin_indices, std::span<const double> radius_km) {
    require_same_bin_size(bin_indices.size(), radius_km.size());
    struct Best {
        double radius;
        std::size_t position;
    };
    std::unordered_map<std::int32_t, Best> best;
    for (std::size_t i = 0; i < bin_indices.size(); ++i) {
        const auto [it, inserted] = best.try_emplace(bin_indices[i], Best{radius_km[i], i});
        if (!inserted && radius_km[i] > it->second.radius) it->second = {radius_km[i], i};
    }
    std::vector<std::int32_t> bins;
    bins.reserve(best.size());
    for (const auto& entry : best) bins.push_back(entry.first);
    std::sort(bins.begin(), bins.end());

    MaxPerBin out;
    out.radii_km.reserve(bins.size());
    out.point_indices.reserve(bins.size());
    for (const std::int32_t bin : bins) {
        const Best& b = best.at(bin);
        out.radii_km.push_back(b.radius);
        out.point_indices.push_back(static_cast<std::int64_t>(b.position));
    }
    out.bins = std::move(bins);
    return out;
}

}  // namespace kelda::native::lola
