// The module initialiser and body. The interpreter-version check, the
// multi-phase definition (sub-interpreters not supported, no free-threading
// declaration) and the "initialization failed" chaining come from pybind11.
#include "bindings/registration.hpp"

using namespace kelda::bindings;

PYBIND11_MODULE(_kelda_native, m) {
    m.doc() = "Kelda Native Backend Forge";
    install_interrupt_hook();

    register_ievaluator(m);
    register_tt_to_tdb_evaluator(m);
    register_penumbral(m);
    register_chebyshev_evaluator(m);
    register_spk_segment_evaluator(m);
    register_spk_kernel_handle(m);
    register_pck_kernel_handle(m);
    register_planetary_evaluator(m);
    register_type13_evaluator(m);  // with LagrangeEvaluator
    register_composite_evaluators(m);
    register_longitude_search_functions(m);
    register_occultations(m);
    register_longitude_search_types(m);  // EventType, SearchResult, SearchPool
    register_vec3_mat3(m);
    register_calendar(m);
    register_leap_seconds(m);
    register_sidereal_time(m);
    register_nutation(m);
    register_avx2_probe(m);
    register_nutation_ready(m);
    register_nutation_epoch_cache(m);
    register_rotation_helpers(m);
    register_frame_bias(m);
    register_houses(m);
    register_primary_directions(m);
    register_interpolation(m);
    register_daf_catalog(m);
    register_open_spk_kernel(m);
    register_open_pck_kernel(m);
    register_spk_payloads(m);  // with load_spk_segment_evaluator between the two readers
    register_root_finders(m);
    register_angular_separation(m);
    register_eclipses(m);  // the finders, then Event
    register_coordinates(m);
    register_topocentric_and_fixed_star_evaluators(m);
    register_spherical_coords(m);
    register_smoothing_spline(m);
    register_sky_plane(m);
    register_max_per_bin_and_point2d(m);
    register_point_cloud(m);
    register_bulk_vectors(m);
    register_physical_visibility(m);
    register_heliacal_event(m);  // HeliacalEvent, arcus_visionis
    register_topocentric_altitude(m);
    register_heliacal_search(m);
    register_mean_obliquity(m);
    register_harmogram(m);

    register_value_records(m);
}
