// A body's state relative to another, summed from a chain of SPK segments,
// with several segments per link where a kernel splits a body's coverage.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "native/ephemeris/evaluator.hpp"
#include "native/ephemeris/segment_evaluator.hpp"

namespace kelda::native {

// One link of a chain: a body relative to its centre, added (sign +1) or
// subtracted (sign -1). Its segments are in the kernel's file order; at an
// epoch the one serving_segment_index chooses is used.
struct SegmentLink {
    double sign = 1.0;
    std::vector<SpkSegmentEvaluatorPtr> segments;
};

// The sum of the links' states: kilometres and kilometres per day whatever
// the segment types (the velocities of type 3 segments, stored in km/s, are
// converted). Immutable after construction.
class SegmentChainEvaluator final : public IEvaluator {
public:
    // std::invalid_argument "SegmentChainEvaluator requires segments in every
    // link" for a link without segments or with an empty segment, and
    // "SegmentChainEvaluator link sign must be +1 or -1" otherwise. label
    // names what the chain gives ("moon relative to earth, de421.bsp") in the
    // note of its coverage failures.
    explicit SegmentChainEvaluator(std::vector<SegmentLink> links, std::string label = {});

    const std::string& label() const { return label_; }

    // Coverage common to every link (Julian days TDB): the epochs at which
    // each link has some segment. Links with gaps may still fail inside it.
    double start_jd() const { return start_jd_; }
    double end_jd() const { return end_jd_; }

    // States at count epochs (TDB) into out (count states of six doubles),
    // without the result cache: the path for large arrays of epochs. Fails
    // with "native evaluator epoch must be finite" or "SegmentChainEvaluator
    // epoch is outside segment coverage" at the first bad epoch; the states
    // before it are written. Polls for interrupts every 65536 epochs.
    //
    // The coverage failure is a NotedInvalidArgument whose note names the
    // label, the epoch (Julian day TDB and date) and the coverage of the
    // link that has no segment there.
    void states(const double* epochs, std::size_t count, double* out) const;

protected:
    StateVector compute_state(double epoch) const override;

private:
    void add_state(double epoch, double* out) const;

    std::vector<SegmentLink> links_;
    std::string label_;
    double start_jd_ = 0.0;
    double end_jd_ = 0.0;
};

}  // namespace kelda::native
