// Topocentric altitude, the Sun-altitude solver, the heliacal searches and the
// physical visibility kernels.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/visibility/heliacal.hpp"
#include "native/visibility/physical_visibility.hpp"
#include "native/visibility/topocentric_altitude.hpp"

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

void register_heliacal_event(py::module_& m) {
    py::class_<kn::HeliacalEvent>(m, "HeliacalEvent")
        .def_readonly("event_kind", &kn::HeliacalEvent::event_kind)
        .def_readonly("jd_ut", &kn::HeliacalEvent::jd_ut)
        .def_readonly("is_found", &kn::HeliacalEvent::is_found)
        .def_readonly("arcus_visionis", &kn::HeliacalEvent::arcus_visionis)
        .def_readonly("elongation", &kn::HeliacalEvent::elongation)
        .def_readonly("star_altitude", &kn::HeliacalEvent::star_altitude)
        .def_readonly("day_offset", &kn::HeliacalEvent::day_offset);

    m.def("arcus_visionis", &kn::arcus_visionis, py::arg("mag"), py::arg("limiting_mag"), py::arg("extinction_k"),
          "Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.");
}

void register_topocentric_altitude(py::module_& m) {
    m.def(
        "target_topocentric_altitude",
        [](const kn::EvaluatorPtr& target, double jd_ut, double lat_deg, double lon_deg, double pressure_mbar,
           double temperature_c, bool use_refraction, double delta_t, const kn::EvaluatorPtr& earth) {
            return without_gil([&] {
                return kn::target_topocentric_altitude(*target, use_refraction, earth.get(), jd_ut, lat_deg, lon_deg,
                                                       pressure_mbar, temperature_c, delta_t);
            });
        },
        py::arg("target_eval").none(false), py::arg("jd_ut"), py::arg("lat_deg"), py::arg("lon_deg"),
        py::arg("pressure_mbar") = 1013.25, py::arg("temperature_c") = 10.0, py::arg("use_refraction") = true,
        py::arg("delta_t") = 64.184, py::arg("earth_eval") = py::none(),
        "Compute topocentric altitude with optional annual aberration via Earth evaluator.");
    m.def(
        "find_sun_at_alt",
        [](const kn::EvaluatorPtr& sun, double jd_midnight, double lat_deg, double lon_deg, double target_alt,
           bool morning, double delta_t, const kn::EvaluatorPtr& earth) {
            return without_gil([&] {
                return kn::find_sun_at_alt(*sun, jd_midnight, lat_deg, lon_deg, target_alt, morning, delta_t,
                                           earth.get());
            });
        },
        py::arg("sun_eval").none(false), py::arg("jd_midnight"), py::arg("lat_deg"), py::arg("lon_deg"),
        py::arg("target_alt"), py::arg("morning"), py::arg("delta_t") = 64.184, py::arg("earth_eval") = py::none(),
        "Solve for JD within a half-day window where the Sun reaches a target altitude.");
}

void register_heliacal_search(py::module_& m) {
    m.def(
        "search_heliacal_rising",
        [](const kn::EvaluatorPtr& star, const kn::EvaluatorPtr& sun, double jd_start, double lat, double lon,
           double arcus_visionis_val, int search_days, double delta_t, const kn::EvaluatorPtr& earth,
           double delta_t_rate_seconds_per_day, kn::NutationEpochCache* nutation_cache) {
            return without_gil([&] {
                return kn::search_heliacal_rising(*star, *sun, jd_start, lat, lon, arcus_visionis_val, search_days,
                                                  delta_t, earth.get(), delta_t_rate_seconds_per_day, nutation_cache);
            });
        },
        py::arg("star_eval").none(false), py::arg("sun_eval").none(false), py::arg("jd_start"), py::arg("lat"),
        py::arg("lon"), py::arg("arcus_visionis_val"), py::arg("search_days"), py::arg("delta_t") = 64.184,
        py::arg("earth_eval") = py::none(), py::arg("delta_t_rate_seconds_per_day") = 0.0,
        py::arg("nutation_cache") = py::none(),
        "Native fast-path search for star heliacal rising (morning appearance).");
    m.def(
        "search_heliacal_setting",
        [](const kn::EvaluatorPtr& star, const kn::EvaluatorPtr& sun, double jd_start, double lat, double lon,
           double arcus_visionis_val, int search_days, double delta_t, const kn::EvaluatorPtr& earth,
           double setting_elongation_threshold, double setting_visibility_factor,
           double delta_t_rate_seconds_per_day, kn::NutationEpochCache* nutation_cache) {
            return without_gil([&] {
                return kn::search_heliacal_setting(*star, *sun, jd_start, lat, lon, arcus_visionis_val, search_days,
                                                   delta_t, earth.get(), setting_elongation_threshold,
                                                   setting_visibility_factor, delta_t_rate_seconds_per_day,
                                                   nutation_cache);
            });
        },
        py::arg("star_eval").none(false), py::arg("sun_eval").none(false), py::arg("jd_start"), py::arg("lat"),
        py::arg("lon"), py::arg("arcus_visionis_val"), py::arg("search_days"), py::arg("delta_t") = 64.184,
        py::arg("earth_eval") = py::none(), py::arg("setting_elongation_threshold") = 12.0,
        py::arg("setting_visibility_factor") = 0.5, py::arg("delta_t_rate_seconds_per_day") = 0.0,
        py::arg("nutation_cache") = py::none(),
        "Native fast-path search for star heliacal setting (morning disappearance).");
    m.def(
        "heliacal_signed_elongation",
        [](const kn::EvaluatorPtr& star, const kn::EvaluatorPtr& sun, double jd_ut, double delta_t,
           const kn::EvaluatorPtr& earth, kn::NutationEpochCache* nutation_cache) {
            return kn::heliacal_signed_elongation(*star, *sun, jd_ut, delta_t, earth.get(), nutation_cache);
        },
        py::arg("star_eval").none(false), py::arg("sun_eval").none(false), py::arg("jd_ut"),
        py::arg("delta_t") = 64.184, py::arg("earth_eval") = py::none(), py::arg("nutation_cache") = py::none(),
        "Compute signed ecliptic elongation between star and Sun.");
}

}  // namespace kelda::bindings
