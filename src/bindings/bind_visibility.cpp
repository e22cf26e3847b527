// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_physical_visibility(py::module_&) {}
void register_heliacal_event(py::module_&) {}
void register_topocentric_altitude(py::module_&) {}
void register_heliacal_search(py::module_&) {}

}  // namespace kelda::bindings
