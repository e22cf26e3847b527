#include "native/ephemeris/evaluator.hpp"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include "native/constants/messages.hpp"

namespace kelda::native {

namespace {

std::atomic<std::uint64_t> next_position_key{1};

// One thread's last positions, one slot per evaluator key modulo the table
// size (evaluators built together get distinct slots; a clash only costs a
// recomputation). Key 0 marks an empty slot.
struct PositionSlot {
    std::uint64_t key;
    double epoch;
    PositionVector position;
};
constexpr std::size_t kPositionSlots = 64;
thread_local std::array<PositionSlot, kPositionSlots> thread_positions{};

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

std::uint64_t IEvaluator::new_position_key() { return next_position_key.fetch_add(1, std::memory_order_relaxed); }

PositionVector IEvaluator::evaluate_position(double epoch) {
    if (!std::isfinite(epoch)) throw std::invalid_argument(kEpochNotFinite);
    PositionSlot& slot = thread_positions[position_key_ % kPositionSlots];
    if (slot.key == position_key_ && slot.epoch == epoch) return slot.position;
    const PositionVector position = compute_position(epoch);
    slot = PositionSlot{position_key_, epoch, position};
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
