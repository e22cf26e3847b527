// Local angles, house cusps and primary-direction arcs.
#include <string>
#include <vector>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/constants/messages.hpp"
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
    m.def("mc_from_armc", &kn::mc_from_armc, py::arg("armc"), py::arg("obliquity"),
          R"doc(Midheaven: the ecliptic longitude on the upper meridian.

Args:
    armc: right ascension of the meridian (local sidereal time), degrees.
    obliquity: obliquity of the ecliptic, degrees (true obliquity of date for
        an apparent chart).

Returns:
    float: ecliptic longitude of the MC, degrees in [0, 360).)doc");
    m.def("asc_from_armc", &kn::asc_from_armc, py::arg("armc"), py::arg("obliquity"), py::arg("lat"),
          R"doc(Ascendant: the ecliptic longitude rising on the eastern horizon.

Args:
    armc: right ascension of the meridian, degrees.
    obliquity: obliquity of the ecliptic, degrees.
    lat: geographic latitude, degrees, north positive.

Returns:
    float: ecliptic longitude of the Ascendant, degrees in [0, 360); 90 for
    armc 0 at the equator.)doc");
    m.def("vertex_from_armc", &kn::vertex_from_armc, py::arg("armc"), py::arg("obliquity"), py::arg("lat"),
          R"doc(Vertex: the ecliptic longitude setting on the prime vertical in the west.

Args:
    armc: right ascension of the meridian, degrees.
    obliquity: obliquity of the ecliptic, degrees.
    lat: geographic latitude, degrees, north positive.

Returns:
    float: ecliptic longitude of the Vertex, degrees in [0, 360); exactly
    0.0 within 1e-9 of the equator (|sin lat| < 1e-9), where it is undefined.)doc");
    m.def("east_point_from_armc", &kn::east_point_from_armc, py::arg("armc"), py::arg("obliquity"),
          R"doc(East Point (equatorial Ascendant): the ecliptic longitude at right ascension armc + 90°.

Args:
    armc: right ascension of the meridian, degrees.
    obliquity: obliquity of the ecliptic, degrees.

Returns:
    float: ecliptic longitude of the East Point, degrees in [0, 360).)doc");
    m.def(
        "reduce_local_angles",
        [](double jd_ut, double jd_tt, double lat, double lon) {
            const kn::LocalAngles a = without_gil([&] { return kn::reduce_local_angles(jd_ut, jd_tt, lat, lon); });
            return py::make_tuple(a.armc, a.true_obliquity, a.nutation_longitude, a.mc, a.asc, a.vertex,
                                  a.east_point);
        },
        py::arg("jd_ut"), py::arg("jd_tt"), py::arg("lat"), py::arg("lon"),
        R"doc(All local angles of a moment and a place in one call.

Nutation (IAU 2000A) and the IAU 2006 mean obliquity at ``jd_tt``, apparent
sidereal time at ``jd_ut``, then the MC, Ascendant, Vertex and East Point
of the true equator and ecliptic of date. Releases the interpreter lock.

Args:
    jd_ut: Julian day, UT1 (the Earth's rotation).
    jd_tt: the same instant as a Julian day, TT (jd_ut + ΔT/86400).
    lat: geographic latitude, degrees, north positive.
    lon: geographic longitude, degrees, east positive.

Returns:
    tuple[float, ...]: 7 floats, all degrees: (ARMC, true obliquity,
    nutation in longitude Δψ, MC, Ascendant, Vertex, East Point); the
    longitudes and the ARMC in [0, 360).

Raises:
    RuntimeError: "Native IERS 2000_R06 nutation tables are not registered"
        before ``set_nutation_2000a_tables``.)doc");
    m.def(
        "calculate_houses_cusps",
        [](double armc, double obliquity, double lat, double asc, double mc, const std::string& system) {
            const kn::HouseCusps cusps =
                without_gil([&] { return kn::calculate_houses_cusps(armc, obliquity, lat, asc, mc, system); });
            return to_list(std::vector<double>(cusps.begin(), cusps.end()));
        },
        py::arg("armc"), py::arg("obliquity"), py::arg("lat"), py::arg("asc"), py::arg("mc"), py::arg("system"),
        R"doc(The twelve house cusps under a house system.

Systems, chosen by the first character of ``system`` (case-sensitive):
"C" Campanus, "E" Equal (from the Ascendant), "K" Koch, "O" Porphyry,
"P" Placidus, "R" Regiomontanus, "W" Whole sign. Equal and Whole sign use
only ``asc``; Porphyry uses ``asc`` and ``mc``; the other four compute the
angles themselves from ``armc``, ``obliquity`` and ``lat`` and ignore
``asc`` and ``mc``. Campanus and Regiomontanus turn a Midheaven below the
horizon to its opposite point. Releases the interpreter lock.

Args:
    armc: right ascension of the meridian, degrees.
    obliquity: obliquity of the ecliptic, degrees.
    lat: geographic latitude, degrees, north positive.
    asc: Ascendant, degrees (from ``asc_from_armc`` or ``reduce_local_angles``).
    mc: Midheaven, degrees.
    system: house-system code (str), e.g. "P" or "Placidus".

Returns:
    list[float]: 12 cusp longitudes in degrees in [0, 360); element 0 is
    cusp 1 (the Ascendant), element 9 cusp 10.

Raises:
    ValueError: "House system code cannot be empty"; "Unsupported native
        house system: X" for another first character; "placidus semi-arc
        event out of domain" for Placidus at latitudes where ecliptic
        degrees are circumpolar (above about 66°); "koch semi-arc event
        out of domain" for Koch inside the polar circles
        (|lat| + obliquity > 90); "Regiomontanus houses require geographic
        latitude in (-90, 90), got 90: ..." for Regiomontanus at a pole,
        where the system is undefined.
    RuntimeError: "Vec3::unit: cannot normalise a zero vector" when a
        Koch, Regiomontanus or Campanus house circle coincides with the
        ecliptic.)doc");
}

void register_primary_directions(py::module_& m) {
    using Point = kn::NativeSpeculumPoint;
    py::class_<Point>(m, "NativeSpeculumPoint", R"doc(One point of a speculum, as read by the primary-direction functions.

A plain value holding what the caller computed for a body or angle at the
radix: equatorial coordinates, hour angle, semi-arcs and flags. Angles are
degrees. Nothing is validated. The pair and matrix functions also accept any
object with ``ra``, ``dec`` and ``ha`` attributes (and optionally the others).)doc")
        .def(py::init([](std::string name, double lon, double lat, double ra, double dec, double ha, double dsa,
                         double nsa, bool upper, double f, bool is_eastern) {
                 return Point{std::move(name), lon, lat, ra, dec, ha, dsa, nsa, upper, f, is_eastern};
             }),
             py::arg("name") = "", py::arg("lon") = 0.0, py::arg("lat") = 0.0, py::arg("ra") = 0.0,
             py::arg("dec") = 0.0, py::arg("ha") = 0.0, py::arg("dsa") = 0.0, py::arg("nsa") = 0.0,
             py::arg("upper") = true, py::arg("f") = 0.0, py::arg("is_eastern") = false,
             R"doc(A speculum point; every field defaults to 0 (``name`` "", ``upper`` True, ``is_eastern`` False).

Args:
    name: label (str), not used in computation.
    lon: ecliptic longitude, degrees (not used in computation).
    lat: ecliptic latitude, degrees (not used in computation).
    ra: right ascension, degrees.
    dec: declination, degrees.
    ha: hour angle, degrees, negative east of the meridian.
    dsa: diurnal semi-arc, degrees.
    nsa: nocturnal semi-arc, degrees.
    upper: True when the point is above the horizon.
    f: Placidian temporal fraction (see ``placidian_required_ha``).
    is_eastern: True in the eastern half of the sky (oblique ascension).)doc")
        .def_readwrite("name", &Point::name, "Label of the point (str); not used in computation.")
        .def_readwrite("lon", &Point::lon, "Ecliptic longitude, degrees; not used in computation.")
        .def_readwrite("lat", &Point::lat, "Ecliptic latitude, degrees; not used in computation.")
        .def_readwrite("ra", &Point::ra, "Right ascension, degrees.")
        .def_readwrite("dec", &Point::dec, "Declination, degrees.")
        .def_readwrite("ha", &Point::ha, "Hour angle, degrees, negative east of the meridian.")
        .def_readwrite("dsa", &Point::dsa, "Diurnal semi-arc, degrees.")
        .def_readwrite("nsa", &Point::nsa, "Nocturnal semi-arc, degrees.")
        .def_readwrite("upper", &Point::upper, "True when the point is above the horizon (bool).")
        .def_readwrite("f", &Point::f,
                       "Placidian temporal fraction: hour angle over the semi-arc in use (see placidian_required_ha).")
        .def_readwrite("is_eastern", &Point::is_eastern,
                       "True in the eastern half of the sky: oblique ascension rather than descension (bool).");

    m.def("campanus_regio_sin_zenith_distance", &kn::campanus_regio_sin_zenith_distance,
          R"doc(Branch-independent sine of zenith distance for Campanus/Regiomontanus.

The sine of the angle between the zenith and the pole of the house circle
through the north and south points of the horizon and the point.

Args:
    dec: declination, degrees.
    ha: hour angle, degrees.
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.

Returns:
    float: the sine, in [0, 1].

Raises:
    ValueError: "Campanus-Regiomontanus geometry requires geographic latitude
        in (-90, 90)", "... requires finite equatorial coordinates", or
        "Campanus-Regiomontanus house circle is singular at the horizon axis"
        for a point on the north-south axis of the horizon.)doc",
          py::arg("dec"), py::arg("ha"), py::arg("geo_lat"));
    m.def("regiomontanus_pole_height", &kn::regiomontanus_pole_height,
          R"doc(Pole height in degrees under the Regiomontanus circle of position.

Args:
    dec: declination of the point, degrees.
    ha: hour angle of the point, degrees.
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.

Returns:
    float: the pole height, degrees in [−90, 90].

Raises:
    ValueError: the latitude and coordinate messages of
        ``campanus_regio_sin_zenith_distance``, or "Campanus-Regiomontanus
        pole has no real spherical solution".)doc",
          py::arg("dec"), py::arg("ha"), py::arg("geo_lat"));
    m.def("topocentric_pole_height", &kn::topocentric_pole_height,
          R"doc(Pole height in degrees under the Topocentric proportional semi-arc law.

Args:
    ha: hour angle, degrees.
    dsa: diurnal semi-arc, degrees (used when ``upper``).
    nsa: nocturnal semi-arc, degrees (used otherwise).
    upper: True when the point is above the horizon.
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.

Returns:
    float: the pole height, degrees.

Raises:
    ValueError: "Topocentric pole requires geographic latitude in (-90, 90)",
        "Topocentric pole requires finite equatorial coordinates", or
        "Topocentric pole requires a non-zero semi-arc" (semi-arc ≤ 1e-9).)doc",
          py::arg("ha"), py::arg("dsa"), py::arg("nsa"), py::arg("upper"), py::arg("geo_lat"));
    m.def("under_pole_w", &kn::under_pole_w, R"doc(Oblique ascension/descension under pole height in degrees [0, 360).

Args:
    ra: right ascension, degrees.
    dec: declination, degrees.
    pole_deg: pole height, degrees.
    is_eastern: True for the oblique ascension (ra − AD), False for the
        oblique descension (ra + AD).

Returns:
    float: degrees in [0, 360).

Raises:
    ValueError: "Oblique ascension under pole requires finite coordinates",
        "... requires a finite spherical argument", or "Oblique ascension
        under pole has no real spherical solution" when the point is
        circumpolar under that pole.)doc",
          py::arg("ra"), py::arg("dec"), py::arg("pole_deg"), py::arg("is_eastern"));
    m.def("under_pole_arc_native", &kn::under_pole_arc_native, R"doc(Direct arc under pole in degrees [0, 360).

The promissor's oblique ascension (or descension) minus the significator's,
both under the given pole.

Args:
    sig_ra: significator's right ascension, degrees.
    sig_dec: significator's declination, degrees.
    sig_is_eastern: True when the significator is in the eastern half.
    prom_ra: promissor's right ascension, degrees.
    prom_dec: promissor's declination, degrees.
    pole_deg: pole height, degrees.

Returns:
    float: the direct arc, degrees in [0, 360).

Raises:
    ValueError: the messages of ``under_pole_w``.)doc",
          py::arg("sig_ra"), py::arg("sig_dec"), py::arg("sig_is_eastern"), py::arg("prom_ra"), py::arg("prom_dec"),
          py::arg("pole_deg"));
    m.def("regiomontanus_under_pole_arc", &kn::regiomontanus_under_pole_arc,
          R"doc(Regiomontanus under-pole direct arc in degrees [0, 360).

``under_pole_arc_native`` under the significator's Regiomontanus pole.

Args:
    sig_ra: significator's right ascension, degrees.
    sig_dec: significator's declination, degrees.
    sig_ha: significator's hour angle, degrees.
    sig_is_eastern: True when the significator is in the eastern half.
    prom_ra: promissor's right ascension, degrees.
    prom_dec: promissor's declination, degrees.
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.

Returns:
    float: the direct arc, degrees in [0, 360).

Raises:
    ValueError: the messages of ``regiomontanus_pole_height`` and
        ``under_pole_w``.)doc",
          py::arg("sig_ra"), py::arg("sig_dec"), py::arg("sig_ha"), py::arg("sig_is_eastern"), py::arg("prom_ra"),
          py::arg("prom_dec"), py::arg("geo_lat"));
    m.def("topocentric_under_pole_arc", &kn::topocentric_under_pole_arc,
          R"doc(Topocentric under-pole direct arc in degrees [0, 360).

``under_pole_arc_native`` under the significator's Topocentric pole.

Args:
    sig_ra: significator's right ascension, degrees.
    sig_dec: significator's declination, degrees.
    sig_ha: significator's hour angle, degrees.
    sig_dsa: significator's diurnal semi-arc, degrees.
    sig_nsa: significator's nocturnal semi-arc, degrees.
    sig_upper: True when the significator is above the horizon.
    sig_is_eastern: True when the significator is in the eastern half.
    prom_ra: promissor's right ascension, degrees.
    prom_dec: promissor's declination, degrees.
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.

Returns:
    float: the direct arc, degrees in [0, 360).

Raises:
    ValueError: the messages of ``topocentric_pole_height`` and
        ``under_pole_w``.)doc",
          py::arg("sig_ra"), py::arg("sig_dec"), py::arg("sig_ha"), py::arg("sig_dsa"), py::arg("sig_nsa"),
          py::arg("sig_upper"), py::arg("sig_is_eastern"), py::arg("prom_ra"), py::arg("prom_dec"),
          py::arg("geo_lat"));
    m.def(
        "compute_under_pole_pair_arcs",
        [](py::handle sig, py::handle prom, double geo_lat, const std::string& method) {
            if (method.empty()) throw std::invalid_argument(kn::kPrimaryDirectionMethodEmpty);
            const Point s = speculum_point_from_object(sig);
            const Point p = speculum_point_from_object(prom);
            return arc_pair_tuple(kn::under_pole_pair_arcs(s, p, geo_lat, method));
        },
        R"doc(Compute traditional (direct, converse) primary direction under-pole arcs for a single pair.

Args:
    sig: significator, a NativeSpeculumPoint or any object with ``ra``,
        ``dec`` and ``ha`` (degrees) and optionally ``dsa``, ``nsa``,
        ``upper``, ``f``, ``is_eastern`` (default: ``ha`` < 0).
    prom: promissor, read the same way.
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.
    method: pole by its first character: "C", "M" or "R" (Regiomontanus
        pole, all three the same) or "T" (Topocentric pole).

Returns:
    tuple[float, float]: (direct, converse) arcs, degrees in [0, 360).

Raises:
    ValueError: "Primary direction method code cannot be empty", "Unknown
        under-pole method code: X", or the messages of the pole and
        oblique-ascension functions.
    AttributeError: for a point without ``ra``, ``dec`` or ``ha``.)doc",
        py::arg("sig"), py::arg("prom"), py::arg("geo_lat"), py::arg("method"));
    m.def(
        "compute_under_pole_arcs_matrix",
        [](const py::sequence& points, double geo_lat, const std::string& method) {
            if (method.empty()) throw std::invalid_argument(kn::kPrimaryDirectionMethodEmpty);
            const std::vector<Point> read = speculum_points_from_sequence(points);
            const auto arcs = without_gil([&] { return kn::under_pole_arcs_matrix(read, geo_lat, method); });
            return arc_matrix_list(arcs, read.size());
        },
        R"doc(Compute NxN matrix of (direct, converse) primary direction under-pole arcs with GIL released.

Element [i][j] is ``compute_under_pole_pair_arcs(points[i], points[j],
geo_lat, method)``; the diagonal is (0.0, 0.0). Rows run in parallel
(OpenMP) for more than 4 points.

Args:
    points: sequence of speculum points (see ``compute_under_pole_pair_arcs``).
    geo_lat: geographic latitude, degrees, strictly between −90 and 90.
    method: "C", "M", "R" or "T" (first character).

Returns:
    list[list[tuple[float, float]]]: N rows of N (direct, converse) pairs,
    degrees in [0, 360).

Raises:
    ValueError: as ``compute_under_pole_pair_arcs``, for the first failing
        pair; no partial matrix is returned.)doc",
        py::arg("points"), py::arg("geo_lat"), py::arg("method"));
    m.def("placidian_required_ha", &kn::placidian_required_ha,
          R"doc(Required hour angle for temporal fraction under Placidian semi-arcs.

Args:
    f: temporal fraction: within [−1, 1] a fraction of the diurnal semi-arc;
        beyond ±1 it continues into the nocturnal semi-arc.
    dsa: diurnal semi-arc, degrees.
    nsa: nocturnal semi-arc, degrees.

Returns:
    float: hour angle, degrees (f·dsa for |f| ≤ 1; 130 for (1.5, 80, 100)).)doc",
          py::arg("f"), py::arg("dsa"), py::arg("nsa"));
    m.def("placidian_mundane_arc", &kn::placidian_mundane_arc,
          R"doc(Direct Placidian mundane primary direction arc in degrees [0, 360).

The promissor's rotation until its hour angle gives it the significator's
temporal fraction of its own semi-arcs.

Args:
    sig_f: significator's temporal fraction.
    prom_ha: promissor's hour angle, degrees.
    prom_dsa: promissor's diurnal semi-arc, degrees.
    prom_nsa: promissor's nocturnal semi-arc, degrees.

Returns:
    float: the arc, degrees in [0, 360).)doc",
          py::arg("sig_f"), py::arg("prom_ha"), py::arg("prom_dsa"), py::arg("prom_nsa"));
    m.def(
        "compute_placidian_pair_arcs",
        [](py::handle sig, py::handle prom, const std::string& converse_mode) {
            const Point s = speculum_point_from_object(sig);
            const Point p = speculum_point_from_object(prom);
            return arc_pair_tuple(kn::placidian_pair_arcs(s, p, converse_mode));
        },
        R"doc(Compute Placidian (direct, converse) primary direction arcs for a single pair.

Args:
    sig: significator, a NativeSpeculumPoint or any object with ``ra``,
        ``dec`` and ``ha`` (degrees) and optionally ``dsa``, ``nsa``, ``f``.
    prom: promissor, read the same way.
    converse_mode: first character "N" or "n": the converse is 360 − direct;
        anything else (default "T", or ""): the significator directed to the
        promissor (roles exchanged).

Returns:
    tuple[float, float]: (direct, converse) arcs, degrees in [0, 360).

Raises:
    AttributeError: for a point without ``ra``, ``dec`` or ``ha``.)doc",
        py::arg("sig"), py::arg("prom"), py::arg("converse_mode") = "T");
    m.def(
        "compute_placidian_arcs_matrix",
        [](const py::sequence& points, const std::string& converse_mode) {
            const std::vector<Point> read = speculum_points_from_sequence(points);
            const auto arcs = without_gil([&] { return kn::placidian_arcs_matrix(read, converse_mode); });
            return arc_matrix_list(arcs, read.size());
        },
        R"doc(Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.

Element [i][j] is ``compute_placidian_pair_arcs(points[i], points[j],
converse_mode)``; the diagonal is (0.0, 0.0). Rows run in parallel (OpenMP)
for more than 4 points.

Args:
    points: sequence of speculum points.
    converse_mode: as for ``compute_placidian_pair_arcs`` (default "T").

Returns:
    list[list[tuple[float, float]]]: N rows of N (direct, converse) pairs,
    degrees in [0, 360).)doc",
        py::arg("points"), py::arg("converse_mode") = "T");
}

}  // namespace kelda::bindings
