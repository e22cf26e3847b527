#include "extension/registration.hpp"

namespace kelda::extension {

void register_frames(py::module_& /*m*/) {}

}  // namespace kelda::extension
