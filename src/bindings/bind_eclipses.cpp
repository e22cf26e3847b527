// Syzygy candidates and the solar and lunar eclipse finders; they run with
// the interpreter lock released.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/eclipses/eclipses.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

void register_eclipses(py::module_& m) {
    m.def(
        "find_solar_eclipses",
        [](kn::EvaluatorPtr sun, kn::EvaluatorPtr moon, double jd_start, double jd_end, double r_sun_km,
           double r_moon_km, double dt_days) {
            return without_gil(
                [&] { return kn::find_solar_eclipses(sun, moon, jd_start, jd_end, r_sun_km, r_moon_km, dt_days); });
        },
        py::arg("sun"), py::arg("moon"), py::arg("jd_start"), py::arg("jd_end"), py::arg("r_sun_km"),
        py::arg("r_moon_km"), py::arg("dt_days"));
    m.def(
        "find_lunar_eclipses",
        [](kn::EvaluatorPtr sun, kn::EvaluatorPtr moon, double jd_start, double jd_end, double r_sun_km,
           double r_moon_km, double r_earth_km, double dt_days) {
            return without_gil([&] {
                return kn::find_lunar_eclipses(sun, moon, jd_start, jd_end, r_sun_km, r_moon_km, r_earth_km, dt_days);
            });
        },
        py::arg("sun"), py::arg("moon"), py::arg("jd_start"), py::arg("jd_end"), py::arg("r_sun_km"),
        py::arg("r_moon_km"), py::arg("r_earth_km"), py::arg("dt_days"));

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
            py::arg("max_separation_deg") = 3.0, py::arg("step_days") = 2.0);
    }

    py::class_<kn::Event>(m, "Event")
        .def_readwrite("type", &kn::Event::type)
        .def_readwrite("t_mid", &kn::Event::t_mid)
        .def_readwrite("t_start", &kn::Event::t_start)
        .def_readwrite("t_end", &kn::Event::t_end)
        .def_readwrite("value", &kn::Event::value)
        .def_readwrite("description", &kn::Event::description);
}

}  // namespace kelda::bindings
