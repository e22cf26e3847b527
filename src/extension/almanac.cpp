// The almanac's native work: risings, settings and meridian transits of a
// body at many sites in one call, with the lock released.
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include "extension/registration.hpp"
#include "native/ephemeris/epoch_shift.hpp"
#include "native/visibility/horizon_events.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::array_t<double> to_array(const std::vector<double>& values) {
    py::array_t<double> out(static_cast<py::ssize_t>(values.size()));
    std::copy(values.begin(), values.end(), out.mutable_data());
    return out;
}

std::vector<kn::HorizonSite> read_sites(const Doubles& sites) {
    if (sites.ndim() != 2 || (sites.shape(1) != 3 && sites.shape(1) != 4)) {
        throw py::value_error(
            "sites must be an array of shape (n, 3) or (n, 4): latitude_deg, longitude_deg, elevation_m"
            "[, horizon_offset_deg]");
    }
    const auto columns = static_cast<std::size_t>(sites.shape(1));
    std::vector<kn::HorizonSite> out(static_cast<std::size_t>(sites.shape(0)));
    const double* d = sites.data();
    for (std::size_t k = 0; k < out.size(); ++k) {
        const double* row = d + columns * k;
        const double lat = row[0], lon = row[1], elevation = row[2], offset = columns == 4 ? row[3] : 0.0;
        if (!(std::isfinite(lat) && lat >= -90.0 && lat <= 90.0) || !std::isfinite(lon) ||
            !std::isfinite(elevation) || !std::isfinite(offset)) {
            throw py::value_error("site " + std::to_string(k) +
                                  ": latitude must be finite in [-90, 90] degrees, the other columns finite");
        }
        out[k] = {lat, lon, elevation, offset};
    }
    return out;
}

py::dict events(const kn::HorizonTrack& track, const Doubles& sites, double start_tt, double end_tt,
                double altitude_deg, double limb_radius_km, bool crossings, bool culminations) {
    const std::vector<kn::HorizonSite> list = read_sites(sites);
    if (!(std::isfinite(start_tt) && std::isfinite(end_tt))) throw py::value_error("start_tt and end_tt must be finite");
    if (start_tt < track.start_tt() || end_tt > track.end_tt()) {
        throw py::value_error("the span lies outside the track's tabulated span");
    }
    if (!std::isfinite(altitude_deg) || !std::isfinite(limb_radius_km) || limb_radius_km < 0.0) {
        throw py::value_error("altitude_deg must be finite and limb_radius_km finite and not negative");
    }
    std::vector<kn::HorizonEvent> found;
    {
        py::gil_scoped_release release;
        found = kn::find_horizon_events(track, list, {altitude_deg, limb_radius_km}, start_tt, end_tt, crossings,
                                        culminations);
    }
    const auto n = static_cast<py::ssize_t>(found.size());
    py::array_t<std::int64_t> site(n);
    py::array_t<std::int8_t> kind(n);
    py::array_t<double> jd_tt(n), jd_ut1(n), altitude(n), azimuth(n), distance(n);
    auto* s = site.mutable_data();
    auto* k = kind.mutable_data();
    auto* tt = jd_tt.mutable_data();
    auto* ut = jd_ut1.mutable_data();
    auto* al = altitude.mutable_data();
    auto* az = azimuth.mutable_data();
    auto* di = distance.mutable_data();
    for (py::ssize_t i = 0; i < n; ++i) {
        const kn::HorizonEvent& e = found[static_cast<std::size_t>(i)];
        s[i] = static_cast<std::int64_t>(e.site);
        k[i] = static_cast<std::int8_t>(e.kind);
        tt[i] = e.jd_tt;
        ut[i] = e.jd_ut1;
        al[i] = e.altitude_deg;
        az[i] = e.azimuth_deg;
        di[i] = e.distance_km;
    }
    py::dict out;
    out["site"] = site;
    out["kind"] = kind;
    out["jd_tt"] = jd_tt;
    out["jd_ut1"] = jd_ut1;
    out["altitude_deg"] = altitude;
    out["azimuth_deg"] = azimuth;
    out["distance_km"] = distance;
    return out;
}

}  // namespace

void register_almanac(py::module_& m) {
    py::class_<kn::HorizonTrack, std::shared_ptr<kn::HorizonTrack>>(
        m, "HorizonTrack",
        "A body's apparent geocentric place tabulated over a span, for risings, settings and meridian\n"
        "transits at any number of sites.\n\n"
        "Built from an ApparentEvaluator of the body seen from the Earth's barycentric state (TT\n"
        "epochs, axes=\"gcrs\"): the light-time-corrected, deflected place and the velocities that\n"
        "aberrate it are tabulated every ``body_step_days``, the IAU 2006/2000A frame of date, the\n"
        "nutation and Delta T every half day, and four-point interpolation fills the rest.")
        .def(py::init([](const kn::ApparentOfDateEvaluator& body, double start_tt, double end_tt,
                         double body_step_days, const Doubles& delta_t_s) {
                 if (delta_t_s.ndim() != 1) throw py::value_error("delta_t_s must be a one-dimensional array");
                 std::vector<double> dt(delta_t_s.data(), delta_t_s.data() + delta_t_s.size());
                 for (double v : dt) {
                     if (!std::isfinite(v)) throw py::value_error("delta_t_s must be finite");
                 }
                 py::gil_scoped_release release;
                 return std::make_shared<kn::HorizonTrack>(body, start_tt, end_tt, body_step_days, dt);
             }),
             py::arg("body"), py::arg("start_tt"), py::arg("end_tt"), py::arg("body_step_days"), py::arg("delta_t_s"),
             "Tabulate body over [start_tt, end_tt] (TT Julian days).\n"
             "\n"
             "Args:\n"
             "    body: ApparentEvaluator of the body seen from the Earth (barycentric observer), axes=\"gcrs\".\n"
             "    start_tt, end_tt: the span, TT Julian days (a margin of days is tabulated beyond each end).\n"
             "    body_step_days: the node step of the body's place, days (2 hours suit the Moon).\n"
             "    delta_t_s: Delta T = TT - UT1 in seconds at each epoch of frame_nodes(start_tt, end_tt).\n"
             "\n"
             "Raises:\n"
             "    ValueError: a non-finite or reversed span, a step that is not positive, or a Delta T\n"
             "        array that is not finite or not one value per frame node.")
        .def_static("frame_nodes", [](double start_tt, double end_tt) {
                        return to_array(kn::HorizonTrack::frame_nodes(start_tt, end_tt));
                    },
                    py::arg("start_tt"), py::arg("end_tt"),
                    "The TT Julian days at which the track needs Delta T for the span [start_tt, end_tt].")
        .def_property_readonly("start_tt", &kn::HorizonTrack::start_tt, "Start of the span, TT Julian day.")
        .def_property_readonly("end_tt", &kn::HorizonTrack::end_tt, "End of the span, TT Julian day.")
        .def(
            "observe",
            [](const kn::HorizonTrack& track, double jd_tt, double latitude_deg, double longitude_deg,
               double elevation_m) {
                const kn::TopocentricPlace p = track.observe(jd_tt, kn::HorizonSite{latitude_deg, longitude_deg, elevation_m, 0.0});
                return py::make_tuple(p.altitude_deg, p.azimuth_deg, p.hour_angle_rad * 57.29577951308232,
                                      p.distance_km, p.jd_ut1);
            },
            py::arg("jd_tt"), py::arg("latitude_deg"), py::arg("longitude_deg"), py::arg("elevation_m") = 0.0,
            "The apparent topocentric place at TT Julian day jd_tt from a site at geodetic latitude_deg\n"
            "(north positive), longitude_deg (east positive) and elevation_m above the WGS-84 ellipsoid:\n"
            "(altitude_deg (geometric, no refraction), azimuth_deg (from north through east),\n"
            "hour_angle_deg (-180, 180], distance_km, jd_ut1).")
        .def("events", &events, py::arg("sites"), py::arg("start_tt"), py::arg("end_tt"), py::arg("altitude_deg"),
             py::arg("limb_radius_km") = 0.0, py::arg("crossings") = true, py::arg("culminations") = false,
             "Risings, settings, days without either, and meridian transits at each site, in [start_tt, end_tt).\n"
             "\n"
             "Args:\n"
             "    sites: array (n, 3) of geodetic latitude (degrees, [-90, 90]), east longitude (degrees)\n"
             "        and elevation above the WGS-84 ellipsoid (m); a fourth column, when given, is added\n"
             "        to each site's horizon altitude (degrees; the dip of its horizon, say).\n"
             "    start_tt, end_tt: TT Julian days inside the track's span.\n"
             "    altitude_deg: the horizon: the geometric altitude (degrees) of the centre at a crossing,\n"
             "        refraction and dip already subtracted.\n"
             "    limb_radius_km: when positive, the upper limb of a body of that radius meets the horizon.\n"
             "    crossings: report risings, settings and days without a crossing.\n"
             "    culminations: report upper and lower meridian transits.\n"
             "\n"
             "Returns a dict of equal-length numpy arrays: site (index into sites), kind (0 rising,\n"
             "1 setting, 2 upper transit, 3 lower transit, 4 always up, 5 always down: a day from one\n"
             "lower transit to the next without a crossing, dated at its upper transit), jd_tt, jd_ut1,\n"
             "altitude_deg (geometric, of the centre), azimuth_deg and distance_km. Each site's events are\n"
             "in time order, the sites in their order. The sites are shared among OpenMP threads with\n"
             "the lock released; Ctrl-C stops the call.\n"
             "\n"
             "Raises:\n"
             "    ValueError: sites of the wrong shape or out of range (naming the site), a span outside\n"
             "        the track, or a horizon that is not finite.");

    py::class_<kn::EpochShiftEvaluator, kn::IEvaluator, std::shared_ptr<kn::EpochShiftEvaluator>>(
        m, "EpochShiftEvaluator",
        "A source evaluator read at epoch + shift_days: a catalogue star moved forward by its own light\n"
        "time, so that an apparent place's light-time correction lands back on the catalogue's epoch.")
        .def(py::init<kn::EvaluatorPtr, double>(), py::arg("source"), py::arg("shift_days"),
             "Raises ValueError when source is None or shift_days is not finite.");
}

}  // namespace kelda::extension
