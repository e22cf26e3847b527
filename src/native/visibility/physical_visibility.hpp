// Numerical kernels of the photometric visibility model: a colour re-weighting
// of the photopic and scotopic response, and a table of direct-extinction
// magnitudes interpolated between rows. Plain numerics, no astronomy.
#pragma once

#include <cstddef>
#include <vector>

namespace kelda::native {

// A magnitude m is the natural-log flux factor kMagnitudeToLogFlux * m (-0.4 ln 10).
inline constexpr double kMagnitudeToLogFlux = -0.9210340371976184;

struct ResponseWeights {
    double scotopic_to_photopic_ratio;
    std::vector<double> photopic;  // one per spectral bin, summing to 1
    std::vector<double> scotopic;  // one per spectral bin, summing to 1
};

// Re-weights the base photopic and scotopic responses by the colour of a
// source given as differential magnitudes m at band wavelengths w (nm,
// strictly increasing, at least two), interpolated linearly to each spectral
// bin start (nm, inside [w front, w back)). The factors are normalised so the
// largest is 1; the weights are then normalised to sum 1 and the base ratio is
// scaled by the ratio of the scotopic to the photopic integral.
// Throws std::invalid_argument for inconsistent or non-finite inputs,
// std::out_of_range for a bin outside the band domain and std::runtime_error
// when the colour correction or an integral breaks down.
ResponseWeights resolve_response_weights(const std::vector<double>& band_wavelength_nm,
                                         const std::vector<double>& band_differential_magnitude,
                                         const std::vector<double>& spectral_bin_start_nm,
                                         double base_scotopic_to_photopic_ratio,
                                         const std::vector<double>& base_photopic,
                                         const std::vector<double>& base_scotopic);

struct ExtinctionRow {
    std::vector<double> magnitude;      // per spectral bin
    std::vector<double> transmittance;  // 10^(-0.4 magnitude)
};

// Direct-extinction magnitudes, row-major (row r, bin i at r * bins + i);
// immutable, so one kernel may be read from several threads.
class PhysicalVisibilityDirectExtinctionKernel {
public:
    // Throws std::invalid_argument unless the storage holds one or more
    // complete rows of finite, non-negative magnitudes.
    PhysicalVisibilityDirectExtinctionKernel(std::vector<double> extinction_magnitude,
                                             std::size_t spectral_bin_count);

    std::size_t spectral_bin_count() const { return bins_; }
    std::size_t row_count() const { return storage_.size() / bins_; }

    // Row low blended towards row high by fraction in [0, 1] (row low itself
    // when low == high), with its transmittances. Throws std::out_of_range
    // unless low <= high < row_count() and fraction is finite in [0, 1].
    ExtinctionRow interpolate(std::size_t low, std::size_t high, double fraction) const;

private:
    std::vector<double> storage_;
    std::size_t bins_;
};

}  // namespace kelda::native
