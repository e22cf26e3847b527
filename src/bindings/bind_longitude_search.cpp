// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_longitude_search_functions(py::module_&) {}
void register_longitude_search_types(py::module_&) {}

}  // namespace kelda::bindings
