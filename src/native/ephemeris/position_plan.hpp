// Several evaluators' positions at one epoch at a time, as a scan asks for
// the Sun and the Moon, with the evaluators' trees flattened once.
#pragma once

#include <cstddef>
#include <vector>

#include "native/ephemeris/evaluator.hpp"
#include "native/naif/chebyshev.hpp"

namespace kelda::native {

struct SpkSegment;

// Flattens the trees of sums, differences, negations and TT-to-TDB adaptors
// over SPK Chebyshev segments (type 2) that the roots are built from. Each
// epoch is then converted to TDB once, each distinct segment is summed once
// (the Earth of a geocentric Sun and Moon serves both), and the segments'
// series are summed side by side (chebyshev_records3) instead of one after
// the other through the evaluators' calls. Any other evaluator in a tree is
// asked as a whole, through evaluate_position. The positions are those of
// roots[i]->evaluate_position(epoch), bit for bit.
//
// A plan is built and used by one thread; the evaluators may be shared.
class PositionPlan {
public:
    explicit PositionPlan(const std::vector<EvaluatorPtr>& roots);

    std::size_t root_count() const { return root_count_; }

    // Fills out[0 .. root_count()) with the roots' positions (km) at epoch.
    // Returns false, leaving out unspecified, where the plain evaluation must
    // answer instead, which then gives its usual result or failure: an epoch
    // that is not finite or that lies outside a segment's coverage or
    // records, a time-scale conversion that fails, or a tree with an empty
    // operand.
    bool positions(double epoch, PositionVector* out);

private:
    enum class OpKind { segment, whole, add, subtract, negate, root };
    struct Op {
        OpKind kind;
        std::size_t index;  // the leaf (segment, whole) or the root
    };
    struct SegmentLeaf {
        const SpkSegment* segment;
        std::size_t slot;  // which epoch: see Slot
        PositionVector value;
    };
    struct WholeLeaf {
        EvaluatorPtr evaluator;
        std::size_t slot;
        PositionVector value;
    };
    // Slot 0 is the epoch asked; every other slot is the TDB epoch of its
    // parent slot taken as TT.
    struct Slot {
        std::size_t parent;
        double epoch;
    };

    void flatten(const EvaluatorPtr& node, std::size_t slot);
    std::size_t tdb_slot(std::size_t parent);

    std::size_t root_count_ = 0;
    bool usable_ = true;
    std::vector<Op> program_;
    std::vector<Slot> slots_;
    std::vector<SegmentLeaf> segments_;
    std::vector<WholeLeaf> wholes_;
    std::vector<Record3Sum> sums_;
    std::vector<PositionVector> stack_;
};

}  // namespace kelda::native
