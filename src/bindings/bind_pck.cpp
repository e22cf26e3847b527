// Binary PCK kernels: the open handle answering orientation queries.
#include <string>

#include "bindings/kernel_handles.hpp"
#include "bindings/notes.hpp"
#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/ephemeris/pck_kernel.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

namespace {

py::dict pck_catalog_dict(const kn::PckKernelHandle& handle) {
    const kn::DafCatalog& catalog = handle.catalog();
    py::dict d;
    d["locidw"] = py::str(catalog.locidw);
    d["locfmt"] = py::str(catalog.locfmt);
    d["nd"] = catalog.nd;
    d["ni"] = catalog.ni;
    d["little_endian"] = catalog.little_endian;
    py::list summaries;
    for (const kn::PckDescriptor& s : handle.descriptors()) {
        py::dict entry;
        entry["name"] = py::bytes(s.name);
        entry["descriptor"] = py::make_tuple(s.start, s.end, s.frame_class_id, s.inertial_frame, s.data_type,
                                             s.start_address, s.end_address);
        summaries.append(std::move(entry));
    }
    d["summaries"] = std::move(summaries);
    return d;
}

// The epoch and the frame's coverage, when the frame is in the kernel.
std::string pck_note(const kn::PckKernelHandle& handle, double jd_tdb, std::int32_t frame_class_id) {
    try {
        const auto c = handle.coverage(frame_class_id);
        return epoch_note(jd_tdb, "TDB", c[0], c[1]);
    } catch (const std::exception&) {
        return {};
    }
}

using Angles = py::typing::Tuple<float, float, float>;
using Rows = py::typing::Tuple<Angles, Angles, Angles>;

}  // namespace

void register_pck_kernel_handle(py::module_& m) {
    py::class_<kn::PckKernelHandle, std::shared_ptr<kn::PckKernelHandle>>(m, "NativePckKernelHandle", R"(An open binary PCK orientation kernel (type 2 segments).

Made by open_pck_kernel. Answers the orientation of a body-fixed frame (for
example the Moon's principal-axis frame, class ID 31006, or the Earth's
ITRF93, 3000) relative to J2000 at epochs in JD TDB. The file stays open until
close() or until the last reference goes; it is safe to use from several
threads.)")
        .def("catalog", &pck_catalog_dict, R"(The file's catalog.

Returns:
    dict with "locidw", "locfmt", "nd", "ni", "little_endian" and
    "summaries" (a list of {"name": bytes, "descriptor": (start_s, end_s,
    frame_class_id, inertial_frame, data_type, start_address,
    end_address)}); start_s and end_s are seconds past J2000 TDB.)")
        .def(
            "coverage",
            [](const kn::PckKernelHandle& self, std::int32_t frame_class_id) {
                const auto c = self.coverage(frame_class_id);
                return py::typing::Tuple<float, float>(py::make_tuple(c[0], c[1]));
            },
            py::arg("frame_class_id"), R"(The span covered for a frame.

Args:
    frame_class_id: the frame class ID, as in the descriptors.

Returns:
    (first, last): Julian days TDB.

Raises:
    ValueError: the frame is not in the kernel.)")
        .def(
            "euler_angles",
            [](kn::PckKernelHandle& self, double jd_tdb, std::int32_t frame_class_id) {
                const auto a = with_epoch_note(
                    [&] { return without_gil([&] { return self.euler_angles(jd_tdb, frame_class_id); }); },
                    [&] { return pck_note(self, jd_tdb, frame_class_id); });
                return Angles(py::make_tuple(a[0], a[1], a[2]));
            },
            py::arg("jd_tdb"), py::arg("frame_class_id"), R"(The frame's Euler angles at an epoch.

Args:
    jd_tdb: epoch, Julian day TDB.
    frame_class_id: the frame class ID.

Returns:
    (phi, delta, w) in radians, as stored in the kernel; the rotation from
    J2000 to the frame is R3(w) R1(delta) R3(phi).

Raises:
    ValueError: the epoch is not finite or the frame is not in the kernel.
    IndexError: the epoch lies outside the frame's coverage (the note gives
        the epoch and the coverage).
    RuntimeError: the handle is closed or the data cannot be read.)")
        .def(
            "rotation_matrix",
            [](kn::PckKernelHandle& self, double jd_tdb, std::int32_t frame_class_id) {
                const kn::Mat3 r = with_epoch_note(
                    [&] { return without_gil([&] { return self.rotation_matrix(jd_tdb, frame_class_id); }); },
                    [&] { return pck_note(self, jd_tdb, frame_class_id); });
                const auto row = [&](std::size_t i) { return py::make_tuple(r.data[i][0], r.data[i][1], r.data[i][2]); };
                return Rows(py::make_tuple(row(0), row(1), row(2)));
            },
            py::arg("jd_tdb"), py::arg("frame_class_id"), R"(The rotation from J2000 to the frame at an epoch.

Args:
    jd_tdb: epoch, Julian day TDB.
    frame_class_id: the frame class ID.

Returns:
    Three rows of three floats: M = R3(w) R1(delta) R3(phi), which takes a
    J2000 vector to the body-fixed frame (v_body = M v_J2000).

Raises:
    ValueError: the epoch is not finite or the frame is not in the kernel.
    IndexError: the epoch lies outside the frame's coverage (the note gives
        the epoch and the coverage).
    RuntimeError: the handle is closed or the data cannot be read.)")
        .def(
            "close", [](kn::PckKernelHandle& self) { without_gil([&] { self.close(); }); },
            "Close the file; further orientation requests raise RuntimeError.")
        .def(
            "segment_cache_size",
            [](kn::PckKernelHandle& self) { return without_gil([&] { return self.segment_cache_size(); }); },
            "Number of segments now held in the handle's cache.");
}

void register_open_pck_kernel(py::module_& m) {
    m.def(
        "open_pck_kernel",
        [](const FilePath& path) {
            return with_note([&] { return without_gil([&] { return make_handle<kn::PckKernelHandle>(path.value); }); },
                             [&] { return file_note(path); });
        },
        py::arg("path"), R"(Open a binary PCK orientation kernel and read its catalog.

Args:
    path: the kernel file (str or os.PathLike), a NAIF DAF/PCK file with
        type 2 segments (for example moon_pa_de440_200625.bpc from NAIF's
        generic_kernels/pck).

Returns:
    NativePckKernelHandle, open until close() or until released.

Raises:
    RuntimeError: the file cannot be opened or is not a valid PCK file (the
        note gives the path).)");
}

}  // namespace kelda::bindings
