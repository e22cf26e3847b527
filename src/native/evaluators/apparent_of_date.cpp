#include "native/evaluators/apparent_of_date.hpp"

#include <algorithm>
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

ApparentParts ApparentOfDateEvaluator::apparent_parts(double epoch) const {
    const StateVector obs = observer_->evaluate(epoch);
    const Vec3 o = position_of(obs);

    StateVector target = target_->evaluate(epoch);
    Vec3 p = position_of(target) - o;
    for (int pass = 0; pass < kApparentLightTimePasses; ++pass) {
        const double tau = p.norm() / kLightKmPerDay;
        target = target_->evaluate(epoch - tau);
        p = position_of(target) - o;
    }

    const double d = p.norm();
    if (d < kShortestVectorKm) return {p, velocity_of(obs), velocity_of(target)};
    Vec3 u = p / d;
    for (const Deflector& deflector : deflectors_) {
        // The target itself bends nothing of its own light.
        if (deflector.body == target_) continue;
        const Vec3 q = position_of(deflector.body->evaluate(epoch)) - o;
        u = deflect(u, d, q, deflector.coefficient_km);
    }
    return {d * u, velocity_of(obs), velocity_of(target)};
}

Vec3 ApparentOfDateEvaluator::apparent_gcrs(double epoch) const {
    const ApparentParts parts = apparent_parts(epoch);
    if (parts.deflected.norm() < kShortestVectorKm) return parts.deflected;
    return apply_aberration_velocity(parts.deflected, parts.observer_velocity);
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

Vec3 ApparentOfDateEvaluator::apparent_of_date(double epoch) const {
    return ecliptic_of_date_matrix(epoch) * apparent_gcrs(epoch);
}

Vec3 ApparentOfDateEvaluator::apparent(double epoch) const {
    return axes_ == ApparentAxes::gcrs ? apparent_gcrs(epoch) : apparent_of_date(epoch);
}

StateVector ApparentOfDateEvaluator::compute_state(double epoch) const {
    const Vec3 g = apparent_gcrs(epoch);
    const bool of_date = axes_ == ApparentAxes::ecliptic_of_date;
    const Mat3 frame = of_date ? ecliptic_of_date_matrix(epoch) : Mat3::identity();
    const Vec3 p = of_date ? frame * g : g;
    StateVector out{p.x, p.y, p.z, 0.0, 0.0, 0.0};
    if (!with_velocity_) return out;

    // d(F g)/dt = F dg/dt + (dF/dt) g. The apparent GCRS vector changes
    // fastest and is cheap: a central difference. The frame turns slowly and
    // smoothly (precession, nutation terms of 5 days and longer) and costs a
    // nutation series per epoch: a forward difference, whose error (half the
    // step times the frame's second derivative, 2e-5 arcsec/day) is far
    // below what a station's timing can feel. Both are divided by the
    // epochs' actual differences: at Julian-day magnitudes the step is
    // rounded to a multiple of 2^-31 day.
    const double t0 = epoch - kApparentRateStepDays;
    const double t1 = epoch + kApparentRateStepDays;
    Vec3 v = (apparent_gcrs(t1) - apparent_gcrs(t0)) / (t1 - t0);
    if (of_date) {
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
