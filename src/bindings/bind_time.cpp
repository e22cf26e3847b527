// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_calendar(py::module_&) {}
void register_leap_seconds(py::module_&) {}
void register_sidereal_time(py::module_&) {}
void register_nutation(py::module_&) {}
void register_nutation_ready(py::module_&) {}
void register_nutation_epoch_cache(py::module_&) {}
void register_frame_bias(py::module_&) {}
void register_mean_obliquity(py::module_&) {}

}  // namespace kelda::bindings
