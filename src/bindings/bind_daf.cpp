// The DAF catalog as a dict.
#include "bindings/daf_dict.hpp"
#include "bindings/notes.hpp"
#include "bindings/registration.hpp"
#include "bindings/sequences.hpp"
#include "native/naif/daf.hpp"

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
    m.def(
        "read_daf_catalog",
        [](const FilePath& path) {
            const kn::DafCatalog catalog =
                with_note([&] { return without_gil([&] { return kn::read_daf_catalog_file(path.value); }); },
                          [&] { return file_note(path); });
            return py::typing::Dict<py::str, py::object>(daf_catalog_dict(catalog));
        },
        py::arg("path"), R"(Read the catalog of a NAIF DAF file (SPK, PCK and other kernels).

Args:
    path: the file (str or os.PathLike); either byte order, including old
        files marked "NAIF/DAF".

Returns:
    dict: "locidw" (the identification word, e.g. "DAF/SPK"), "locfmt"
    ("LTL-IEEE" or "BIG-IEEE"), "nd", "ni", "fward", "bward", "free",
    "little_endian", and "summaries": one {"name": bytes, "descriptor":
    tuple of the ND doubles then the NI ints} per segment, in file order.
    For an SPK file a descriptor is (start_s, end_s, target, centre, frame,
    data_type, start_i, end_i), the epochs in seconds past J2000 TDB.

Raises:
    RuntimeError: the file cannot be read or is not a valid DAF file (the
        note gives the path).)");
}

}  // namespace kelda::bindings
