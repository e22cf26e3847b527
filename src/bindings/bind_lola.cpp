// Not yet built: the registration routines of this area register nothing.
#include "bindings/registration.hpp"

namespace kelda::bindings {

void register_spherical_coords(py::module_&) {}
void register_sky_plane(py::module_&) {}
void register_max_per_bin_and_point2d(py::module_&) {}
void register_point_cloud(py::module_&) {}
void register_bulk_vectors(py::module_&) {}

}  // namespace kelda::bindings
