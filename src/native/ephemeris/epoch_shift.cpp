#include "native/ephemeris/epoch_shift.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace kelda::native {

EpochShiftEvaluator::EpochShiftEvaluator(EvaluatorPtr source, double shift_days)
    : source_(std::move(source)), shift_(shift_days) {
    if (!source_ || !std::isfinite(shift_days)) {
        throw std::invalid_argument("EpochShiftEvaluator requires an evaluator and a finite shift");
    }
}

StateVector EpochShiftEvaluator::compute_state(double epoch) const { return source_->evaluate(epoch + shift_); }

}  // namespace kelda::native
