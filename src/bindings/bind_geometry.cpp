// Vec3, Mat3 and the coordinate and frame conversions.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/geometry/coordinates.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;
using Rows = std::array<std::array<double, 3>, 3>;

void register_vec3_mat3(py::module_& m) {
    py::class_<kn::Vec3>(m, "Vec3")
        .def(py::init([](double x, double y, double z) { return kn::Vec3{x, y, z}; }))
        .def_readwrite("x", &kn::Vec3::x)
        .def_readwrite("y", &kn::Vec3::y)
        .def_readwrite("z", &kn::Vec3::z)
        .def("norm", &kn::Vec3::norm)
        .def("unit", &kn::Vec3::unit);

    py::class_<kn::Mat3>(m, "Mat3")
        .def(py::init<>())
        .def(py::init([](const Rows& rows) { return kn::Mat3{rows}; }))
        .def_property(
            "data", [](const kn::Mat3& self) { return to_list_of_rows(&self.data[0][0], 3, 3); },
            [](kn::Mat3& self, const Rows& rows) { self.data = rows; })
        .def_static("identity", &kn::Mat3::identity)
        .def_static("mul_vec", &kn::Mat3::mul_vec)
        .def_static("mul_mat", &kn::Mat3::mul_mat)
        .def_static("compose", &kn::Mat3::compose)
        .def("transpose", &kn::Mat3::transpose)
        .def("determinant", &kn::Mat3::determinant)
        .def("inverse", &kn::Mat3::inverse)
        .def("is_orthonormal", &kn::Mat3::is_orthonormal, py::arg("epsilon") = 1e-12)
        .def("orthonormalize", &kn::Mat3::orthonormalize)
        .def_static("rot_x", &kn::Mat3::rot_x)
        .def_static("rot_y", &kn::Mat3::rot_y)
        .def_static("rot_z", &kn::Mat3::rot_z);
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
        py::arg("a"), py::arg("b"));
    m.def(
        "rotation_matrix_apply",
        [](py::handle matrix, py::handle vector) {
            const kn::Mat3 r = mat3_from_sequence(matrix);
            return to_tuple(kn::Mat3::mul_vec(r, vec3_from_sequence(vector)));
        },
        py::arg("matrix"), py::arg("vector"));
    m.def(
        "apply_aberration_velocity",
        [](py::handle xyz, py::handle velocity) {
            const kn::Vec3 p = vec3_from_sequence(xyz);
            return to_tuple(kn::apply_aberration_velocity(p, vec3_from_sequence(velocity)));
        },
        py::arg("xyz"), py::arg("velocity"));
}

void register_angular_separation(py::module_& m) {
    m.def("angular_separation", [](const kn::Vec3& a, const kn::Vec3& b) { return kn::angular_separation(a, b); });
}

void register_coordinates(py::module_& m) {
    m.def("radec_to_vec3", &kn::spherical_to_vec3, py::arg("ra_deg"), py::arg("dec_deg"), py::arg("dist") = 1.0);
    m.def(
        "vec3_to_radec",
        [](const kn::Vec3& v) {
            const auto s = kn::vec3_to_spherical(v);
            return py::make_tuple(s.lon_deg, s.lat_deg, s.dist);
        },
        py::arg("v"));
    m.def("lonlat_to_vec3", &kn::spherical_to_vec3, py::arg("lon_deg"), py::arg("lat_deg"), py::arg("dist") = 1.0);
    m.def(
        "vec3_to_lonlat",
        [](const kn::Vec3& v) {
            const auto s = kn::vec3_to_spherical(v);
            return py::make_tuple(s.lon_deg, s.lat_deg, s.dist);
        },
        py::arg("v"));
    m.def(
        "vec3_to_lonlat_signed",
        [](const kn::Vec3& v) {
            const auto s = kn::vec3_to_spherical_signed(v);
            return py::make_tuple(s.lon_deg, s.lat_deg, s.dist);
        },
        py::arg("v"));
    m.def("geodetic_to_cartesian_wgs84", &kn::geodetic_to_cartesian_wgs84, py::arg("lon_deg"), py::arg("lat_deg"),
          py::arg("elevation_m") = 0.0);
    m.def(
        "ecliptic_to_equatorial",
        [](double lon, double lat, double eps) {
            const auto r = kn::ecliptic_to_equatorial(lon, lat, eps);
            return py::make_tuple(r.first_deg, r.second_deg);
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("obliquity_deg"));
    m.def(
        "equatorial_to_ecliptic",
        [](double ra, double dec, double eps) {
            const auto r = kn::equatorial_to_ecliptic(ra, dec, eps);
            return py::make_tuple(r.first_deg, r.second_deg);
        },
        py::arg("ra_deg"), py::arg("dec_deg"), py::arg("obliquity_deg"));
}

}  // namespace kelda::bindings
