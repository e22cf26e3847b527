// Vec3, Mat3 and the coordinate and frame conversions.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/geometry/coordinates.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;
using Rows = std::array<std::array<double, 3>, 3>;

void register_vec3_mat3(py::module_& m) {
    py::class_<kn::Vec3>(m, "Vec3", R"doc(A Cartesian three-vector of floats.

The unit is the caller's: positions in km or au, velocities in km/day or
km/s, unit vectors. Build one with ``Vec3(x, y, z)``; read and assign the
components as attributes.)doc")
        .def(py::init([](double x, double y, double z) { return kn::Vec3{x, y, z}; }), py::arg("x"), py::arg("y"),
             py::arg("z"), R"doc(A vector with components ``x``, ``y``, ``z`` (any unit, the same for all three).)doc")
        .def_readwrite("x", &kn::Vec3::x, "First component (float).")
        .def_readwrite("y", &kn::Vec3::y, "Second component (float).")
        .def_readwrite("z", &kn::Vec3::z, "Third component (float).")
        .def("norm", &kn::Vec3::norm, R"doc(Euclidean length sqrt(x² + y² + z²).

Returns:
    float: the length, in the vector's own unit.)doc")
        .def("unit", &kn::Vec3::unit, R"doc(The vector scaled to length 1.

Returns:
    Vec3: a new unit vector in the same direction (NaN components for a
    NaN length).

Raises:
    RuntimeError: "Vec3::unit: cannot normalise a zero vector" when the
        length is exactly 0.)doc");

    py::class_<kn::Mat3>(m, "Mat3", R"doc(A 3×3 matrix of floats, row-major.

``Mat3()`` is the zero matrix, ``Mat3(rows)`` takes three rows of three
numbers. A matrix applied to a vector multiplies it as a column on the
right (``Mat3.mul_vec(m, v)`` is m·v). Rotations from ``rot_x``, ``rot_y``
and ``rot_z`` are frame rotations, angles in radians.)doc")
        .def(py::init<>(), "The zero matrix (all nine elements 0.0).")
        .def(py::init([](const Rows& rows) { return kn::Mat3{rows}; }), py::arg("rows"),
             R"doc(The matrix with the given rows.

Args:
    rows: exactly 3 sequences of exactly 3 numbers, row by row.

Raises:
    TypeError: when ``rows`` is not 3 × 3 numbers.)doc")
        .def_property(
            "data", [](const kn::Mat3& self) { return to_list_of_rows(&self.data[0][0], 3, 3); },
            [](kn::Mat3& self, const Rows& rows) { self.data = rows; },
            R"doc(The elements as a new list of 3 lists of 3 floats, row by row.

Changing the returned lists does not change the matrix; assign 3 rows of 3
numbers to replace all elements.)doc")
        .def_static("identity", &kn::Mat3::identity, R"doc(The 3×3 identity matrix.

Returns:
    Mat3: ones on the diagonal, zeros elsewhere.)doc")
        .def_static("mul_vec", &kn::Mat3::mul_vec, py::arg("m"), py::arg("v"), R"doc(Matrix times vector, m·v.

Args:
    m: the matrix (Mat3).
    v: the vector (Vec3), taken as a column.

Returns:
    Vec3: component i is m[i][0]·v.x + m[i][1]·v.y + m[i][2]·v.z.)doc")
        .def_static("mul_mat", &kn::Mat3::mul_mat, py::arg("a"), py::arg("b"), R"doc(Matrix product a·b.

Args:
    a: left operand (Mat3).
    b: right operand (Mat3).

Returns:
    Mat3: the product; applied to a vector it applies ``b`` first, then ``a``.)doc")
        .def_static("compose", &kn::Mat3::compose, py::arg("a"), py::arg("b"), R"doc(Compose two transformations: the product a·b.

The same product as ``mul_mat``; the result applies ``b`` first, then ``a``.

Args:
    a: the transformation applied second (Mat3).
    b: the transformation applied first (Mat3).

Returns:
    Mat3: a·b.)doc")
        .def("transpose", &kn::Mat3::transpose, R"doc(The transposed matrix.

Returns:
    Mat3: a new matrix whose element (i, j) is this one's (j, i); the
    inverse of a rotation.)doc")
        .def("determinant", &kn::Mat3::determinant, R"doc(The determinant (cofactor expansion along the first row).

Returns:
    float: 1 for a rotation, 0 for a singular matrix.)doc")
        .def("inverse", &kn::Mat3::inverse, R"doc(The inverse matrix.

Returns:
    Mat3: a new matrix M⁻¹ with M·M⁻¹ = I to rounding.

Raises:
    RuntimeError: "Mat3::inverse: matrix is singular" when
        |determinant| < 1e-18.)doc")
        .def("is_orthonormal", &kn::Mat3::is_orthonormal, py::arg("epsilon") = 1e-12,
             R"doc(Whether the rows are orthonormal within ``epsilon``.

Args:
    epsilon: largest accepted deviation of each element of M·Mᵀ from the
        identity (dimensionless, default 1e-12; a deviation equal to it passes).

Returns:
    bool: True for a rotation matrix (or a reflection) to that tolerance.)doc")
        .def("orthonormalize", &kn::Mat3::orthonormalize, R"doc(The nearest rotation-like matrix by Gram–Schmidt over the rows.

Row 0 is normalised, row 1 made orthogonal to it, row 2 to both.

Returns:
    Mat3: a new matrix with orthonormal rows.

Raises:
    RuntimeError: "Vec3::unit: cannot normalise a zero vector" when a row
        (or what is left of it) has length 0, i.e. the rows are dependent.)doc")
        .def_static("rot_x", &kn::Mat3::rot_x, py::arg("angle"), R"doc(Frame rotation about the x axis.

Args:
    angle: rotation angle, radians; positive turns the axes from y toward z.

Returns:
    Mat3: rows (1, 0, 0), (0, c, s), (0, −s, c) with c = cos, s = sin of
    ``angle``; applied to a fixed vector it gives its coordinates in the
    turned axes.)doc")
        .def_static("rot_y", &kn::Mat3::rot_y, py::arg("angle"), R"doc(Frame rotation about the y axis.

Args:
    angle: rotation angle, radians; positive turns the axes from z toward x.

Returns:
    Mat3: rows (c, 0, −s), (0, 1, 0), (s, 0, c) with c = cos, s = sin of
    ``angle``.)doc")
        .def_static("rot_z", &kn::Mat3::rot_z, py::arg("angle"), R"doc(Frame rotation about the z axis.

Args:
    angle: rotation angle, radians; positive turns the axes from x toward y.

Returns:
    Mat3: rows (c, s, 0), (−s, c, 0), (0, 0, 1) with c = cos, s = sin of
    ``angle``; ``mul_vec(rot_z(pi/2), Vec3(1, 0, 0))`` is about (0, −1, 0).)doc");
}

void register_rotation_helpers(py::module_& m) {
    m.def(
        "rotation_matrix_multiply",
        [](py::handle a, py::handle b) {
            const kn::Mat3 p = kn::Mat3::mul_mat(mat3_from_sequence(a), mat3_from_sequence(b));
            return py::make_tuple(py::make_tuple(p.data[0][0], p.data[0][1], p.data[0][2]),
                                  py::make_tuple(p.data[1][0], p.data[1][1], p.data[1][2]),
                                  py::make_tuple(p.data[2][0], p.data[2][1], p.data[2][2]));
        },
        py::arg("a"), py::arg("b"), R"doc(Product a·b of two 3×3 matrices given as plain sequences.

Args:
    a: left matrix, a sequence of 3 rows of 3 numbers.
    b: right matrix, a sequence of 3 rows of 3 numbers.

Returns:
    tuple[tuple[float, float, float], ...]: the 3 rows of a·b.

Raises:
    RuntimeError: "mat3 must have exactly 3 rows" or "mat3 rows must have
        exactly 3 columns" for a wrong shape, or a cast failure for an
        element that is not a number.)doc");
    m.def(
        "rotation_matrix_apply",
        [](py::handle matrix, py::handle vector) {
            const kn::Mat3 r = mat3_from_sequence(matrix);
            return to_tuple(kn::Mat3::mul_vec(r, vec3_from_sequence(vector)));
        },
        py::arg("matrix"), py::arg("vector"), R"doc(A 3×3 matrix applied to a 3-vector, both plain sequences.

Args:
    matrix: a sequence of 3 rows of 3 numbers.
    vector: a sequence of 3 numbers (any unit), taken as a column.

Returns:
    tuple[float, float, float]: matrix·vector, in the vector's unit.

Raises:
    RuntimeError: "mat3 must have exactly 3 rows", "mat3 rows must have
        exactly 3 columns" or "vec3 must have exactly 3 components" for a
        wrong shape.)doc");
    m.def(
        "apply_aberration_velocity",
        [](py::handle xyz, py::handle velocity) {
            const kn::Vec3 p = vec3_from_sequence(xyz);
            return to_tuple(kn::apply_aberration_velocity(p, vec3_from_sequence(velocity)));
        },
        py::arg("xyz"), py::arg("velocity"), R"doc(Relativistic aberration of a direction for a moving observer.

Turns the direction of ``xyz`` as seen by an observer moving with
``velocity``; the length of ``xyz`` is kept.

Args:
    xyz: position of the target relative to the observer, 3 numbers (any
        length unit, typically km); returned unchanged when shorter than 1e-10.
    velocity: the observer's velocity, 3 numbers in km/day (the barycentric
        velocity of the Earth for annual aberration), same frame as ``xyz``.

Returns:
    tuple[float, float, float]: the apparent position, same unit and length
    as ``xyz`` (NaN for a speed above that of light).

Raises:
    RuntimeError: "vec3 must have exactly 3 components" for a wrong length.)doc");
}

void register_angular_separation(py::module_& m) {
    m.def(
        "angular_separation", [](const kn::Vec3& a, const kn::Vec3& b) { return kn::angular_separation(a, b); },
        py::arg("a"), py::arg("b"), R"doc(Angle between two vectors.

Args:
    a: first vector (Vec3, any unit).
    b: second vector (Vec3, any unit).

Returns:
    float: the angle in degrees in [0, 180]; 0.0 when either vector is zero.)doc");
}

void register_coordinates(py::module_& m) {
    m.def("radec_to_vec3", &kn::spherical_to_vec3, py::arg("ra_deg"), py::arg("dec_deg"), py::arg("dist") = 1.0,
          R"doc(Cartesian vector from right ascension, declination and distance.

Args:
    ra_deg: right ascension, degrees.
    dec_deg: declination, degrees.
    dist: length of the result in any unit (default 1.0, a unit vector).

Returns:
    Vec3: (dist·cos δ·cos α, dist·cos δ·sin α, dist·sin δ), equatorial
    axes (x toward the equinox, z toward the pole).)doc");
    m.def(
        "vec3_to_radec",
        [](const kn::Vec3& v) {
            const auto s = kn::vec3_to_spherical(v);
            return py::make_tuple(s.lon_deg, s.lat_deg, s.dist);
        },
        py::arg("v"), R"doc(Right ascension, declination and distance of an equatorial vector.

Args:
    v: the vector (Vec3, any unit).

Returns:
    tuple[float, float, float]: (ra_deg in [0, 360), dec_deg in [−90, 90],
    dist in the vector's unit); (0.0, 0.0, 0.0) for the zero vector.)doc");
    m.def("lonlat_to_vec3", &kn::spherical_to_vec3, py::arg("lon_deg"), py::arg("lat_deg"), py::arg("dist") = 1.0,
          R"doc(Cartesian vector from longitude, latitude and distance.

Args:
    lon_deg: longitude, degrees.
    lat_deg: latitude, degrees.
    dist: length of the result in any unit (default 1.0, a unit vector).

Returns:
    Vec3: (dist·cos β·cos λ, dist·cos β·sin λ, dist·sin β) in the axes of
    the spherical system (ecliptic, equatorial or body-fixed).)doc");
    m.def(
        "vec3_to_lonlat",
        [](const kn::Vec3& v) {
            const auto s = kn::vec3_to_spherical(v);
            return py::make_tuple(s.lon_deg, s.lat_deg, s.dist);
        },
        py::arg("v"), R"doc(Longitude, latitude and distance of a vector.

Args:
    v: the vector (Vec3, any unit).

Returns:
    tuple[float, float, float]: (lon_deg in [0, 360), lat_deg in [−90, 90],
    dist in the vector's unit); (0.0, 0.0, 0.0) for the zero vector.)doc");
    m.def(
        "vec3_to_lonlat_signed",
        [](const kn::Vec3& v) {
            const auto s = kn::vec3_to_spherical_signed(v);
            return py::make_tuple(s.lon_deg, s.lat_deg, s.dist);
        },
        py::arg("v"), R"doc(Longitude, latitude and distance of a vector, longitude signed.

Args:
    v: the vector (Vec3, any unit).

Returns:
    tuple[float, float, float]: (lon_deg in (−180, 180], lat_deg in
    [−90, 90], dist in the vector's unit); (0.0, 0.0, 0.0) for the zero
    vector.)doc");
    m.def("geodetic_to_cartesian_wgs84", &kn::geodetic_to_cartesian_wgs84, py::arg("lon_deg"), py::arg("lat_deg"),
          py::arg("elevation_m") = 0.0, R"doc(Earth-fixed Cartesian position of a place on the WGS-84 ellipsoid.

Args:
    lon_deg: geodetic longitude, degrees, east positive.
    lat_deg: geodetic latitude, degrees, north positive.
    elevation_m: height above the ellipsoid, metres (default 0.0).

Returns:
    Vec3: Earth-fixed position in km (x toward longitude 0 on the equator,
    z toward the north pole); (6378.137, 0, 0) at (0, 0).)doc");
    m.def(
        "ecliptic_to_equatorial",
        [](double lon, double lat, double eps) {
            const auto r = kn::ecliptic_to_equatorial(lon, lat, eps);
            return py::make_tuple(r.first_deg, r.second_deg);
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("obliquity_deg"),
        R"doc(Ecliptic longitude and latitude to right ascension and declination.

Args:
    lon_deg: ecliptic longitude, degrees.
    lat_deg: ecliptic latitude, degrees.
    obliquity_deg: obliquity of the ecliptic, degrees (mean or true, to
        match the equator wanted; see ``mean_obliquity_p03``).

Returns:
    tuple[float, float]: (ra_deg in [0, 360), dec_deg).)doc");
    m.def(
        "equatorial_to_ecliptic",
        [](double ra, double dec, double eps) {
            const auto r = kn::equatorial_to_ecliptic(ra, dec, eps);
            return py::make_tuple(r.first_deg, r.second_deg);
        },
        py::arg("ra_deg"), py::arg("dec_deg"), py::arg("obliquity_deg"),
        R"doc(Right ascension and declination to ecliptic longitude and latitude.

Args:
    ra_deg: right ascension, degrees.
    dec_deg: declination, degrees.
    obliquity_deg: obliquity of the ecliptic, degrees.

Returns:
    tuple[float, float]: (lon_deg in [0, 360), lat_deg).)doc");
}

}  // namespace kelda::bindings
