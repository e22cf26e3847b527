#include "native/events/longitude_search.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "native/geometry/coordinates.hpp"
#include "native/math/roots.hpp"
#include "native/time/nutation.hpp"
#include "native/time/precession.hpp"

namespace kelda::native {

namespace {

// Absolute tolerance (days) of the refined event epochs.
constexpr double kSearchTolerance = 1e-12;
// Below this x^2 + y^2 (km^2) the longitude rate is taken as 0.
constexpr double kStationPlanarFloorKm2 = 1e-25;
// Angles beyond this many degrees are reduced by a remainder before wrapping,
// so that the wrap takes a few steps at most and ends for every input.
constexpr double kWrapStepLimitDeg = 1440.0;
// Width of a zodiacal sign; the ingress offset lies in (-15, 15].
constexpr double kSignDeg = 30.0;

// The measurements and searches other than stations use positions alone,
// so they ask the evaluators for no velocity.
Vec3 position_at(IEvaluator& e, double t) {
    const PositionVector p = e.evaluate_position(t);
    return {p[0], p[1], p[2]};
}

// Position of a - o at t, evaluating a then o.
Vec3 relative_position(IEvaluator& a, IEvaluator& o, double t) {
    const Vec3 pa = position_at(a, t);
    return pa - position_at(o, t);
}

// A caller's angle unchanged when it is within a few turns, else reduced
// exactly into [-180, 180] (NaN when not finite).
double reduce_turns(double x) { return std::fabs(x) <= kWrapStepLimitDeg ? x : std::remainder(x, 360.0); }

double ingress_offset(IEvaluator& a, IEvaluator& o, double t) {
    const double m = std::fmod(plain_longitude(relative_position(a, o, t)), kSignDeg);
    return m > kSignDeg / 2.0 ? m - kSignDeg : m;
}

double station_offset(IEvaluator& a, IEvaluator& o, double t) {
    const StateVector sa = a.evaluate(t);
    const StateVector so = o.evaluate(t);
    const double dx = sa[0] - so[0], dy = sa[1] - so[1];
    const double dvx = sa[3] - so[3], dvy = sa[4] - so[4];
    const double planar = dx * dx + dy * dy;
    if (planar < kStationPlanarFloorKm2) return 0.0;  // also the zero vector
    return (dvy * dx - dvx * dy) / planar * kRadToDeg;
}

// Apparent ecliptic longitude of date of the GCRS vector v at t (TT), in [0, 360).
double longitude_of_date(const Vec3& v, double t, const NutationAngles& nutation) {
    return normalize_degrees(ecliptic_longitude_of_date(true_frame_of_date(t, nutation), v));
}

// The zero crossings of an offset g wrapped into (-half_range, half_range].
// Such an offset also changes sign where it jumps from one end of its range
// to the other, half a period from its zeros. Between two samples the
// smaller motion is taken as the true one: values more than half_range apart
// are a jump and their bracket is passed over unrefined (which also saves
// the work of refining it). A step too coarse for the motion can still
// bracket a jump the other way; the refined epoch then sits on the jump,
// where |g| is near half_range instead of near 0, and is dropped.
template <class G>
std::vector<double> wrapped_crossings(G g, double half_range, double start, double end, double step) {
    const auto not_a_jump = [half_range](double f1, double f2) { return std::fabs(f2 - f1) <= half_range; };
    std::vector<double> roots = find_roots(g, start, end, step, kSearchTolerance, kFindRootsScanError, not_a_jump);
    std::erase_if(roots, [&](double t) { return !(std::fabs(g(t)) < half_range / 2.0); });
    return roots;
}

std::string step_message(const char* name) {
    return std::string(name) + ": step must be a finite positive number of days that advances the scan";
}

}  // namespace

double wrap_degrees(double x) {
    x = reduce_turns(x);
    while (x > 180.0) x -= 360.0;
    while (x <= -180.0) x += 360.0;
    return x;
}

double plain_longitude(const Vec3& v) {
    if (v.x == 0.0 && v.y == 0.0) return 0.0;  // atan2 of signed zeros could give 180
    return normalize_degrees(std::atan2(v.y, v.x) * kRadToDeg);
}

void check_scan(double start, double end, double step, const char* step_error) {
    if (!std::isfinite(start) || !std::isfinite(end)) throw std::invalid_argument(kEpochNotFinite);
    // The spacing of doubles is widest at the end of larger magnitude: a step
    // that moves an epoch there moves every epoch of the scan.
    const double widest = std::fmax(std::fabs(start), std::fabs(end));
    if (!(step > 0.0) || !std::isfinite(step) || !(widest + step > widest)) {
        throw std::invalid_argument(step_error);
    }
}

double longitude_difference(IEvaluator& a, IEvaluator& b, IEvaluator& o, double t) {
    const Vec3 pa = position_at(a, t);
    const Vec3 pb = position_at(b, t);
    const Vec3 po = position_at(o, t);
    return wrap_degrees(plain_longitude(pa - po) - plain_longitude(pb - po));
}

std::vector<double> longitude_difference_batch(IEvaluator& a, IEvaluator& b, IEvaluator& o,
                                               const std::vector<double>& epochs) {
    std::vector<double> out;
    out.reserve(epochs.size());
    for (const double t : epochs) {
        poll_interrupt();
        out.push_back(longitude_difference(a, b, o, t));
    }
    return out;
}

double angular_separation(IEvaluator& a, IEvaluator& b, IEvaluator& o, double t) {
    const Vec3 pa = position_at(a, t);
    const Vec3 pb = position_at(b, t);
    const Vec3 po = position_at(o, t);
    return angular_separation(pa - po, pb - po);
}

std::vector<double> ecliptic_longitude_batch(IEvaluator& a, IEvaluator& o, const std::vector<double>& epochs) {
    NutationEpochCache nutation;
    std::vector<double> out;
    out.reserve(epochs.size());
    for (const double t : epochs) {
        poll_interrupt();
        const Vec3 v = relative_position(a, o, t);
        out.push_back(longitude_of_date(v, t, nutation.lookup(t)));
    }
    return out;
}

std::vector<double> declination_batch(IEvaluator& a, IEvaluator& o, const std::vector<double>& epochs) {
    std::vector<double> out;
    out.reserve(epochs.size());
    for (const double t : epochs) {
        poll_interrupt();
        const Vec3 v = relative_position(a, o, t);
        out.push_back(std::asin(v.z / v.norm()) * kRadToDeg);
    }
    return out;
}

std::vector<double> scan_stations(IEvaluator& a, IEvaluator& o, double start, double end, double step) {
    return find_roots([&](double t) { return station_offset(a, o, t); }, start, end, step, kSearchTolerance);
}

std::vector<double> scan_ingresses(IEvaluator& a, IEvaluator& o, double start, double end, double step) {
    return wrapped_crossings([&](double t) { return ingress_offset(a, o, t); }, kSignDeg / 2.0, start, end, step);
}

std::vector<double> find_ingresses(IEvaluator& a, IEvaluator& o, double start, double end, double step) {
    check_scan(start, end, step, step_message("find_ingresses").c_str());
    return scan_ingresses(a, o, start, end, step);
}

std::vector<double> find_stations(IEvaluator& a, IEvaluator& o, double start, double end, double step) {
    check_scan(start, end, step, step_message("find_stations").c_str());
    return scan_stations(a, o, start, end, step);
}

std::vector<double> find_conjunctions(IEvaluator& a, IEvaluator& b, IEvaluator& o, double start, double end,
                                      double step) {
    check_scan(start, end, step, step_message("find_conjunctions").c_str());
    return wrapped_crossings([&](double t) { return longitude_difference(a, b, o, t); }, 180.0, start, end, step);
}

std::vector<double> find_aspects(IEvaluator& a, IEvaluator& b, IEvaluator& o, double aspect_deg, double start,
                                 double end, double step) {
    check_scan(start, end, step, step_message("find_aspects").c_str());
    const double aspect = reduce_turns(aspect_deg);
    const auto offset = [&](double t) { return wrap_degrees(longitude_difference(a, b, o, t) - aspect); };
    return wrapped_crossings(offset, 180.0, start, end, step);
}

std::vector<double> find_aspects_to_longitude(IEvaluator& a, IEvaluator& o, double reference_deg, double aspect_deg,
                                              double start, double end, double step) {
    check_scan(start, end, step, step_message("find_aspects_to_longitude").c_str());
    const double reference = reduce_turns(reference_deg);
    const double aspect = reduce_turns(aspect_deg);
    const auto offset = [&](double t) {
        const Vec3 v = relative_position(a, o, t);
        return wrap_degrees(longitude_of_date(v, t, nutation_2000a(t)) - reference - aspect);
    };
    return wrapped_crossings(offset, 180.0, start, end, step);
}

}  // namespace kelda::native
