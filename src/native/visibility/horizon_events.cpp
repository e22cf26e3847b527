#include "native/visibility/horizon_events.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include <omp.h>

#include "native/geometry/coordinates.hpp"
#include "native/runtime/interrupt.hpp"
#include "native/search/roots.hpp"
#include "native/time/nutation.hpp"
#include "native/time/precession.hpp"
#include "native/time/sidereal.hpp"

namespace kelda::native {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
constexpr double kSecondsPerDay = 86400.0;
// The Earth's rotation rate (IAU 2000 Earth rotation angle), radians per UT1 day.
constexpr double kEarthRotationRadPerDay = 2.0 * kPi * 1.00273781191135448;
// Days tabulated beyond each end of the span, and days scanned beyond each
// end: the scan needs a culmination on each side of the span's first and
// last day, the interpolant two nodes beyond the scan.
constexpr double kTrackMarginDays = 3.0;
constexpr double kScanMarginDays = 1.5;
// Relative and absolute tolerance of the altitude extrema, which only bracket
// the crossings (days past the bracket's start).
constexpr double kExtremumTolerance = 1e-7;

// Four-point Lagrange weights at x (in steps from node i) for nodes i-1 .. i+2.
struct Weights {
    double w[4];
};

Weights lagrange4(double x) {
    const double xm1 = x + 1.0, x1 = x - 1.0, x2 = x - 2.0;
    return {{-x * x1 * x2 / 6.0, xm1 * x1 * x2 / 2.0, -xm1 * x * x2 / 2.0, xm1 * x * x1 / 6.0}};
}

// The node index i and weights for epoch t on a grid (t0, step, n nodes),
// kept where four nodes exist.
std::size_t locate(double t, double t0, double step, std::size_t n, Weights& w) {
    const double u = (t - t0) / step;
    double i = std::floor(u);
    i = std::clamp(i, 1.0, static_cast<double>(n) - 3.0);
    w = lagrange4(u - i);
    return static_cast<std::size_t>(i);
}

Vec3 blend(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Weights& w) {
    return {w.w[0] * a.x + w.w[1] * b.x + w.w[2] * c.x + w.w[3] * d.x,
            w.w[0] * a.y + w.w[1] * b.y + w.w[2] * c.y + w.w[3] * d.y,
            w.w[0] * a.z + w.w[1] * b.z + w.w[2] * c.z + w.w[3] * d.z};
}

double blend(double a, double b, double c, double d, const Weights& w) {
    return w.w[0] * a + w.w[1] * b + w.w[2] * c + w.w[3] * d;
}

std::size_t node_count(double span, double step) { return static_cast<std::size_t>(std::ceil(span / step)) + 4; }

void check_span(double start_tt, double end_tt) {
    if (!std::isfinite(start_tt) || !std::isfinite(end_tt) || end_tt < start_tt) {
        throw std::invalid_argument("HorizonTrack needs finite start_tt <= end_tt");
    }
}

}  // namespace

std::vector<double> HorizonTrack::frame_nodes(double start_tt, double end_tt) {
    check_span(start_tt, end_tt);
    const double t0 = start_tt - kTrackMarginDays - kHorizonFrameStepDays;
    const std::size_t n = node_count(end_tt - start_tt + 2.0 * kTrackMarginDays, kHorizonFrameStepDays);
    std::vector<double> out(n);
    for (std::size_t k = 0; k < n; ++k) out[k] = t0 + static_cast<double>(k) * kHorizonFrameStepDays;
    return out;
}

HorizonTrack::HorizonTrack(const ApparentOfDateEvaluator& body, double start_tt, double end_tt,
                           double body_step_days, const std::vector<double>& delta_t_s)
    : start_(start_tt), end_(end_tt), body_step_(body_step_days) {
    check_span(start_tt, end_tt);
    if (!(body_step_days > 0.0) || !std::isfinite(body_step_days)) {
        throw std::invalid_argument("HorizonTrack needs a finite positive body step");
    }
    const std::vector<double> frames = frame_nodes(start_tt, end_tt);
    if (delta_t_s.size() != frames.size()) {
        throw std::invalid_argument("HorizonTrack needs Delta T at every frame node");
    }
    frame_t0_ = frames.front();
    frame_.resize(frames.size());
    for (std::size_t k = 0; k < frames.size(); ++k) {
        if (k % 64 == 0) poll_interrupt();
        const NutationAngles nutation = nutation_2000a(frames[k]);
        const TrueFrameOfDate frame = true_frame_of_date(frames[k], nutation);
        frame_[k] = {frame.gcrs_to_true, nutation.dpsi * kDegPerRad, frame.true_obliquity_rad * kDegPerRad,
                     delta_t_s[k]};
    }
    body_t0_ = start_tt - kTrackMarginDays - body_step_days;
    const std::size_t n = node_count(end_tt - start_tt + 2.0 * kTrackMarginDays, body_step_days);
    body_.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (k % 64 == 0) poll_interrupt();
        const ApparentParts parts = body.apparent_parts(body_t0_ + static_cast<double>(k) * body_step_days);
        body_[k] = {parts.deflected, parts.target_velocity, parts.observer_velocity};
    }
}

TopocentricPlace HorizonTrack::observe(double jd_tt, const HorizonSite& site) const {
    Weights wb;
    const std::size_t i = locate(jd_tt, body_t0_, body_step_, body_.size(), wb);
    const BodyNode& b0 = body_[i - 1];
    const BodyNode& b1 = body_[i];
    const BodyNode& b2 = body_[i + 1];
    const BodyNode& b3 = body_[i + 2];
    Weights wf;
    const std::size_t j = locate(jd_tt, frame_t0_, kHorizonFrameStepDays, frame_.size(), wf);
    const FrameNode& f0 = frame_[j - 1];
    const FrameNode& f1 = frame_[j];
    const FrameNode& f2 = frame_[j + 1];
    const FrameNode& f3 = frame_[j + 2];
    Mat3 m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            m.data[r][c] = blend(f0.gcrs_to_true.data[r][c], f1.gcrs_to_true.data[r][c], f2.gcrs_to_true.data[r][c],
                                 f3.gcrs_to_true.data[r][c], wf);
        }
    }
    const Vec3 d = m * blend(b0.deflected, b1.deflected, b2.deflected, b3.deflected, wb);
    const Vec3 vt = m * blend(b0.target_velocity, b1.target_velocity, b2.target_velocity, b3.target_velocity, wb);
    const Vec3 ve = m * blend(b0.earth_velocity, b1.earth_velocity, b2.earth_velocity, b3.earth_velocity, wb);
    const double dpsi = blend(f0.nutation_longitude_deg, f1.nutation_longitude_deg, f2.nutation_longitude_deg,
                              f3.nutation_longitude_deg, wf);
    const double eps = blend(f0.true_obliquity_deg, f1.true_obliquity_deg, f2.true_obliquity_deg,
                             f3.true_obliquity_deg, wf);
    const double delta_t = blend(f0.delta_t_s, f1.delta_t_s, f2.delta_t_s, f3.delta_t_s, wf);
    const double jd_ut1 = jd_tt - delta_t / kSecondsPerDay;

    const double theta = (apparent_sidereal_time(jd_ut1, dpsi, eps) + site.longitude_deg) * kRadPerDeg;
    const double ct = std::cos(theta), st = std::sin(theta);
    // The site of date: its distance from the axis and height above the equator.
    const Vec3 ellipsoid = geodetic_to_cartesian_wgs84(0.0, site.latitude_deg, site.elevation_m);
    const Vec3 s{ellipsoid.x * ct, ellipsoid.x * st, ellipsoid.z};
    const Vec3 vs{-kEarthRotationRadPerDay * s.y, kEarthRotationRadPerDay * s.x, 0.0};

    Vec3 p = d - s;
    const double extra_light_days = (p.norm() - d.norm()) / kLightKmPerDay;
    p = p - extra_light_days * vt;
    const Vec3 app = apply_aberration_velocity(p, ve + vs);
    const double r = app.norm();
    const Vec3 u = app / r;

    const double phi = site.latitude_deg * kRadPerDeg;
    const double cp = std::cos(phi), sp = std::sin(phi);
    const Vec3 up{cp * ct, cp * st, sp};
    const Vec3 east{-st, ct, 0.0};
    const Vec3 north{-sp * ct, -sp * st, cp};
    TopocentricPlace out;
    out.altitude_deg = std::asin(std::clamp(dot(u, up), -1.0, 1.0)) * kDegPerRad;
    double az = std::atan2(dot(u, east), dot(u, north)) * kDegPerRad;
    if (az < 0.0) az += 360.0;
    out.azimuth_deg = az >= 360.0 ? 0.0 : az;
    out.hour_angle_rad = std::atan2(st * u.x - ct * u.y, ct * u.x + st * u.y);
    out.distance_km = r;
    out.jd_ut1 = jd_ut1;
    return out;
}

void HorizonTrack::find(const HorizonSite& site, std::size_t site_index, const HorizonSpec& horizon,
                        double start_tt, double end_tt, bool crossings, bool culminations,
                        std::vector<HorizonEvent>& out, bool poll) const {
    const double a = std::max(start_tt - kScanMarginDays, start_ - kScanMarginDays);
    const double b = std::min(end_tt + kScanMarginDays, end_ + kScanMarginDays);
    if (!(b > a)) return;

    auto altitude = [&](double t) { return observe(t, site).altitude_deg; };
    // Altitude above the horizon: the centre, or the upper limb.
    auto above = [&](double t) {
        const TopocentricPlace p = observe(t, site);
        double h = p.altitude_deg - horizon.altitude_deg - site.horizon_offset_deg;
        if (horizon.limb_radius_km > 0.0) h += std::asin(std::min(1.0, horizon.limb_radius_km / p.distance_km)) * kDegPerRad;
        return h;
    };
    auto sin_hour_angle = [&](double t) { return std::sin(observe(t, site).hour_angle_rad); };

    struct Mark {
        double t;
        int kind;  // 0: altitude extremum or a scan end, 1: upper culmination, 2: lower culmination
    };
    std::vector<Mark> turns;   // scan ends and altitude extrema, in order
    std::vector<Mark> meridian;  // culminations
    std::vector<double> cross_times;
    std::vector<HorizonEvent> found;

    const std::size_t steps = static_cast<std::size_t>(std::ceil((b - a) / kHorizonScanStepDays));
    const double step = (b - a) / static_cast<double>(steps);
    turns.push_back({a, 0});
    TopocentricPlace prev = observe(a, site);
    double prev_prev_alt = NAN;
    double prev_t = a;
    for (std::size_t k = 1; k <= steps; ++k) {
        const double t = k == steps ? b : a + static_cast<double>(k) * step;
        const TopocentricPlace cur = observe(t, site);
        // Hour angle through 0 (from negative to positive) or through 180
        // degrees (from positive, wrapping to negative).
        const double s0 = std::sin(prev.hour_angle_rad), s1 = std::sin(cur.hour_angle_rad);
        if (s0 < 0.0 && s1 >= 0.0 && std::cos(cur.hour_angle_rad) > 0.0) {
            meridian.push_back({brent_root(sin_hour_angle, prev_t, t, kHorizonRootToleranceDays), 1});
        } else if (s0 > 0.0 && s1 <= 0.0 && std::cos(cur.hour_angle_rad) < 0.0) {
            meridian.push_back({brent_root(sin_hour_angle, prev_t, t, kHorizonRootToleranceDays), 2});
        }
        // An altitude extremum at the previous sample's neighbourhood.
        if (std::isfinite(prev_prev_alt)) {
            const double d0 = prev.altitude_deg - prev_prev_alt, d1 = cur.altitude_deg - prev.altitude_deg;
            if ((d0 > 0.0 && d1 <= 0.0) || (d0 < 0.0 && d1 >= 0.0)) {
                const double lo = prev_t - step;
                const bool maximum = d0 > 0.0;
                const double x = brent_minimize(
                    [&](double u) { return maximum ? -altitude(lo + u) : altitude(lo + u); }, 0.0, t - lo,
                    kExtremumTolerance);
                turns.push_back({lo + x, 0});
            }
        }
        prev_prev_alt = prev.altitude_deg;
        prev = cur;
        prev_t = t;
        if (poll && k % 32 == 0) poll_interrupt();
    }
    turns.push_back({b, 0});

    if (crossings) {
        double t_left = turns.front().t;
        double f_left = above(t_left);
        for (std::size_t k = 1; k < turns.size(); ++k) {
            const double t_right = turns[k].t;
            if (!(t_right > t_left)) continue;
            const double f_right = above(t_right);
            if ((f_left < 0.0 && f_right >= 0.0) || (f_left >= 0.0 && f_right < 0.0)) {
                const double root = brent_root(above, t_left, t_right, kHorizonRootToleranceDays);
                cross_times.push_back(root);
                const TopocentricPlace p = observe(root, site);
                found.push_back({site_index, f_left < 0.0 ? HorizonEventKind::rising : HorizonEventKind::setting,
                                 root, p.jd_ut1, p.altitude_deg, p.azimuth_deg, p.distance_km});
            }
            t_left = t_right;
            f_left = f_right;
        }
        // A day without a crossing: from one lower culmination to the next
        // (the scan's ends standing in at the edges), reported at its upper
        // culmination.
        for (std::size_t k = 0; k < meridian.size(); ++k) {
            if (meridian[k].kind != 1) continue;
            const double from = k > 0 ? meridian[k - 1].t : a;
            const double to = k + 1 < meridian.size() ? meridian[k + 1].t : b;
            const bool crossed = std::any_of(cross_times.begin(), cross_times.end(),
                                             [&](double c) { return c > from && c < to; });
            if (crossed) continue;
            const double t = meridian[k].t;
            const TopocentricPlace p = observe(t, site);
            found.push_back({site_index, above(t) >= 0.0 ? HorizonEventKind::always_up : HorizonEventKind::always_down,
                             t, p.jd_ut1, p.altitude_deg, p.azimuth_deg, p.distance_km});
        }
    }
    if (culminations) {
        for (const Mark& mark : meridian) {
            const TopocentricPlace p = observe(mark.t, site);
            found.push_back({site_index,
                             mark.kind == 1 ? HorizonEventKind::upper_culmination : HorizonEventKind::lower_culmination,
                             mark.t, p.jd_ut1, p.altitude_deg, p.azimuth_deg, p.distance_km});
        }
    }
    std::sort(found.begin(), found.end(), [](const HorizonEvent& x, const HorizonEvent& y) { return x.jd_tt < y.jd_tt; });
    for (const HorizonEvent& e : found) {
        if (e.jd_tt >= start_tt && e.jd_tt < end_tt) out.push_back(e);
    }
}

std::vector<HorizonEvent> find_horizon_events(const HorizonTrack& track, const std::vector<HorizonSite>& sites,
                                              const HorizonSpec& horizon, double start_tt, double end_tt,
                                              bool crossings, bool culminations) {
    const auto n = static_cast<std::ptrdiff_t>(sites.size());
    std::vector<std::vector<HorizonEvent>> per_site(sites.size());
    if (n <= 1) {
        if (n == 1) track.find(sites[0], 0, horizon, start_tt, end_tt, crossings, culminations, per_site[0]);
        return n == 1 ? std::move(per_site[0]) : std::vector<HorizonEvent>{};
    }
    // The calling thread polls for Ctrl-C between its sites; a worker's
    // failure is kept and rethrown after the loop.
    InterruptFlag interrupt;
    std::exception_ptr failure;
#pragma omp parallel
    {
        const bool polls = omp_get_thread_num() == 0;
#pragma omp for schedule(dynamic, 1) nowait
        for (std::ptrdiff_t k = 0; k < n; ++k) {
            if (polls) interrupt.poll();
            if (interrupt.raised()) continue;
            try {
                const auto i = static_cast<std::size_t>(k);
                // One site takes milliseconds: polling between sites is enough,
                // and only the calling thread may consult the hook.
                track.find(sites[i], i, horizon, start_tt, end_tt, crossings, culminations, per_site[i], false);
            } catch (...) {
#pragma omp critical(kelda_horizon_failure)
                if (!failure) failure = std::current_exception();
            }
        }
        interrupt.leave(polls, omp_get_num_threads());
    }
    interrupt.throw_if_raised();
    if (failure) std::rethrow_exception(failure);
    std::size_t total = 0;
    for (const auto& v : per_site) total += v.size();
    std::vector<HorizonEvent> out;
    out.reserve(total);
    for (auto& v : per_site) out.insert(out.end(), v.begin(), v.end());
    return out;
}

EpochShiftEvaluator::EpochShiftEvaluator(EvaluatorPtr source, double shift_days)
    : source_(std::move(source)), shift_(shift_days) {
    if (!source_ || !std::isfinite(shift_days)) {
        throw std::invalid_argument("EpochShiftEvaluator requires an evaluator and a finite shift");
    }
}

StateVector EpochShiftEvaluator::compute_state(double epoch) const { return source_->evaluate(epoch + shift_); }

}  // namespace kelda::native
