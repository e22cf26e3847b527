// An evaluator read at a fixed offset of its epoch: a catalogue star moved
// forward by its own light time, so that the light-time correction of an
// apparent place lands back on the catalogue's convention (its positions are
// as seen, not as emitted).
#pragma once

#include "native/ephemeris/evaluator.hpp"

namespace kelda::native {

class EpochShiftEvaluator final : public IEvaluator {
public:
    // std::invalid_argument "EpochShiftEvaluator requires an evaluator and a
    // finite shift" for an empty source or a non-finite shift (days).
    EpochShiftEvaluator(EvaluatorPtr source, double shift_days);

protected:
    StateVector compute_state(double epoch) const override;

private:
    EvaluatorPtr source_;
    double shift_;
};

}  // namespace kelda::native
