#include "native/ephemeris/position_plan.hpp"

#include <cmath>
#include <exception>

#include "native/ephemeris/composite_evaluators.hpp"
#include "native/ephemeris/segment_evaluator.hpp"

namespace kelda::native {

PositionPlan::PositionPlan(const std::vector<EvaluatorPtr>& roots) : root_count_(roots.size()) {
    slots_.push_back(Slot{0, 0.0});
    for (std::size_t i = 0; i < roots.size(); ++i) {
        flatten(roots[i], 0);
        program_.push_back(Op{OpKind::root, i});
    }
    sums_.resize(segments_.size());
    // The program leaves at most one value per operation on its stack.
    stack_.resize(program_.size());
}

std::size_t PositionPlan::tdb_slot(std::size_t parent) {
    for (std::size_t s = 1; s < slots_.size(); ++s) {
        if (slots_[s].parent == parent) return s;
    }
    slots_.push_back(Slot{parent, 0.0});
    return slots_.size() - 1;
}

void PositionPlan::flatten(const EvaluatorPtr& node, std::size_t slot) {
    IEvaluator* raw = node.get();
    if (raw == nullptr) {
        usable_ = false;
        return;
    }
    if (const auto* adaptor = dynamic_cast<const TtToTdbEvaluator*>(raw)) {
        return flatten(adaptor->raw(), tdb_slot(slot));
    }
    if (const auto* relative = dynamic_cast<const RelativeEvaluator*>(raw)) {
        flatten(relative->first(), slot);
        flatten(relative->second(), slot);
        program_.push_back(Op{OpKind::subtract, 0});
        return;
    }
    if (const auto* sum = dynamic_cast<const SumEvaluator*>(raw)) {
        flatten(sum->first(), slot);
        flatten(sum->second(), slot);
        program_.push_back(Op{OpKind::add, 0});
        return;
    }
    if (const auto* negate = dynamic_cast<const NegateEvaluator*>(raw)) {
        flatten(negate->source(), slot);
        program_.push_back(Op{OpKind::negate, 0});
        return;
    }
    const auto* leaf = dynamic_cast<const SpkSegmentEvaluator*>(raw);
    if (leaf != nullptr && leaf->data_type() == 2 && leaf->segment().chebyshev.component_count == 3) {
        const SpkSegment* segment = &leaf->segment();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            if (segments_[i].segment == segment && segments_[i].slot == slot) {
                program_.push_back(Op{OpKind::segment, i});
                return;
            }
        }
        segments_.push_back(SegmentLeaf{segment, slot, {}});
        program_.push_back(Op{OpKind::segment, segments_.size() - 1});
        return;
    }
    for (std::size_t i = 0; i < wholes_.size(); ++i) {
        if (wholes_[i].evaluator.get() == raw && wholes_[i].slot == slot) {
            program_.push_back(Op{OpKind::whole, i});
            return;
        }
    }
    wholes_.push_back(WholeLeaf{node, slot, {}});
    program_.push_back(Op{OpKind::whole, wholes_.size() - 1});
}

bool PositionPlan::positions(double epoch, PositionVector* out) {
    if (!usable_ || !std::isfinite(epoch)) return false;
    slots_[0].epoch = epoch;
    try {
        for (std::size_t s = 1; s < slots_.size(); ++s) {
            slots_[s].epoch = TtToTdbEvaluator::convert(slots_[slots_[s].parent].epoch);
        }
    } catch (const std::exception&) {
        return false;
    }

    // Every segment is checked before anything is summed or any whole
    // evaluator asked, so a failing epoch leaves the plain path to fail in its
    // own order.
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        SegmentLeaf& leaf = segments_[i];
        const ChebyshevPayload& p = leaf.segment->chebyshev;
        Record3Sum& sum = sums_[i];
        if (!find_chebyshev_record(*leaf.segment, slots_[leaf.slot].epoch, sum.record, sum.s)) return false;
        sum.n = static_cast<std::size_t>(p.coefficient_count);
        sum.order = p.order;
        sum.values = leaf.value.data();
    }
    chebyshev_records3(sums_.data(), sums_.size());
    for (WholeLeaf& leaf : wholes_) leaf.value = leaf.evaluator->evaluate_position(slots_[leaf.slot].epoch);

    // The operations of the composite evaluators, in the order they make them.
    std::size_t top = 0;
    for (const Op& op : program_) {
        switch (op.kind) {
            case OpKind::segment: stack_[top++] = segments_[op.index].value; break;
            case OpKind::whole: stack_[top++] = wholes_[op.index].value; break;
            case OpKind::add: {
                const PositionVector& b = stack_[--top];
                PositionVector& a = stack_[top - 1];
                for (std::size_t c = 0; c < 3; ++c) a[c] = a[c] + b[c];
                break;
            }
            case OpKind::subtract: {
                const PositionVector& b = stack_[--top];
                PositionVector& a = stack_[top - 1];
                for (std::size_t c = 0; c < 3; ++c) a[c] = a[c] - b[c];
                break;
            }
            case OpKind::negate:
                for (double& v : stack_[top - 1]) v = -v;
                break;
            case OpKind::root: out[op.index] = stack_[--top]; break;
        }
    }
    return true;
}

}  // namespace kelda::native
