import os
import shutil
import subprocess
import sys
import textwrap

import pytest

import _kelda_native as kn

# The public surface in registration order.
SURFACE = """
IEvaluator TtToTdbEvaluator PenumbralClearanceScan PenumbralClearanceScanner PenumbralEnvelopeCandidate
penumbral_lawful_azimuth_interval penumbral_envelope_candidates ChebyshevEvaluator SpkSegmentEvaluator
NativeSpkKernelHandle NativePckKernelHandle NativePlanetaryEvaluator Type13Evaluator LagrangeEvaluator
RelativeEvaluator SumEvaluator NegateEvaluator
longitude_difference longitude_difference_batch ecliptic_longitude_batch find_aspects_to_longitude
declination_batch angular_separation find_conjunctions find_aspects find_stations find_ingresses
OccultationEvent find_occultations EventType STATION INGRESS OCCULTATION SearchResult SearchPool Vec3 Mat3
julian_day calendar_from_jd load_naif_lsk jd_utc_to_et_seconds_past_j2000
earth_rotation_angle greenwich_mean_sidereal_time apparent_sidereal_time
set_nutation_2000a_tables nutation_2000a _runtime_avx2_available nutation_2000r06_series_ready NutationEpochCache
rotation_matrix_multiply rotation_matrix_apply apply_aberration_velocity apply_frame_bias
mc_from_armc asc_from_armc vertex_from_armc east_point_from_armc reduce_local_angles calculate_houses_cusps
NativeSpeculumPoint campanus_regio_sin_zenith_distance regiomontanus_pole_height topocentric_pole_height
under_pole_w under_pole_arc_native regiomontanus_under_pole_arc topocentric_under_pole_arc
compute_under_pole_pair_arcs compute_under_pole_arcs_matrix placidian_required_ha placidian_mundane_arc
compute_placidian_pair_arcs compute_placidian_arcs_matrix
horner lagrange_interpolate spk_chebyshev_record spk_chebyshev_record_with_derivative
spk_chebyshev_series_record spk_chebyshev_series_record_with_derivative spk_chebyshev_series_bulk_evaluate
spk_type13_record read_daf_catalog open_spk_kernel open_pck_kernel
read_spk_chebyshev_segment_payload load_spk_segment_evaluator read_spk_type13_segment_payload
brent_root brent_minimize newton_safe find_roots find_extrema solve_light_time
find_solar_eclipses find_lunar_eclipses find_solar_syzygy_candidates find_lunar_syzygy_candidates Event
radec_to_vec3 vec3_to_radec lonlat_to_vec3 vec3_to_lonlat vec3_to_lonlat_signed geodetic_to_cartesian_wgs84
ecliptic_to_equatorial equatorial_to_ecliptic TopocentricEvaluator FixedStarEvaluator
SphericalCoords CubicSmoothingSpline SkyPlaneProjection SkyPlanePaBinMaxima MaxPerBin Point2D LolaPointCloud
normalize_vectors_bulk dot_product_bulk cross_product_bulk project_onto_plane_bulk cartesian_to_spherical_bulk
spherical_to_cartesian_bulk normalize_longitude_bulk bin_by_position_angle select_max_radius_per_bin
lexsort_by_bin_and_radius convex_hull_2d ray_hull_intersection
_PhysicalVisibilityDirectExtinctionKernel _physical_visibility_resolve_response_weights
HeliacalEvent arcus_visionis target_topocentric_altitude find_sun_at_alt
search_heliacal_rising search_heliacal_setting heliacal_signed_elongation mean_obliquity_p03
harmogram_compute_components harmogram_trace_batch harmogram_intensity_components
""".split()

MODULE_DUNDERS = {"__name__", "__doc__", "__package__", "__loader__", "__spec__", "__file__"}


def test_docstring():
    assert kn.__doc__ == "Kelda Native Backend Forge"


def test_names_follow_the_registration_order():
    present = [name for name in vars(kn) if name not in MODULE_DUNDERS]
    unknown = [name for name in present if name not in SURFACE]
    assert unknown == []
    order = list(SURFACE)
    if "longitude_difference" not in present:
        # Until the evaluator form is built, the name is first bound by its Vec3 form.
        order.remove("angular_separation")
        order.insert(order.index("find_solar_eclipses"), "angular_separation")
    assert present == [name for name in order if name in present]


def test_wrong_argument_type_is_a_type_error():
    with pytest.raises(TypeError, match="incompatible function arguments"):
        kn.radec_to_vec3("a", 1.0)


def other_interpreters():
    return [name for name in ("python3.13", "python3.15") if shutil.which(name)]


@pytest.mark.parametrize("interpreter", other_interpreters() or [pytest.param(None, marks=pytest.mark.skip("no other interpreter"))])
def test_other_interpreter_versions_are_refused(interpreter):
    # Lazy binding lets the initialiser run (and refuse) before any symbol of
    # this interpreter's ABI is needed.
    script = textwrap.dedent(
        """
        import importlib.machinery, importlib.util, os, sys
        sys.setdlopenflags(os.RTLD_LAZY)
        loader = importlib.machinery.ExtensionFileLoader("_kelda_native", sys.argv[1])
        spec = importlib.util.spec_from_file_location("_kelda_native", sys.argv[1], loader=loader)
        try:
            importlib.util.module_from_spec(spec)
        except ImportError as error:
            print(str(error))
            print(sys.version)
        """
    )
    result = subprocess.run([interpreter, "-c", script, kn.__file__], capture_output=True, text=True, timeout=60)
    lines = result.stdout.splitlines()
    assert len(lines) == 2, result.stdout + result.stderr
    message, version = lines
    assert not version.startswith("3.14")
    assert message == (
        "Python version mismatch: module was compiled for Python 3.14, "
        "but the interpreter version is incompatible: " + version + "."
    )
