// Topocentric altitude, the Sun-altitude solver, the heliacal searches and the
// physical visibility kernels.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/visibility/physical_visibility.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

py::tuple to_tuple(const std::vector<double>& values) { return py::tuple(to_list(values)); }

}  // namespace

void register_physical_visibility(py::module_& m) {
    py::class_<kn::PhysicalVisibilityDirectExtinctionKernel>(m, "_PhysicalVisibilityDirectExtinctionKernel")
        .def(py::init<std::vector<double>, std::size_t>(), py::arg("extinction_magnitude"),
             py::arg("spectral_bin_count"))
        .def(
            "interpolate",
            [](const kn::PhysicalVisibilityDirectExtinctionKernel& self, std::size_t low, std::size_t high,
               double fraction) {
                const kn::ExtinctionRow row = without_gil([&] { return self.interpolate(low, high, fraction); });
                return py::make_tuple(to_tuple(row.magnitude), to_tuple(row.transmittance));
            },
            py::arg("low"), py::arg("high"), py::arg("fraction"));

    m.def(
        "_physical_visibility_resolve_response_weights",
        [](py::handle band_wavelength_nm, py::handle band_differential_magnitude, py::handle spectral_bin_start_nm,
           double base_scotopic_to_photopic_ratio, py::handle base_photopic, py::handle base_scotopic) {
            const auto w = read_vector(band_wavelength_nm, "Band wavelengths");
            const auto mag = read_vector(band_differential_magnitude, "Band differential magnitudes");
            const auto bins = read_vector(spectral_bin_start_nm, "Spectral bins");
            const auto photopic = read_vector(base_photopic, "Base photopic weights");
            const auto scotopic = read_vector(base_scotopic, "Base scotopic weights");
            const kn::ResponseWeights r = without_gil([&] {
                return kn::resolve_response_weights(w, mag, bins, base_scotopic_to_photopic_ratio, photopic,
                                                    scotopic);
            });
            return py::make_tuple(r.scotopic_to_photopic_ratio, to_tuple(r.photopic), to_tuple(r.scotopic));
        },
        py::arg("band_wavelength_nm"), py::arg("band_differential_magnitude"), py::arg("spectral_bin_start_nm"),
        py::arg("base_scotopic_to_photopic_ratio"), py::arg("base_photopic"), py::arg("base_scotopic"),
        "Resolve one doctrine-free physical-visibility response-weight kernel.");
}

void register_heliacal_event(py::module_&) {}
void register_topocentric_altitude(py::module_&) {}
void register_heliacal_search(py::module_&) {}

}  // namespace kelda::bindings
