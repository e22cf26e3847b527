#include "native/ephemeris/apparent_of_date.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "native/geometry/coordinates.hpp"
#include "native/time/nutation.hpp"
#include "native/time/precession.hpp"

namespace kelda::native {

namespace {

Vec3 position_of(const StateVector& s) { return {s[0], s[1], s[2]}; }
Vec3 velocity_of(const StateVector& s) { return {s[3], s[4], s[5]}; }

// Below this length a vector has no direction worth bending or aberrating.
constexpr double kShortestVectorKm = 1e-10;
// Keeps the deflection finite for a body seen exactly behind the deflector.
constexpr double kDeflectionDenominatorFloor = 1e-8;

// Direction u (unit) of a body at distance d, bent by a deflector at q
// (observer to deflector, km) with coefficient 2GM/c^2 (km).
Vec3 deflect(const Vec3& u, double d, const Vec3& q, double coefficient_km) {
    const double o = q.norm();
    if (o < kShortestVectorKm) return u;
    const Vec3 b = d * u - q;  // deflector to body
    const double r = b.norm();
    if (r < kShortestVectorKm) return u;
    const Vec3 e = -q / o;  // deflector to observer, unit
    const Vec3 s = b / r;   // deflector to body, unit
    const double f = coefficient_km / (o * std::max(1.0 + dot(s, e), kDeflectionDenominatorFloor));
    const Vec3 bent = u + f * cross(u, cross(e, s));
    return bent / bent.norm();
}

}  // namespace

Vec3 bend_and_aberrate(const Vec3& p, const Vec3& observer_velocity, const std::vector<Vec3>& deflector_q,
                       const std::vector<double>& coefficient_km) {
    const double d = p.norm();
    if (d < kShortestVectorKm) return p;
    Vec3 u = p / d;
    for (std::size_t k = 0; k < deflector_q.size() && k < coefficient_km.size(); ++k) {
        u = deflect(u, d, deflector_q[k], coefficient_km[k]);
    }
    return apply_aberration_velocity(d * u, observer_velocity);
}

ApparentOfDateEvaluator::ApparentOfDateEvaluator(EvaluatorPtr target, EvaluatorPtr observer,
                                                 std::vector<Deflector> deflectors, bool with_velocity,
                                                 ApparentAxes axes)
    : target_(std::move(target)),
      observer_(std::move(observer)),
      deflectors_(std::move(deflectors)),
      with_velocity_(with_velocity),
      axes_(axes) {
    if (!target_ || !observer_) {
        throw std::invalid_argument("ApparentOfDateEvaluator requires target and observer evaluators");
    }
    for (const Deflector& d : deflectors_) {
        if (!d.body || !std::isfinite(d.coefficient_km) || d.coefficient_km < 0.0) {
            throw std::invalid_argument(
                "ApparentOfDateEvaluator deflector requires an evaluator and a finite non-negative coefficient");
        }
    }
}

// One vector per deflector, held inline for the usual few (the Sun, Jupiter
// and Saturn) so that an evaluation allocates nothing; more go to the heap.
class ApparentOfDateEvaluator::DeflectorVectors {
public:
    explicit DeflectorVectors(std::size_t n) : n_(n) {
        if (n_ > kInline) heap_.resize(n_);
    }
    Vec3& operator[](std::size_t k) { return n_ > kInline ? heap_[k] : inline_[k]; }
    const Vec3& operator[](std::size_t k) const { return n_ > kInline ? heap_[k] : inline_[k]; }

private:
    static constexpr std::size_t kInline = 4;
    std::size_t n_;
    std::array<Vec3, kInline> inline_{};
    std::vector<Vec3> heap_;
};

// The light-time-corrected geometry of one epoch: what the apparent vector is
// made of, with the rates that carry it along its first-order motion.
struct ApparentOfDateEvaluator::Geometry {
    explicit Geometry(std::size_t deflectors) : deflector_q(deflectors), deflector_v(deflectors) {}

    Vec3 p;         // observer to target, light-time corrected, km
    Vec3 w;         // target's velocity where the light left it, km/day
    Vec3 observer;  // observer's position and velocity at the epoch
    Vec3 v;
    DeflectorVectors deflector_q;  // observer to each deflector at the epoch (target skipped: zero)
    DeflectorVectors deflector_v;  // each deflector's velocity, km/day (with rates only)
};

ApparentOfDateEvaluator::Geometry ApparentOfDateEvaluator::geometry(double epoch, bool with_rates) const {
    Geometry g(deflectors_.size());
    const StateVector obs = observer_->evaluate(epoch);
    g.observer = position_of(obs);
    g.v = velocity_of(obs);

    StateVector target = target_->evaluate(epoch);
    g.p = position_of(target) - g.observer;
    for (int pass = 0; pass < kApparentLightTimePasses; ++pass) {
        const double tau = g.p.norm() / kLightKmPerDay;
        target = target_->evaluate(epoch - tau);
        g.p = position_of(target) - g.observer;
    }
    g.w = velocity_of(target);

    for (std::size_t k = 0; k < deflectors_.size(); ++k) {
        // The target itself bends nothing of its own light.
        if (deflectors_[k].body == target_) continue;
        const StateVector d = deflectors_[k].body->evaluate(epoch);
        g.deflector_q[k] = position_of(d) - g.observer;
        if (with_rates) g.deflector_v[k] = velocity_of(d);
    }
    return g;
}

Vec3 ApparentOfDateEvaluator::bent(const Vec3& p, const DeflectorVectors& deflector_q) const {
    const double d = p.norm();
    if (d < kShortestVectorKm) return p;
    Vec3 u = p / d;
    for (std::size_t k = 0; k < deflectors_.size(); ++k) {
        if (deflectors_[k].body == target_) continue;
        u = deflect(u, d, deflector_q[k], deflectors_[k].coefficient_km);
    }
    return d * u;
}

Vec3 ApparentOfDateEvaluator::bent_and_aberrated(const Vec3& p, const Vec3& observer_velocity,
                                                 const DeflectorVectors& deflector_q) const {
    if (p.norm() < kShortestVectorKm) return p;
    return apply_aberration_velocity(bent(p, deflector_q), observer_velocity);
}

ApparentParts ApparentOfDateEvaluator::apparent_parts(double epoch) const {
    const Geometry g = geometry(epoch, false);
    return {bent(g.p, g.deflector_q), g.v, g.w};
}

Mat3 ecliptic_of_date_matrix(double jd_tt) {
    const TrueFrameOfDate frame = true_frame_of_date(jd_tt, nutation_2000a(jd_tt));
    const double c = std::cos(frame.true_obliquity_rad);
    const double s = std::sin(frame.true_obliquity_rad);
    Mat3 to_ecliptic = Mat3::identity();
    to_ecliptic.data[1][1] = c;
    to_ecliptic.data[1][2] = s;
    to_ecliptic.data[2][1] = -s;
    to_ecliptic.data[2][2] = c;
    return to_ecliptic * frame.gcrs_to_true;
}

StateVector ApparentOfDateEvaluator::compute_state(double epoch) const {
    const Geometry geo = geometry(epoch, with_velocity_);
    const Vec3 g = bent_and_aberrated(geo.p, geo.v, geo.deflector_q);
    const bool of_date = axes_ == ApparentAxes::ecliptic_of_date;
    const Mat3 frame = of_date ? ecliptic_of_date_matrix(epoch) : Mat3::identity();
    const Vec3 p = of_date ? frame * g : g;
    StateVector out{p.x, p.y, p.z, 0.0, 0.0, 0.0};
    if (!with_velocity_) return out;

    // d(F g)/dt = F dg/dt + (dF/dt) g.
    //
    // dg/dt: the light-time-corrected vector moves at p' = w (1 - tau') - V,
    // where the light time changes at tau' = u.(w - V) / (c + u.w); the
    // observer's velocity V turns the aberration and moves at its
    // acceleration; the deflectors move at their velocities relative to the
    // observer. The deflection and aberration of that first-order motion,
    // h either side, give the derivative by a central difference. Apparent
    // vectors computed afresh at t - h and t + h would not do: each retarded
    // epoch t - tau is rounded to the Julian day's resolution (40
    // microseconds), which moves a barycentric target by up to a metre, and
    // that noise divided by the step is larger than the Moon's apparent rate
    // can bear near its extremes, or a planet's near a station.
    const double h = kApparentRateStepDays;
    const double t0 = epoch - h;
    const double t1 = epoch + h;
    const Vec3 acceleration = (velocity_of(observer_->evaluate(t1)) - velocity_of(observer_->evaluate(t0))) / (t1 - t0);
    const double d = geo.p.norm();
    const Vec3 u = d > 0.0 ? geo.p / d : Vec3{};
    const double tau_rate = dot(u, geo.w - geo.v) / (kLightKmPerDay + dot(u, geo.w));
    const Vec3 p_rate = (1.0 - tau_rate) * geo.w - geo.v;
    DeflectorVectors q_before(deflectors_.size()), q_after(deflectors_.size());
    for (std::size_t k = 0; k < deflectors_.size(); ++k) {
        const Vec3 q_rate = geo.deflector_v[k] - geo.v;
        q_before[k] = geo.deflector_q[k] - h * q_rate;
        q_after[k] = geo.deflector_q[k] + h * q_rate;
    }
    const Vec3 before = bent_and_aberrated(geo.p - h * p_rate, geo.v - h * acceleration, q_before);
    const Vec3 after = bent_and_aberrated(geo.p + h * p_rate, geo.v + h * acceleration, q_after);
    Vec3 v = (after - before) / (2.0 * h);
    if (of_date) {
        // The frame turns slowly and smoothly (precession, nutation terms of
        // 5 days and longer) and costs a nutation series per epoch: a forward
        // difference, whose error (half the step times the frame's second
        // derivative, 2e-5 arcsec/day) is far below what a station's timing
        // can feel. It is divided by the epochs' actual difference: at
        // Julian-day magnitudes the step is rounded to a multiple of 2^-31 day.
        const Mat3 later = ecliptic_of_date_matrix(t1);
        const double dt = t1 - epoch;
        Mat3 rate;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) rate.data[i][j] = (later.data[i][j] - frame.data[i][j]) / dt;
        }
        v = frame * v + rate * g;
    }
    out[3] = v.x;
    out[4] = v.y;
    out[5] = v.z;
    return out;
}

}  // namespace kelda::native
