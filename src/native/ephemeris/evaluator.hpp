// The epoch-to-state interface that every search, eclipse and visibility
// computation calls, with its one-entry result cache.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

#include "native/geometry/state.hpp"

namespace kelda::native {

class IEvaluator {
public:
    virtual ~IEvaluator() = default;

    // Fills out[i] with the state at epochs[i], in order, through evaluate().
    virtual void evaluate_batch(const double* epochs, std::size_t count, StateVector* out);

    // The cached state at a finite epoch (a Julian day). Searches evaluate the
    // same epoch repeatedly, so the last result is kept; the cache lock is never
    // held while a state is computed.
    StateVector evaluate(double epoch);

    // The position part of evaluate(epoch), for scans that never look at a
    // velocity. Equal to evaluate(epoch)'s first three components, bit for
    // bit, but skips the velocity where the evaluator can (a Chebyshev
    // segment then sums no derivative series). Same failures as evaluate().
    //
    // Each thread keeps the last position it asked of each evaluator (in a
    // small table of its own, apart from the state cache, so evaluate() still
    // always returns a whole state). A scan reads it several times per epoch
    // through a composite; kept per thread it needs no lock or atomic
    // operation, which would also stop the processor from overlapping the
    // series sums of the composite's operands.
    PositionVector evaluate_position(double epoch);

protected:
    // The state at epoch, without caching.
    virtual StateVector compute_state(double epoch) const = 0;

    // The position at epoch, without caching; the default takes it from
    // compute_state. An override must give the same three values.
    virtual PositionVector compute_position(double epoch) const;

private:
    std::mutex cache_mutex_;
    bool cache_filled_ = false;
    double cached_epoch_ = 0.0;
    StateVector cached_state_{};
    // Names this evaluator in the threads' position tables; never reused.
    const std::uint64_t position_key_ = new_position_key();
    static std::uint64_t new_position_key();
};

using EvaluatorPtr = std::shared_ptr<IEvaluator>;

}  // namespace kelda::native
