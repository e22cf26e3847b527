// Harmogram components, batch traces and intensity spectra. Each call converts
// its arguments, releases the interpreter lock for the numerical work and
// builds (harmonic, amplitude, phase_deg) tuples from the result.
#include <tuple>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/harmonics/harmogram.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

using ComponentTuple = std::tuple<int, double, double>;  // (harmonic, amplitude, phase_deg)

py::tuple to_tuple(const kn::HarmonicComponent& c) { return py::make_tuple(c.harmonic, c.amplitude, c.phase_deg); }

py::list to_component_list(const kn::HarmonicComponent* first, std::size_t count) {
    py::list out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = to_tuple(first[i]);
    return out;
}

}  // namespace

void register_harmogram(py::module_& m) {
    m.def(
        "harmogram_compute_components",
        [](const std::vector<double>& longitudes_deg, const std::vector<int>& harmonics, bool raw_sum) {
            const auto components =
                without_gil([&] { return kn::harmonic_components(longitudes_deg, harmonics, raw_sum); });
            return to_component_list(components.data(), components.size());
        },
        py::arg("longitudes_deg"), py::arg("harmonics"), py::arg("raw_sum"),
        R"doc(Compute harmonic vector components (amplitude, phase) for a set of ecliptic longitudes. Returns list of (harmonic, amplitude, phase_deg).

For each harmonic h the sum of the unit vectors at h·λ. Releases the
interpreter lock.

Args:
    longitudes_deg: ecliptic longitudes, degrees (non-empty list of float).
    harmonics: the harmonic numbers wanted (list of int).
    raw_sum: True for the plain sum, False for the mean (divided by the
        number of longitudes, so the amplitude is at most 1).

Returns:
    list[tuple[int, float, float]]: (harmonic, amplitude, phase_deg) per
    entry of ``harmonics``, in order; phase in [0, 360), 0 when the
    amplitude is below 1e-12.

Raises:
    ValueError: "longitudes_deg must not be empty".)doc");

    m.def(
        "harmogram_trace_batch",
        [](const std::vector<std::vector<double>>& samples_source_lons,
           const std::vector<std::vector<double>>& samples_target_lons, bool same_source_target, bool ordered,
           bool include_self, bool raw_sum, double h0_contribution, const std::vector<int>& harmonics,
           const std::vector<ComponentTuple>& intensity_components) {
            std::vector<kn::HarmonicComponent> coefficients;
            coefficients.reserve(intensity_components.size());
            for (const auto& [harmonic, amplitude, phase_deg] : intensity_components) {
                coefficients.push_back({phase_deg, amplitude, harmonic});
            }
            const kn::SeparationPairs pairs{same_source_target, ordered, include_self};
            const kn::HarmogramTrace trace = without_gil([&] {
                return kn::harmogram_trace_batch(samples_source_lons, samples_target_lons, pairs, raw_sum,
                                                 h0_contribution, harmonics, coefficients);
            });
            const std::size_t h = harmonics.size();
            py::list components(trace.total_strengths.size());
            for (std::size_t s = 0; s < trace.total_strengths.size(); ++s) {
                components[s] = to_component_list(trace.components.data() + s * h, h);
            }
            return py::make_tuple(to_list(trace.total_strengths), components);
        },
        py::arg("samples_source_lons"), py::arg("samples_target_lons"), py::arg("same_source_target"),
        py::arg("ordered"), py::arg("include_self"), py::arg("raw_sum"), py::arg("h0_contribution"),
        py::arg("harmonics"), py::arg("intensity_components"),
        R"doc(Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. Returns (total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, phase_deg).

For each sample: the pairwise separations between the source and target
longitudes, their harmonic components, and the total strength
h0_contribution + Σ 2·Re(c_q·F_q) against the intensity spectrum c.
Releases the interpreter lock; the samples run in parallel.

Args:
    samples_source_lons: per sample, the source longitudes, degrees.
    samples_target_lons: per sample, the target longitudes, degrees (at
        least as many samples as the source; ignored when
        ``same_source_target``).
    same_source_target: True to pair the source set with itself.
    ordered: with ``same_source_target``, True for ordered pairs (i, j) and
        (j, i), False for unordered pairs.
    include_self: with ``same_source_target``, whether a point pairs with
        itself (separation 0).
    raw_sum: True for plain sums, False to divide by the number of pairs.
    h0_contribution: constant term added to every total strength.
    harmonics: the harmonic numbers (list of int, H entries).
    intensity_components: (harmonic, amplitude, phase_deg) per harmonic, at
        least H entries, paired with ``harmonics`` by position (for example
        from ``harmogram_intensity_components``).

Returns:
    tuple[list[float], list[list[tuple[int, float, float]]]]: the N total
    strengths and, per sample, H (harmonic, amplitude, phase_deg) components.

Raises:
    ValueError: "intensity_components must have at least as many entries as
        harmonics", "samples_target_lons must have at least as many entries
        as samples_source_lons".)doc");

    m.def(
        "harmogram_intensity_components",
        [](int harmonic_number, int harmonic_start, int harmonic_stop, int sample_count, const std::string& orb_mode,
           double orb_width_deg, bool include_conjunction, const std::string& orb_scaling_mode,
           double gaussian_width_deg, bool gaussian_fwhm_mode) {
            const kn::IntensitySpectrum spectrum = without_gil([&] {
                return kn::intensity_spectrum(harmonic_number, harmonic_start, harmonic_stop, sample_count, orb_mode,
                                              orb_width_deg, include_conjunction, orb_scaling_mode,
                                              gaussian_width_deg, gaussian_fwhm_mode);
            });
            return py::make_tuple(spectrum.h0_amplitude,
                                  to_component_list(spectrum.components.data(), spectrum.components.size()));
        },
        py::arg("harmonic_number"), py::arg("harmonic_start"), py::arg("harmonic_stop"), py::arg("sample_count"),
        py::arg("orb_mode"), py::arg("orb_width_deg"), py::arg("include_conjunction"), py::arg("orb_scaling_mode"),
        py::arg("gaussian_width_deg") = 0.0, py::arg("gaussian_fwhm_mode") = false,
        R"doc(Sample the intensity orb function and compute its DFT spectrum. Returns (h0_amplitude, [(harmonic, amplitude, phase_deg), ...]).

The orb function is 1 at each aspect of harmonic n (multiples of 360/n)
and falls off within orb_width_deg/n by ``orb_mode``. Releases the
interpreter lock.

Args:
    harmonic_number: n, the aspect family (int ≥ 1).
    harmonic_start: first spectral harmonic returned (int).
    harmonic_stop: last spectral harmonic returned, inclusive (int ≥
        harmonic_start − 1).
    sample_count: number of samples over 360° (int ≥ 0); with 0 the
        spectrum is empty: h0 and every amplitude and phase are 0.0.
    orb_mode: "gaussian", "cosine_bell", "top_hat" or "triangular".
    orb_width_deg: orb at harmonic one, degrees (divided by n).
    include_conjunction: whether 0° is one of the aspects.
    orb_scaling_mode: "equated_to_harmonic_one" (the only mode).
    gaussian_width_deg: σ of the gaussian at harmonic one, degrees (default 0.0).
    gaussian_fwhm_mode: True when ``gaussian_width_deg`` is a full width at
        half maximum rather than σ (default False).

Returns:
    tuple[float, list[tuple[int, float, float]]]: (mean of the orb
    function, (harmonic, amplitude, phase_deg) for harmonic_start …
    harmonic_stop).

Raises:
    ValueError: "harmonic_number must be positive", "unsupported
        orb_scaling_mode: <mode>", "unknown orb_mode: <mode>", or a length
        error for a negative sample_count or harmonic_stop below
        harmonic_start − 1.)doc");
}

}  // namespace kelda::bindings
