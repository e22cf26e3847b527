#include "extension/registration.hpp"

namespace kelda::extension {

void register_apparent_evaluator(py::module_& /*m*/) {}

}  // namespace kelda::extension
