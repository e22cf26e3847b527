// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_pck_kernel_handle(py::module_&) {}
void register_open_pck_kernel(py::module_&) {}

}  // namespace kelda::bindings
