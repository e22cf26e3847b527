#include "extension/registration.hpp"

namespace kelda::extension {

void register_arrays(py::module_& /*m*/) {}

}  // namespace kelda::extension
