#include "native/evaluators/composite_evaluators.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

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

StateVector combine(const StateVector& a, const StateVector& b, double sign) {
    StateVector out{};
    for (std::size_t i = 0; i < 6; ++i) out[i] = a[i] + sign * b[i];
    return out;
}

}  // namespace

TtToTdbEvaluator::TtToTdbEvaluator(EvaluatorPtr raw_tdb_evaluator) : raw_(std::move(raw_tdb_evaluator)) {
    if (!raw_) throw std::invalid_argument("TtToTdbEvaluator requires a raw evaluator");
}

double TtToTdbEvaluator::convert(double jd_tt) {
    if (!std::isfinite(jd_tt)) throw std::invalid_argument("TT evaluator epoch must be finite");
    double b = jd_tt;
    double previous = std::numeric_limits<double>::quiet_NaN();
    for (int i = 0; i < kMaxIterations; ++i) {
        const double m =
            std::remainder((b - kJ2000) * kSecondsPerDay * kMeanAnomalyRate + kMeanAnomalyJ2000, kTwoPi);
        const double delta = kTdbAmplitudeSeconds * std::sin(m + kOrbitEccentricity * std::sin(m));
        b = jd_tt + delta / kSecondsPerDay;
        if (std::isfinite(previous) && std::fabs(delta - previous) <= kTolerance) return b;
        previous = delta;
    }
    throw std::runtime_error("NAIF LSK TT-to-TDB fixed-point iteration did not converge");
}

StateVector TtToTdbEvaluator::compute_state(double jd_tt) const { return raw_->evaluate(convert(jd_tt)); }

RelativeEvaluator::RelativeEvaluator(EvaluatorPtr first, EvaluatorPtr second)
    : first_(std::move(first)), second_(std::move(second)) {}

StateVector RelativeEvaluator::compute_state(double epoch) const {
    if (!first_ || !second_) throw std::invalid_argument("RelativeEvaluator requires first and second evaluators");
    const StateVector a = first_->evaluate(epoch);
    return combine(a, second_->evaluate(epoch), -1.0);
}

SumEvaluator::SumEvaluator(EvaluatorPtr first, EvaluatorPtr second)
    : first_(std::move(first)), second_(std::move(second)) {}

StateVector SumEvaluator::compute_state(double epoch) const {
    if (!first_ || !second_) throw std::invalid_argument("SumEvaluator requires first and second evaluators");
    const StateVector a = first_->evaluate(epoch);
    return combine(a, second_->evaluate(epoch), 1.0);
}

NegateEvaluator::NegateEvaluator(EvaluatorPtr source) : source_(std::move(source)) {
    if (!source_) throw std::invalid_argument("NegateEvaluator requires a source evaluator");
}

StateVector NegateEvaluator::compute_state(double epoch) const {
    if (!std::isfinite(epoch)) throw std::invalid_argument("native evaluator epoch must be finite");
    StateVector state = source_->evaluate(epoch);
    for (double& v : state) v = -v;
    return state;
}

}  // namespace kelda::native
