// Projection of a lunar point cloud onto the observer's sky plane, and the
// limb profile as the largest perspective-equivalent radius per position-angle bin.
//
// The sky basis is d (unit vector from the Moon's centre toward the observer),
// e (sky east) and n (sky north), orthonormal to 1e-12. The perspective-equivalent
// radius of a point at sky radius rho and depth h = d·p, seen from distance D, is
// D·sin of the angle it subtends from the centre, rho·D/hypot(D − h, rho); for an
// infinitely distant observer it is rho itself.
//
// Validation failures throw std::invalid_argument, geometric ones std::domain_error,
// with messages "<method name>: <reason>".
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "native/geometry/vec3.hpp"
#include "native/lola/point_cloud.hpp"

namespace kelda::native::lola {

struct SkyBasis {
    Vec3 observer_dir;
    Vec3 sky_east;
    Vec3 sky_north;
};

// One entry per cloud point, in cloud order.
struct SkyPlaneProjection {
    std::vector<double> east_km;
    std::vector<double> north_km;
    std::vector<double> radius_km;  // perspective-equivalent
    std::vector<double> pa_deg;     // [0, 360)
};

// The half-open interval [lower, upper) of unwrapped position angles (it may start
// anywhere and cross north), cut into bins of equal width.
struct PaBinning {
    double pa_lower_unwrapped_deg;
    double pa_upper_unwrapped_deg;
    double bin_width_deg;
};

// Occupied bins only, ascending; the four lists are parallel.
struct SkyPlanePaBinMaxima {
    std::vector<std::int64_t> bin_indices;
    std::vector<double> bin_centers_unwrapped_deg;
    std::vector<double> radii_km;
    std::vector<std::int64_t> point_indices;  // cloud index of the point giving the radius
    std::int64_t bin_count = 0;                // bins in the interval, occupied or not
    std::int64_t admitted_source_point_count = 0;
};

// East, north, perspective-equivalent radius and position angle of every point.
// observer_distance_km is positive or +infinity.
SkyPlaneProjection project_to_sky_plane(const LolaPointCloud& cloud, const SkyBasis& basis,
                                        double observer_distance_km);

// The point with the largest perspective-equivalent radius in each bin (the
// earliest among equal radii). The interval must be at most 360 degrees wide and
// hold a whole number of bins, at most 262144. When a raw radial shell
// [raw_radius_min_km, raw_radius_max_km] is given (both or neither), every point's
// distance from the centre must lie within it.
SkyPlanePaBinMaxima project_max_radius_per_pa_bin(const LolaPointCloud& cloud, const SkyBasis& basis,
                                                  const PaBinning& binning, double observer_distance_km,
                                                  std::optional<double> raw_radius_min_km,
                                                  std::optional<double> raw_radius_max_km);

}  // namespace kelda::native::lola
