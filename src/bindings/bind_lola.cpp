// The lunar-limb point cloud, its sky-plane projections and the bulk helpers.
// Cloud members keep the interpreter lock; the bulk array functions convert their
// arguments, release the lock for the loop and take it back to build results.
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/lola/bulk.hpp"
#include "native/lola/hull.hpp"
#include "native/lola/point_cloud.hpp"
#include "native/lola/sky_plane.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;
namespace lola = kelda::native::lola;
using Doubles = std::vector<double>;
using Bins = std::vector<std::int32_t>;

namespace {

py::tuple to_tuple(lola::Components&& c) {
    return py::make_tuple(py::cast(std::move(c.x)), py::cast(std::move(c.y)), py::cast(std::move(c.z)));
}

std::uintptr_t address(const Doubles& v) { return reinterpret_cast<std::uintptr_t>(v.data()); }

}  // namespace

void register_spherical_coords(py::module_& m) {
    py::class_<lola::SphericalCoords>(m, "SphericalCoords", R"doc(Spherical coordinates of a set of points, as three parallel lists.

Returned by ``LolaPointCloud.to_spherical``; one entry per point, in cloud
order. Reading a list returns a copy; assigning replaces it.)doc")
        .def_readwrite("lon_deg", &lola::SphericalCoords::lon_deg,
                       "Longitudes atan2(y, x), degrees in (-180, 180] (list of float).")
        .def_readwrite("lat_deg", &lola::SphericalCoords::lat_deg, "Latitudes, degrees in [-90, 90] (list of float).")
        .def_readwrite("radius_km", &lola::SphericalCoords::radius_km,
                       "Distances from the origin, km (list of float).");
}

void register_sky_plane(py::module_& m) {
    py::class_<lola::SkyPlaneProjection>(m, "SkyPlaneProjection", R"doc(A point cloud projected onto the sky plane.

Returned by ``LolaPointCloud.project_to_sky_plane``: four parallel lists,
one entry per point in cloud order.)doc")
        .def_readwrite("east_km", &lola::SkyPlaneProjection::east_km,
                       "Component along the sky-east axis, km (list of float).")
        .def_readwrite("north_km", &lola::SkyPlaneProjection::north_km,
                       "Component along the sky-north axis, km (list of float).")
        .def_readwrite("radius_km", &lola::SkyPlaneProjection::radius_km,
                       "Perspective-equivalent sky-plane radius at the observer's distance, km (list of float).")
        .def_readwrite("pa_deg", &lola::SkyPlaneProjection::pa_deg,
                       "Position angle from north through east, degrees in [0, 360) (list of float).");

    using Maxima = lola::SkyPlanePaBinMaxima;
    py::class_<Maxima>(m, "SkyPlanePaBinMaxima", R"doc(The largest sky-plane radius per position-angle bin.

Returned by ``LolaPointCloud.project_max_radius_per_pa_bin``. The four lists
are parallel, one entry per occupied bin in ascending bin order.)doc")
        .def_readwrite("bin_indices", &Maxima::bin_indices,
                       "Indices of the bins that received at least one point, ascending (list of int).")
        .def_readwrite("bin_centers_unwrapped_deg", &Maxima::bin_centers_unwrapped_deg,
                       "Centre of each listed bin, unwrapped position angle in degrees: "
                       "pa_lower_unwrapped_deg + (k + 0.5)·bin_width_deg (list of float).")
        .def_readwrite("radii_km", &Maxima::radii_km,
                       "Largest perspective-equivalent radius in each listed bin, km (list of float).")
        .def_readwrite("point_indices", &Maxima::point_indices,
                       "Cloud index of the point that gave each radius; the earliest on a tie (list of int).")
        .def_readwrite("bin_count", &Maxima::bin_count, "Number of bins in the interval, occupied or not (int).")
        .def_readwrite("admitted_source_point_count", &Maxima::admitted_source_point_count,
                       "Number of points that fell into some bin (int).");
}

void register_max_per_bin_and_point2d(py::module_& m) {
    py::class_<lola::MaxPerBin>(m, "MaxPerBin", R"doc(The largest radius per bin, from ``select_max_radius_per_bin``.

Three parallel lists, one entry per distinct bin, in no particular order.)doc")
        .def_readwrite("bins", &lola::MaxPerBin::bins, "The distinct bin indices of the input (list of int).")
        .def_readwrite("radii_km", &lola::MaxPerBin::radii_km, "Largest radius in each bin, km (list of float).")
        .def_readwrite("point_indices", &lola::MaxPerBin::point_indices,
                       "Input position of that radius; the earliest on a tie (list of int).");

    py::class_<lola::Point2D>(m, "Point2D", R"doc(A point on the sky plane: x east, y north, in km.)doc")
        .def(py::init([](double x, double y) { return lola::Point2D{x, y}; }), py::arg("x"), py::arg("y"),
             R"doc(A sky-plane point.

Args:
    x: east coordinate, km.
    y: north coordinate, km.)doc")
        .def_readwrite("x", &lola::Point2D::x, "East coordinate, km (float).")
        .def_readwrite("y", &lola::Point2D::y, "North coordinate, km (float).");
}

void register_point_cloud(py::module_& m) {
    using Cloud = lola::LolaPointCloud;
    const double infinity = std::numeric_limits<double>::infinity();
    py::class_<Cloud>(m, "LolaPointCloud", R"doc(A laser-altimetry point cloud of the Moon's surface.

Three parallel coordinate arrays in km, in a Moon-centred frame. A cloud
never changes: every filter returns a new cloud. Position angles are
measured on the sky from the north axis through the east axis, degrees.)doc")
        .def(py::init<>(), "An empty cloud.")
        .def(py::init([](Doubles x, Doubles y, Doubles z) { return Cloud(std::move(x), std::move(y), std::move(z)); }),
             py::arg("x"), py::arg("y"), py::arg("z"), R"doc(A cloud holding copies of the three coordinate lists.

Args:
    x: x coordinates, km (list of float).
    y: y coordinates, km, same length.
    z: z coordinates, km, same length.

Raises:
    ValueError: "LolaPointCloud: coordinate vectors must have the same size".)doc")
        .def("size", &Cloud::size, R"doc(Number of points.

Returns:
    int: the number of points.)doc")
        .def(
            "x_data", [](const Cloud& c) { return address(c.x()); },
            R"doc(Memory address of the first x coordinate, for zero-copy views.

Returns:
    int: the address of a contiguous array of ``size()`` doubles, valid while
    this cloud is alive (keep a reference to it).)doc")
        .def(
            "y_data", [](const Cloud& c) { return address(c.y()); },
            R"doc(Memory address of the first y coordinate, for zero-copy views.

Returns:
    int: the address of a contiguous array of ``size()`` doubles, valid while
    this cloud is alive.)doc")
        .def(
            "z_data", [](const Cloud& c) { return address(c.z()); },
            R"doc(Memory address of the first z coordinate, for zero-copy views.

Returns:
    int: the address of a contiguous array of ``size()`` doubles, valid while
    this cloud is alive.)doc")
        .def("get_x", &Cloud::x, R"doc(The x coordinates.

Returns:
    list[float]: a copy, km.)doc")
        .def("get_y", &Cloud::y, R"doc(The y coordinates.

Returns:
    list[float]: a copy, km.)doc")
        .def("get_z", &Cloud::z, R"doc(The z coordinates.

Returns:
    list[float]: a copy, km.)doc")
        .def("filter_by_visibility", &lola::filter_by_visibility, py::arg("toward"),
             R"doc(The points on the hemisphere facing a direction.

Args:
    toward: direction from the Moon's centre toward the observer (Vec3, any
        length); points with p·toward > 0 are kept, the terminator plane
        itself is dropped.

Returns:
    LolaPointCloud: the kept points, in cloud order.)doc")
        .def("filter_by_position_angle", &lola::filter_by_position_angle, py::arg("east"), py::arg("north"),
             py::arg("pa_deg"), py::arg("half_width_deg"), R"doc(The points within a window of position angle.

Args:
    east: sky-east axis (Vec3, unit).
    north: sky-north axis (Vec3, unit).
    pa_deg: centre of the window, degrees: any finite angle, reduced
        exactly to [0, 360) (450 and -270 select what 90 does).
    half_width_deg: half-width of the window, degrees (inclusive).

Returns:
    LolaPointCloud: the kept points; points on the line of sight through the
    centre are dropped.

Raises:
    ValueError: pa_deg is not finite.)doc")
        .def("filter_by_radius", &lola::filter_by_radius, py::arg("east"), py::arg("north"), py::arg("min_radius_km"),
             R"doc(The points at least a given distance from the centre on the sky plane.

Args:
    east: sky-east axis (Vec3, unit).
    north: sky-north axis (Vec3, unit).
    min_radius_km: smallest sky-plane radius kept, km (inclusive).

Returns:
    LolaPointCloud: the kept points.)doc")
        .def("filter_combined", &lola::filter_combined, py::arg("toward"), py::arg("east"), py::arg("north"),
             py::arg("pa_deg"), py::arg("half_width_deg"), py::arg("min_radius_km"),
             R"doc(Visibility, radius and position-angle filters in one pass.

Args:
    toward: direction toward the observer (Vec3).
    east: sky-east axis (Vec3, unit).
    north: sky-north axis (Vec3, unit).
    pa_deg: centre of the position-angle window, degrees: any finite
        angle, reduced exactly to [0, 360).
    half_width_deg: half-width of the window, degrees (inclusive).
    min_radius_km: smallest sky-plane radius kept, km (inclusive).

Returns:
    LolaPointCloud: the points passing all three tests.

Raises:
    ValueError: pa_deg is not finite.)doc")
        .def("to_spherical", &lola::to_spherical, R"doc(Longitude, latitude and radius of every point.

Returns:
    SphericalCoords: lon_deg in (−180, 180], lat_deg, radius_km; longitude
    and latitude 0 for points at the origin.)doc")
        .def(
            "project_to_sky_plane",
            [](const Cloud& c, const kn::Vec3& d, const kn::Vec3& e, const kn::Vec3& n, double distance_km) {
                return lola::project_to_sky_plane(c, {d, e, n}, distance_km);
            },
            py::arg("observer_dir"), py::arg("sky_east"), py::arg("sky_north"),
            py::arg("observer_distance_km") = infinity, R"doc(Project every point onto the sky plane.

Args:
    observer_dir: unit vector from the Moon's centre toward the observer (Vec3).
    sky_east: unit sky-east axis, orthogonal to observer_dir (Vec3).
    sky_north: unit sky-north axis completing the basis (Vec3).
    observer_distance_km: distance from the Moon's centre to the observer,
        km (default infinity: orthographic projection); the radius is scaled
        to the perspective-equivalent radius at that distance.

Returns:
    SkyPlaneProjection: east_km, north_km, radius_km and pa_deg per point.

Raises:
    ValueError: "project_to_sky_plane: sky-basis vectors must be finite",
        "... must be nonzero", "... must be orthonormal" (within 1e-12),
        "project_to_sky_plane: observer distance must be positive or
        infinity", "... point reaches or passes the observer", "... projected
        point coordinates must be finite", "... perspective-equivalent radius
        is non-finite".)doc")
        .def(
            "project_max_radius_per_pa_bin",
            [](const Cloud& c, const kn::Vec3& d, const kn::Vec3& e, const kn::Vec3& n, double lower, double upper,
               double width, double distance_km, std::optional<double> raw_min, std::optional<double> raw_max) {
                return lola::project_max_radius_per_pa_bin(c, {d, e, n}, {lower, upper, width}, distance_km, raw_min,
                                                           raw_max);
            },
            py::arg("observer_dir"), py::arg("sky_east"), py::arg("sky_north"), py::arg("pa_lower_unwrapped_deg"),
            py::arg("pa_upper_unwrapped_deg"), py::arg("bin_width_deg"), py::arg("observer_distance_km") = infinity,
            py::arg("raw_radius_min_km") = py::none(), py::arg("raw_radius_max_km") = py::none(),
            R"doc(The limb profile: the largest projected radius per position-angle bin.

Bins of ``bin_width_deg`` cover [pa_lower_unwrapped_deg,
pa_upper_unwrapped_deg), an interval that may cross north (e.g. 350 to 370).

Args:
    observer_dir: unit vector from the Moon's centre toward the observer (Vec3).
    sky_east: unit sky-east axis (Vec3).
    sky_north: unit sky-north axis (Vec3).
    pa_lower_unwrapped_deg: start of the interval, degrees (not wrapped).
    pa_upper_unwrapped_deg: end of the interval, degrees; width in (0, 360].
    bin_width_deg: bin width, degrees; the interval must hold a whole number
        of bins, at most 262144.
    observer_distance_km: observer distance, km (default infinity).
    raw_radius_min_km: with ``raw_radius_max_km``, a shell of 3-D radius in
        km that every point must lie in (default None: no check).
    raw_radius_max_km: upper bound of that shell, km.

Returns:
    SkyPlanePaBinMaxima: the occupied bins in ascending order.

Raises:
    ValueError: the basis and distance messages of ``project_to_sky_plane``
        (prefixed "project_max_radius_per_pa_bin"), "...: PA bounds and bin
        width must be finite", "...: unwrapped PA interval must have width in
        (0, 360]", "...: PA interval must contain an integer number of bins
        no greater than 262144", "...: raw radial shell requires both minimum
        and maximum bounds", "...: point lies outside the admitted raw radial
        shell".)doc");
}

void register_bulk_vectors(py::module_& m) {
    m.def(
        "normalize_vectors_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z) {
            return to_tuple(without_gil([&] { return lola::normalize_vectors_bulk(x, y, z); }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), R"doc(Scale each point (x[i], y[i], z[i]) to unit length.

Args:
    x: x components (list of float, any unit).
    y: y components, same length.
    z: z components, same length.

Returns:
    tuple[list[float], list[float], list[float]]: the unit vectors; (0, 0, 0)
    for points shorter than 1e-15.

Raises:
    ValueError: "LOLA: Coordinate vectors must have the same size".)doc");
    m.def(
        "dot_product_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z, const kn::Vec3& reference) {
            return without_gil([&] { return lola::dot_product_bulk(x, y, z, reference); });
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"),
        R"doc(Dot product of each point with a reference vector.

Args:
    x: x components (list of float, e.g. km).
    y: y components, same length.
    z: z components, same length.
    reference: the vector to project on (Vec3).

Returns:
    list[float]: p·reference per point, in the product of the two units.

Raises:
    ValueError: "LOLA: Coordinate vectors must have the same size".)doc");
    m.def(
        "cross_product_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z, const kn::Vec3& reference) {
            return to_tuple(without_gil([&] { return lola::cross_product_bulk(x, y, z, reference); }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"),
        R"doc(Cross product p × reference of each point with a reference vector.

Args:
    x: x components (list of float).
    y: y components, same length.
    z: z components, same length.
    reference: the right-hand operand (Vec3).

Returns:
    tuple[list[float], list[float], list[float]]: the components of the
    products.

Raises:
    ValueError: "LOLA: Coordinate vectors must have the same size".)doc");
    m.def(
        "project_onto_plane_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z, const kn::Vec3& normal) {
            return to_tuple(without_gil([&] { return lola::project_onto_plane_bulk(x, y, z, normal); }));
        },
        py::arg("x_in"), py::arg("y_in"), py::arg("z_in"), py::arg("plane_normal"),
        R"doc(Project each point onto the plane through the origin with a given normal.

Args:
    x_in: x components (list of float).
    y_in: y components, same length.
    z_in: z components, same length.
    plane_normal: normal of the plane (Vec3), used as given: pass a unit
        vector for an orthogonal projection.

Returns:
    tuple[list[float], list[float], list[float]]: p − (p·n)·n per point.

Raises:
    ValueError: "LOLA: Coordinate vectors must have the same size".)doc");
    m.def(
        "cartesian_to_spherical_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z) {
            lola::SphericalCoords s = without_gil([&] { return lola::cartesian_to_spherical_bulk(x, y, z); });
            return py::make_tuple(py::cast(std::move(s.lon_deg)), py::cast(std::move(s.lat_deg)),
                                  py::cast(std::move(s.radius_km)));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), R"doc(Longitude, latitude and radius of each point.

Args:
    x: x components (list of float, km).
    y: y components, same length.
    z: z components, same length.

Returns:
    tuple[list[float], list[float], list[float]]: (lon_deg in (−180, 180],
    lat_deg, radius in the input unit); longitude and latitude 0 at the
    origin.

Raises:
    ValueError: "LOLA: Coordinate vectors must have the same size".)doc");
    m.def(
        "spherical_to_cartesian_bulk",
        [](const Doubles& lon, const Doubles& lat, const Doubles& radius) {
            return to_tuple(without_gil([&] { return lola::spherical_to_cartesian_bulk(lon, lat, radius); }));
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("radius_km"),
        R"doc(Cartesian coordinates from longitude, latitude and radius.

Args:
    lon_deg: longitudes, degrees (list of float).
    lat_deg: latitudes, degrees, same length.
    radius_km: radii, km, same length.

Returns:
    tuple[list[float], list[float], list[float]]: x, y, z in km.

Raises:
    ValueError: "LOLA: Coordinate vectors must have the same size".)doc");
    m.def(
        "normalize_longitude_bulk",
        [](const Doubles& lon) { return without_gil([&] { return lola::normalize_longitude_bulk(lon); }); },
        py::arg("lon_deg"), R"doc(Wrap longitudes into [−180, 180).

Args:
    lon_deg: longitudes, degrees (list of float).

Returns:
    list[float]: the wrapped longitudes, degrees in [−180, 180) (180 maps
    to −180).)doc");
    m.def(
        "bin_by_position_angle",
        [](const Doubles& pa, double target, double width) {
            return without_gil([&] { return lola::bin_by_position_angle(pa, target, width); });
        },
        py::arg("pa_deg"), py::arg("target_pa_deg"), py::arg("bin_width_deg"),
        R"doc(Bin index of each position angle relative to a target.

Bin 0 is centred on the target; negative bins lie below it. The difference
is wrapped into (−180, 180] and divided by the width, halves rounded away
from zero.

Args:
    pa_deg: position angles, degrees (list of float).
    target_pa_deg: position angle at the centre of bin 0, degrees.
    bin_width_deg: bin width, degrees, finite and non-zero.

Returns:
    list[int]: one bin index per position angle.

Raises:
    ValueError: "LOLA: bin_width_deg must be finite and nonzero", "LOLA:
        pa_deg and target_pa_deg must be finite", "LOLA: position-angle bin
        index does not fit a 32-bit integer".)doc");
    m.def(
        "select_max_radius_per_bin",
        [](const Bins& bins, const Doubles& radius) {
            return without_gil([&] { return lola::select_max_radius_per_bin(bins, radius); });
        },
        py::arg("bin_indices"), py::arg("radius_km"), R"doc(The largest radius in each bin.

Args:
    bin_indices: bin of each entry (list of int).
    radius_km: radius of each entry, km, same length.

Returns:
    MaxPerBin: one entry per distinct bin (in no particular order) with its
    largest radius and the position of the earliest entry holding it.

Raises:
    ValueError: "LOLA: bin_indices and radius_km must have the same size".)doc");
    m.def(
        "lexsort_by_bin_and_radius",
        [](const Bins& bins, const Doubles& radius) {
            return without_gil([&] { return lola::lexsort_by_bin_and_radius(bins, radius); });
        },
        py::arg("bin_indices"), py::arg("radius_km"), R"doc(Order of the entries by bin, then radius, both ascending.

Args:
    bin_indices: bin of each entry (list of int).
    radius_km: radius of each entry, km, same length.

Returns:
    list[int]: a permutation of the positions 0 … n−1; ties keep their
    input order (stable).

Raises:
    ValueError: "LOLA: bin_indices and radius_km must have the same size".)doc");
    m.def("convex_hull_2d", &lola::convex_hull_2d, py::arg("points"), R"doc(Convex hull of points on the sky plane.

Args:
    points: list of Point2D (km).

Returns:
    list[Point2D]: the hull vertices counter-clockwise, starting at the
    smallest x (then y), collinear points removed, the first not repeated;
    fewer than three distinct points are returned sorted and deduplicated.

Raises:
    ValueError: a point has a NaN or infinite coordinate (the message names
        its index); such a point would silently change the hull.)doc");
    m.def(
        "ray_hull_intersection",
        [](const std::vector<lola::Point2D>& hull, double pa_deg, double fallback_km) {
            return lola::ray_hull_intersection(hull, pa_deg, fallback_km);
        },
        py::arg("hull"), py::arg("position_angle_deg"), py::arg("fallback_radius_km"),
        R"doc(Distance from the origin to a hull along a position angle.

Args:
    hull: closed polygon, list of Point2D (km), e.g. from ``convex_hull_2d``.
    position_angle_deg: direction of the ray from north through east, degrees.
    fallback_radius_km: returned when the hull is empty or the ray misses it.

Returns:
    float: the largest distance at which the ray crosses an edge, km.

Raises:
    ValueError: a hull vertex or the position angle is not finite.)doc");
}

}  // namespace kelda::bindings
