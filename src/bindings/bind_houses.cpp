// Local angles, house cusps and primary-direction arcs.
#include <string>
#include <vector>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/houses/angles.hpp"
#include "native/houses/cusps.hpp"
#include "native/houses/local_angles.hpp"
#include "native/houses/primary_directions.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// Optional numeric attribute: absent or None reads as 0.0.
double optional_float(py::handle obj, const char* name) {
    if (!py::hasattr(obj, name)) return 0.0;
    const py::object value = obj.attr(name);
    return value.is_none() ? 0.0 : py::cast<double>(value);
}

// A speculum entry, or any object carrying at least ra, dec and ha.
kn::NativeSpeculumPoint speculum_point_from_object(py::handle obj) {
    if (py::isinstance<kn::NativeSpeculumPoint>(obj)) return py::cast<kn::NativeSpeculumPoint>(obj);
    kn::NativeSpeculumPoint p;
    if (py::hasattr(obj, "name")) p.name = py::cast<std::string>(obj.attr("name"));
    p.ra = py::cast<double>(obj.attr("ra"));
    p.dec = py::cast<double>(obj.attr("dec"));
    p.ha = py::cast<double>(obj.attr("ha"));
    p.dsa = optional_float(obj, "dsa");
    p.nsa = optional_float(obj, "nsa");
    if (py::hasattr(obj, "upper")) {
        const py::object upper = obj.attr("upper");
        if (!upper.is_none()) p.upper = py::bool_(upper);
    }
    p.f = optional_float(obj, "f");
    // Without a flag, a point east of the meridian (negative hour angle) rises.
    p.is_eastern = py::hasattr(obj, "is_eastern") ? static_cast<bool>(py::bool_(obj.attr("is_eastern"))) : p.ha < 0.0;
    return p;
}

std::vector<kn::NativeSpeculumPoint> speculum_points_from_sequence(const py::sequence& points) {
    const std::size_t n = py::len(points);
    std::vector<kn::NativeSpeculumPoint> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) out.push_back(speculum_point_from_object(points[i]));
    return out;
}

py::tuple arc_pair_tuple(const kn::ArcPair& arcs) { return py::make_tuple(arcs.direct, arcs.converse); }

// Built with the C API directly: this list of tuples is the serial part of a
// matrix call, and for a few hundred points it costs about as much as the arcs.
py::list arc_matrix_list(const std::vector<kn::ArcPair>& arcs, std::size_t n) {
    const auto size = static_cast<Py_ssize_t>(n);
    py::list rows(n);
    for (Py_ssize_t i = 0; i < size; ++i) {
        py::list row(n);
        for (Py_ssize_t j = 0; j < size; ++j) {
            const kn::ArcPair& pair = arcs[static_cast<std::size_t>(i * size + j)];
            py::float_ direct(pair.direct);
            py::float_ converse(pair.converse);
            PyObject* tuple = PyTuple_New(2);
            if (tuple == nullptr) throw py::error_already_set();
            PyTuple_SET_ITEM(tuple, 0, direct.release().ptr());
            PyTuple_SET_ITEM(tuple, 1, converse.release().ptr());
            // Two floats cannot form a reference cycle: keep the collector
            // from scanning tens of thousands of these tuples.
            PyObject_GC_UnTrack(tuple);
            PyList_SET_ITEM(row.ptr(), j, tuple);
        }
        PyList_SET_ITEM(rows.ptr(), i, row.release().ptr());
    }
    return rows;
}

}  // namespace

void register_houses(py::module_& m) {
    m.def("mc_from_armc", &kn::mc_from_armc, py::arg("armc"), py::arg("obliquity"));
    m.def("asc_from_armc", &kn::asc_from_armc, py::arg("armc"), py::arg("obliquity"), py::arg("lat"));
    m.def("vertex_from_armc", &kn::vertex_from_armc, py::arg("armc"), py::arg("obliquity"), py::arg("lat"));
    m.def("east_point_from_armc", &kn::east_point_from_armc, py::arg("armc"), py::arg("obliquity"));
    m.def(
        "reduce_local_angles",
        [](double jd_ut, double jd_tt, double lat, double lon) {
            const kn::LocalAngles a = without_gil([&] { return kn::reduce_local_angles(jd_ut, jd_tt, lat, lon); });
            return py::make_tuple(a.armc, a.true_obliquity, a.nutation_longitude, a.mc, a.asc, a.vertex,
                                  a.east_point);
        },
        py::arg("jd_ut"), py::arg("jd_tt"), py::arg("lat"), py::arg("lon"));
    m.def(
        "calculate_houses_cusps",
        [](double armc, double obliquity, double lat, double asc, double mc, const std::string& system) {
            const kn::HouseCusps cusps =
                without_gil([&] { return kn::calculate_houses_cusps(armc, obliquity, lat, asc, mc, system); });
            return to_list(std::vector<double>(cusps.begin(), cusps.end()));
        },
        py::arg("armc"), py::arg("obliquity"), py::arg("lat"), py::arg("asc"), py::arg("mc"), py::arg("system"));
}

void register_primary_directions(py::module_& m) {
    using Point = kn::NativeSpeculumPoint;
    py::class_<Point>(m, "NativeSpeculumPoint")
        .def(py::init([](std::string name, double lon, double lat, double ra, double dec, double ha, double dsa,
                         double nsa, bool upper, double f, bool is_eastern) {
                 return Point{std::move(name), lon, lat, ra, dec, ha, dsa, nsa, upper, f, is_eastern};
             }),
             py::arg("name") = "", py::arg("lon") = 0.0, py::arg("lat") = 0.0, py::arg("ra") = 0.0,
             py::arg("dec") = 0.0, py::arg("ha") = 0.0, py::arg("dsa") = 0.0, py::arg("nsa") = 0.0,
             py::arg("upper") = true, py::arg("f") = 0.0, py::arg("is_eastern") = false)
        .def_readwrite("name", &Point::name)
        .def_readwrite("lon", &Point::lon)
        .def_readwrite("lat", &Point::lat)
        .def_readwrite("ra", &Point::ra)
        .def_readwrite("dec", &Point::dec)
        .def_readwrite("ha", &Point::ha)
        .def_readwrite("dsa", &Point::dsa)
        .def_readwrite("nsa", &Point::nsa)
        .def_readwrite("upper", &Point::upper)
        .def_readwrite("f", &Point::f)
        .def_readwrite("is_eastern", &Point::is_eastern);

    m.def("campanus_regio_sin_zenith_distance", &kn::campanus_regio_sin_zenith_distance,
          "Branch-independent sine of zenith distance for Campanus/Regiomontanus.", py::arg("dec"), py::arg("ha"),
          py::arg("geo_lat"));
    m.def("regiomontanus_pole_height", &kn::regiomontanus_pole_height,
          "Pole height in degrees under the Regiomontanus circle of position.", py::arg("dec"), py::arg("ha"),
          py::arg("geo_lat"));
    m.def("topocentric_pole_height", &kn::topocentric_pole_height,
          "Pole height in degrees under the Topocentric proportional semi-arc law.", py::arg("ha"), py::arg("dsa"),
          py::arg("nsa"), py::arg("upper"), py::arg("geo_lat"));
    m.def("under_pole_w", &kn::under_pole_w, "Oblique ascension/descension under pole height in degrees [0, 360).",
          py::arg("ra"), py::arg("dec"), py::arg("pole_deg"), py::arg("is_eastern"));
    m.def("under_pole_arc_native", &kn::under_pole_arc_native, "Direct arc under pole in degrees [0, 360).",
          py::arg("sig_ra"), py::arg("sig_dec"), py::arg("sig_is_eastern"), py::arg("prom_ra"), py::arg("prom_dec"),
          py::arg("pole_deg"));
    m.def("regiomontanus_under_pole_arc", &kn::regiomontanus_under_pole_arc,
          "Regiomontanus under-pole direct arc in degrees [0, 360).", py::arg("sig_ra"), py::arg("sig_dec"),
          py::arg("sig_ha"), py::arg("sig_is_eastern"), py::arg("prom_ra"), py::arg("prom_dec"), py::arg("geo_lat"));
    m.def("topocentric_under_pole_arc", &kn::topocentric_under_pole_arc,
          "Topocentric under-pole direct arc in degrees [0, 360).", py::arg("sig_ra"), py::arg("sig_dec"),
          py::arg("sig_ha"), py::arg("sig_dsa"), py::arg("sig_nsa"), py::arg("sig_upper"), py::arg("sig_is_eastern"),
          py::arg("prom_ra"), py::arg("prom_dec"), py::arg("geo_lat"));
    m.def(
        "compute_under_pole_pair_arcs",
        [](py::handle sig, py::handle prom, double geo_lat, const std::string& method) {
            if (method.empty()) throw std::invalid_argument("Primary direction method code cannot be empty");
            const Point s = speculum_point_from_object(sig);
            const Point p = speculum_point_from_object(prom);
            return arc_pair_tuple(kn::under_pole_pair_arcs(s, p, geo_lat, method));
        },
        "Compute traditional (direct, converse) primary direction under-pole arcs for a single pair.", py::arg("sig"),
        py::arg("prom"), py::arg("geo_lat"), py::arg("method"));
    m.def(
        "compute_under_pole_arcs_matrix",
        [](const py::sequence& points, double geo_lat, const std::string& method) {
            if (method.empty()) throw std::invalid_argument("Primary direction method code cannot be empty");
            const std::vector<Point> read = speculum_points_from_sequence(points);
            const auto arcs = without_gil([&] { return kn::under_pole_arcs_matrix(read, geo_lat, method); });
            return arc_matrix_list(arcs, read.size());
        },
        "Compute NxN matrix of (direct, converse) primary direction under-pole arcs with GIL released.",
        py::arg("points"), py::arg("geo_lat"), py::arg("method"));
    m.def("placidian_required_ha", &kn::placidian_required_ha,
          "Required hour angle for temporal fraction under Placidian semi-arcs.", py::arg("f"), py::arg("dsa"),
          py::arg("nsa"));
    m.def("placidian_mundane_arc", &kn::placidian_mundane_arc,
          "Direct Placidian mundane primary direction arc in degrees [0, 360).", py::arg("sig_f"), py::arg("prom_ha"),
          py::arg("prom_dsa"), py::arg("prom_nsa"));
    m.def(
        "compute_placidian_pair_arcs",
        [](py::handle sig, py::handle prom, const std::string& converse_mode) {
            const Point s = speculum_point_from_object(sig);
            const Point p = speculum_point_from_object(prom);
            return arc_pair_tuple(kn::placidian_pair_arcs(s, p, converse_mode));
        },
        "Compute Placidian (direct, converse) primary direction arcs for a single pair.", py::arg("sig"),
        py::arg("prom"), py::arg("converse_mode") = "T");
    m.def(
        "compute_placidian_arcs_matrix",
        [](const py::sequence& points, const std::string& converse_mode) {
            const std::vector<Point> read = speculum_points_from_sequence(points);
            const auto arcs = without_gil([&] { return kn::placidian_arcs_matrix(read, converse_mode); });
            return arc_matrix_list(arcs, read.size());
        },
        "Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.",
        py::arg("points"), py::arg("converse_mode") = "T");
}

}  // namespace kelda::bindings
