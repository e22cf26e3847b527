// The dict form of a DAF catalog, shared by read_daf_catalog and the kernel handles.
#pragma once

#include <pybind11/pybind11.h>

#include "native/naif/daf.hpp"

namespace kelda::bindings {

pybind11::dict daf_catalog_dict(const kelda::native::DafCatalog& catalog);

}  // namespace kelda::bindings
