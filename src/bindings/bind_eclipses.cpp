// Syzygy candidates and the solar and lunar eclipse finders; they run with
// the interpreter lock released.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/events/eclipses.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// The finders' result. The finders are registered before Event, so the list's
// Python type is named here rather than left to the binding library, which
// would print the C++ name of a class it has not seen yet.
struct EventList {
    std::vector<kn::Event> events;
};

constexpr const char* kEclipseArgs = R"(
Args:
    sun: IEvaluator of the Sun, geocentric (km).
    moon: IEvaluator of the Moon, geocentric (km), same time scale as sun.
    jd_start, jd_end: the interval, Julian days in the evaluators' time scale
        (TT with TtToTdbEvaluator over SPK segments).
    r_sun_km: the Sun's radius, km (695700, the IAU 2015 nominal value).
    r_moon_km: the Moon's radius, km (1737.4).)";

}  // namespace

}  // namespace kelda::bindings

namespace pybind11::detail {

template <>
struct type_caster<kelda::bindings::EventList> {
    PYBIND11_TYPE_CASTER(kelda::bindings::EventList, const_name("list[_kelda_native.Event]"));

    bool load(handle, bool) { return false; }

    static handle cast(kelda::bindings::EventList&& src, return_value_policy, handle parent) {
        return make_caster<std::vector<kelda::native::Event>>::cast(std::move(src.events),
                                                                     return_value_policy::move, parent);
    }
};

}  // namespace pybind11::detail

namespace kelda::bindings {

void register_eclipses(py::module_& m) {
    m.def(
        "find_solar_eclipses",
        [](kn::EvaluatorPtr sun, kn::EvaluatorPtr moon, double jd_start, double jd_end, double r_sun_km,
           double r_moon_km, double dt_days) {
            return EventList{without_gil(
                [&] { return kn::find_solar_eclipses(sun, moon, jd_start, jd_end, r_sun_km, r_moon_km, dt_days); })};
        },
        py::arg("sun"), py::arg("moon"), py::arg("jd_start"), py::arg("jd_end"), py::arg("r_sun_km"),
        py::arg("r_moon_km"), py::arg("dt_days"),
        (std::string("Solar eclipses (geocentric disk overlaps of the Sun and the Moon) in an interval.\n") +
         kEclipseArgs + R"(
    dt_days: scan step, days (a few days).

Returns:
    list of Event with type "Solar Eclipse": t_mid at minimum separation,
    t_start and t_end the first and last contacts, value the minimum
    Sun-Moon separation in degrees.

Raises:
    ValueError: an evaluator is None, the interval or step is invalid, or an
        epoch is refused.)")
            .c_str());
    m.def(
        "find_lunar_eclipses",
        [](kn::EvaluatorPtr sun, kn::EvaluatorPtr moon, double jd_start, double jd_end, double r_sun_km,
           double r_moon_km, double r_earth_km, double dt_days) {
            return EventList{without_gil([&] {
                return kn::find_lunar_eclipses(sun, moon, jd_start, jd_end, r_sun_km, r_moon_km, r_earth_km, dt_days);
            })};
        },
        py::arg("sun"), py::arg("moon"), py::arg("jd_start"), py::arg("jd_end"), py::arg("r_sun_km"),
        py::arg("r_moon_km"), py::arg("r_earth_km"), py::arg("dt_days"),
        (std::string("Lunar eclipses (the Moon entering the Earth's shadow) in an interval.\n") + kEclipseArgs + R"(
    r_earth_km: the Earth's radius, km (6378.137).
    dt_days: scan step, days (a few days).

Returns:
    list of Event with type "Lunar Eclipse": t_mid at minimum separation of
    the Moon from the antisolar point, t_start and t_end the contacts, value
    that minimum separation in degrees.

Raises:
    ValueError: an evaluator is None, the interval or step is invalid, or an
        epoch is refused.)")
            .c_str());

    for (const bool lunar : {false, true}) {
        m.def(
            lunar ? "find_lunar_syzygy_candidates" : "find_solar_syzygy_candidates",
            [lunar](kn::EvaluatorPtr sun, kn::EvaluatorPtr moon, double jd_start_tt, double jd_end_tt,
                    double max_separation_deg, double step_days) {
                return without_gil([&] {
                    return kn::find_eclipse_syzygy_candidates(sun, moon, jd_start_tt, jd_end_tt, lunar,
                                                              max_separation_deg, step_days);
                });
            },
            py::arg("sun"), py::arg("moon"), py::arg("jd_start_tt"), py::arg("jd_end_tt"),
            py::arg("max_separation_deg") = 3.0, py::arg("step_days") = 2.0,
            lunar ? R"(Epochs near which a lunar eclipse is possible (full moons near a node).

Args:
    sun, moon: geocentric IEvaluators (km).
    jd_start_tt, jd_end_tt: the interval, Julian days TT.
    max_separation_deg: keep minima of the Moon's separation from the
        antisolar point up to this many degrees.
    step_days: scan step, days.

Returns:
    The candidate epochs, Julian days TT, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.)"
                  : R"(Epochs near which a solar eclipse is possible (new moons near a node).

Args:
    sun, moon: geocentric IEvaluators (km).
    jd_start_tt, jd_end_tt: the interval, Julian days TT.
    max_separation_deg: keep minima of the Sun-Moon separation up to this
        many degrees.
    step_days: scan step, days.

Returns:
    The candidate epochs, Julian days TT, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.)");
    }

    py::class_<kn::Event>(m, "Event", "An eclipse found by find_solar_eclipses or find_lunar_eclipses (pickles and compares by value).")
        .def_readwrite("type", &kn::Event::type, "\"Solar Eclipse\" or \"Lunar Eclipse\".")
        .def_readwrite("t_mid", &kn::Event::t_mid,
                       "Epoch of minimum separation, Julian day in the evaluators' time scale.")
        .def_readwrite("t_start", &kn::Event::t_start, "First contact, Julian day; t_mid when not found.")
        .def_readwrite("t_end", &kn::Event::t_end, "Last contact, Julian day; t_mid when not found.")
        .def_readwrite("value", &kn::Event::value,
                       "Minimum separation, degrees: Sun-Moon (solar) or Moon-antisolar point (lunar).")
        .def_readwrite("description", &kn::Event::description, "Free text; empty from the finders.");
}

}  // namespace kelda::bindings
