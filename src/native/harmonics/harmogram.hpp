// Harmonic (Fourier) analysis of sets of ecliptic longitudes: the components of
// chosen harmonics of a point set, the spectrum of an aspect-intensity orb
// function, and batch traces that project the spectrum of pairwise separations
// onto an intensity spectrum for many time samples.
//
// Angles are degrees. Every phase follows one convention: for a complex sum
// C + iS with amplitude A = hypot(C, S), the phase is 0 when A < 1e-12, else
// atan2(S, C) reduced to [0, 360), with 0 in place of a value that is negative,
// 360 or more, or within 1e-12 of 360.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kelda::native {

struct HarmonicComponent {
    double phase_deg;
    double amplitude;
    int harmonic;
};

// The phase of c + i s in degrees, by the convention above.
double harmonic_phase_deg(double c, double s);

// For each h of harmonics, in order: C + iS = sum over the longitudes of
// exp(i h lon), divided by the number of longitudes unless raw_sum.
// Throws std::invalid_argument for an empty longitude set.
std::vector<HarmonicComponent> harmonic_components(const std::vector<double>& longitudes_deg,
                                                   const std::vector<int>& harmonics, bool raw_sum);

struct IntensitySpectrum {
    double h0_amplitude;
    std::vector<HarmonicComponent> components;  // harmonic_start ... harmonic_stop
};

// Samples the orb function of the harmonic_number aspects (centres at multiples
// of 360/harmonic_number, the conjunction optional; orb half-width
// orb_width_deg/harmonic_number; orb_mode "gaussian", "cosine_bell", "top_hat" or
// "triangular", the largest value over the centres) at sample_count equally
// spaced longitudes, and returns its mean and its discrete Fourier coefficients
// X_k/M for k = harmonic_start ... harmonic_stop; with no samples the mean and
// every coefficient are 0. The gaussian sigma is
// gaussian_width_deg/harmonic_number, read as a full width at half maximum when
// gaussian_fwhm_mode. Only orb_scaling_mode "equated_to_harmonic_one" exists.
// Throws std::invalid_argument for a harmonic number below 1, another scaling
// mode, or an unknown orb mode met by a sample inside an orb; std::length_error
// for a negative sample count or harmonic_stop < harmonic_start - 1.
IntensitySpectrum intensity_spectrum(int harmonic_number, int harmonic_start, int harmonic_stop,
                                     int sample_count, const std::string& orb_mode, double orb_width_deg,
                                     bool include_conjunction, const std::string& orb_scaling_mode,
                                     double gaussian_width_deg, bool gaussian_fwhm_mode);

// Which separations a - b of a sample's source longitudes A and target
// longitudes B enter its spectrum.
struct SeparationPairs {
    // B is A itself; otherwise B is the sample's target list.
    bool same_source_target;
    // With B = A: every ordered pair (i, j) when true, else the pairs j <= l.
    bool ordered;
    // With B = A: whether a longitude is paired with itself.
    bool include_self;
};

struct HarmogramTrace {
    std::vector<double> total_strengths;         // one per sample
    std::vector<HarmonicComponent> components;   // sample-major, harmonics.size() per sample
};

// For every sample s: F_q = w * sum over the separations p of exp(i k_q p) for
// k_q = harmonics[q], with w = 1/(number of separations) unless raw_sum (or when
// there is none), and total = h0_contribution + sum_q 2 Re(c_q F_q), where
// c_q = A_q exp(i phi_q) from intensity_components[q] (their harmonic numbers
// are not used). Samples run in parallel on the OpenMP default team. In a run
// of consecutive harmonics only the first costs a sine and a cosine per
// longitude; each following one costs a complex product. Throws Interrupted
// when the interrupt hook asks to stop.
// Throws std::invalid_argument when intensity_components has fewer entries than
// harmonics, or, with separate targets, samples_target_lons fewer than
// samples_source_lons.
HarmogramTrace harmogram_trace_batch(const std::vector<std::vector<double>>& samples_source_lons,
                                     const std::vector<std::vector<double>>& samples_target_lons,
                                     SeparationPairs pairs, bool raw_sum, double h0_contribution,
                                     const std::vector<int>& harmonics,
                                     const std::vector<HarmonicComponent>& intensity_components);

}  // namespace kelda::native
