// The planetary apparent-position evaluator.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/segment_key.hpp"
#include "bindings/sequences.hpp"
#include "native/ephemeris/planetary.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

kn::PlanetaryRoutes read_routes(py::iterable public_specs, py::dict body_specs) {
    kn::PlanetaryRoutes routes;
    for (py::handle item : public_specs) {
        routes.public_specs.push_back(segment_key(item, "public segment spec must be a 3-tuple"));
    }
    for (auto [key, value] : body_specs) {
        std::vector<kn::SpkSegmentKey> keys;
        for (py::handle item : py::reinterpret_borrow<py::iterable>(value)) {
            keys.push_back(segment_key(item, "body segment spec must be a 3-tuple"));
        }
        routes.body_specs.emplace_back(key.cast<std::string>(), std::move(keys));
    }
    return routes;
}

py::list result_list(const std::vector<kn::ApparentPosition>& positions) {
    py::list out;
    for (const auto& p : positions) {
        out.append(py::make_tuple(p.name, p.longitude_deg, p.latitude_deg, p.distance_km, p.speed_deg_per_day,
                                  p.retrograde));
    }
    return out;
}

}  // namespace

void register_planetary_evaluator(py::module_& m) {
    py::class_<kn::NativePlanetaryEvaluator, std::shared_ptr<kn::NativePlanetaryEvaluator>>(
        m, "NativePlanetaryEvaluator", R"(Apparent geocentric ecliptic positions of many bodies in one call.

Reads segments through an SPK kernel handle, routing each body through the
segments named by its route (light time, aberration and the caller's
precession-nutation matrix applied), and keeps the segments it has fetched.)")
        .def(py::init([](std::shared_ptr<kn::SpkKernelHandle> handle) {
                 return std::make_shared<kn::NativePlanetaryEvaluator>(std::move(handle));
             }),
             py::arg("handle"), R"(Build an evaluator reading through an open SPK kernel.

Args:
    handle: a NativeSpkKernelHandle (kept alive by the evaluator).

Raises:
    RuntimeError: handle is None.)")
        .def(
            "evaluate_all_planets_apparent_geocentric_ecliptic",
            [](kn::NativePlanetaryEvaluator& self, const std::vector<std::string>& bodies, py::iterable public_specs,
               py::dict body_specs, double epoch_tdb, double obliquity_deg, py::handle rotation_matrix) {
                const kn::PlanetaryRoutes routes = read_routes(public_specs, body_specs);
                const kn::PlanetaryFrame frame{epoch_tdb, obliquity_deg, mat3_from_sequence(rotation_matrix)};
                return result_list(without_gil([&] { return self.evaluate(bodies, routes, frame); }));
            },
            py::arg("bodies"), py::arg("public_specs"), py::arg("body_specs"), py::arg("epoch_tdb"),
            py::arg("obliquity_deg"), py::arg("rotation_matrix"), R"(Apparent geocentric ecliptic positions at one epoch.

Args:
    bodies: body names, in the order wanted.
    public_specs: segments shared by every route, each (start_i, end_i,
        data_type) from the kernel's catalog.
    body_specs: dict from body name to its route's segments, as above.
    epoch_tdb: epoch, Julian day TDB.
    obliquity_deg: obliquity of the ecliptic of date, degrees.
    rotation_matrix: 3 x 3 precession-nutation matrix, J2000 to true
        equator of date, row-major.

Returns:
    One (name, longitude_deg in [0, 360), latitude_deg, distance_km,
    speed_deg_per_day, retrograde) per body, in the order of bodies; the
    speed is 0.0 here.

Raises:
    RuntimeError: a spec is not three integers, a body has no route, the
        kernel is closed or a segment cannot be read.
    ValueError: the epoch lies outside a segment's coverage.)")
        .def(
            "evaluate_all_planets_apparent_with_speed",
            [](kn::NativePlanetaryEvaluator& self, const std::vector<std::string>& bodies, py::iterable public_specs,
               py::dict body_specs, double epoch_tdb, double obliquity_deg, py::handle rotation_matrix,
               double rate_step_days, double rate_minus_epoch_tdb, double rate_minus_obliquity_deg,
               py::handle rate_minus_rotation_matrix, double rate_plus_epoch_tdb, double rate_plus_obliquity_deg,
               py::handle rate_plus_rotation_matrix) {
                const kn::PlanetaryRoutes routes = read_routes(public_specs, body_specs);
                const kn::PlanetaryFrame frame{epoch_tdb, obliquity_deg, mat3_from_sequence(rotation_matrix)};
                const kn::PlanetaryFrame minus{rate_minus_epoch_tdb, rate_minus_obliquity_deg,
                                               mat3_from_sequence(rate_minus_rotation_matrix)};
                const kn::PlanetaryFrame plus{rate_plus_epoch_tdb, rate_plus_obliquity_deg,
                                              mat3_from_sequence(rate_plus_rotation_matrix)};
                return result_list(without_gil(
                    [&] { return self.evaluate_with_speed(bodies, routes, frame, rate_step_days, minus, plus); }));
            },
            py::arg("bodies"), py::arg("public_specs"), py::arg("body_specs"), py::arg("epoch_tdb"),
            py::arg("obliquity_deg"), py::arg("rotation_matrix"), py::arg("rate_step_days"),
            py::arg("rate_minus_epoch_tdb"), py::arg("rate_minus_obliquity_deg"), py::arg("rate_minus_rotation_matrix"),
            py::arg("rate_plus_epoch_tdb"), py::arg("rate_plus_obliquity_deg"), py::arg("rate_plus_rotation_matrix"),
            R"(Apparent geocentric ecliptic positions and longitude speeds at one epoch.

As evaluate_all_planets_apparent_geocentric_ecliptic, with the speed from a
central difference over two further frames.

Args:
    bodies, public_specs, body_specs, epoch_tdb, obliquity_deg,
        rotation_matrix: as for the positions.
    rate_step_days: half the time between the two rate frames, days (the
        step from epoch_tdb to each of them when they are centred on it):
        the speed is the longitude difference of the later and the earlier
        frame, taken in [−180, 180), divided by 2·rate_step_days.
    rate_minus_epoch_tdb, rate_minus_obliquity_deg,
        rate_minus_rotation_matrix: the earlier frame (JD TDB, degrees, matrix).
    rate_plus_epoch_tdb, rate_plus_obliquity_deg,
        rate_plus_rotation_matrix: the later frame.

Returns:
    One (name, longitude_deg, latitude_deg, distance_km,
    speed_deg_per_day, retrograde) per body; retrograde is speed < 0.

Raises:
    RuntimeError: a spec is not three integers, a body has no route, the
        kernel is closed or a segment cannot be read.
    ValueError: an epoch lies outside a segment's coverage.)");
}

}  // namespace kelda::bindings
