#include "native/evaluators/evaluator.hpp"

#include <cmath>
#include <stdexcept>

namespace kelda::native {

StateVector IEvaluator::evaluate(double epoch) {
    if (!std::isfinite(epoch)) throw std::invalid_argument("native evaluator epoch must be finite");
    {
        std::lock_guard<std::mutex> lock(cache_mutex_);
        if (cache_filled_ && epoch == cached_epoch_) return cached_state_;
    }
    const StateVector state = compute_state(epoch);
    std::lock_guard<std::mutex> lock(cache_mutex_);
    cache_filled_ = true;
    cached_epoch_ = epoch;
    cached_state_ = state;
    return state;
}

void IEvaluator::evaluate_batch(const double* epochs, std::size_t count, StateVector* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = evaluate(epochs[i]);
}

}  // namespace kelda::native
