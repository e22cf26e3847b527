// Binary PCK kernels: the open handle answering orientation queries.
#include <string>

#include "bindings/kernel_handles.hpp"
#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/kernels/pck_kernel.hpp"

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

}  // namespace

void register_pck_kernel_handle(py::module_& m) {
    py::class_<kn::PckKernelHandle, std::shared_ptr<kn::PckKernelHandle>>(m, "NativePckKernelHandle")
        .def("catalog", &pck_catalog_dict)
        .def(
            "coverage",
            [](const kn::PckKernelHandle& self, std::int32_t frame_class_id) {
                const auto c = self.coverage(frame_class_id);
                return py::make_tuple(c[0], c[1]);
            },
            py::arg("frame_class_id"))
        .def(
            "euler_angles",
            [](kn::PckKernelHandle& self, double jd_tdb, std::int32_t frame_class_id) {
                const auto a = without_gil([&] { return self.euler_angles(jd_tdb, frame_class_id); });
                return py::make_tuple(a[0], a[1], a[2]);
            },
            py::arg("jd_tdb"), py::arg("frame_class_id"))
        .def(
            "rotation_matrix",
            [](kn::PckKernelHandle& self, double jd_tdb, std::int32_t frame_class_id) {
                const kn::Mat3 r = without_gil([&] { return self.rotation_matrix(jd_tdb, frame_class_id); });
                const auto row = [&](std::size_t i) { return py::make_tuple(r.data[i][0], r.data[i][1], r.data[i][2]); };
                return py::make_tuple(row(0), row(1), row(2));
            },
            py::arg("jd_tdb"), py::arg("frame_class_id"))
        .def("close", [](kn::PckKernelHandle& self) { without_gil([&] { self.close(); }); })
        .def("segment_cache_size",
             [](kn::PckKernelHandle& self) { return without_gil([&] { return self.segment_cache_size(); }); });
}

void register_open_pck_kernel(py::module_& m) {
    m.def("open_pck_kernel", [](const std::string& path) {
        return without_gil([&] { return make_handle<kn::PckKernelHandle>(path); });
    });
}

}  // namespace kelda::bindings
