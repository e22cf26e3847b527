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
    py::class_<lola::SphericalCoords>(m, "SphericalCoords")
        .def_readwrite("lon_deg", &lola::SphericalCoords::lon_deg)
        .def_readwrite("lat_deg", &lola::SphericalCoords::lat_deg)
        .def_readwrite("radius_km", &lola::SphericalCoords::radius_km);
}

void register_sky_plane(py::module_& m) {
    py::class_<lola::SkyPlaneProjection>(m, "SkyPlaneProjection")
        .def_readwrite("east_km", &lola::SkyPlaneProjection::east_km)
        .def_readwrite("north_km", &lola::SkyPlaneProjection::north_km)
        .def_readwrite("radius_km", &lola::SkyPlaneProjection::radius_km)
        .def_readwrite("pa_deg", &lola::SkyPlaneProjection::pa_deg);

    using Maxima = lola::SkyPlanePaBinMaxima;
    py::class_<Maxima>(m, "SkyPlanePaBinMaxima")
        .def_readwrite("bin_indices", &Maxima::bin_indices)
        .def_readwrite("bin_centers_unwrapped_deg", &Maxima::bin_centers_unwrapped_deg)
        .def_readwrite("radii_km", &Maxima::radii_km)
        .def_readwrite("point_indices", &Maxima::point_indices)
        .def_readwrite("bin_count", &Maxima::bin_count)
        .def_readwrite("admitted_source_point_count", &Maxima::admitted_source_point_count);
}

void register_max_per_bin_and_point2d(py::module_& m) {
    py::class_<lola::MaxPerBin>(m, "MaxPerBin")
        .def_readwrite("bins", &lola::MaxPerBin::bins)
        .def_readwrite("radii_km", &lola::MaxPerBin::radii_km)
        .def_readwrite("point_indices", &lola::MaxPerBin::point_indices);

    py::class_<lola::Point2D>(m, "Point2D")
        .def(py::init([](double x, double y) { return lola::Point2D{x, y}; }))
        .def_readwrite("x", &lola::Point2D::x)
        .def_readwrite("y", &lola::Point2D::y);
}

void register_point_cloud(py::module_& m) {
    using Cloud = lola::LolaPointCloud;
    const double infinity = std::numeric_limits<double>::infinity();
    py::class_<Cloud>(m, "LolaPointCloud")
        .def(py::init<>())
        .def(py::init([](Doubles x, Doubles y, Doubles z) { return Cloud(std::move(x), std::move(y), std::move(z)); }))
        .def("size", &Cloud::size)
        .def("x_data", [](const Cloud& c) { return address(c.x()); })
        .def("y_data", [](const Cloud& c) { return address(c.y()); })
        .def("z_data", [](const Cloud& c) { return address(c.z()); })
        .def("get_x", &Cloud::x)
        .def("get_y", &Cloud::y)
        .def("get_z", &Cloud::z)
        .def("filter_by_visibility", &lola::filter_by_visibility)
        .def("filter_by_position_angle", &lola::filter_by_position_angle)
        .def("filter_by_radius", &lola::filter_by_radius)
        .def("filter_combined", &lola::filter_combined)
        .def("to_spherical", &lola::to_spherical)
        .def(
            "project_to_sky_plane",
            [](const Cloud& c, const kn::Vec3& d, const kn::Vec3& e, const kn::Vec3& n, double distance_km) {
                return lola::project_to_sky_plane(c, {d, e, n}, distance_km);
            },
            py::arg("observer_dir"), py::arg("sky_east"), py::arg("sky_north"),
            py::arg("observer_distance_km") = infinity)
        .def(
            "project_max_radius_per_pa_bin",
            [](const Cloud& c, const kn::Vec3& d, const kn::Vec3& e, const kn::Vec3& n, double lower, double upper,
               double width, double distance_km, std::optional<double> raw_min, std::optional<double> raw_max) {
                return lola::project_max_radius_per_pa_bin(c, {d, e, n}, {lower, upper, width}, distance_km, raw_min,
                                                           raw_max);
            },
            py::arg("observer_dir"), py::arg("sky_east"), py::arg("sky_north"), py::arg("pa_lower_unwrapped_deg"),
            py::arg("pa_upper_unwrapped_deg"), py::arg("bin_width_deg"), py::arg("observer_distance_km") = infinity,
            py::arg("raw_radius_min_km") = py::none(), py::arg("raw_radius_max_km") = py::none());
}

void register_bulk_vectors(py::module_& m) {
    m.def(
        "normalize_vectors_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z) {
            return to_tuple(without_gil([&] { return lola::normalize_vectors_bulk(x, y, z); }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"));
    m.def(
        "dot_product_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z, const kn::Vec3& reference) {
            return without_gil([&] { return lola::dot_product_bulk(x, y, z, reference); });
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"));
    m.def(
        "cross_product_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z, const kn::Vec3& reference) {
            return to_tuple(without_gil([&] { return lola::cross_product_bulk(x, y, z, reference); }));
        },
        py::arg("x"), py::arg("y"), py::arg("z"), py::arg("reference"));
    m.def(
        "project_onto_plane_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z, const kn::Vec3& normal) {
            return to_tuple(without_gil([&] { return lola::project_onto_plane_bulk(x, y, z, normal); }));
        },
        py::arg("x_in"), py::arg("y_in"), py::arg("z_in"), py::arg("plane_normal"));
    m.def(
        "cartesian_to_spherical_bulk",
        [](const Doubles& x, const Doubles& y, const Doubles& z) {
            lola::SphericalCoords s = without_gil([&] { return lola::cartesian_to_spherical_bulk(x, y, z); });
            return py::make_tuple(py::cast(std::move(s.lon_deg)), py::cast(std::move(s.lat_deg)),
                                  py::cast(std::move(s.radius_km)));
        },
        py::arg("x"), py::arg("y"), py::arg("z"));
    m.def(
        "spherical_to_cartesian_bulk",
        [](const Doubles& lon, const Doubles& lat, const Doubles& radius) {
            return to_tuple(without_gil([&] { return lola::spherical_to_cartesian_bulk(lon, lat, radius); }));
        },
        py::arg("lon_deg"), py::arg("lat_deg"), py::arg("radius_km"));
    m.def(
        "normalize_longitude_bulk",
        [](const Doubles& lon) { return without_gil([&] { return lola::normalize_longitude_bulk(lon); }); },
        py::arg("lon_deg"));
    m.def(
        "bin_by_position_angle",
        [](const Doubles& pa, double target, double width) {
            return without_gil([&] { return lola::bin_by_position_angle(pa, target, width); });
        },
        py::arg("pa_deg"), py::arg("target_pa_deg"), py::arg("bin_width_deg"));
    m.def(
        "select_max_radius_per_bin",
        [](const Bins& bins, const Doubles& radius) {
            return without_gil([&] { return lola::select_max_radius_per_bin(bins, radius); });
        },
        py::arg("bin_indices"), py::arg("radius_km"));
    m.def(
        "lexsort_by_bin_and_radius",
        [](const Bins& bins, const Doubles& radius) {
            return without_gil([&] { return lola::lexsort_by_bin_and_radius(bins, radius); });
        },
        py::arg("bin_indices"), py::arg("radius_km"));
    m.def("convex_hull_2d", &lola::convex_hull_2d, py::arg("points"));
    m.def(
        "ray_hull_intersection",
        [](const std::vector<lola::Point2D>& hull, double pa_deg, double fallback_km) {
            return lola::ray_hull_intersection(hull, pa_deg, fallback_km);
        },
        py::arg("hull"), py::arg("position_angle_deg"), py::arg("fallback_radius_km"));
}

}  // namespace kelda::bindings
