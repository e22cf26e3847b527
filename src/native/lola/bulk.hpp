// Element-wise vector arithmetic over parallel coordinate arrays, position-angle
// binning and per-bin maxima: the bulk helpers of the lunar-limb profile.
// Coordinates are kilometres, angles degrees. Every routine makes one pass and
// returns outputs of the input length, in input order, unless stated otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "native/geometry/vec3.hpp"

namespace kelda::native::lola {

// Three parallel arrays: point i is (x[i], y[i], z[i]).
struct Components {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;
};

// Longitude atan2(y, x) in degrees, latitude, distance from the origin; parallel arrays.
struct SphericalCoords {
    std::vector<double> lon_deg;
    std::vector<double> lat_deg;
    std::vector<double> radius_km;
};

// One entry per distinct bin: the largest radius seen in it and the input
// position of that radius (the earliest among equal radii).
struct MaxPerBin {
    std::vector<std::int32_t> bins;
    std::vector<double> radii_km;
    std::vector<std::int64_t> point_indices;
};

// The coordinate routines throw std::invalid_argument
// "LOLA: Coordinate vectors must have the same size" for arrays of unequal length.

// r·p for every point p.
std::vector<double> dot_product_bulk(std::span<const double> x, std::span<const double> y,
                                     std::span<const double> z, const Vec3& reference);
// p × r for every point p.
Components cross_product_bulk(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                              const Vec3& reference);
// p − n (n·p), with n used as given (not normalised).
Components project_onto_plane_bulk(std::span<const double> x, std::span<const double> y,
                                   std::span<const double> z, const Vec3& plane_normal);
// p / |p|; points shorter than 1e-15 km become (0, 0, 0).
Components normalize_vectors_bulk(std::span<const double> x, std::span<const double> y,
                                  std::span<const double> z);
// Longitude in (−180, 180], latitude in [−90, 90], radius; points shorter than
// 1e-15 km get longitude and latitude 0. The angles come from vector atan2 and
// asin, within 2 ulp of the C library's, with its signed zeros and NaNs.
SphericalCoords cartesian_to_spherical_bulk(std::span<const double> x, std::span<const double> y,
                                            std::span<const double> z);
// Inverse of the above for arbitrary angles.
Components spherical_to_cartesian_bulk(std::span<const double> lon_deg, std::span<const double> lat_deg,
                                       std::span<const double> radius_km);

// Longitudes reduced to [−180, 180).
std::vector<double> normalize_longitude_bulk(std::span<const double> lon_deg);

// Bin of each position angle around a target: the wrapped difference PA − target
// in (−180, 180] divided by the bin width and rounded half away from zero, so bin 0
// is centred on the target. Throws std::invalid_argument when the width is zero or
// not finite, when an angle is not finite, or when a bin does not fit 32 bits.
std::vector<std::int32_t> bin_by_position_angle(std::span<const double> pa_deg, double target_pa_deg,
                                                double bin_width_deg);

// The input positions sorted stably by bin, then radius, ascending (NaN radii last
// within their bin). Throws std::invalid_argument
// "LOLA: bin_indices and radius_km must have the same size" for unequal lengths.
std::vector<std::int64_t> lexsort_by_bin_and_radius(std::span<const std::int32_t> bin_indices,
                                                    std::span<const double> radius_km);
// The largest radius per distinct bin, bins listed in ascending order; a later
// entry replaces the kept one only when strictly greater. Same length check.
MaxPerBin select_max_radius_per_bin(std::span<const std::int32_t> bin_indices, std::span<const double> radius_km);

}  // namespace kelda::native::lola
