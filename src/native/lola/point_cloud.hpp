// A lunar laser-altimetry point cloud: Moon-centred Cartesian points in
// kilometres, held as three parallel arrays, and the selections the limb
// computation needs. A cloud never changes after construction; every filter
// returns a new cloud with the selected points in their original order.
//
// Sky geometry: e (east) and n (north) span the sky plane; t points toward the
// observer. A point's sky radius is hypot(e·p, n·p) and its position angle
// atan2(e·p, n·p), measured from north through east, in degrees.
#pragma once

#include <cstddef>
#include <vector>

#include "native/geometry/vec3.hpp"
#include "native/lola/bulk.hpp"

namespace kelda::native::lola {

class LolaPointCloud {
public:
    LolaPointCloud() = default;
    // Throws std::invalid_argument when the three lengths differ.
    LolaPointCloud(std::vector<double> x, std::vector<double> y, std::vector<double> z);

    std::size_t size() const { return x_.size(); }
    const std::vector<double>& x() const { return x_; }
    const std::vector<double>& y() const { return y_; }
    const std::vector<double>& z() const { return z_; }

private:
    std::vector<double> x_;
    std::vector<double> y_;
    std::vector<double> z_;
};

// Points strictly in front of the plane through the centre normal to t (t·p > 0).
LolaPointCloud filter_by_visibility(const LolaPointCloud& cloud, const Vec3& toward);

// Points whose position angle lies within half_width_deg of pa_deg (wrapped
// difference, inclusive); points on the line of sight through the centre are dropped.
// pa_deg may be any finite angle (reduced exactly to one turn); a non-finite one
// throws std::invalid_argument.
LolaPointCloud filter_by_position_angle(const LolaPointCloud& cloud, const Vec3& east, const Vec3& north,
                                        double pa_deg, double half_width_deg);

// Points whose sky radius is at least min_radius_km.
LolaPointCloud filter_by_radius(const LolaPointCloud& cloud, const Vec3& east, const Vec3& north,
                                double min_radius_km);

// The visibility, radius and position-angle tests in one pass, in that order.
LolaPointCloud filter_combined(const LolaPointCloud& cloud, const Vec3& toward, const Vec3& east,
                               const Vec3& north, double pa_deg, double half_width_deg, double min_radius_km);

// Longitude, latitude and radius of every point (see cartesian_to_spherical_bulk).
SphericalCoords to_spherical(const LolaPointCloud& cloud);

}  // namespace kelda::native::lola
