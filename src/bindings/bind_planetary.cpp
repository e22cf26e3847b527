// The planetary apparent-position evaluator.
#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/evaluators/planetary.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// A segment spec: any sequence of three ints, taken as a tuple.
kn::SpkSegmentKey segment_spec(py::handle item, const char* message) {
    const py::tuple spec(py::reinterpret_borrow<py::object>(item));
    if (spec.size() != 3) throw std::runtime_error(message);
    return {spec[0].cast<std::int32_t>(), spec[1].cast<std::int32_t>(), spec[2].cast<std::int32_t>()};
}

kn::PlanetaryRoutes read_routes(py::iterable public_specs, py::dict body_specs) {
    kn::PlanetaryRoutes routes;
    for (py::handle item : public_specs) {
        routes.public_specs.push_back(segment_spec(item, "public segment spec must be a 3-tuple"));
    }
    for (auto [key, value] : body_specs) {
        std::vector<kn::SpkSegmentKey> keys;
        for (py::handle item : py::reinterpret_borrow<py::iterable>(value)) {
            keys.push_back(segment_spec(item, "body segment spec must be a 3-tuple"));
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
    py::class_<kn::NativePlanetaryEvaluator, std::shared_ptr<kn::NativePlanetaryEvaluator>>(m,
                                                                                          "NativePlanetaryEvaluator")
        .def(py::init([](std::shared_ptr<kn::SpkKernelHandle> handle) {
            return std::make_shared<kn::NativePlanetaryEvaluator>(std::move(handle));
        }))
        .def(
            "evaluate_all_planets_apparent_geocentric_ecliptic",
            [](kn::NativePlanetaryEvaluator& self, const std::vector<std::string>& bodies, py::iterable public_specs,
               py::dict body_specs, double epoch_tdb, double obliquity_deg, py::handle rotation_matrix) {
                const kn::PlanetaryRoutes routes = read_routes(public_specs, body_specs);
                const kn::PlanetaryFrame frame{epoch_tdb, obliquity_deg, mat3_from_sequence(rotation_matrix)};
                return result_list(without_gil([&] { return self.evaluate(bodies, routes, frame); }));
            },
            py::arg("bodies"), py::arg("public_specs"), py::arg("body_specs"), py::arg("epoch_tdb"),
            py::arg("obliquity_deg"), py::arg("rotation_matrix"))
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
            py::arg("rate_plus_epoch_tdb"), py::arg("rate_plus_obliquity_deg"), py::arg("rate_plus_rotation_matrix"));
}

}  // namespace kelda::bindings
