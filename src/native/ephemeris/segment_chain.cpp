#include "native/ephemeris/segment_chain.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <limits>
#include <stdexcept>
#include <utility>

#include "native/constants/messages.hpp"
#include "native/ephemeris/segment_choice.hpp"
#include "native/runtime/interrupt.hpp"
#include "native/runtime/noted_error.hpp"
#include "native/time/calendar.hpp"

namespace kelda::native {

namespace {

constexpr std::size_t kInterruptStride = 65536;

}  // namespace

namespace {

// The coverage of a link: from its first segment's start to its last segment's end.
std::pair<double, double> link_coverage(const SegmentLink& link) {
    double lo = link.segments.front()->start_jd();
    double hi = link.segments.front()->end_jd();
    for (const SpkSegmentEvaluatorPtr& segment : link.segments) {
        lo = std::min(lo, segment->start_jd());
        hi = std::max(hi, segment->end_jd());
    }
    return {lo, hi};
}

}  // namespace

SegmentChainEvaluator::SegmentChainEvaluator(std::vector<SegmentLink> links, std::string label)
    : links_(std::move(links)), label_(std::move(label)) {
    start_jd_ = -std::numeric_limits<double>::infinity();
    end_jd_ = std::numeric_limits<double>::infinity();
    for (const SegmentLink& link : links_) {
        if (link.sign != 1.0 && link.sign != -1.0) {
            throw std::invalid_argument("SegmentChainEvaluator link sign must be +1 or -1");
        }
        if (link.segments.empty()) throw std::invalid_argument("SegmentChainEvaluator requires segments in every link");
        double lo = std::numeric_limits<double>::infinity();
        double hi = -std::numeric_limits<double>::infinity();
        for (const SpkSegmentEvaluatorPtr& segment : link.segments) {
            if (!segment) throw std::invalid_argument("SegmentChainEvaluator requires segments in every link");
            lo = std::min(lo, segment->start_jd());
            hi = std::max(hi, segment->end_jd());
        }
        start_jd_ = std::max(start_jd_, lo);
        end_jd_ = std::min(end_jd_, hi);
    }
}

void SegmentChainEvaluator::add_state(double epoch, double* out) const {
    for (const SegmentLink& link : links_) {
        const std::size_t index = serving_segment_index(link.segments.size(), epoch, [&](std::size_t i) {
            return std::pair{link.segments[i]->start_jd(), link.segments[i]->end_jd()};
        });
        if (index == link.segments.size()) {
            const auto [lo, hi] = link_coverage(link);
            throw NotedInvalidArgument("SegmentChainEvaluator epoch is outside segment coverage",
                                       coverage_note(label_, epoch, "TDB", lo, hi));
        }
        const SpkSegmentEvaluator* chosen = link.segments[index].get();
        const StateVector s = chosen->position_and_velocity(epoch);
        const double velocity_scale = chosen->data_type() == 3 ? link.sign * kSecondsPerDay : link.sign;
        for (int k = 0; k < 3; ++k) {
            out[k] += link.sign * s[k];
            out[k + 3] += velocity_scale * s[k + 3];
        }
    }
}

StateVector SegmentChainEvaluator::compute_state(double epoch) const {
    StateVector state{};
    add_state(epoch, state.data());
    return state;
}

void SegmentChainEvaluator::states(const double* epochs, std::size_t count, double* out) const {
    for (std::size_t i = 0; i < count; ++i) {
        if ((i + 1) % kInterruptStride == 0) poll_interrupt();
        const double epoch = epochs[i];
        if (!std::isfinite(epoch)) throw std::invalid_argument(kEpochNotFinite);
        double* o = out + 6 * i;
        std::fill(o, o + 6, 0.0);
        add_state(epoch, o);
    }
}

}  // namespace kelda::native
