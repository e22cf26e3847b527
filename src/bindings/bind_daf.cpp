// The DAF catalog as a dict.
#include "bindings/registration.hpp"
#include "bindings/daf_dict.hpp"
#include "bindings/sequences.hpp"
#include "native/kernels/daf.hpp"

namespace kelda::bindings {

namespace kn = kelda::native;

py::dict daf_catalog_dict(const kn::DafCatalog& catalog) {
    py::dict d;
    d["locidw"] = py::str(catalog.locidw);
    d["locfmt"] = py::str(catalog.locfmt);
    d["nd"] = catalog.nd;
    d["ni"] = catalog.ni;
    d["fward"] = catalog.fward;
    d["bward"] = catalog.bward;
    d["free"] = catalog.free;
    d["little_endian"] = catalog.little_endian;
    py::list summaries;
    for (const auto& s : catalog.summaries) {
        py::tuple descriptor(s.doubles.size() + s.ints.size());
        std::size_t k = 0;
        for (double v : s.doubles) descriptor[k++] = py::float_(v);
        for (auto v : s.ints) descriptor[k++] = py::int_(v);
        py::dict entry;
        entry["name"] = py::bytes(s.name);
        entry["descriptor"] = std::move(descriptor);
        summaries.append(std::move(entry));
    }
    d["summaries"] = std::move(summaries);
    return d;
}

void register_daf_catalog(py::module_& m) {
    m.def("read_daf_catalog", [](const std::string& path) {
        const kn::DafCatalog catalog = without_gil([&] { return kn::read_daf_catalog_file(path); });
        return daf_catalog_dict(catalog);
    });
}

}  // namespace kelda::bindings
