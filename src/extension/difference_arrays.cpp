// SPK segments of types 1 and 21 (modified difference arrays, the small-body
// ephemerides of JPL's Horizons) loaded into the engine's SpkSegmentEvaluator,
// so that they chain and search like the engine's own types.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "bindings/notes.hpp"
#include "extension/registration.hpp"
#include "native/ephemeris/segment_evaluator.hpp"
#include "native/ephemeris/spk_kernel.hpp"
#include "native/naif/daf.hpp"

namespace kelda::extension {

namespace kn = kelda::native;

namespace {

// The engine's exception kinds, with a note naming the file (the message is unchanged).
[[noreturn]] void raise_with_file(PyObject* type, const char* message, const std::string& file) {
    const py::object error = py::reinterpret_borrow<py::object>(type)(message);
    error.attr("add_note")("file: " + file);
    PyErr_SetObject(type, error.ptr());
    throw py::error_already_set();
}

kn::SpkSegmentEvaluatorPtr load_difference_segment(const std::string& path, std::int32_t start_i,
                                                   std::int32_t end_i, std::int32_t data_type) {
    if (!kn::spk_is_difference_array(data_type)) {
        throw std::invalid_argument("load_spk_difference_segment reads SPK types 1 and 21 only");
    }
    const kn::DafCatalog catalog = kn::read_daf_catalog_file(path);
    if ((catalog.locidw != "DAF/SPK" && catalog.locidw != "NAIF/DAF") || catalog.nd != 2 || catalog.ni != 6) {
        throw std::runtime_error("native SPK handle requires a DAF/SPK ND=2 NI=6 kernel");
    }
    const kn::SpkSegmentKey key{start_i, end_i, data_type};
    const kn::DafSummary& descriptor = kn::find_spk_descriptor(catalog, key);
    const auto coverage = kn::spk_descriptor_coverage_jd(descriptor.start_epoch, descriptor.end_epoch);
    kn::SpkSegment segment;
    segment.data_type = data_type;
    segment.start_jd = coverage[0];
    segment.end_jd = coverage[1];
    segment.mda = kn::read_spk_mda_payload_file(path, start_i, end_i, catalog.little_endian, data_type);
    return std::make_shared<kn::SpkSegmentEvaluator>(std::move(segment));
}

}  // namespace

void register_difference_arrays(py::module_& m) {
    m.def(
        "load_spk_difference_segment",
        [](const bindings::FilePath& path, std::int32_t start_i, std::int32_t end_i, std::int32_t data_type) {
            const std::string& file = path.value;
            try {
                py::gil_scoped_release release;
                return load_difference_segment(file, start_i, end_i, data_type);
            } catch (const std::invalid_argument& e) {
                raise_with_file(PyExc_ValueError, e.what(), file);
            } catch (const std::domain_error& e) {
                raise_with_file(PyExc_ValueError, e.what(), file);
            } catch (const std::out_of_range& e) {
                raise_with_file(PyExc_IndexError, e.what(), file);
            } catch (const std::runtime_error& e) {
                raise_with_file(PyExc_RuntimeError, e.what(), file);
            }
        },
        py::arg("path"), py::arg("start_i"), py::arg("end_i"), py::arg("data_type"),
        R"(Read an SPK segment of type 1 or 21 (modified difference arrays) into an evaluator.

Horizons delivers the ephemerides of asteroids and comets in these types; the
engine's own kernel handle reads types 2, 3 and 13. The segment is read whole
and checked (every descriptor and record bound, finite values, increasing
epochs, integration orders within the record's size); the file is not kept
open.

Args:
    path: the kernel file (str or os.PathLike), a DAF/SPK file.
    start_i: initial word address of the segment's data (from its descriptor).
    end_i: final word address of the segment's data.
    data_type: 1 or 21.

Returns:
    an _kelda_native.SpkSegmentEvaluator: epochs are Julian days TDB within the
    descriptor's coverage, positions km relative to the segment's centre in its
    frame, velocities km/day (as for types 2 and 13), also from
    position_and_velocity. It chains with the engine's segments
    (SegmentChainEvaluator).

Raises:
    ValueError: data_type is not 1 or 21; no descriptor has these addresses and
        type ("SPK segment payload has no matching descriptor coverage"); the
        coverage or the payload is invalid ("SpkSegmentEvaluator: ...").
    RuntimeError: the file cannot be read, is not an SPK kernel, or the
        segment's trailer or length does not fit its descriptor or the file
        ("invalid SPK difference array sizing", "SPK difference array length
        does not match descriptor bounds", "failed to read SPK difference array
        payload", ...).)");
}

}  // namespace kelda::extension
