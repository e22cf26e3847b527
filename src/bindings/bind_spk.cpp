// SPK segments and kernels: the segment evaluator, the open kernel handle
// with its segment cache, the interpolation kernels as functions, and the
// payload readers.
#include <cstdlib>
#include <string>
#include <vector>

#include "bindings/daf_dict.hpp"
#include "bindings/kernel_handles.hpp"
#include "bindings/notes.hpp"
#include "bindings/registration.hpp"
#include "bindings/segment_key.hpp"
#include "bindings/sequences.hpp"
#include "native/ephemeris/segment_evaluator.hpp"
#include "native/ephemeris/spk_kernel.hpp"
#include "native/naif/chebyshev.hpp"
#include "native/naif/hermite.hpp"
#include "native/naif/lagrange.hpp"
#include "native/naif/spk_payload.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

using SpkHandlePtr = std::shared_ptr<kn::SpkKernelHandle>;

py::list list_of(const double* values, std::size_t n) {
    py::list out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = py::float_(values[i]);
    return out;
}

py::list position_list(const std::array<double, 3>& p) { return list_of(p.data(), 3); }

py::tuple position_velocity_tuple(const kn::StateVector& s) {
    return py::make_tuple(list_of(s.data(), 3), list_of(s.data() + 3, 3));
}

// Any sequence, as a tuple; a non-sequence raises the interpreter's TypeError.
py::tuple as_tuple(py::handle item) {
    PyObject* t = PySequence_Tuple(item.ptr());
    if (t == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::tuple>(t);
}

kn::SpkSegmentKey key_of(std::int32_t start_i, std::int32_t end_i, std::int32_t data_type) {
    return kn::SpkSegmentKey{start_i, end_i, data_type};
}

struct PositionRequest {
    kn::SpkSegmentKey key;
    double jd = 0.0;
    double jd2 = 0.0;
};

// (values, rates) of one evaluated record.
py::tuple record_results(const std::vector<double>& values, const std::vector<double>& rates) {
    return py::make_tuple(to_list(values), to_list(rates));
}

using Position = py::typing::List<float>;
using PositionVelocity = py::typing::Tuple<Position, Position>;
using Values = py::typing::List<float>;
using ValuesAndRates = py::typing::Tuple<Values, Values>;

std::string segment_note(const kn::SpkSegmentEvaluator& segment, double jd, double jd2) {
    return epoch_note(jd + jd2, "TDB", segment.start_jd(), segment.end_jd());
}

// The epoch and the segment's coverage, when the segment can be had.
std::string handle_note(kn::SpkKernelHandle& handle, const kn::SpkSegmentKey& key, double jd, double jd2) {
    try {
        const auto segment = without_gil([&] { return handle.segment_evaluator(key); });
        return segment_note(*segment, jd, jd2);
    } catch (const std::exception&) {
        return {};  // the failure is the segment's, not the epoch's
    }
}

constexpr const char* kVelocityUnits =
    "km per day for segments of types 2 and 13, km per second for type 3";

}  // namespace

void register_spk_segment_evaluator(py::module_& m) {
    py::class_<kn::SpkSegmentEvaluator, kn::IEvaluator, kn::SpkSegmentEvaluatorPtr>(
        m, "SpkSegmentEvaluator", R"(One SPK segment loaded into memory (types 2, 3 and 13), as an evaluator.

Obtained from NativeSpkKernelHandle.load_segment_evaluator or
load_spk_segment_evaluator; it keeps working after the handle is closed.
Epochs are Julian days TDB; positions are km relative to the segment's
centre in its frame.)")
        .def(
            "position",
            [](const kn::SpkSegmentEvaluator& self, double jd, double jd2) -> Position {
                return position_list(with_epoch_note([&] { return without_gil([&] { return self.position(jd, jd2); }); },
                                               [&] { return segment_note(self, jd, jd2); }));
            },
            py::arg("jd"), py::arg("jd2") = 0.0, R"(Position at an epoch.

Args:
    jd: epoch, Julian day TDB (or its first part).
    jd2: second part of the epoch, days; the epoch is jd + jd2.

Returns:
    [x, y, z] in km.

Raises:
    ValueError: the epoch lies outside the segment's coverage (the note
        gives the epoch and the coverage).)")
        .def(
            "position_and_velocity",
            [](const kn::SpkSegmentEvaluator& self, double jd, double jd2) -> PositionVelocity {
                return position_velocity_tuple(
                    with_epoch_note([&] { return without_gil([&] { return self.position_and_velocity(jd, jd2); }); },
                              [&] { return segment_note(self, jd, jd2); }));
            },
            py::arg("jd"), py::arg("jd2") = 0.0, (std::string(R"(Position and velocity at an epoch.

Args:
    jd: epoch, Julian day TDB (or its first part).
    jd2: second part of the epoch, days; the epoch is jd + jd2.

Returns:
    ([x, y, z] in km, [vx, vy, vz] in )") + kVelocityUnits + R"().

Raises:
    ValueError: the epoch lies outside the segment's coverage (the note
        gives the epoch and the coverage).)").c_str());
}

void register_spk_kernel_handle(py::module_& m) {
    py::class_<kn::SpkKernelHandle, SpkHandlePtr>(m, "NativeSpkKernelHandle", R"(An open SPK kernel file.

Made by open_spk_kernel. A segment is named by its start and end word
addresses and its data type, the last three integers of its descriptor in
catalog()["summaries"]. Segments are read on first use and kept in a cache of
KELDA_NATIVE_SEGMENT_CACHE_MAX segments (default 16). The file stays open
until close() or until the last reference goes; it is safe to use from
several threads.)")
        .def(
            "catalog", [](const kn::SpkKernelHandle& self) { return daf_catalog_dict(self.catalog()); },
            R"(The file's DAF catalog, as read_daf_catalog returns it.

Returns:
    dict with "locidw", "locfmt", "nd", "ni", "fward", "bward", "free",
    "little_endian" and "summaries" (a list of {"name": bytes,
    "descriptor": (start_s, end_s, target, centre, frame, data_type,
    start_i, end_i)}); start_s and end_s are seconds past J2000 TDB.)")
        .def(
            "load_segment_evaluator",
            [](kn::SpkKernelHandle& self, std::int32_t start_i, std::int32_t end_i, std::int32_t data_type) {
                return without_gil([&] { return self.segment_evaluator(key_of(start_i, end_i, data_type)); });
            },
            py::arg("start_i"), py::arg("end_i"), py::arg("data_type"), R"(The segment as an evaluator, cached or newly read.

Args:
    start_i: initial word address of the segment's data (descriptor).
    end_i: final word address of the segment's data (descriptor).
    data_type: SPK data type: 2, 3 or 13.

Returns:
    SpkSegmentEvaluator (epochs JD TDB, km).

Raises:
    RuntimeError: the handle is closed, the segment is not in the catalog
        or its data cannot be read.)")
        .def(
            "batch_segment_position_and_velocity",
            [](kn::SpkKernelHandle& self, py::iterable specs, double jd, double jd2) {
                std::vector<kn::SpkSegmentKey> keys;
                for (py::handle item : specs) {
                    keys.push_back(segment_key(item));
                }
                std::vector<kn::StateVector> states(keys.size());
                without_gil([&] {
                    for (std::size_t i = 0; i < keys.size(); ++i) {
                        states[i] = self.segment_evaluator(keys[i])->position_and_velocity(jd, jd2);
                    }
                });
                py::list out(states.size());
                for (std::size_t i = 0; i < states.size(); ++i) out[i] = position_velocity_tuple(states[i]);
                return py::typing::List<PositionVelocity>(std::move(out));
            },
            py::arg("specs"), py::arg("jd"), py::arg("jd2") = 0.0, (std::string(R"(Position and velocity of several segments at one epoch.

Args:
    specs: iterable of (start_i, end_i, data_type) segment names.
    jd: epoch, Julian day TDB (or its first part).
    jd2: second part of the epoch, days; the epoch is jd + jd2.

Returns:
    One ([x, y, z] km, [vx, vy, vz]) for each entry of specs, in order; velocities in )") +
                                                                      kVelocityUnits + R"(.

Raises:
    RuntimeError: a spec is not three items, the handle is closed or a
        segment cannot be read.
    ValueError: the epoch lies outside a segment's coverage.)")
                                                                         .c_str())
        .def("batch_segment_position_requests",
             [](kn::SpkKernelHandle& self, py::iterable requests) {
                 std::vector<PositionRequest> items;
                 for (py::handle item : requests) {
                     const py::tuple t = as_tuple(item);
                     if (t.size() != 4 && t.size() != 5) {
                         throw std::runtime_error(
                             "segment request must be a 4-tuple of (start_i, end_i, data_type, jd) or 5-tuple of "
                             "(start_i, end_i, data_type, jd, jd2)");
                     }
                     PositionRequest r;
                     r.key = key_of(t[0].cast<std::int32_t>(), t[1].cast<std::int32_t>(), t[2].cast<std::int32_t>());
                     r.jd = t[3].cast<double>();
                     r.jd2 = t.size() == 5 ? t[4].cast<double>() : 0.0;
                     items.push_back(r);
                 }
                 std::vector<std::array<double, 3>> positions(items.size());
                 without_gil([&] {
                     for (std::size_t i = 0; i < items.size(); ++i) {
                         positions[i] = self.segment_evaluator(items[i].key)->position(items[i].jd, items[i].jd2);
                     }
                 });
                 py::list out(positions.size());
                 for (std::size_t i = 0; i < positions.size(); ++i) out[i] = position_list(positions[i]);
                 return py::typing::List<Position>(std::move(out));
             },
             py::arg("requests"), R"(Positions of many (segment, epoch) requests.

Args:
    requests: iterable of (start_i, end_i, data_type, jd) or
        (start_i, end_i, data_type, jd, jd2); epochs are Julian days TDB,
        the epoch being jd + jd2.

Returns:
    One [x, y, z] in km per request, in order.

Raises:
    RuntimeError: a request is not four or five items, the handle is closed
        or a segment cannot be read.
    ValueError: an epoch lies outside its segment's coverage.)")
        .def(
            "segment_position",
            [](kn::SpkKernelHandle& self, std::int32_t start_i, std::int32_t end_i, std::int32_t data_type,
               double jd, double jd2) -> Position {
                const kn::SpkSegmentKey key = key_of(start_i, end_i, data_type);
                return position_list(with_epoch_note(
                    [&] { return without_gil([&] { return self.segment_evaluator(key)->position(jd, jd2); }); },
                    [&] { return handle_note(self, key, jd, jd2); }));
            },
            py::arg("start_i"), py::arg("end_i"), py::arg("data_type"), py::arg("jd"), py::arg("jd2") = 0.0,
            R"(Position from one segment at an epoch.

Args:
    start_i, end_i, data_type: the segment, as in its descriptor.
    jd: epoch, Julian day TDB (or its first part).
    jd2: second part of the epoch, days; the epoch is jd + jd2.

Returns:
    [x, y, z] in km relative to the segment's centre.

Raises:
    ValueError: the epoch lies outside the segment's coverage (the note
        gives the epoch and the coverage).
    RuntimeError: the handle is closed or the segment cannot be read.)")
        .def(
            "segment_position_and_velocity",
            [](kn::SpkKernelHandle& self, std::int32_t start_i, std::int32_t end_i, std::int32_t data_type,
               double jd, double jd2) -> PositionVelocity {
                const kn::SpkSegmentKey key = key_of(start_i, end_i, data_type);
                return position_velocity_tuple(with_epoch_note(
                    [&] {
                        return without_gil([&] { return self.segment_evaluator(key)->position_and_velocity(jd, jd2); });
                    },
                    [&] { return handle_note(self, key, jd, jd2); }));
            },
            py::arg("start_i"), py::arg("end_i"), py::arg("data_type"), py::arg("jd"), py::arg("jd2") = 0.0,
            (std::string(R"(Position and velocity from one segment at an epoch.

Args:
    start_i, end_i, data_type: the segment, as in its descriptor.
    jd: epoch, Julian day TDB (or its first part).
    jd2: second part of the epoch, days; the epoch is jd + jd2.

Returns:
    ([x, y, z] km, [vx, vy, vz] in )") + kVelocityUnits + R"().

Raises:
    ValueError: the epoch lies outside the segment's coverage (the note
        gives the epoch and the coverage).
    RuntimeError: the handle is closed or the segment cannot be read.)")
                .c_str())
        .def(
            "close", [](kn::SpkKernelHandle& self) { without_gil([&] { self.close(); }); },
            "Close the file. Evaluators already obtained keep working; further segment reads raise RuntimeError.")
        .def(
            "segment_cache_size",
            [](kn::SpkKernelHandle& self) { return without_gil([&] { return self.segment_cache_size(); }); },
            "Number of segments now held in the handle's cache.")
        .def("segment_cache_limit", &kn::SpkKernelHandle::segment_cache_limit,
             "Most segments the cache keeps (KELDA_NATIVE_SEGMENT_CACHE_MAX when the handle was opened; 0: no cache).");
}

void register_avx2_probe(py::module_& m) {
    m.def("_runtime_avx2_available", &kn::runtime_avx2_available,
          "Whether this processor runs the four-lane AVX2 Chebyshev path (else the scalar path is used).");
}

void register_interpolation(py::module_& m) {
    constexpr auto descending = kn::CoefficientOrder::descending;
    m.def(
        "horner",
        [](py::handle coeffs, double x) {
            const std::vector<double> c = read_vector(coeffs, "Horner coefficients");
            return kn::horner(c.data(), c.size(), x);
        },
        py::arg("coeffs"), py::arg("x"), R"(Value of a polynomial by Horner's rule.

Args:
    coeffs: coefficients in ascending degree (coeffs[0] is the constant).
    x: the argument.

Returns:
    sum(coeffs[i] * x**i).

Raises:
    RuntimeError: coeffs is empty or holds a non-number.)");
    m.def(
        "lagrange_interpolate",
        [](py::handle x_pts, py::handle y_pts, double x) {
            const std::vector<double> xs = read_vector(x_pts, "Lagrange x points");
            const std::vector<double> ys = read_vector(y_pts, "Lagrange y points");
            if (xs.size() != ys.size()) throw std::runtime_error("Lagrange points must have same size");
            return kn::lagrange_interpolate(xs.data(), ys.data(), xs.size(), x);
        },
        py::arg("x_pts"), py::arg("y_pts"), py::arg("x"), R"(Value at x of the Lagrange polynomial through the points.

Args:
    x_pts: abscissae, distinct.
    y_pts: ordinates, as many as x_pts.
    x: the argument.

Raises:
    RuntimeError: a sequence is empty, the sizes differ or an item is not a number.)");
    m.def(
        "spk_chebyshev_record",
        [=](py::handle coeff_record, double s) {
            const Matrix c = read_matrix(coeff_record, "Evaluator coefficients");
            std::vector<double> values(c.rows);
            kn::chebyshev_record(c.values.data(), c.rows, c.cols, descending, s, values.data());
            return to_list(values);
        },
        py::arg("coeff_record"), py::arg("s"), R"(Values of one Chebyshev record.

Args:
    coeff_record: NCOMP sequences of NCOEF coefficients, descending degree
        (highest first, T0 last).
    s: normalised time within the record, in [-1, 1].

Returns:
    NCOMP values, in the units of the coefficients.

Raises:
    RuntimeError: the record is empty or ragged.)");
    m.def(
        "spk_chebyshev_record_with_derivative",
        [=](py::handle coeff_record, double s, double derivative_scale) {
            const Matrix c = read_matrix(coeff_record, "Evaluator coefficients");
            std::vector<double> values(c.rows), rates(c.rows);
            kn::chebyshev_record_with_derivative(c.values.data(), c.rows, c.cols, descending, s, values.data(),
                                                 rates.data());
            for (double& r : rates) r *= derivative_scale;
            return record_results(values, rates);
        },
        py::arg("coeff_record"), py::arg("s"), py::arg("derivative_scale"), R"(Values and rates of one Chebyshev record.

Args:
    coeff_record: NCOMP sequences of NCOEF coefficients, descending degree.
    s: normalised time within the record, in [-1, 1].
    derivative_scale: factor from d/ds to the wanted rate: 2 / L for a rate
        per second, 172800 / L per day (L: record length in seconds).

Returns:
    (values, rates): two lists of NCOMP floats.

Raises:
    RuntimeError: the record is empty or ragged.)");

    // One record of a series, with the index checked.
    const auto series_record = [](const Array3& a, std::int64_t record_index) {
        if (record_index < 0 || static_cast<std::uint64_t>(record_index) >= a.outer) {
            throw std::runtime_error("Series evaluator record index is out of range");
        }
        return a.values.data() + static_cast<std::size_t>(record_index) * a.middle * a.inner;
    };
    m.def(
        "spk_chebyshev_series_record",
        [=](py::handle coefficients, std::int64_t record_index, double s) {
            const Array3 a = read_array3(coefficients, "Series evaluator coefficients");
            std::vector<double> values(a.middle);
            kn::chebyshev_record(series_record(a, record_index), a.middle, a.inner, descending, s, values.data());
            return to_list(values);
        },
        py::arg("coefficients"), py::arg("record_index"), py::arg("s"), R"(Values of one record of a Chebyshev series.

Args:
    coefficients: N records of NCOMP sequences of NCOEF coefficients,
        descending degree.
    record_index: which record, 0 <= record_index < N.
    s: normalised time within the record, in [-1, 1].

Returns:
    NCOMP values.

Raises:
    RuntimeError: the series is empty or ragged, or record_index is out of range.)");
    m.def(
        "spk_chebyshev_series_record_with_derivative",
        [=](py::handle coefficients, std::int64_t record_index, double s, double derivative_scale) {
            const Array3 a = read_array3(coefficients, "Series evaluator coefficients");
            std::vector<double> values(a.middle), rates(a.middle);
            kn::chebyshev_record_with_derivative(series_record(a, record_index), a.middle, a.inner, descending, s,
                                                 values.data(), rates.data());
            for (double& r : rates) r *= derivative_scale;
            return record_results(values, rates);
        },
        py::arg("coefficients"), py::arg("record_index"), py::arg("s"), py::arg("derivative_scale"),
        R"(Values and rates of one record of a Chebyshev series.

Args:
    coefficients: N records of NCOMP sequences of NCOEF coefficients,
        descending degree.
    record_index: which record, 0 <= record_index < N.
    s: normalised time within the record, in [-1, 1].
    derivative_scale: factor from d/ds to the wanted rate (2 / L per second,
        172800 / L per day; L the record length in seconds).

Returns:
    (values, rates): two lists of NCOMP floats.

Raises:
    RuntimeError: the series is empty or ragged, or record_index is out of range.)");
    m.def(
        "spk_chebyshev_series_bulk_evaluate",
        [=](py::handle coeff_series, py::iterable record_indices, py::handle s_values, py::handle derivative_scales,
            bool need_rates) {
            const Array3 a = read_array3(coeff_series, "Bulk evaluator coefficients");
            std::vector<std::int64_t> indices;
            for (py::handle item : record_indices) indices.push_back(item.cast<std::int64_t>());
            if (indices.empty()) throw std::runtime_error("Bulk evaluator record indices cannot be empty");
            const std::vector<double> s = read_vector(s_values, "Bulk evaluator s values");
            const std::vector<double> scales = read_vector(derivative_scales, "Bulk evaluator derivative scales");
            if (s.size() != indices.size() || scales.size() != indices.size()) {
                throw std::runtime_error("Bulk evaluator workload arrays must have matching length");
            }
            const std::size_t count = indices.size();
            std::vector<double> values(count * a.middle);
            std::vector<double> rates(need_rates ? count * a.middle : 0);
            without_gil([&] {
                kn::chebyshev_series_bulk(a.values.data(), a.outer, a.middle, a.inner, descending, indices.data(),
                                          s.data(), scales.data(), count, values.data(),
                                          need_rates ? rates.data() : nullptr);
            });
            py::object rate_rows = need_rates ? py::object(to_list_of_rows(rates.data(), count, a.middle))
                                              : py::object(py::none());
            return py::make_tuple(to_list_of_rows(values.data(), count, a.middle), rate_rows);
        },
        py::arg("coeff_series"), py::arg("record_indices"), py::arg("s_values"), py::arg("derivative_scales"),
        py::arg("need_rates"), R"(Many evaluations of a Chebyshev series, with the interpreter lock released.

Args:
    coeff_series: N records of NCOMP sequences of NCOEF coefficients,
        descending degree.
    record_indices: M record indices, one per sample.
    s_values: M normalised times in [-1, 1].
    derivative_scales: M factors from d/ds to the wanted rate.
    need_rates: whether to compute the rates.

Returns:
    (values, rates): M lists of NCOMP values, and M lists of NCOMP rates or
    None when need_rates is false.

Raises:
    RuntimeError: an input is empty or ragged, the three workload sequences
        differ in length, or an index is out of range.)");
    m.def(
        "spk_type13_record",
        [](py::handle epochs, py::handle states, std::int64_t window_size, double jd) {
            const std::vector<double> e = read_vector(epochs, "Type13 epochs");
            const Matrix st = read_matrix(states, "Type13 states");
            if (st.rows != 6 || st.cols != e.size()) {
                throw std::invalid_argument("Type13 states must have shape (6, epoch_count)");
            }
            kn::validate_type13_payload("spk_type13_record", e, st.values, window_size);
            const kn::StateVector state = kn::hermite_type13(e.data(), st.values.data(), e.size(), window_size, jd);
            return list_of(state.data(), 6);
        },
        py::arg("epochs"), py::arg("states"), py::arg("window_size"), py::arg("jd"), R"(Hermite interpolation of tabulated states (SPK type 13).

Args:
    epochs: N strictly increasing epochs, Julian days TDB.
    states: 6 sequences of N values: x, y, z (km), vx, vy, vz (km per day).
    window_size: number of states used around jd.
    jd: epoch, Julian day TDB.

Returns:
    [x, y, z, vx, vy, vz] in km and km per day.

Raises:
    RuntimeError: an input is empty or ragged.
    ValueError: states is not 6 x N, or the epochs or window are invalid.)");
}

void register_open_spk_kernel(py::module_& m) {
    m.def(
        "open_spk_kernel",
        [](const FilePath& path) {
            return with_note(
                [&] {
                    // Read while the lock is held: the interpreter may change the environment.
                    const std::uint64_t limit =
                        kn::parse_segment_cache_limit(std::getenv("KELDA_NATIVE_SEGMENT_CACHE_MAX"));
                    return without_gil([&] { return make_handle<kn::SpkKernelHandle>(path.value, limit); });
                },
                [&] { return file_note(path); });
        },
        py::arg("path"), R"(Open an SPK ephemeris kernel and read its catalog.

The handle keeps up to KELDA_NATIVE_SEGMENT_CACHE_MAX segments in memory
(read now; default 16, 0 for none, an unparsable value gives 16).

Args:
    path: the kernel file (str or os.PathLike), a NAIF DAF/SPK file in either
        byte order with segments of types 2, 3 or 13 (for example de440s.bsp
        from NAIF's generic_kernels/spk/planets).

Returns:
    NativeSpkKernelHandle, open until close() or until released.

Raises:
    RuntimeError: the file cannot be opened or is not a valid DAF/SPK file
        (the note gives the path).)");
}

void register_spk_payloads(py::module_& m) {
    m.def(
        "read_spk_chebyshev_segment_payload",
        [](const FilePath& path, std::int64_t start_i, std::int64_t end_i, bool little_endian,
           std::int32_t data_type) {
            const kn::ChebyshevPayload p = with_note(
                [&] {
                    return without_gil([&] {
                        return kn::read_spk_chebyshev_payload_file(path.value, start_i, end_i, little_endian,
                                                                   data_type, kn::CoefficientOrder::descending);
                    });
                },
                [&] { return file_note(path); });
            const auto ncomp = static_cast<std::size_t>(p.component_count);
            const auto n = static_cast<std::size_t>(p.coefficient_count);
            py::tuple records(static_cast<std::size_t>(p.record_count));
            const double* c = p.coefficients.data();
            for (std::size_t r = 0; r < records.size(); ++r) {
                py::tuple components(ncomp);
                for (std::size_t k = 0; k < ncomp; ++k, c += n) {
                    py::tuple block(n);
                    for (std::size_t i = 0; i < n; ++i) block[i] = py::float_(c[i]);
                    components[k] = std::move(block);
                }
                records[r] = std::move(components);
            }
            py::dict d;
            d["init"] = p.init;
            d["intlen"] = p.intlen;
            d["record_count"] = p.record_count;
            d["component_count"] = p.component_count;
            d["coefficient_count"] = p.coefficient_count;
            d["coefficients"] = std::move(records);
            return py::typing::Dict<py::str, py::object>(std::move(d));
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("little_endian"), py::arg("data_type"),
        R"(Read the Chebyshev records of an SPK segment of type 2 or 3.

The word range, byte order and type come from the segment's descriptor
(read_daf_catalog); the catalog is not consulted.

Args:
    path: the kernel file (str or os.PathLike).
    start_i: initial word address of the segment's data.
    end_i: final word address of the segment's data.
    little_endian: the file's byte order ("LTL-IEEE" in the catalog).
    data_type: 2 (positions) or 3 (positions and velocities).

Returns:
    dict: "init" (seconds past J2000 TDB), "intlen" (seconds),
    "record_count", "component_count", "coefficient_count", and
    "coefficients" (records of components of coefficients, descending degree).

Raises:
    RuntimeError: the file cannot be read or the segment is malformed (the
        note gives the path).)");
    m.def(
        "load_spk_segment_evaluator",
        [](const FilePath& path, std::int32_t start_i, std::int32_t end_i, bool little_endian,
           std::int32_t data_type) {
            return with_note(
                [&] {
                    return without_gil([&] {
                        return kn::load_spk_segment_evaluator(path.value, key_of(start_i, end_i, data_type),
                                                              little_endian);
                    });
                },
                [&] { return file_note(path); });
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("little_endian"), py::arg("data_type"),
        R"(Read one SPK segment into an evaluator, without keeping the file open.

Args:
    path: the kernel file (str or os.PathLike).
    start_i: initial word address of the segment's data.
    end_i: final word address of the segment's data.
    little_endian: the file's byte order.
    data_type: 2, 3 or 13.

Returns:
    SpkSegmentEvaluator (epochs JD TDB, km).

Raises:
    RuntimeError: the file cannot be read, the segment is not in its catalog
        or is malformed (the note gives the path).)");
    m.def(
        "read_spk_type13_segment_payload",
        [](const FilePath& path, std::int64_t start_i, std::int64_t end_i, bool little_endian) {
            const kn::Type13Payload p = with_note(
                [&] {
                    return without_gil(
                        [&] { return kn::read_spk_type13_payload_file(path.value, start_i, end_i, little_endian); });
                },
                [&] { return file_note(path); });
            const auto n = static_cast<std::size_t>(p.state_count);
            py::tuple epochs(n);
            for (std::size_t i = 0; i < n; ++i) epochs[i] = py::float_(p.epochs_jd[i]);
            py::list states(6);
            for (std::size_t c = 0; c < 6; ++c) {
                py::tuple row(n);
                for (std::size_t i = 0; i < n; ++i) row[i] = py::float_(p.states[c * n + i]);
                states[c] = std::move(row);
            }
            py::dict d;
            d["epochs_jd"] = std::move(epochs);
            d["states"] = std::move(states);
            d["window_size"] = p.window_size;
            return py::typing::Dict<py::str, py::object>(std::move(d));
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("little_endian"),
        R"(Read the tabulated states of an SPK segment of type 13.

Args:
    path: the kernel file (str or os.PathLike).
    start_i: initial word address of the segment's data.
    end_i: final word address of the segment's data.
    little_endian: the file's byte order.

Returns:
    dict: "epochs_jd" (N Julian days TDB), "states" (6 tuples of N values:
    x, y, z in km, vx, vy, vz in km per day) and "window_size".

Raises:
    RuntimeError: the file cannot be read or the segment is malformed (the
        note gives the path).)");
}

}  // namespace kelda::bindings
