// Longitude measurements and event searches, and the search pool. The
// measurements on one epoch keep the interpreter lock; the batches, the
// searches and SearchPool.run release it.
#include <stdexcept>
#include <string>

#include <pybind11/stl.h>

#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/events/longitude_search.hpp"
#include "native/events/search_pool.hpp"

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
    }, py::arg("body_a"), py::arg("body_b"), py::arg("observer"), py::arg("jd"), R"(Longitude of body_a minus that of body_b, seen from observer.

Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
longitudes when the evaluators give ecliptic coordinates); no nutation is
applied.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body_a, body_b: IEvaluators of the two bodies.
    observer: IEvaluator of the observer (for example the Earth).
    jd: epoch, Julian day.

Returns:
    The difference in degrees, wrapped into (-180, 180].

Raises:
    ValueError: an evaluator is None or an epoch is refused.)");
    m.def("longitude_difference_batch", [](P a, P b, P o, const Epochs& epochs) {
        require_evaluators("longitude_difference_batch", a, b, o);
        return without_gil([&] { return kn::longitude_difference_batch(*a, *b, *o, epochs); });
    }, py::arg("body_a"), py::arg("body_b"), py::arg("observer"), py::arg("jds"), R"(longitude_difference at many epochs, with the interpreter lock released.

Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
longitudes when the evaluators give ecliptic coordinates); no nutation is
applied.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body_a, body_b: IEvaluators of the two bodies.
    observer: IEvaluator of the observer.
    jds: epochs, Julian days (a list of floats).

Returns:
    One difference in degrees, in (-180, 180], per epoch.

Raises:
    ValueError: an evaluator is None or an epoch is refused.)");
    m.def("ecliptic_longitude_batch", [](P a, P o, const Epochs& epochs) {
        require_evaluators("ecliptic_longitude_batch", a, o);
        return without_gil([&] { return kn::ecliptic_longitude_batch(*a, *o, epochs); });
    }, py::arg("body"), py::arg("observer"), py::arg("jds"), R"(Ecliptic longitude of date of the geometric vector body - observer at many epochs.

The J2000 vector from the observer to the body at the same epoch is
precessed and nutated (IAU 2006/2000A) to the true ecliptic and equinox of
date; needs set_nutation_2000a_tables. No light time, light deflection or
aberration is applied, so this is the geometric longitude of date, not the
apparent one that almanacs and charts quote: it runs ahead of the apparent
longitude by about 20 arcseconds for the Sun (aberration), and more for
bodies whose light time is long. The kelda_native package's Ephemeris.apparent
and its searches give the apparent longitude of date. Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body: IEvaluator of the body.
    observer: IEvaluator of the observer.
    jds: epochs, Julian days TT.

Returns:
    One longitude in degrees, in [0, 360), per epoch.

Raises:
    ValueError: an evaluator is None or an epoch is refused.
    RuntimeError: the nutation tables are not registered.)");
    m.def("find_aspects_to_longitude",
          [](P a, P o, double reference_deg, double aspect_deg, double start, double end, double step) {
              require_evaluators("find_aspects_to_longitude", a, o);
              return without_gil([&] {
                  return kn::find_aspects_to_longitude(*a, *o, reference_deg, aspect_deg, start, end, step);
              });
          }, py::arg("body"), py::arg("observer"), py::arg("reference_deg"), py::arg("aspect_deg"), py::arg("start"), py::arg("end"), py::arg("step"), R"(Epochs at which body's geometric longitude of date is reference_deg + aspect_deg.

The longitude is that of ecliptic_longitude_batch: the geometric vector
body - observer at the same epoch in the true ecliptic and equinox of date,
without light time, deflection or aberration. It runs ahead of the apparent
longitude that almanacs and charts quote (about 20 arcseconds for the Sun),
so transits found here to a natal point come minutes to hours before those
of the apparent place; the kelda_native package's searches run on the
apparent place. Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body: IEvaluator of the body.
    observer: IEvaluator of the observer.
    reference_deg: the fixed longitude, degrees.
    aspect_deg: the aspect angle added to it, degrees.
    start, end: the search interval, Julian days TT.
    step: scan step, days (smaller than the shortest gap between events).

Returns:
    The event epochs, Julian days, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.
    RuntimeError: the nutation tables are not registered.)");
    m.def("declination_batch", [](P a, P o, const Epochs& epochs) {
        require_evaluators("declination_batch", a, o);
        return without_gil([&] { return kn::declination_batch(*a, *o, epochs); });
    }, py::arg("body"), py::arg("observer"), py::arg("jds"), R"(Declination of body - observer in the evaluators' frame at many epochs.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body: IEvaluator of the body.
    observer: IEvaluator of the observer.
    jds: epochs, Julian days.

Returns:
    One declination in degrees, asin(z / |r|), per epoch.

Raises:
    ValueError: an evaluator is None or an epoch is refused.)");
    // The first of the name's overloads; the two-vector form follows with the geometry.
    m.def("angular_separation", [](P a, P b, P o, double jd) {
        require_evaluators("angular_separation", a, b, o);
        return kn::angular_separation(*a, *b, *o, jd);
    }, py::arg("body_a"), py::arg("body_b"), py::arg("observer"), py::arg("jd"), R"(Angle between two bodies seen from an observer.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body_a, body_b: IEvaluators of the two bodies.
    observer: IEvaluator of the observer.
    jd: epoch, Julian day.

Returns:
    The angle between body_a - observer and body_b - observer, degrees.

Raises:
    ValueError: an evaluator is None or the epoch is refused.)");
    m.def("find_conjunctions", [](P a, P b, P o, double start, double end, double step) {
        require_evaluators("find_conjunctions", a, b, o);
        return without_gil([&] { return kn::find_conjunctions(*a, *b, *o, start, end, step); });
    }, py::arg("body_a"), py::arg("body_b"), py::arg("observer"), py::arg("start"), py::arg("end"), py::arg("step"), R"(Epochs at which two bodies have equal longitude, seen from observer.

Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
longitudes when the evaluators give ecliptic coordinates); no nutation is
applied.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body_a, body_b: IEvaluators of the two bodies.
    observer: IEvaluator of the observer.
    start, end: the search interval, Julian days TT.
    step: scan step, days.

Returns:
    The conjunction epochs, Julian days, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.)");
    m.def("find_aspects", [](P a, P b, P o, double aspect_deg, double start, double end, double step) {
        require_evaluators("find_aspects", a, b, o);
        return without_gil([&] { return kn::find_aspects(*a, *b, *o, aspect_deg, start, end, step); });
    }, py::arg("body_a"), py::arg("body_b"), py::arg("observer"), py::arg("aspect_deg"), py::arg("start"), py::arg("end"), py::arg("step"), R"(Epochs at which body_a's longitude minus body_b's equals aspect_deg.

Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
longitudes when the evaluators give ecliptic coordinates); no nutation is
applied.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body_a, body_b: IEvaluators of the two bodies.
    observer: IEvaluator of the observer.
    aspect_deg: the aspect angle, degrees.
    start, end: the search interval, Julian days TT.
    step: scan step, days.

Returns:
    The event epochs, Julian days, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.)");
    m.def("find_stations", [](P a, P o, double start, double end, double step) {
        require_evaluators("find_stations", a, o);
        return without_gil([&] { return kn::find_stations(*a, *o, start, end, step); });
    }, py::arg("body"), py::arg("observer"), py::arg("start"), py::arg("end"), py::arg("step"), R"(Epochs at which a body's longitude seen from observer is stationary.

The stations are the turns into and out of retrograde motion. Longitudes
here are atan2(y, x) in the evaluators' own frame (ecliptic longitudes when
the evaluators give ecliptic coordinates); no nutation is applied.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body: IEvaluator of the body (for example Mercury).
    observer: IEvaluator of the observer (for example the Earth).
    start, end: the search interval, Julian days TT.
    step: scan step, days (a few days suits the planets).

Returns:
    The station epochs, Julian days, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.)");
    m.def("find_ingresses", [](P a, P o, double start, double end, double step) {
        require_evaluators("find_ingresses", a, o);
        return without_gil([&] { return kn::find_ingresses(*a, *o, start, end, step); });
    }, py::arg("body"), py::arg("observer"), py::arg("start"), py::arg("end"), py::arg("step"), R"(Epochs at which a body's longitude crosses a multiple of 30 degrees (a sign).

Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
longitudes when the evaluators give ecliptic coordinates); no nutation is
applied.

Epochs are Julian days in the evaluators' time scale (normally TT, with
TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
state is taken relative to the observer.

Args:
    body: IEvaluator of the body.
    observer: IEvaluator of the observer.
    start, end: the search interval, Julian days TT.
    step: scan step, days.

Returns:
    The ingress epochs, Julian days, in increasing order.

Raises:
    ValueError: an evaluator is None, or the interval or step is invalid.)");
}

void register_longitude_search_types(py::module_& m) {
    py::enum_<kn::EventType>(m, "EventType", "Kind of a SearchPool result: STATION, INGRESS or OCCULTATION.")
        .value("STATION", kn::EventType::STATION)
        .value("INGRESS", kn::EventType::INGRESS)
        .value("OCCULTATION", kn::EventType::OCCULTATION)
        .export_values();

    py::class_<kn::SearchResult>(m, "SearchResult", "One event found by SearchPool.run (read-only; pickles and compares by value).")
        .def_readonly("type", &kn::SearchResult::type, "EventType of the event.")
        .def_readonly("jd", &kn::SearchResult::jd,
                      "Epoch of the event (an occultation's mid-time), Julian day in the evaluators' time scale.")
        .def_readonly("description", &kn::SearchResult::description, "\"STATION\", \"INGRESS\" or \"OCCULTATION\".")
        .def_readonly("value", &kn::SearchResult::value, "An occultation's minimum separation in degrees, else 0.");

    py::class_<kn::SearchPool>(m, "SearchPool", R"(A batch of station, ingress and occultation searches run over one interval.

Add tasks, then call run(a, b, dt); the tasks run one after another with the
interpreter lock released, and their results come back merged by epoch.)")
        .def(py::init<>(), "An empty pool.")
        .def("add_station_task", &kn::SearchPool::add_station_task, py::arg("body"), py::arg("observer"),
             R"(Add a search for the stations of body seen from observer (IEvaluators).

Raises:
    ValueError: an evaluator is None.)")
        .def("add_ingress_task", &kn::SearchPool::add_ingress_task, py::arg("body"), py::arg("observer"),
             R"(Add a search for the sign ingresses of body seen from observer (IEvaluators).

Raises:
    ValueError: an evaluator is None.)")
        .def("add_occultation_task", &kn::SearchPool::add_occultation_task, py::arg("target1"), py::arg("r1_km"),
             py::arg("target2"), py::arg("r2_km"), py::arg("observer"), R"(Add an occultation search (see find_occultations).

Args:
    target1, target2: IEvaluators of the two bodies.
    r1_km, r2_km: their radii, km.
    observer: IEvaluator of the observer.

Raises:
    ValueError: an evaluator is None.)")
        .def(
            "run",
            [](const kn::SearchPool& pool, double a, double b, double dt) {
                return without_gil([&] { return pool.run(a, b, dt); });
            },
            py::arg("a"), py::arg("b"), py::arg("dt") = 0.5, R"(Run every task over [a, b], with the interpreter lock released.

Args:
    a, b: the interval, Julian days in the evaluators' time scale (TT).
    dt: scan step, days.

Returns:
    list of SearchResult, sorted by jd.

Raises:
    ValueError: the interval or step is invalid, or an epoch is refused.
    RuntimeError: a task's evaluator or search failed.)");
}

}  // namespace kelda::bindings
