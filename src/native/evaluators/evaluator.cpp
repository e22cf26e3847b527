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
    const std::uint64_t seen = position_sequence_.load(std::memory_order_acquire);
    if ((seen & 1U) == 0) {
        const double cached_epoch = position_epoch_.load(std::memory_order_relaxed);
        const PositionVector cached{cached_position_[0].load(std::memory_order_relaxed),
                                    cached_position_[1].load(std::memory_order_relaxed),
                                    cached_position_[2].load(std::memory_order_relaxed)};
        std::atomic_thread_fence(std::memory_order_acquire);
        if (position_sequence_.load(std::memory_order_relaxed) == seen && cached_epoch == epoch) return cached;
    }
    const PositionVector position = compute_position(epoch);
    std::uint64_t expected = position_sequence_.load(std::memory_order_relaxed);
    if ((expected & 1U) == 0 &&
        position_sequence_.compare_exchange_strong(expected, expected + 1, std::memory_order_relaxed)) {
        std::atomic_thread_fence(std::memory_order_release);
        position_epoch_.store(epoch, std::memory_order_relaxed);
        for (std::size_t i = 0; i < 3; ++i) cached_position_[i].store(position[i], std::memory_order_relaxed);
        position_sequence_.store(expected + 2, std::memory_order_release);
    }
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
