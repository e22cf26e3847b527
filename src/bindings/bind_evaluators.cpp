// The evaluator tree: IEvaluator with its cached evaluate and batch, the
// in-memory interpolators, the time-scale adaptor, the combinators, the
// observer shift and the catalogue star. All held by shared ownership, so
// composites keep their operands alive; None for an operand arrives empty.
#include <vector>

#include <pybind11/stl.h>

#include "bindings/notes.hpp"
#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/ephemeris/composite_evaluators.hpp"
#include "native/ephemeris/evaluator.hpp"
#include "native/ephemeris/in_memory_evaluators.hpp"
#include "native/ephemeris/observer_evaluators.hpp"
#include "native/ephemeris/segment_evaluator.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

// A new list of the six values, built with the C API directly: batches
// build one per epoch, and this is most of their cost.
PyObject* new_state_list(const kn::StateVector& s) {
    PyObject* row = PyList_New(6);
    if (row == nullptr) throw py::error_already_set();
    for (std::size_t i = 0; i < 6; ++i) {
        PyObject* value = PyFloat_FromDouble(s[i]);
        if (value == nullptr) {
            Py_DECREF(row);
            throw py::error_already_set();
        }
        PyList_SET_ITEM(row, static_cast<Py_ssize_t>(i), value);
    }
    return row;
}

py::list state_list(const kn::StateVector& s) { return py::reinterpret_steal<py::list>(new_state_list(s)); }

// Pauses the cyclic garbage collector while a large result is built: the
// rows hold only floats and cannot form cycles, and a collection every few
// hundred new lists would traverse the growing result again and again.
class CollectorPause {
public:
    CollectorPause() : was_enabled_(PyGC_Disable() != 0) {}
    ~CollectorPause() {
        if (was_enabled_) PyGC_Enable();
    }
    CollectorPause(const CollectorPause&) = delete;
    CollectorPause& operator=(const CollectorPause&) = delete;

private:
    bool was_enabled_;
};

py::list state_rows(const std::vector<kn::StateVector>& states) {
    const CollectorPause pause;
    PyObject* rows = PyList_New(static_cast<Py_ssize_t>(states.size()));
    if (rows == nullptr) throw py::error_already_set();
    py::list out = py::reinterpret_steal<py::list>(rows);  // releases the rows built so far on failure
    for (std::size_t i = 0; i < states.size(); ++i) {
        PyList_SET_ITEM(rows, static_cast<Py_ssize_t>(i), new_state_list(states[i]));
    }
    return out;
}

using State = py::typing::List<float>;
using States = py::typing::List<State>;

// For a segment, the epoch that failed and the span the segment covers;
// other evaluators know no coverage to add.
std::string evaluate_note(const kn::IEvaluator& self, double jd) {
    if (const auto* segment = dynamic_cast<const kn::SpkSegmentEvaluator*>(&self)) {
        return epoch_note(jd, "TDB", segment->start_jd(), segment->end_jd());
    }
    return {};
}

constexpr const char* kStateDoc = R"(    [x, y, z, vx, vy, vz]: position in km and velocity in km per day (km per
    second for SPK segments of type 3), in the frame of the source kernel or
    data (normally ICRF/J2000).)";

}  // namespace

void register_ievaluator(py::module_& m) {
    py::class_<kn::IEvaluator, kn::EvaluatorPtr>(m, "IEvaluator", R"(Base of every evaluator: maps an epoch to a state.

An evaluator gives the position and velocity of a body at a Julian day. All
evaluator classes derive from this one and share evaluate and evaluate_batch;
each keeps the last state it computed, so asking twice for the same epoch is
cheap. Evaluators are combined with RelativeEvaluator, SumEvaluator,
NegateEvaluator, TtToTdbEvaluator and TopocentricEvaluator, and passed to the
searches. Instances come from the subclasses; IEvaluator itself has no
constructor.)")
        .def(
            "evaluate",
            [](kn::IEvaluator& self, double jd) -> State {
                return state_list(with_epoch_note([&] { return without_gil([&] { return self.evaluate(jd); }); },
                                            [&] { return evaluate_note(self, jd); }));
            },
            py::arg("jd"),
            (std::string(R"(State of the body at one epoch.

Args:
    jd: epoch, Julian day in the evaluator's time scale (TDB for SPK segments
        and the in-memory interpolators, TT for a TtToTdbEvaluator).

Returns:
)") + kStateDoc + R"(

Raises:
    ValueError: the epoch is not finite or lies outside the data's coverage
        (the exception's note gives the epoch and, for a segment, its coverage).
    RuntimeError: the source failed (for example a kernel file read error).)")
                .c_str())
        .def(
            "evaluate_batch",
            [](kn::IEvaluator& self, const std::vector<double>& jds) -> States {
                std::vector<kn::StateVector> states(jds.size(), kn::StateVector{});
                without_gil([&] { self.evaluate_batch(jds.data(), jds.size(), states.data()); });
                return state_rows(states);
            },
            py::arg("jds"),
            (std::string(R"(States of the body at many epochs, with the interpreter lock released.

Args:
    jds: epochs, Julian days in the evaluator's time scale, any sequence of
        numbers; an empty sequence gives an empty list.

Returns:
    One list per epoch, in input order, each
)") + kStateDoc + R"(

Raises:
    ValueError: an epoch is not finite or lies outside the data's coverage.)")
                .c_str());
}

void register_tt_to_tdb_evaluator(py::module_& m) {
    py::class_<kn::TtToTdbEvaluator, kn::IEvaluator, std::shared_ptr<kn::TtToTdbEvaluator>>(
        m, "TtToTdbEvaluator", "An evaluator taking TT epochs over one that takes TDB epochs.")
        .def(py::init<kn::EvaluatorPtr>(), py::arg("raw_tdb_evaluator"), R"(Wrap a TDB evaluator so that it accepts TT.

Args:
    raw_tdb_evaluator: an IEvaluator whose epochs are Julian days TDB.

Raises:
    ValueError: raw_tdb_evaluator is None.)")
        .def_static("convert", &kn::TtToTdbEvaluator::convert, py::arg("jd_tt"), R"(TDB Julian day of a TT Julian day.

Uses the NAIF leap-second kernel's fixed constants (K = 1.657e-3 s,
EB = 1.671e-2); no loaded kernel is needed.

Args:
    jd_tt: epoch, Julian day TT.

Returns:
    The same instant as a Julian day TDB.

Raises:
    ValueError: jd_tt is not finite.
    RuntimeError: the fixed-point iteration did not converge.)");
}

void register_chebyshev_evaluator(py::module_& m) {
    py::class_<kn::ChebyshevEvaluator, kn::IEvaluator, std::shared_ptr<kn::ChebyshevEvaluator>>(
        m, "ChebyshevEvaluator", "An evaluator over Chebyshev records held in memory (SPK type 2 layout).")
        .def(py::init<double, double, std::int64_t, std::int64_t, std::int64_t, std::vector<double>>(),
             py::arg("init"), py::arg("intlen"), py::arg("record_count"), py::arg("component_count"),
             py::arg("coefficient_count"), py::arg("coefficients"), R"(Build an evaluator over equal-length Chebyshev records.

Args:
    init: start of the first record, seconds past J2000 TDB.
    intlen: length of one record, seconds.
    record_count: number of records.
    component_count: components per record (3 for positions).
    coefficient_count: coefficients per component.
    coefficients: record_count * component_count * coefficient_count floats,
        record by record, component by component, each component's
        coefficients in descending degree (highest first, T0 last).

The evaluator takes Julian days TDB and returns km and km per day.

Raises:
    ValueError: the sizes or the coefficients are inconsistent or not finite.)");
}

void register_type13_evaluator(py::module_& m) {
    auto cls = py::class_<kn::Type13Evaluator, kn::IEvaluator, std::shared_ptr<kn::Type13Evaluator>>(
        m, "Type13Evaluator",
        "An evaluator interpolating tabulated states with Hermite polynomials (SPK type 13); also LagrangeEvaluator.");
    cls.def(py::init<std::vector<double>, std::vector<double>, std::int64_t>(), py::arg("epochs_jd"),
            py::arg("states"), py::arg("window_size"), R"(Build an evaluator over tabulated states.

Args:
    epochs_jd: N strictly increasing epochs, Julian days TDB.
    states: 6 * N floats: all x (km), then all y, z, vx, vy, vz (km per
        day), each block in epoch order, as in an SPK type 13 payload.
    window_size: number of states used around each epoch (at least 2, at
        most N).

Raises:
    ValueError: the epochs, states or window size are inconsistent.)");
    m.attr("LagrangeEvaluator") = cls;
}

void register_composite_evaluators(py::module_& m) {
    constexpr const char* kNone = R"(

Raises:
    ValueError: an operand is None.)";
    py::class_<kn::RelativeEvaluator, kn::IEvaluator, std::shared_ptr<kn::RelativeEvaluator>>(
        m, "RelativeEvaluator", "The state of one evaluator relative to another: first - second.")
        .def(py::init<kn::EvaluatorPtr, kn::EvaluatorPtr>(), py::arg("first"), py::arg("second"),
             (std::string(R"(Evaluator of first - second, component by component.

Args:
    first: the body, an IEvaluator.
    second: the origin, an IEvaluator with the same time scale and units
        (for example the Earth, to get a geocentric Moon).)") + kNone)
                 .c_str());
    py::class_<kn::SumEvaluator, kn::IEvaluator, std::shared_ptr<kn::SumEvaluator>>(
        m, "SumEvaluator", "The sum of two evaluators' states: first + second.")
        .def(py::init<kn::EvaluatorPtr, kn::EvaluatorPtr>(), py::arg("first"), py::arg("second"),
             (std::string(R"(Evaluator of first + second, component by component.

Args:
    first: an IEvaluator (for example a barycentre).
    second: an IEvaluator with the same time scale and units (for example a
        body relative to that barycentre).)") + kNone)
                 .c_str());
    py::class_<kn::NegateEvaluator, kn::IEvaluator, std::shared_ptr<kn::NegateEvaluator>>(
        m, "NegateEvaluator", "The opposite of an evaluator's state: -source.")
        .def(py::init<kn::EvaluatorPtr>(), py::arg("source"), (std::string(R"(Evaluator of -source.

Args:
    source: an IEvaluator.)") + kNone)
                                                                  .c_str());
}

void register_topocentric_and_fixed_star_evaluators(py::module_& m) {
    py::class_<kn::TopocentricEvaluator, kn::IEvaluator, std::shared_ptr<kn::TopocentricEvaluator>>(
        m, "TopocentricEvaluator", "A geocentric evaluator seen from a site on the Earth's surface.")
        .def(py::init<kn::EvaluatorPtr, double, double, double>(), py::arg("target"), py::arg("latitude_deg"),
             py::arg("longitude_deg"), py::arg("height_m"), R"(Shift a geocentric evaluator to an observer.

The site on the WGS-84 ellipsoid is rotated by the mean sidereal time of the
epoch taken as UT; the target must give km and km per day.

Args:
    target: a geocentric IEvaluator.
    latitude_deg: geodetic latitude, degrees, north positive.
    longitude_deg: longitude, degrees, east positive.
    height_m: height above the ellipsoid, metres.

Raises:
    ValueError: target is None.)");
    py::class_<kn::FixedStarEvaluator, kn::IEvaluator, std::shared_ptr<kn::FixedStarEvaluator>>(
        m, "FixedStarEvaluator", "A catalogue star as an evaluator: position from J2000 data and proper motion.")
        .def(py::init<double, double, double, double, double, double>(), py::arg("ra_deg"), py::arg("dec_deg"),
             py::arg("pmra_mas"), py::arg("pmdec_mas"), py::arg("parallax"), py::arg("rv"),
             R"(Build an evaluator of a star from its J2000.0 catalogue entry.

The position (km, zero velocity) moves linearly with the proper motion and
radial velocity from J2000.0; a parallax of 1e-9 mas or less puts the star
at a very large fixed distance.

Args:
    ra_deg: right ascension at J2000.0, degrees.
    dec_deg: declination at J2000.0, degrees.
    pmra_mas: proper motion in right ascension times cos(dec), mas per year.
    pmdec_mas: proper motion in declination, mas per year.
    parallax: parallax, milliarcseconds.
    rv: radial velocity, km per second (positive receding).)");
}

}  // namespace kelda::bindings
