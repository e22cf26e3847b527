// One registration routine per row group of the module's public surface.
// module.cpp calls them in the order in which names must appear in the module.
#pragma once

#include <pybind11/pybind11.h>

namespace kelda::bindings {

namespace py = pybind11;

// interrupt.cpp: lets Ctrl-C stop long native calls (registers no names).
void install_interrupt_hook();

// bind_evaluators.cpp
void register_ievaluator(py::module_& m);
void register_tt_to_tdb_evaluator(py::module_& m);
void register_chebyshev_evaluator(py::module_& m);
void register_type13_evaluator(py::module_& m);
void register_composite_evaluators(py::module_& m);
void register_topocentric_and_fixed_star_evaluators(py::module_& m);
// bind_planetary.cpp
void register_planetary_evaluator(py::module_& m);
// bind_penumbral.cpp
void register_penumbral(py::module_& m);
// bind_spk.cpp
void register_spk_segment_evaluator(py::module_& m);
void register_spk_kernel_handle(py::module_& m);
void register_avx2_probe(py::module_& m);
void register_interpolation(py::module_& m);
void register_open_spk_kernel(py::module_& m);
void register_spk_payloads(py::module_& m);
// bind_pck.cpp
void register_pck_kernel_handle(py::module_& m);
void register_open_pck_kernel(py::module_& m);
// bind_daf.cpp
void register_daf_catalog(py::module_& m);
// bind_longitude_search.cpp
void register_longitude_search_functions(py::module_& m);
void register_longitude_search_types(py::module_& m);
// bind_occultations.cpp
void register_occultations(py::module_& m);
// bind_geometry.cpp
void register_vec3_mat3(py::module_& m);
void register_rotation_helpers(py::module_& m);
void register_angular_separation(py::module_& m);
void register_coordinates(py::module_& m);
// bind_time.cpp
void register_calendar(py::module_& m);
void register_leap_seconds(py::module_& m);
void register_sidereal_time(py::module_& m);
void register_nutation(py::module_& m);
void register_nutation_ready(py::module_& m);
void register_nutation_epoch_cache(py::module_& m);
void register_frame_bias(py::module_& m);
void register_mean_obliquity(py::module_& m);
// bind_houses.cpp
void register_houses(py::module_& m);
void register_primary_directions(py::module_& m);
// bind_roots.cpp
void register_root_finders(py::module_& m);
// bind_eclipses.cpp
void register_eclipses(py::module_& m);
// bind_lola.cpp
void register_spherical_coords(py::module_& m);
void register_sky_plane(py::module_& m);
void register_max_per_bin_and_point2d(py::module_& m);
void register_point_cloud(py::module_& m);
void register_bulk_vectors(py::module_& m);
// bind_spline.cpp
void register_smoothing_spline(py::module_& m);
// bind_visibility.cpp
void register_physical_visibility(py::module_& m);
void register_heliacal_event(py::module_& m);
void register_topocentric_altitude(py::module_& m);
void register_heliacal_search(py::module_& m);
// bind_harmonics.cpp
void register_harmogram(py::module_& m);

// value_records.cpp: pickling, equality and repr of the records registered
// above (registers no names; call it last).
void register_value_records(py::module_& m);

}  // namespace kelda::bindings
