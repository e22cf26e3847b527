// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_occultations(py::module_&) {}

}  // namespace kelda::bindings
