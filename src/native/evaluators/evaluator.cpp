#include "native/evaluators/evaluator.hpp"

#include <cmath>
#include <stdexcept>

namespace kelda::native {

namespace {

constexpr const char* kEpochNotFinite = "native evaluator epoch must be finite";

}  // namespace

StateVector IEvaluator::evaluate(double epoch) {
    if (!std::isfinite(epoch)) throw std::invalid_argument(kEpochNotFinite);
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

PositionVector IEvaluator::evaluate_position(double epoch) {
    if (!std::isfinite(epoch)) throw std::invalid_argument(kEpochNotFinite);
    {
        std::lock_guard<std::mutex> lock(cache_mutex_);
        if (cache_filled_ && epoch == cached_epoch_) return {cached_state_[0], cached_state_[1], cached_state_[2]};
        if (position_filled_ && epoch == position_epoch_) return cached_position_;
    }
    const PositionVector position = compute_position(epoch);
    std::lock_guard<std::mutex> lock(cache_mutex_);
    position_filled_ = true;
    position_epoch_ = epoch;
    cached_position_ = position;
    return position;
}

PositionVector IEvaluator::compute_position(double epoch) const {
    const StateVector state = compute_state(epoch);
    return {state[0], state[1], state[2]};
}

void IEvaluator::evaluate_batch(const double* epochs, std::size_t count, StateVector* out) {
    for (std::size_t i = 0; i < count; ++i) out[i] = evaluate(epochs[i]);
}

}  // namespace kelda::native
