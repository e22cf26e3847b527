#include "native/lola/hull.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "native/geometry/coordinates.hpp"
#include "native/runtime/number_text.hpp"

namespace kelda::native::lola {

namespace {

// Below this determinant an edge counts as parallel to the ray.
constexpr double kParallelTolerance = 1e-12;

// Positive when a, b, q turn counter-clockwise.
double turn(const Point2D& a, const Point2D& b, const Point2D& q) {
    return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
}

// Appends each point to chain, first dropping the points that would make a
// clockwise or straight turn.
template <class It>
void append_chain(It first, It last, std::vector<Point2D>& chain) {
    for (It it = first; it != last; ++it) {
        while (chain.size() >= 2 && turn(chain[chain.size() - 2], chain.back(), *it) <= 0.0) chain.pop_back();
        chain.push_back(*it);
    }
}

// A point with a NaN or infinite coordinate has no place on the plane: sorted
// among the others it bends both chains (one (0.3, NaN) among 200 points
// doubled a 12-vertex hull) and the distances read from the hull come out
// finite and wrong. So such a point is refused, naming it.
void require_finite(const char* function, const char* what, std::span<const Point2D> points) {
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (std::isfinite(points[i].x) && std::isfinite(points[i].y)) continue;
        throw std::invalid_argument(std::string(function) + ": " + what + " " + std::to_string(i) + " is (" +
                                    number_text(points[i].x) + ", " + number_text(points[i].y) +
                                    "); coordinates must be finite");
    }
}

}  // namespace

std::vector<Point2D> convex_hull_2d(std::vector<Point2D> points) {
    require_finite("convex_hull_2d", "point", points);
    if (points.size() < 2) return points;
    std::sort(points.begin(), points.end(), [](const Point2D& a, const Point2D& b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    const auto same = [](const Point2D& a, const Point2D& b) { return a.x == b.x && a.y == b.y; };
    points.erase(std::unique(points.begin(), points.end(), same), points.end());
    if (points.size() <= 2) return points;

    std::vector<Point2D> lower;
    std::vector<Point2D> upper;
    lower.reserve(points.size());
    upper.reserve(points.size());
    append_chain(points.begin(), points.end(), lower);
    append_chain(points.rbegin(), points.rend(), upper);
    lower.pop_back();
    upper.pop_back();
    lower.insert(lower.end(), upper.begin(), upper.end());
    return lower;
}

double ray_hull_intersection(std::span<const Point2D> hull, double position_angle_deg, double fallback_radius_km) {
    // A non-finite angle or vertex makes every edge's test false, and the
    // fallback would come back as if the ray had missed a sound hull.
    require_finite("ray_hull_intersection", "hull vertex", hull);
    if (!std::isfinite(position_angle_deg)) {
        throw std::invalid_argument("ray_hull_intersection: position_angle_deg must be finite; got " +
                                    number_text(position_angle_deg));
    }
    const double theta = position_angle_deg * kDegToRad;
    const double s = std::sin(theta);
    const double c = std::cos(theta);
    bool met = false;
    double farthest = 0.0;
    for (std::size_t i = 0; i < hull.size(); ++i) {
        const Point2D& p0 = hull[i];
        const Point2D& p1 = hull[(i + 1) % hull.size()];
        const double det = (p0.y - p1.y) * s + c * (p1.x - p0.x);
        if (std::fabs(det) < kParallelTolerance) continue;
        const double t = ((p0.y - p1.y) * p0.x + (p1.x - p0.x) * p0.y) / det;
        const double u = (p0.y * s - p0.x * c) / det;
        if (!(t >= 0.0 && u >= 0.0 && u <= 1.0)) continue;
        if (!met || t > farthest) farthest = t;
        met = true;
    }
    return met ? farthest : fallback_radius_km;
}

}  // namespace kelda::native::lola
