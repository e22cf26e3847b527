// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_houses(py::module_&) {}
void register_primary_directions(py::module_&) {}

}  // namespace kelda::bindings
