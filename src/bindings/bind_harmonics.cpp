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
        "Compute harmonic vector components (amplitude, phase) for a set of ecliptic longitudes. "
        "Returns list of (harmonic, amplitude, phase_deg).");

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
        "Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. "
        "Returns (total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, "
        "phase_deg).");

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
        "Sample the intensity orb function and compute its DFT spectrum. "
        "Returns (h0_amplitude, [(harmonic, amplitude, phase_deg), ...]).");
}

}  // namespace kelda::bindings
