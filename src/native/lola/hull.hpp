// Planar convex hull of sky-plane points and the distance from the origin to
// the hull along a position angle. x is east and y north, both kilometres.
#pragma once

#include <span>
#include <vector>

namespace kelda::native::lola {

struct Point2D {
    double x = 0.0;
    double y = 0.0;
};

// Andrew's monotone chain: the hull counter-clockwise, starting at the point with
// the smallest x (then smallest y), collinear points removed, the first point not
// repeated. Fewer than two points come back unchanged; two or fewer distinct
// points come back sorted and without duplicates. A point with a non-finite
// coordinate throws std::invalid_argument naming it.
std::vector<Point2D> convex_hull_2d(std::vector<Point2D> points);

// The largest distance t >= 0 at which the ray from the origin toward position
// angle position_angle_deg, direction (sin, cos), meets an edge of the closed
// polygon hull; fallback_radius_km when the hull is empty or the ray meets no edge.
// A non-finite vertex or angle throws std::invalid_argument.
double ray_hull_intersection(std::span<const Point2D> hull, double position_angle_deg, double fallback_radius_km);

}  // namespace kelda::native::lola
