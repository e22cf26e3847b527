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
    py::class_<kn::PhysicalVisibilityDirectExtinctionKernel>(m, "_PhysicalVisibilityDirectExtinctionKernel",
                                                             R"doc(A table of direct-extinction magnitudes by row and spectral bin.

For the package's physical visibility model: rows (for instance airmasses
or sky states) of one extinction magnitude per spectral bin, interpolated
between two rows and converted to transmittances. Immutable; safe to share
between threads.)doc")
        .def(py::init<std::vector<double>, std::size_t>(), py::arg("extinction_magnitude"),
             py::arg("spectral_bin_count"), R"doc(Build the table.

Args:
    extinction_magnitude: the flat row-major table, magnitudes (finite,
        ≥ 0): row r, bin i at r·spectral_bin_count + i.
    spectral_bin_count: bins per row (int ≥ 1, dividing the table length).

Raises:
    ValueError: "direct-extinction storage must contain complete nonempty
        rows", "direct-extinction storage must be finite and nonnegative".
    TypeError: for a negative count.)doc")
        .def(
            "interpolate",
            [](const kn::PhysicalVisibilityDirectExtinctionKernel& self, std::size_t low, std::size_t high,
               double fraction) {
                const kn::ExtinctionRow row = without_gil([&] { return self.interpolate(low, high, fraction); });
                return py::make_tuple(to_tuple(row.magnitude), to_tuple(row.transmittance));
            },
            py::arg("low"), py::arg("high"), py::arg("fraction"),
            R"doc(Magnitudes and transmittances between two rows.

Args:
    low: index of the lower row (int ≥ 0).
    high: index of the upper row (int, low ≤ high < number of rows).
    fraction: position between the rows, in [0, 1] (0 gives row ``low``).

Returns:
    tuple[tuple[float, ...], tuple[float, ...]]: (magnitudes, transmittances
    10^(−0.4·m)), one per spectral bin.

Raises:
    IndexError: "direct-extinction interpolation bracket is invalid".)doc");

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
        R"doc(Resolve one doctrine-free physical-visibility response-weight kernel.

Re-weights the photopic and scotopic spectral responses by the colour of a
source given as differential magnitudes in a few bands (interpolated
linearly in wavelength), and normalises each set of weights to sum 1.

Args:
    band_wavelength_nm: band wavelengths, nm, at least 2, strictly increasing.
    band_differential_magnitude: the source's magnitude in each band.
    spectral_bin_start_nm: spectral bins, nm, each in [first band, last band).
    base_scotopic_to_photopic_ratio: ratio for a flat spectrum, > 0.
    base_photopic: photopic weight per bin, ≥ 0.
    base_scotopic: scotopic weight per bin, ≥ 0.

Returns:
    tuple[float, tuple[float, ...], tuple[float, ...]]: (resolved
    scotopic-to-photopic ratio, photopic weights, scotopic weights).

Raises:
    RuntimeError: "<label> cannot be empty" for an empty sequence (labels
        "Band wavelengths", "Spectral bins", ...); "color warp produced a
        nonfinite logarithmic correction", "resolved response integral is
        nonpositive or nonfinite", "resolved scotopic-to-photopic ratio is
        nonpositive or nonfinite".
    ValueError: for mismatched lengths, a bad ratio, or non-finite,
        non-increasing or negative inputs (each with its own message).
    IndexError: "spectral wavelength is outside the color-warp domain".)doc");
}

void register_heliacal_event(py::module_& m) {
    py::class_<kn::HeliacalEvent>(m, "HeliacalEvent", R"doc(Result of a heliacal rising or setting search.

Read-only. When nothing was found, ``is_found`` is False and every number
is 0.)doc")
        .def_readonly("event_kind", &kn::HeliacalEvent::event_kind,
                      "\"heliacal_rising\" or \"heliacal_setting\" (str).")
        .def_readonly("jd_ut", &kn::HeliacalEvent::jd_ut,
                      "Julian day, UT, of the event: the morning instant at which the Sun's altitude is "
                      "−arcus_visionis (float).")
        .def_readonly("is_found", &kn::HeliacalEvent::is_found, "Whether an event was found in the window (bool).")
        .def_readonly("arcus_visionis", &kn::HeliacalEvent::arcus_visionis,
                      "Arcus visionis used: the Sun's depth below the horizon, degrees (float).")
        .def_readonly("elongation", &kn::HeliacalEvent::elongation,
                      "Signed elongation star − Sun at local noon of the event's day, degrees in (−180, 180]; "
                      "negative west of the Sun (float).")
        .def_readonly("star_altitude", &kn::HeliacalEvent::star_altitude,
                      "Geometric altitude of the star at jd_ut, degrees (float).")
        .def_readonly("day_offset", &kn::HeliacalEvent::day_offset,
                      "Index of the event's local day, 0 for the day containing jd_start (int).");

    m.def("arcus_visionis", &kn::arcus_visionis, py::arg("mag"), py::arg("limiting_mag"), py::arg("extinction_k"),
          R"doc(Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.

A base depth by magnitude (5° for −4 and brighter to 14.5° fainter than 4),
corrected linearly for the limiting magnitude and the extinction, never
below 3°.

Args:
    mag: apparent visual magnitude of the star.
    limiting_mag: naked-eye limiting magnitude of the sky (6.5 nominal).
    extinction_k: extinction coefficient, magnitudes per airmass (0.25 nominal).

Returns:
    float: the arcus visionis, degrees (≥ 3); 10.0 for (1.0, 6.5, 0.25).)doc");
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
        R"doc(Compute topocentric altitude with optional annual aberration via Earth evaluator.

Precession (IAU 2006), nutation (IAU 2000A), apparent sidereal time and an
observer on the WGS-84 ellipsoid at zero height; no light-time correction.
Releases the interpreter lock.

Args:
    target_eval: IEvaluator of the body's geocentric ICRF position (km),
        evaluated at TT.
    jd_ut: Julian day, UT1.
    lat_deg: geodetic latitude, degrees, north positive.
    lon_deg: longitude, degrees, east positive.
    pressure_mbar: air pressure for refraction, mbar (default 1013.25).
    temperature_c: air temperature for refraction, °C (default 10.0).
    use_refraction: add atmospheric refraction above −5° altitude (default True).
    delta_t: ΔT = TT − UT1, seconds (default 64.184); the target is
        evaluated at jd_ut + delta_t/86400 (TT).
    earth_eval: IEvaluator of the Earth's barycentric velocity (km/day) for
        annual aberration, or None (default) to skip it.

Returns:
    float: altitude above the horizon, degrees (apparent with refraction,
    geometric without).

Raises:
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered".
    ValueError: the evaluators' messages for a non-finite or uncovered epoch.)doc");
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
        R"doc(Solve for JD within a half-day window where the Sun reaches a target altitude.

The morning window is [jd_midnight, jd_midnight + 0.5], the evening window
the half day after it; the Sun must rise (morning) or set (evening) through
the altitude between the window's ends. Geometric altitude, no refraction.
Releases the interpreter lock.

Args:
    sun_eval: IEvaluator of the Sun's geocentric ICRF position (km), at TT.
    jd_midnight: Julian day, UT1, of the local midnight starting the day.
    lat_deg: geodetic latitude, degrees, north positive.
    lon_deg: longitude, degrees, east positive.
    target_alt: the Sun's altitude to reach, degrees (e.g. −18 for
        astronomical twilight).
    morning: True for the rising crossing, False for the setting one.
    delta_t: ΔT = TT − UT1, seconds (default 64.184).
    earth_eval: IEvaluator of the Earth's velocity for annual aberration,
        or None (default).

Returns:
    float | None: the Julian day, UT1, of the crossing (to 1e-10 day), or
    None when the window's ends do not bracket it.

Raises:
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered".
    ValueError: the evaluators' messages for the window's end epochs.)doc");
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
        R"doc(Native fast-path search for star heliacal rising (morning appearance).

Scans local days from the one containing ``jd_start``: the rising is the
first morning, at or after ``jd_start``, on which the star (west of the
Sun) is above the horizon (altitude > −0.5667°) when the Sun stands
``arcus_visionis_val`` below it, after a morning on which it was not.
Releases the interpreter lock.

Args:
    star_eval: IEvaluator of the star's geocentric ICRF position, km (for
        example a FixedStarEvaluator), at TT.
    sun_eval: IEvaluator of the Sun's geocentric ICRF position, km, at TT.
    jd_start: Julian day, UT1, where the search starts.
    lat: geodetic latitude, degrees in [−90, 90].
    lon: longitude, degrees in [−180, 180], east positive.
    arcus_visionis_val: the Sun's depth below the horizon at which the star
        is looked for, degrees > 0 (see ``arcus_visionis``).
    search_days: number of local days to scan (int ≥ 1).
    delta_t: ΔT = TT − UT1 at ``jd_start``, seconds (default 64.184).
    earth_eval: IEvaluator of the Earth's velocity (km/day) for the Sun's
        annual aberration, or None (default).
    delta_t_rate_seconds_per_day: change of ΔT per day, s/day (default 0.0).
    nutation_cache: a NutationEpochCache to reuse nutation between calls, or
        None (default).

Returns:
    HeliacalEvent: kind "heliacal_rising"; ``is_found`` False when the window
    holds no rising.

Raises:
    ValueError: "jd_start must be finite", "latitude must be finite and in
        [-90, 90]", "longitude must be finite and in [-180, 180]",
        "arcus_visionis must be positive and finite", "search_days must be
        positive" (checked in this order), or an evaluator's epoch message.
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered".)doc");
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
        R"doc(Native fast-path search for star heliacal setting (morning disappearance).

Scans local days from the one containing ``jd_start`` and returns the last
morning on which the star, west of the Sun by at least
``setting_elongation_threshold``, is visible when the Sun stands
``arcus_visionis_val`` below the horizon, before its elongation shrinks
below threshold × factor. Releases the interpreter lock.

Args:
    star_eval: IEvaluator of the star's geocentric ICRF position, km, at TT.
    sun_eval: IEvaluator of the Sun's geocentric ICRF position, km, at TT.
    jd_start: Julian day, UT1, where the search starts.
    lat: geodetic latitude, degrees in [−90, 90].
    lon: longitude, degrees in [−180, 180], east positive.
    arcus_visionis_val: the Sun's depth below the horizon, degrees > 0.
    search_days: number of local days to scan (int ≥ 1).
    delta_t: ΔT = TT − UT1 at ``jd_start``, seconds (default 64.184).
    earth_eval: IEvaluator of the Earth's velocity for aberration, or None.
    setting_elongation_threshold: smallest |elongation| of a candidate
        morning, degrees > 0 (default 12.0).
    setting_visibility_factor: the search stops once |elongation| falls
        below threshold × factor after a visible morning; in (0, 1]
        (default 0.5).
    delta_t_rate_seconds_per_day: change of ΔT per day, s/day (default 0.0).
    nutation_cache: a NutationEpochCache, or None (default).

Returns:
    HeliacalEvent: kind "heliacal_setting"; ``is_found`` False when none.

Raises:
    ValueError: the messages of ``search_heliacal_rising``, then
        "setting_elongation_threshold must be positive and finite" and
        "setting_visibility_factor must be in (0, 1]".
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered".)doc");
    m.def(
        "heliacal_signed_elongation",
        [](const kn::EvaluatorPtr& star, const kn::EvaluatorPtr& sun, double jd_ut, double delta_t,
           const kn::EvaluatorPtr& earth, kn::NutationEpochCache* nutation_cache) {
            return kn::heliacal_signed_elongation(*star, *sun, jd_ut, delta_t, earth.get(), nutation_cache);
        },
        py::arg("star_eval").none(false), py::arg("sun_eval").none(false), py::arg("jd_ut"),
        py::arg("delta_t") = 64.184, py::arg("earth_eval") = py::none(), py::arg("nutation_cache") = py::none(),
        R"doc(Compute signed ecliptic elongation between star and Sun.

The difference of their apparent ecliptic longitudes of date (true equinox),
star minus Sun.

Args:
    star_eval: IEvaluator of the star's geocentric ICRF position, km, at TT.
    sun_eval: IEvaluator of the Sun's geocentric ICRF position, km, at TT.
    jd_ut: Julian day, UT1.
    delta_t: ΔT = TT − UT1, seconds (default 64.184).
    earth_eval: IEvaluator of the Earth's velocity (km/day) for the Sun's
        annual aberration, or None (default).
    nutation_cache: a NutationEpochCache, or None (default).

Returns:
    float: degrees in (−180, 180]; negative when the star is west of the
    Sun (rising before it).

Raises:
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered".
    ValueError: the evaluators' messages for a non-finite or uncovered epoch.)doc");
}

}  // namespace kelda::bindings
