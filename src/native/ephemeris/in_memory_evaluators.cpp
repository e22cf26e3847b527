#include "native/ephemeris/in_memory_evaluators.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "native/naif/chebyshev.hpp"
#include "native/naif/hermite.hpp"
#include "native/naif/spk_payload.hpp"

namespace kelda::native {

ChebyshevEvaluator::ChebyshevEvaluator(double init, double intlen, std::int64_t record_count,
                                       std::int64_t component_count, std::int64_t coefficient_count,
                                       std::vector<double> coefficients)
    : init_(init), intlen_(intlen) {
    validate_chebyshev_payload("ChebyshevEvaluator", record_count, component_count, coefficient_count,
                               coefficients.size(), coefficients.data(), init, intlen);
    record_count_ = static_cast<std::size_t>(record_count);
    component_count_ = static_cast<std::size_t>(component_count);
    coefficient_count_ = static_cast<std::size_t>(coefficient_count);
    coefficients_ = std::move(coefficients);
}

StateVector ChebyshevEvaluator::compute_state(double epoch) const {
    const double t = (epoch - kJ2000) * kSecondsPerDay - init_;
    if (!(t >= 0.0 && t <= static_cast<double>(record_count_) * intlen_)) {
        throw std::invalid_argument("ChebyshevEvaluator epoch is outside payload coverage");
    }
    const std::size_t k = std::min(static_cast<std::size_t>(std::floor(t / intlen_)), record_count_ - 1);
    const double s = 2.0 * (t - static_cast<double>(k) * intlen_) / intlen_ - 1.0;
    StateVector state{};
    const double* record = coefficients_.data() + k * component_count_ * coefficient_count_;
    chebyshev_record(record, component_count_, coefficient_count_, CoefficientOrder::descending, s, state.data());
    return state;
}

Type13Evaluator::Type13Evaluator(std::vector<double> epochs_jd, std::vector<double> states, std::int64_t window_size)
    : window_size_(window_size) {
    validate_type13_payload("Type13Evaluator", epochs_jd, states, window_size);
    epochs_jd_ = std::move(epochs_jd);
    states_ = std::move(states);
}

StateVector Type13Evaluator::compute_state(double epoch) const {
    return hermite_type13(epochs_jd_.data(), states_.data(), epochs_jd_.size(), window_size_, epoch);
}

}  // namespace kelda::native
