// The evaluator over one SPK segment held in memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "native/ephemeris/evaluator.hpp"
#include "native/naif/spk_segment.hpp"

namespace kelda::native {

// An IEvaluator over a segment held in memory. Immutable once built and
// independent of the file or handle it came from.
class SpkSegmentEvaluator final : public IEvaluator {
public:
    // Validates the payload of the segment's type under the label
    // "SpkSegmentEvaluator" (std::invalid_argument "SpkSegmentEvaluator: ...").
    explicit SpkSegmentEvaluator(SpkSegment segment);

    const SpkSegment& segment() const { return segment_; }
    std::int32_t data_type() const { return segment_.data_type; }
    double start_jd() const { return segment_.start_jd; }
    double end_jd() const { return segment_.end_jd; }

    std::array<double, 3> position(double jd, double jd2 = 0.0) const { return spk_segment_position(segment_, jd, jd2); }
    StateVector position_and_velocity(double jd, double jd2 = 0.0) const { return spk_segment_state(segment_, jd, jd2); }

protected:
    StateVector compute_state(double epoch) const override { return spk_segment_state(segment_, epoch, 0.0); }
    PositionVector compute_position(double epoch) const override {
        return spk_segment_state_position(segment_, epoch, 0.0);
    }

private:
    SpkSegment segment_;
};

using SpkSegmentEvaluatorPtr = std::shared_ptr<SpkSegmentEvaluator>;

}  // namespace kelda::native
