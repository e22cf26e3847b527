#include "native/visibility/physical_visibility.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kelda::native {

namespace {

// Compensated (Kahan) sum of a[j] * b[j] in index order.
double kahan_dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    double carry = 0.0;
    for (std::size_t j = 0; j < a.size(); ++j) {
        const double y = a[j] * b[j] - carry;
        const double t = sum + y;
        carry = (t - sum) - y;
        sum = t;
    }
    return sum;
}

bool finite_positive(double x) { return std::isfinite(x) && x > 0.0; }

void validate_response_inputs(const std::vector<double>& w, const std::vector<double>& m,
                              const std::vector<double>& bins, double ratio,
                              const std::vector<double>& photopic, const std::vector<double>& scotopic) {
    if (w.size() < 2 || w.size() != m.size()) {
        throw std::invalid_argument("band wavelengths and differential magnitudes must have equal length >= 2");
    }
    if (bins.empty() || bins.size() != photopic.size() || bins.size() != scotopic.size()) {
        throw std::invalid_argument("spectral bins and response weights must have equal nonzero length");
    }
    if (!finite_positive(ratio)) {
        throw std::invalid_argument("base scotopic-to-photopic ratio must be positive and finite");
    }
    for (std::size_t k = 0; k < w.size(); ++k) {
        if (!std::isfinite(w[k]) || !std::isfinite(m[k]) || (k > 0 && !(w[k] > w[k - 1]))) {
            throw std::invalid_argument(
                "band wavelengths must be finite and strictly increasing; magnitudes must be finite");
        }
    }
    for (std::size_t j = 0; j < bins.size(); ++j) {
        if (!std::isfinite(bins[j]) || !std::isfinite(photopic[j]) || !std::isfinite(scotopic[j]) ||
            photopic[j] < 0.0 || scotopic[j] < 0.0) {
            throw std::invalid_argument(
                "spectral bins and response weights must be finite; weights must be nonnegative");
        }
    }
}

}  // namespace

ResponseWeights resolve_response_weights(const std::vector<double>& band_wavelength_nm,
                                         const std::vector<double>& band_differential_magnitude,
                                         const std::vector<double>& spectral_bin_start_nm,
                                         double base_scotopic_to_photopic_ratio,
                                         const std::vector<double>& base_photopic,
                                         const std::vector<double>& base_scotopic) {
    const auto& w = band_wavelength_nm;
    const auto& m = band_differential_magnitude;
    const auto& bins = spectral_bin_start_nm;
    validate_response_inputs(w, m, bins, base_scotopic_to_photopic_ratio, base_photopic, base_scotopic);

    // Logarithmic colour factor per bin, by linear interpolation of the band magnitudes.
    std::vector<double> factor(bins.size());
    for (std::size_t j = 0; j < bins.size(); ++j) {
        const auto upper = std::upper_bound(w.begin(), w.end(), bins[j]);
        if (upper == w.end() || upper == w.begin()) {
            throw std::out_of_range("spectral wavelength is outside the color-warp domain");
        }
        const auto k = static_cast<std::size_t>(upper - w.begin());
        const double mag = m[k - 1] + (bins[j] - w[k - 1]) / (w[k] - w[k - 1]) * (m[k] - m[k - 1]);
        factor[j] = kMagnitudeToLogFlux * mag;
        if (!std::isfinite(factor[j])) {
            throw std::runtime_error("color warp produced a nonfinite logarithmic correction");
        }
    }
    // Normalised so that the largest factor is exactly 1 and none overflows.
    const double largest = *std::max_element(factor.begin(), factor.end());
    for (double& g : factor) g = std::exp(g - largest);

    const double photopic_integral = kahan_dot(base_photopic, factor);
    const double scotopic_integral = kahan_dot(base_scotopic, factor);
    if (!finite_positive(photopic_integral) || !finite_positive(scotopic_integral)) {
        throw std::runtime_error("resolved response integral is nonpositive or nonfinite");
    }
    const double ratio = base_scotopic_to_photopic_ratio * scotopic_integral / photopic_integral;
    if (!finite_positive(ratio)) {
        throw std::runtime_error("resolved scotopic-to-photopic ratio is nonpositive or nonfinite");
    }

    ResponseWeights out{ratio, std::vector<double>(bins.size()), std::vector<double>(bins.size())};
    for (std::size_t j = 0; j < bins.size(); ++j) {
        out.photopic[j] = base_photopic[j] * factor[j] / photopic_integral;
        out.scotopic[j] = base_scotopic[j] * factor[j] / scotopic_integral;
    }
    return out;
}

PhysicalVisibilityDirectExtinctionKernel::PhysicalVisibilityDirectExtinctionKernel(
    std::vector<double> extinction_magnitude, std::size_t spectral_bin_count)
    : storage_(std::move(extinction_magnitude)), bins_(spectral_bin_count) {
    if (bins_ == 0 || storage_.empty() || storage_.size() % bins_ != 0) {
        throw std::invalid_argument("direct-extinction storage must contain complete nonempty rows");
    }
    for (const double x : storage_) {
        if (!std::isfinite(x) || x < 0.0) {
            throw std::invalid_argument("direct-extinction storage must be finite and nonnegative");
        }
    }
}

ExtinctionRow PhysicalVisibilityDirectExtinctionKernel::interpolate(std::size_t low, std::size_t high,
                                                                    double fraction) const {
    if (low > high || high >= row_count() || !std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0) {
        throw std::out_of_range("direct-extinction interpolation bracket is invalid");
    }
    const double* lo = storage_.data() + low * bins_;
    const double* hi = storage_.data() + high * bins_;
    ExtinctionRow out{std::vector<double>(bins_), std::vector<double>(bins_)};
    for (std::size_t i = 0; i < bins_; ++i) {
        const double x = (low == high) ? lo[i] : (hi[i] - lo[i]) * fraction + lo[i];
        out.magnitude[i] = x;
        out.transmittance[i] = std::pow(10.0, -0.4 * x);
    }
    return out;
}

}  // namespace kelda::native
