// Longitude measurements and event searches, and the search pool. The
// measurements on one epoch keep the interpreter lock; the batches, the
// searches and SearchPool.run release it. The functions take their arguments
// by position only.
#include <stdexcept>
#include <string>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/search/longitude_search.hpp"
#include "native/search/search_pool.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

using Epochs = std::vector<double>;

// None converts to an empty evaluator reference; refuse it before any work.
template <class... Ptrs>
void require_evaluators(const char* function, const Ptrs&... evaluators) {
    if ((!evaluators || ...)) throw std::invalid_argument(std::string(function) + ": evaluators must not be None");
}

}  // namespace

void register_longitude_search_functions(py::module_& m) {
    using P = const kn::EvaluatorPtr&;
    m.def("longitude_difference", [](P a, P b, P o, double jd) {
        require_evaluators("longitude_difference", a, b, o);
        return kn::longitude_difference(*a, *b, *o, jd);
    });
    m.def("longitude_difference_batch", [](P a, P b, P o, const Epochs& epochs) {
        require_evaluators("longitude_difference_batch", a, b, o);
        return without_gil([&] { return kn::longitude_difference_batch(*a, *b, *o, epochs); });
    });
    m.def("ecliptic_longitude_batch", [](P a, P o, const Epochs& epochs) {
        require_evaluators("ecliptic_longitude_batch", a, o);
        return without_gil([&] { return kn::ecliptic_longitude_batch(*a, *o, epochs); });
    });
    m.def("find_aspects_to_longitude",
          [](P a, P o, double reference_deg, double aspect_deg, double start, double end, double step) {
              require_evaluators("find_aspects_to_longitude", a, o);
              return without_gil([&] {
                  return kn::find_aspects_to_longitude(*a, *o, reference_deg, aspect_deg, start, end, step);
              });
          });
    m.def("declination_batch", [](P a, P o, const Epochs& epochs) {
        require_evaluators("declination_batch", a, o);
        return without_gil([&] { return kn::declination_batch(*a, *o, epochs); });
    });
    // The first of the name's overloads; the two-vector form follows with the geometry.
    m.def("angular_separation", [](P a, P b, P o, double jd) {
        require_evaluators("angular_separation", a, b, o);
        return kn::angular_separation(*a, *b, *o, jd);
    });
    m.def("find_conjunctions", [](P a, P b, P o, double start, double end, double step) {
        require_evaluators("find_conjunctions", a, b, o);
        return without_gil([&] { return kn::find_conjunctions(*a, *b, *o, start, end, step); });
    });
    m.def("find_aspects", [](P a, P b, P o, double aspect_deg, double start, double end, double step) {
        require_evaluators("find_aspects", a, b, o);
        return without_gil([&] { return kn::find_aspects(*a, *b, *o, aspect_deg, start, end, step); });
    });
    m.def("find_stations", [](P a, P o, double start, double end, double step) {
        require_evaluators("find_stations", a, o);
        return without_gil([&] { return kn::find_stations(*a, *o, start, end, step); });
    });
    m.def("find_ingresses", [](P a, P o, double start, double end, double step) {
        require_evaluators("find_ingresses", a, o);
        return without_gil([&] { return kn::find_ingresses(*a, *o, start, end, step); });
    });
}

void register_longitude_search_types(py::module_& m) {
    py::enum_<kn::EventType>(m, "EventType")
        .value("STATION", kn::EventType::STATION)
        .value("INGRESS", kn::EventType::INGRESS)
        .value("OCCULTATION", kn::EventType::OCCULTATION)
        .export_values();

    py::class_<kn::SearchResult>(m, "SearchResult")
        .def_readonly("type", &kn::SearchResult::type)
        .def_readonly("jd", &kn::SearchResult::jd)
        .def_readonly("description", &kn::SearchResult::description)
        .def_readonly("value", &kn::SearchResult::value);

    py::class_<kn::SearchPool>(m, "SearchPool")
        .def(py::init<>())
        .def("add_station_task", &kn::SearchPool::add_station_task)
        .def("add_ingress_task", &kn::SearchPool::add_ingress_task)
        .def("add_occultation_task", &kn::SearchPool::add_occultation_task)
        .def(
            "run",
            [](const kn::SearchPool& pool, double a, double b, double dt) {
                return without_gil([&] { return pool.run(a, b, dt); });
            },
            py::arg("a"), py::arg("b"), py::arg("dt") = 0.5);
}

}  // namespace kelda::bindings
