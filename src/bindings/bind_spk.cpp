// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_spk_segment_evaluator(py::module_&) {}
void register_spk_kernel_handle(py::module_&) {}
void register_avx2_probe(py::module_&) {}
void register_interpolation(py::module_&) {}
void register_open_spk_kernel(py::module_&) {}
void register_spk_payloads(py::module_&) {}

}  // namespace kelda::bindings
