#include "native/ephemeris/composite_evaluators.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

#include "native/constants/messages.hpp"
#include "native/geometry/coordinates.hpp"
#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

// TDB - TT model: amplitude (s), eccentricity term, mean-anomaly rate (rad/s)
// and mean anomaly at J2000 (rad), the constants of the NAIF leap-second kernel.
constexpr double kTdbAmplitudeSeconds = 0.001657;
constexpr double kOrbitEccentricity = 0.01671;
constexpr double kMeanAnomalyRate = 1.99096871e-7;
constexpr double kMeanAnomalyJ2000 = 6.239996;
constexpr int kMaxIterations = 8;
constexpr double kTolerance = 1e-15;

template <class Vector>
Vector combine(const Vector& a, const Vector& b, double sign) {
    Vector out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = a[i] + sign * b[i];
    return out;
}

// std::remainder(x, 2 pi), bit for bit, in a few instructions where the
// processor fuses multiply-add. With n the nearest integer to x / 2pi the
// remainder x - n·2pi is a double, which one fused multiply-add gives exactly;
// an n estimated one off leaves at least pi in magnitude, so a result below pi
// proves n. Ties, zeros and large arguments go to the library.
__attribute__((target("fma"))) bool remainder_two_pi_fused(double x, double& r) {
    constexpr double kInverseTwoPi = 0.15915494309189535;
    constexpr double kRoundingShift = 6755399441055744.0;  // 1.5·2^52: adding it rounds to an integer
    if (!(std::fabs(x) < 0x1p40)) return false;
    const double n = (x * kInverseTwoPi + kRoundingShift) - kRoundingShift;
    r = __builtin_fma(-n, kTwoPi, x);
    return std::fabs(r) < kTwoPi / 2.0 && r != 0.0;
}

bool fused_multiply_add_available() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("fma");
}

double remainder_two_pi(double x) {
    static const bool fused = fused_multiply_add_available();
    double r;
    if (fused && remainder_two_pi_fused(x, r)) return r;
    return std::remainder(x, kTwoPi);
}

// TDB - TT (s) for a trial TDB epoch b, one step of the fixed-point iteration.
double tdb_minus_tt_seconds(double b) {
    const double m = remainder_two_pi((b - kJ2000) * kSecondsPerDay * kMeanAnomalyRate + kMeanAnomalyJ2000);
    return kTdbAmplitudeSeconds * std::sin(m + kOrbitEccentricity * std::sin(m));
}

// Within this many days of J2000 the second step of the iteration cannot move
// the sum jd_tt + delta/86400 by more than kSecondStepBound days: the steps
// differ by |d delta/db|·|b1 - b0| <= 0.001657·1.017·0.0172/day · (1.92e-8 day
// + an ulp), some 5e-13 s, and the rounding of the mean anomaly adds less
// than 1e-13 s at 1e7 days.
constexpr double kSecondStepRangeDays = 1e7;
constexpr double kSecondStepBoundDays = 1e-15;

// Whether fl(x + y) stays fl(x + y + d) for every |d| <= bound: the exact
// error of the sum plus the bound stays inside half the spacing of doubles
// around it (the narrower side, for a sum at a power of two). Normal sums only.
bool sum_rounding_is_stable(double x, double y, double sum, double bound) {
    const double y_part = sum - x;
    const double x_part = sum - y_part;
    const double error = (x - x_part) + (y - y_part);
    const auto bits = std::bit_cast<std::uint64_t>(sum);
    const auto exponent = static_cast<std::int64_t>((bits >> 52) & 0x7ff);
    if (exponent <= 53 || exponent == 0x7ff) return false;  // tiny, subnormal, or not finite
    // The spacing above |sum| is 2^(exponent - 1075); below a power of two it halves.
    const bool power_of_two = (bits & ((std::uint64_t{1} << 52) - 1)) == 0;
    const double spacing = std::bit_cast<double>(static_cast<std::uint64_t>(exponent - 52) << 52);
    const double half_spacing = (power_of_two ? spacing / 2.0 : spacing) / 2.0;
    return std::fabs(error) + bound < half_spacing;
}

// One fixed-point solution of the TT-to-TDB equation.
double solve_tdb(double jd_tt) {
    double b = jd_tt;
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < kMaxIterations; ++i) {
        const double b_used = b;
        const double delta = tdb_minus_tt_seconds(b);
        const double shift = delta / kSecondsPerDay;
        b = jd_tt + shift;
        if (std::isfinite(previous) && std::fabs(delta - previous) <= kTolerance) return b;
        // The correction is some 2e-8 day, far below the spacing of Julian
        // days, so b usually stops moving after one step: the next step would
        // then repeat this delta exactly and stop with this b. Return it now,
        // also when the next step provably rounds to the same b.
        if (b == b_used && i + 1 < kMaxIterations) return b;
        if (i == 0 && std::fabs(jd_tt - kJ2000) <= kSecondStepRangeDays &&
            sum_rounding_is_stable(jd_tt, shift, b, kSecondStepBoundDays)) {
            return b;
        }
        previous = delta;
    }
    throw std::runtime_error("NAIF LSK TT-to-TDB fixed-point iteration did not converge");
}

}  // namespace

TtToTdbEvaluator::TtToTdbEvaluator(EvaluatorPtr raw_tdb_evaluator) : raw_(std::move(raw_tdb_evaluator)) {
    if (!raw_) throw std::invalid_argument("TtToTdbEvaluator requires a raw evaluator");
}

double TtToTdbEvaluator::convert(double jd_tt) {
    if (!std::isfinite(jd_tt)) throw std::invalid_argument("TT evaluator epoch must be finite");
    // A scan asks for the Sun and the Moon (each behind its own adaptor) at
    // the same TT epoch, one after the other: the last conversion made on
    // this thread answers the second. The conversion is a pure function, so
    // the cached value is the one a new solution would give.
    thread_local double last_tt = std::numeric_limits<double>::quiet_NaN();
    thread_local double last_tdb = 0.0;
    if (jd_tt == last_tt) return last_tdb;
    const double tdb = solve_tdb(jd_tt);
    last_tt = jd_tt;
    last_tdb = tdb;
    return tdb;
}

StateVector TtToTdbEvaluator::compute_state(double jd_tt) const { return raw_->evaluate(convert(jd_tt)); }

PositionVector TtToTdbEvaluator::compute_position(double jd_tt) const {
    return raw_->evaluate_position(convert(jd_tt));
}

RelativeEvaluator::RelativeEvaluator(EvaluatorPtr first, EvaluatorPtr second)
    : first_(std::move(first)), second_(std::move(second)) {}

StateVector RelativeEvaluator::compute_state(double epoch) const {
    if (!first_ || !second_) throw std::invalid_argument("RelativeEvaluator requires first and second evaluators");
    const StateVector a = first_->evaluate(epoch);
    return combine(a, second_->evaluate(epoch), -1.0);
}

PositionVector RelativeEvaluator::compute_position(double epoch) const {
    if (!first_ || !second_) throw std::invalid_argument("RelativeEvaluator requires first and second evaluators");
    const PositionVector a = first_->evaluate_position(epoch);
    return combine(a, second_->evaluate_position(epoch), -1.0);
}

SumEvaluator::SumEvaluator(EvaluatorPtr first, EvaluatorPtr second)
    : first_(std::move(first)), second_(std::move(second)) {}

StateVector SumEvaluator::compute_state(double epoch) const {
    if (!first_ || !second_) throw std::invalid_argument("SumEvaluator requires first and second evaluators");
    const StateVector a = first_->evaluate(epoch);
    return combine(a, second_->evaluate(epoch), 1.0);
}

PositionVector SumEvaluator::compute_position(double epoch) const {
    if (!first_ || !second_) throw std::invalid_argument("SumEvaluator requires first and second evaluators");
    const PositionVector a = first_->evaluate_position(epoch);
    return combine(a, second_->evaluate_position(epoch), 1.0);
}

NegateEvaluator::NegateEvaluator(EvaluatorPtr source) : source_(std::move(source)) {
    if (!source_) throw std::invalid_argument("NegateEvaluator requires a source evaluator");
}

StateVector NegateEvaluator::compute_state(double epoch) const {
    if (!std::isfinite(epoch)) throw std::invalid_argument(kEpochNotFinite);
    StateVector state = source_->evaluate(epoch);
    for (double& v : state) v = -v;
    return state;
}

PositionVector NegateEvaluator::compute_position(double epoch) const {
    if (!std::isfinite(epoch)) throw std::invalid_argument(kEpochNotFinite);
    PositionVector position = source_->evaluate_position(epoch);
    for (double& v : position) v = -v;
    return position;
}

}  // namespace kelda::native
