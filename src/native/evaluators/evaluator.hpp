// The epoch-to-state interface that every search, eclipse and visibility
// computation calls, with its one-entry result cache.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

namespace kelda::native {

// Position x, y, z then velocity x, y, z. Kilometres and kilometres per day,
// except SPK type 3 segments, whose velocities stay in kilometres per second.
using StateVector = std::array<double, 6>;

// Position x, y, z in kilometres: the first half of a StateVector.
using PositionVector = std::array<double, 3>;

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
    // segment then sums no derivative series). The last position is kept in
    // a one-entry cache of its own, apart from the state's, so evaluate()
    // still always returns a whole state. Same failures as evaluate().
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
    // The position cache is read on every step of a scan, several times per
    // epoch through a composite, so it takes no lock: a sequence number, odd
    // while a writer fills the entry, tells a reader whether what it copied is
    // whole. A writer that finds another one at work leaves the entry to it.
    std::atomic<std::uint64_t> position_sequence_{0};
    std::atomic<double> position_epoch_{std::numeric_limits<double>::quiet_NaN()};
    std::array<std::atomic<double>, 3> cached_position_{};
};

using EvaluatorPtr = std::shared_ptr<IEvaluator>;

}  // namespace kelda::native
