// Evaluators over ephemeris data handed in from memory: a Chebyshev series
// (the SPK type 2 record layout, highest degree first) and a table of states
// interpolated like SPK type 13.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "native/ephemeris/evaluator.hpp"

namespace kelda::native {

class ChebyshevEvaluator final : public IEvaluator {
public:
    // init: start of the first record (TDB seconds past J2000); intlen: length
    // of each record (s); coefficients: record_count x component_count x
    // coefficient_count values, each component from T_(n-1) down to T_0.
    // Validated under the label "ChebyshevEvaluator"; at most 6 components.
    ChebyshevEvaluator(double init, double intlen, std::int64_t record_count, std::int64_t component_count,
                       std::int64_t coefficient_count, std::vector<double> coefficients);

protected:
    // Components 0..component_count-1 at the epoch; the rest 0. Outside
    // [init, init + record_count x intlen]: std::invalid_argument
    // "ChebyshevEvaluator epoch is outside payload coverage".
    StateVector compute_state(double epoch) const override;

private:
    double init_;
    double intlen_;
    std::size_t record_count_;
    std::size_t component_count_;
    std::size_t coefficient_count_;
    std::vector<double> coefficients_;
};

class Type13Evaluator final : public IEvaluator {
public:
    // epochs_jd: strictly increasing Julian days TDB; states: 6 x epoch count,
    // row after row (x, y, z in km, vx, vy, vz in km/s); window_size: states per
    // interpolation, in [1, epoch count]. Validated under the label "Type13Evaluator".
    Type13Evaluator(std::vector<double> epochs_jd, std::vector<double> states, std::int64_t window_size);

protected:
    // Hermite interpolation (velocity in km per day).
    StateVector compute_state(double epoch) const override;

private:
    std::vector<double> epochs_jd_;
    std::vector<double> states_;
    std::int64_t window_size_;
};

}  // namespace kelda::native
