"""
Kelda Native Backend Forge
"""
from __future__ import annotations
import collections.abc
import os
import typing
__all__: list[str] = ['ChebyshevEvaluator', 'CubicSmoothingSpline', 'Event', 'EventType', 'FixedStarEvaluator', 'HeliacalEvent', 'IEvaluator', 'INGRESS', 'LagrangeEvaluator', 'LolaPointCloud', 'Mat3', 'MaxPerBin', 'NativePckKernelHandle', 'NativePlanetaryEvaluator', 'NativeSpeculumPoint', 'NativeSpkKernelHandle', 'NegateEvaluator', 'NutationEpochCache', 'OCCULTATION', 'OccultationEvent', 'PenumbralClearanceScan', 'PenumbralClearanceScanner', 'PenumbralEnvelopeCandidate', 'Point2D', 'RelativeEvaluator', 'STATION', 'SearchPool', 'SearchResult', 'SkyPlanePaBinMaxima', 'SkyPlaneProjection', 'SphericalCoords', 'SpkSegmentEvaluator', 'SumEvaluator', 'TopocentricEvaluator', 'TtToTdbEvaluator', 'Type13Evaluator', 'Vec3', 'angular_separation', 'apparent_sidereal_time', 'apply_aberration_velocity', 'apply_frame_bias', 'arcus_visionis', 'asc_from_armc', 'bin_by_position_angle', 'brent_minimize', 'brent_root', 'calculate_houses_cusps', 'calendar_from_jd', 'campanus_regio_sin_zenith_distance', 'cartesian_to_spherical_bulk', 'compute_placidian_arcs_matrix', 'compute_placidian_pair_arcs', 'compute_under_pole_arcs_matrix', 'compute_under_pole_pair_arcs', 'convex_hull_2d', 'cross_product_bulk', 'declination_batch', 'dot_product_bulk', 'earth_rotation_angle', 'east_point_from_armc', 'ecliptic_longitude_batch', 'ecliptic_to_equatorial', 'equatorial_to_ecliptic', 'find_aspects', 'find_aspects_to_longitude', 'find_conjunctions', 'find_extrema', 'find_ingresses', 'find_lunar_eclipses', 'find_lunar_syzygy_candidates', 'find_occultations', 'find_roots', 'find_solar_eclipses', 'find_solar_syzygy_candidates', 'find_stations', 'find_sun_at_alt', 'geodetic_to_cartesian_wgs84', 'greenwich_mean_sidereal_time', 'harmogram_compute_components', 'harmogram_intensity_components', 'harmogram_trace_batch', 'heliacal_signed_elongation', 'horner', 'jd_utc_to_et_seconds_past_j2000', 'julian_day', 'lagrange_interpolate', 'lexsort_by_bin_and_radius', 'load_naif_lsk', 'load_spk_segment_evaluator', 'longitude_difference', 'longitude_difference_batch', 'lonlat_to_vec3', 'mc_from_armc', 'mean_obliquity_p03', 'newton_safe', 'normalize_longitude_bulk', 'normalize_vectors_bulk', 'nutation_2000a', 'nutation_2000r06_series_ready', 'open_pck_kernel', 'open_spk_kernel', 'penumbral_envelope_candidates', 'penumbral_lawful_azimuth_interval', 'placidian_mundane_arc', 'placidian_required_ha', 'project_onto_plane_bulk', 'radec_to_vec3', 'ray_hull_intersection', 'read_daf_catalog', 'read_spk_chebyshev_segment_payload', 'read_spk_type13_segment_payload', 'reduce_local_angles', 'regiomontanus_pole_height', 'regiomontanus_under_pole_arc', 'rotation_matrix_apply', 'rotation_matrix_multiply', 'search_heliacal_rising', 'search_heliacal_setting', 'select_max_radius_per_bin', 'set_nutation_2000a_tables', 'solve_light_time', 'spherical_to_cartesian_bulk', 'spk_chebyshev_record', 'spk_chebyshev_record_with_derivative', 'spk_chebyshev_series_bulk_evaluate', 'spk_chebyshev_series_record', 'spk_chebyshev_series_record_with_derivative', 'spk_type13_record', 'target_topocentric_altitude', 'topocentric_pole_height', 'topocentric_under_pole_arc', 'under_pole_arc_native', 'under_pole_w', 'vec3_to_lonlat', 'vec3_to_lonlat_signed', 'vec3_to_radec', 'vertex_from_armc']
class IEvaluator:
    """
    Base of every evaluator: maps an epoch to a state.
    
    An evaluator gives the position and velocity of a body at a Julian day. All
    evaluator classes derive from this one and share evaluate and evaluate_batch;
    each keeps the last state it computed, so asking twice for the same epoch is
    cheap. Evaluators are combined with RelativeEvaluator, SumEvaluator,
    NegateEvaluator, TtToTdbEvaluator and TopocentricEvaluator, and passed to the
    searches. Instances come from the subclasses; IEvaluator itself has no
    constructor.
    """
    def evaluate(self, jd: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
        """
        State of the body at one epoch.
        
        Args:
            jd: epoch, Julian day in the evaluator's time scale (TDB for SPK segments
                and the in-memory interpolators, TT for a TtToTdbEvaluator).
        
        Returns:
            [x, y, z, vx, vy, vz]: position in km and velocity in km per day (km per
            second for SPK segments of type 3), in the frame of the source kernel or
            data (normally ICRF/J2000).
        
        Raises:
            ValueError: the epoch is not finite or lies outside the data's coverage
                (the exception's note gives the epoch and, for a segment, its coverage).
            RuntimeError: the source failed (for example a kernel file read error).
        """
    def evaluate_batch(self, jds: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[list[float]]:
        """
        States of the body at many epochs, with the interpreter lock released.
        
        Args:
            jds: epochs, Julian days in the evaluator's time scale, any sequence of
                numbers; an empty sequence gives an empty list.
        
        Returns:
            One list per epoch, in input order, each
            [x, y, z, vx, vy, vz]: position in km and velocity in km per day (km per
            second for SPK segments of type 3), in the frame of the source kernel or
            data (normally ICRF/J2000).
        
        Raises:
            ValueError: an epoch is not finite or lies outside the data's coverage.
        """
class TtToTdbEvaluator(IEvaluator):
    """
    An evaluator taking TT epochs over one that takes TDB epochs.
    """
    @staticmethod
    def convert(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> float:
        """
        TDB Julian day of a TT Julian day.
        
        Uses the NAIF leap-second kernel's fixed constants (K = 1.657e-3 s,
        EB = 1.671e-2); no loaded kernel is needed.
        
        Args:
            jd_tt: epoch, Julian day TT.
        
        Returns:
            The same instant as a Julian day TDB.
        
        Raises:
            ValueError: jd_tt is not finite.
            RuntimeError: the fixed-point iteration did not converge.
        """
    def __init__(self, raw_tdb_evaluator: IEvaluator) -> None:
        """
        Wrap a TDB evaluator so that it accepts TT.
        
        Args:
            raw_tdb_evaluator: an IEvaluator whose epochs are Julian days TDB.
        
        Raises:
            ValueError: raw_tdb_evaluator is None.
        """
class PenumbralClearanceScan:
    """
    Result of PenumbralClearanceScanner.scan (read-only; pickles and compares by value).
    """
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __hash__(self) -> int:
        """
        Hash of the field values.
        """
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def local_maximum_brackets(self) -> list[tuple[float, float, float]]:
        """
        (previous, middle, next) epochs around each sampled local maximum of the clearance.
        """
    @property
    def sampled_maximum(self) -> float:
        """
        Largest sampled clearance of the site inside the penumbral cone, km.
        """
class PenumbralClearanceScanner:
    """
    Clearance of ground sites inside a solar eclipse's penumbral cone over fixed epochs.
    
    The clearance of a point is the cone's radius at the point's distance along
    the axis minus the point's distance from the axis (km; positive inside).
    """
    def __init__(self, epochs: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], shadow_rows: collections.abc.Sequence[typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"]]) -> None:
        """
        Build a scanner over a series of epochs.
        
        Args:
            epochs: at least three strictly increasing finite epochs (Julian days).
            shadow_rows: one row per epoch, each an 8-float shadow row: axis point P (km, ITRF), unit axis
                direction D, radius k1 at P (km), radius slope k2 (km per km).
        
        Raises:
            ValueError: the epochs or rows are invalid or differ in number.
        """
    def scan(self, site_xyz_itrf_km: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(3)"], witness_epoch: typing.SupportsFloat | typing.SupportsIndex, witness_shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"]) -> PenumbralClearanceScan:
        """
        Clearance of one site over the scanner's epochs, with the interpreter lock released.
        
        Args:
            site_xyz_itrf_km: the site, ITRF Cartesian km.
            witness_epoch: an extra epoch (Julian day) sampled with the others.
            witness_shadow_row: its an 8-float shadow row: axis point P (km, ITRF), unit axis
                direction D, radius k1 at P (km), radius slope k2 (km per km).
        
        Returns:
            PenumbralClearanceScan.
        
        Raises:
            ValueError: the site or witness is invalid.
        """
    @property
    def size(self) -> int:
        """
        Number of epochs.
        """
class PenumbralEnvelopeCandidate:
    """
    A point of the penumbra's edge on the WGS-84 ellipsoid (read-only; pickles and compares by value).
    """
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __hash__(self) -> int:
        """
        Hash of the field values.
        """
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def azimuth_rad(self) -> float:
        """
        Azimuth of the cone generator about the axis, radians in [0, 2 pi).
        """
    @property
    def latitude_deg(self) -> float:
        """
        Geodetic latitude, degrees.
        """
    @property
    def longitude_deg(self) -> float:
        """
        Longitude, degrees in [-180, 180).
        """
    @property
    def signed_half_chord_sq_km2(self) -> float:
        """
        |G|^2 w of the generator, km^2: positive where it crosses the ellipsoid, 0 grazing, negative missing.
        """
    @property
    def xyz_itrf_km(self) -> typing.Annotated[list[float], "FixedSize(3)"]:
        """
        The ground point, ITRF km.
        """
class ChebyshevEvaluator(IEvaluator):
    """
    An evaluator over Chebyshev records held in memory (SPK type 2 layout).
    """
    def __init__(self, init: typing.SupportsFloat | typing.SupportsIndex, intlen: typing.SupportsFloat | typing.SupportsIndex, record_count: typing.SupportsInt | typing.SupportsIndex, component_count: typing.SupportsInt | typing.SupportsIndex, coefficient_count: typing.SupportsInt | typing.SupportsIndex, coefficients: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        """
        Build an evaluator over equal-length Chebyshev records.
        
        Args:
            init: start of the first record, seconds past J2000 TDB.
            intlen: length of one record, seconds.
            record_count: number of records.
            component_count: components per record (3 for positions).
            coefficient_count: coefficients per component.
            coefficients: record_count * component_count * coefficient_count floats,
                record by record, component by component, each component's
                coefficients in descending degree (highest first, T0 last).
        
        The evaluator takes Julian days TDB and returns km and km per day.
        
        Raises:
            ValueError: the sizes or the coefficients are inconsistent or not finite.
        """
class SpkSegmentEvaluator(IEvaluator):
    """
    One SPK segment loaded into memory (types 2, 3 and 13), as an evaluator.
    
    Obtained from NativeSpkKernelHandle.load_segment_evaluator or
    load_spk_segment_evaluator; it keeps working after the handle is closed.
    Epochs are Julian days TDB; positions are km relative to the segment's
    centre in its frame.
    """
    def position(self, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> list[float]:
        """
        Position at an epoch.
        
        Args:
            jd: epoch, Julian day TDB (or its first part).
            jd2: second part of the epoch, days; the epoch is jd + jd2.
        
        Returns:
            [x, y, z] in km.
        
        Raises:
            ValueError: the epoch lies outside the segment's coverage (the note
                gives the epoch and the coverage).
        """
    def position_and_velocity(self, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> tuple[list[float], list[float]]:
        """
        Position and velocity at an epoch.
        
        Args:
            jd: epoch, Julian day TDB (or its first part).
            jd2: second part of the epoch, days; the epoch is jd + jd2.
        
        Returns:
            ([x, y, z] in km, [vx, vy, vz] in km per day for segments of types 2 and 13, km per second for type 3).
        
        Raises:
            ValueError: the epoch lies outside the segment's coverage (the note
                gives the epoch and the coverage).
        """
class NativeSpkKernelHandle:
    """
    An open SPK kernel file.
    
    Made by open_spk_kernel. A segment is named by its start and end word
    addresses and its data type, the last three integers of its descriptor in
    catalog()["summaries"]. Segments are read on first use and kept in a cache of
    KELDA_NATIVE_SEGMENT_CACHE_MAX segments (default 16). The file stays open
    until close() or until the last reference goes; it is safe to use from
    several threads.
    """
    def batch_segment_position_and_velocity(self, specs: collections.abc.Iterable[typing.Any], jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> list[tuple[list[float], list[float]]]:
        """
        Position and velocity of several segments at one epoch.
        
        Args:
            specs: iterable of (start_i, end_i, data_type) segment names.
            jd: epoch, Julian day TDB (or its first part).
            jd2: second part of the epoch, days; the epoch is jd + jd2.
        
        Returns:
            One ([x, y, z] km, [vx, vy, vz]) per spec, in order; velocities in km per day for segments of types 2 and 13, km per second for type 3.
        
        Raises:
            RuntimeError: a spec is not three items, the handle is closed or a
                segment cannot be read.
            ValueError: the epoch lies outside a segment's coverage.
        """
    def batch_segment_position_requests(self, requests: collections.abc.Iterable[typing.Any]) -> list[list[float]]:
        """
        Positions of many (segment, epoch) requests.
        
        Args:
            requests: iterable of (start_i, end_i, data_type, jd) or
                (start_i, end_i, data_type, jd, jd2); epochs are Julian days TDB,
                the epoch being jd + jd2.
        
        Returns:
            One [x, y, z] in km per request, in order.
        
        Raises:
            RuntimeError: a request is not four or five items, the handle is closed
                or a segment cannot be read.
            ValueError: an epoch lies outside its segment's coverage.
        """
    def catalog(self) -> dict[typing.Any, typing.Any]:
        """
        The file's DAF catalog, as read_daf_catalog returns it.
        
        Returns:
            dict with "locidw", "locfmt", "nd", "ni", "fward", "bward", "free",
            "little_endian" and "summaries" (a list of {"name": bytes,
            "descriptor": (start_s, end_s, target, centre, frame, data_type,
            start_i, end_i)}); start_s and end_s are seconds past J2000 TDB.
        """
    def close(self) -> None:
        """
        Close the file. Evaluators already obtained keep working; further segment reads raise RuntimeError.
        """
    def load_segment_evaluator(self, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, data_type: typing.SupportsInt | typing.SupportsIndex) -> SpkSegmentEvaluator:
        """
        The segment as an evaluator, cached or newly read.
        
        Args:
            start_i: initial word address of the segment's data (descriptor).
            end_i: final word address of the segment's data (descriptor).
            data_type: SPK data type: 2, 3 or 13.
        
        Returns:
            SpkSegmentEvaluator (epochs JD TDB, km).
        
        Raises:
            RuntimeError: the handle is closed, the segment is not in the catalog
                or its data cannot be read.
        """
    def segment_cache_limit(self) -> int:
        """
        Most segments the cache keeps (KELDA_NATIVE_SEGMENT_CACHE_MAX when the handle was opened; 0: no cache).
        """
    def segment_cache_size(self) -> int:
        """
        Number of segments now held in the handle's cache.
        """
    def segment_position(self, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, data_type: typing.SupportsInt | typing.SupportsIndex, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> list[float]:
        """
        Position from one segment at an epoch.
        
        Args:
            start_i, end_i, data_type: the segment, as in its descriptor.
            jd: epoch, Julian day TDB (or its first part).
            jd2: second part of the epoch, days; the epoch is jd + jd2.
        
        Returns:
            [x, y, z] in km relative to the segment's centre.
        
        Raises:
            ValueError: the epoch lies outside the segment's coverage (the note
                gives the epoch and the coverage).
            RuntimeError: the handle is closed or the segment cannot be read.
        """
    def segment_position_and_velocity(self, start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, data_type: typing.SupportsInt | typing.SupportsIndex, jd: typing.SupportsFloat | typing.SupportsIndex, jd2: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> tuple[list[float], list[float]]:
        """
        Position and velocity from one segment at an epoch.
        
        Args:
            start_i, end_i, data_type: the segment, as in its descriptor.
            jd: epoch, Julian day TDB (or its first part).
            jd2: second part of the epoch, days; the epoch is jd + jd2.
        
        Returns:
            ([x, y, z] km, [vx, vy, vz] in km per day for segments of types 2 and 13, km per second for type 3).
        
        Raises:
            ValueError: the epoch lies outside the segment's coverage (the note
                gives the epoch and the coverage).
            RuntimeError: the handle is closed or the segment cannot be read.
        """
class NativePckKernelHandle:
    """
    An open binary PCK orientation kernel (type 2 segments).
    
    Made by open_pck_kernel. Answers the orientation of a body-fixed frame (for
    example the Moon's principal-axis frame, class ID 31006, or the Earth's
    ITRF93, 3000) relative to J2000 at epochs in JD TDB. The file stays open until
    close() or until the last reference goes; it is safe to use from several
    threads.
    """
    def catalog(self) -> dict[typing.Any, typing.Any]:
        """
        The file's catalog.
        
        Returns:
            dict with "locidw", "locfmt", "nd", "ni", "little_endian" and
            "summaries" (a list of {"name": bytes, "descriptor": (start_s, end_s,
            frame_class_id, inertial_frame, data_type, start_address,
            end_address)}); start_s and end_s are seconds past J2000 TDB.
        """
    def close(self) -> None:
        """
        Close the file; further orientation requests raise RuntimeError.
        """
    def coverage(self, frame_class_id: typing.SupportsInt | typing.SupportsIndex) -> tuple[float, float]:
        """
        The span covered for a frame.
        
        Args:
            frame_class_id: the frame class ID, as in the descriptors.
        
        Returns:
            (first, last): Julian days TDB.
        
        Raises:
            ValueError: the frame is not in the kernel.
        """
    def euler_angles(self, jd_tdb: typing.SupportsFloat | typing.SupportsIndex, frame_class_id: typing.SupportsInt | typing.SupportsIndex) -> tuple[float, float, float]:
        """
        The frame's Euler angles at an epoch.
        
        Args:
            jd_tdb: epoch, Julian day TDB.
            frame_class_id: the frame class ID.
        
        Returns:
            (phi, delta, w) in radians, as stored in the kernel; the rotation from
            J2000 to the frame is R3(w) R1(delta) R3(phi).
        
        Raises:
            ValueError: the epoch is not finite or the frame is not in the kernel.
            IndexError: the epoch lies outside the frame's coverage (the note gives
                the epoch and the coverage).
            RuntimeError: the handle is closed or the data cannot be read.
        """
    def rotation_matrix(self, jd_tdb: typing.SupportsFloat | typing.SupportsIndex, frame_class_id: typing.SupportsInt | typing.SupportsIndex) -> tuple[tuple[float, float, float], tuple[float, float, float], tuple[float, float, float]]:
        """
        The rotation from J2000 to the frame at an epoch.
        
        Args:
            jd_tdb: epoch, Julian day TDB.
            frame_class_id: the frame class ID.
        
        Returns:
            Three rows of three floats: M = R3(w) R1(delta) R3(phi), which takes a
            J2000 vector to the body-fixed frame (v_body = M v_J2000).
        
        Raises:
            ValueError: the epoch is not finite or the frame is not in the kernel.
            IndexError: the epoch lies outside the frame's coverage (the note gives
                the epoch and the coverage).
            RuntimeError: the handle is closed or the data cannot be read.
        """
    def segment_cache_size(self) -> int:
        """
        Number of segments now held in the handle's cache.
        """
class NativePlanetaryEvaluator:
    """
    Apparent geocentric ecliptic positions of many bodies in one call.
    
    Reads segments through an SPK kernel handle, routing each body through the
    segments named by its route (light time, aberration and the caller's
    precession-nutation matrix applied), and keeps the segments it has fetched.
    """
    def __init__(self, handle: NativeSpkKernelHandle) -> None:
        """
        Build an evaluator reading through an open SPK kernel.
        
        Args:
            handle: a NativeSpkKernelHandle (kept alive by the evaluator).
        
        Raises:
            RuntimeError: handle is None.
        """
    def evaluate_all_planets_apparent_geocentric_ecliptic(self, bodies: collections.abc.Sequence[str], public_specs: collections.abc.Iterable[typing.Any], body_specs: dict[typing.Any, typing.Any], epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rotation_matrix: typing.Any) -> list[typing.Any]:
        """
        Apparent geocentric ecliptic positions at one epoch.
        
        Args:
            bodies: body names, in the order wanted.
            public_specs: segments shared by every route, each (start_i, end_i,
                data_type) from the kernel's catalog.
            body_specs: dict from body name to its route's segments, as above.
            epoch_tdb: epoch, Julian day TDB.
            obliquity_deg: obliquity of the ecliptic of date, degrees.
            rotation_matrix: 3 x 3 precession-nutation matrix, J2000 to true
                equator of date, row-major.
        
        Returns:
            One (name, longitude_deg in [0, 360), latitude_deg, distance_km,
            speed_deg_per_day, retrograde) per body, in the order of bodies; the
            speed is 0.0 here.
        
        Raises:
            RuntimeError: a spec is not three integers, a body has no route, the
                kernel is closed or a segment cannot be read.
            ValueError: the epoch lies outside a segment's coverage.
        """
    def evaluate_all_planets_apparent_with_speed(self, bodies: collections.abc.Sequence[str], public_specs: collections.abc.Iterable[typing.Any], body_specs: dict[typing.Any, typing.Any], epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rotation_matrix: typing.Any, rate_step_days: typing.SupportsFloat | typing.SupportsIndex, rate_minus_epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, rate_minus_obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rate_minus_rotation_matrix: typing.Any, rate_plus_epoch_tdb: typing.SupportsFloat | typing.SupportsIndex, rate_plus_obliquity_deg: typing.SupportsFloat | typing.SupportsIndex, rate_plus_rotation_matrix: typing.Any) -> list[typing.Any]:
        """
        Apparent geocentric ecliptic positions and longitude speeds at one epoch.
        
        As evaluate_all_planets_apparent_geocentric_ecliptic, with the speed from a
        central difference over two further frames.
        
        Args:
            bodies, public_specs, body_specs, epoch_tdb, obliquity_deg,
                rotation_matrix: as for the positions.
            rate_step_days: the time between the two rate frames, days.
            rate_minus_epoch_tdb, rate_minus_obliquity_deg,
                rate_minus_rotation_matrix: the earlier frame (JD TDB, degrees, matrix).
            rate_plus_epoch_tdb, rate_plus_obliquity_deg,
                rate_plus_rotation_matrix: the later frame.
        
        Returns:
            One (name, longitude_deg, latitude_deg, distance_km,
            speed_deg_per_day, retrograde) per body; retrograde is speed < 0.
        
        Raises:
            RuntimeError: a spec is not three integers, a body has no route, the
                kernel is closed or a segment cannot be read.
            ValueError: an epoch lies outside a segment's coverage.
        """
class Type13Evaluator(IEvaluator):
    """
    An evaluator interpolating tabulated states with Hermite polynomials (SPK type 13); also LagrangeEvaluator.
    """
    def __init__(self, epochs_jd: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], states: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], window_size: typing.SupportsInt | typing.SupportsIndex) -> None:
        """
        Build an evaluator over tabulated states.
        
        Args:
            epochs_jd: N strictly increasing epochs, Julian days TDB.
            states: 6 * N floats: all x (km), then all y, z, vx, vy, vz (km per
                day), each block in epoch order, as in an SPK type 13 payload.
            window_size: number of states used around each epoch (at least 2, at
                most N).
        
        Raises:
            ValueError: the epochs, states or window size are inconsistent.
        """
class RelativeEvaluator(IEvaluator):
    """
    The state of one evaluator relative to another: first - second.
    """
    def __init__(self, first: IEvaluator, second: IEvaluator) -> None:
        """
        Evaluator of first - second, component by component.
        
        Args:
            first: the body, an IEvaluator.
            second: the origin, an IEvaluator with the same time scale and units
                (for example the Earth, to get a geocentric Moon).
        
        Raises:
            ValueError: an operand is None.
        """
class SumEvaluator(IEvaluator):
    """
    The sum of two evaluators' states: first + second.
    """
    def __init__(self, first: IEvaluator, second: IEvaluator) -> None:
        """
        Evaluator of first + second, component by component.
        
        Args:
            first: an IEvaluator (for example a barycentre).
            second: an IEvaluator with the same time scale and units (for example a
                body relative to that barycentre).
        
        Raises:
            ValueError: an operand is None.
        """
class NegateEvaluator(IEvaluator):
    """
    The opposite of an evaluator's state: -source.
    """
    def __init__(self, source: IEvaluator) -> None:
        """
        Evaluator of -source.
        
        Args:
            source: an IEvaluator.
        
        Raises:
            ValueError: an operand is None.
        """
class OccultationEvent:
    """
    One occultation found by find_occultations (read-only; pickles and compares by value).
    """
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __hash__(self) -> int:
        """
        Hash of the field values.
        """
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def is_total(self) -> bool:
        """
        Whether at t_mid one disk lies wholly inside the other.
        """
    @property
    def separation_min(self) -> float:
        """
        Separation of the centres at t_mid, degrees.
        """
    @property
    def t_end(self) -> float:
        """
        Last contact, Julian day; t_mid when not found.
        """
    @property
    def t_mid(self) -> float:
        """
        Epoch of the minimum separation, Julian day in the evaluators' time scale.
        """
    @property
    def t_start(self) -> float:
        """
        First contact, Julian day; t_mid when not found.
        """
class EventType:
    """
    Kind of a SearchPool result: STATION, INGRESS or OCCULTATION.
    
    Members:
    
      STATION
    
      INGRESS
    
      OCCULTATION
    """
    INGRESS: typing.ClassVar[EventType]
    OCCULTATION: typing.ClassVar[EventType]
    STATION: typing.ClassVar[EventType]
    __members__: typing.ClassVar[dict[str, EventType]]
    @typing.overload
    def __eq__(self, other: EventType) -> bool:
        ...
    @typing.overload
    def __eq__(self, other: typing.Any) -> bool:
        ...
    def __getstate__(self) -> int:
        ...
    def __hash__(self) -> int:
        ...
    def __index__(self) -> int:
        ...
    def __init__(self, value: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __int__(self) -> int:
        ...
    @typing.overload
    def __ne__(self, other: EventType) -> bool:
        ...
    @typing.overload
    def __ne__(self, other: typing.Any) -> bool:
        ...
    def __repr__(self) -> str:
        ...
    def __setstate__(self, state: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def __str__(self) -> str:
        ...
    @property
    def name(self) -> str:
        ...
    @property
    def value(self) -> int:
        ...
class SearchResult:
    """
    One event found by SearchPool.run (read-only; pickles and compares by value).
    """
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __hash__(self) -> int:
        """
        Hash of the field values.
        """
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def description(self) -> str:
        """
        "STATION", "INGRESS" or "OCCULTATION".
        """
    @property
    def jd(self) -> float:
        """
        Epoch of the event (an occultation's mid-time), Julian day in the evaluators' time scale.
        """
    @property
    def type(self) -> EventType:
        """
        EventType of the event.
        """
    @property
    def value(self) -> float:
        """
        An occultation's minimum separation in degrees, else 0.
        """
class SearchPool:
    """
    A batch of station, ingress and occultation searches run over one interval.
    
    Add tasks, then call run(a, b, dt); the tasks run one after another with the
    interpreter lock released, and their results come back merged by epoch.
    """
    def __init__(self) -> None:
        """
        An empty pool.
        """
    def add_ingress_task(self, body: IEvaluator, observer: IEvaluator) -> None:
        """
        Add a search for the sign ingresses of body seen from observer (IEvaluators).
        
        Raises:
            ValueError: an evaluator is None.
        """
    def add_occultation_task(self, target1: IEvaluator, r1_km: typing.SupportsFloat | typing.SupportsIndex, target2: IEvaluator, r2_km: typing.SupportsFloat | typing.SupportsIndex, observer: IEvaluator) -> None:
        """
        Add an occultation search (see find_occultations).
        
        Args:
            target1, target2: IEvaluators of the two bodies.
            r1_km, r2_km: their radii, km.
            observer: IEvaluator of the observer.
        
        Raises:
            ValueError: an evaluator is None.
        """
    def add_station_task(self, body: IEvaluator, observer: IEvaluator) -> None:
        """
        Add a search for the stations of body seen from observer (IEvaluators).
        
        Raises:
            ValueError: an evaluator is None.
        """
    def run(self, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex = 0.5) -> list[SearchResult]:
        """
        Run every task over [a, b], with the interpreter lock released.
        
        Args:
            a, b: the interval, Julian days in the evaluators' time scale (TT).
            dt: scan step, days.
        
        Returns:
            list of SearchResult, sorted by jd.
        
        Raises:
            ValueError: the interval or step is invalid, or an epoch is refused.
            RuntimeError: a task's evaluator or search failed.
        """
class Vec3:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __init__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, arg1: typing.SupportsFloat | typing.SupportsIndex, arg2: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    def norm(self) -> float:
        ...
    def unit(self) -> Vec3:
        ...
    @property
    def x(self) -> float:
        ...
    @x.setter
    def x(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def y(self) -> float:
        ...
    @y.setter
    def y(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def z(self) -> float:
        ...
    @z.setter
    def z(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class Mat3:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    @staticmethod
    def compose(arg0: Mat3, arg1: Mat3) -> Mat3:
        ...
    @staticmethod
    def identity() -> Mat3:
        ...
    @staticmethod
    def mul_mat(arg0: Mat3, arg1: Mat3) -> Mat3:
        ...
    @staticmethod
    def mul_vec(arg0: Mat3, arg1: Vec3) -> Vec3:
        ...
    @staticmethod
    def rot_x(arg0: typing.SupportsFloat | typing.SupportsIndex) -> Mat3:
        ...
    @staticmethod
    def rot_y(arg0: typing.SupportsFloat | typing.SupportsIndex) -> Mat3:
        ...
    @staticmethod
    def rot_z(arg0: typing.SupportsFloat | typing.SupportsIndex) -> Mat3:
        ...
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: typing.Annotated[collections.abc.Sequence[typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(3)"]], "FixedSize(3)"]) -> None:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    def determinant(self) -> float:
        ...
    def inverse(self) -> Mat3:
        ...
    def is_orthonormal(self, epsilon: typing.SupportsFloat | typing.SupportsIndex = 1e-12) -> bool:
        ...
    def orthonormalize(self) -> Mat3:
        ...
    def transpose(self) -> Mat3:
        ...
    @property
    def data(self) -> list[typing.Any]:
        ...
    @data.setter
    def data(self, arg1: typing.Annotated[collections.abc.Sequence[typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(3)"]], "FixedSize(3)"]) -> None:
        ...
class NutationEpochCache:
    def __init__(self) -> None:
        ...
    @property
    def size(self) -> int:
        ...
class NativeSpeculumPoint:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    is_eastern: bool
    name: str
    upper: bool
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __init__(self, name: str = '', lon: typing.SupportsFloat | typing.SupportsIndex = 0.0, lat: typing.SupportsFloat | typing.SupportsIndex = 0.0, ra: typing.SupportsFloat | typing.SupportsIndex = 0.0, dec: typing.SupportsFloat | typing.SupportsIndex = 0.0, ha: typing.SupportsFloat | typing.SupportsIndex = 0.0, dsa: typing.SupportsFloat | typing.SupportsIndex = 0.0, nsa: typing.SupportsFloat | typing.SupportsIndex = 0.0, upper: bool = True, f: typing.SupportsFloat | typing.SupportsIndex = 0.0, is_eastern: bool = False) -> None:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def dec(self) -> float:
        ...
    @dec.setter
    def dec(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def dsa(self) -> float:
        ...
    @dsa.setter
    def dsa(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def f(self) -> float:
        ...
    @f.setter
    def f(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def ha(self) -> float:
        ...
    @ha.setter
    def ha(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def lat(self) -> float:
        ...
    @lat.setter
    def lat(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def lon(self) -> float:
        ...
    @lon.setter
    def lon(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def nsa(self) -> float:
        ...
    @nsa.setter
    def nsa(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def ra(self) -> float:
        ...
    @ra.setter
    def ra(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class Event:
    """
    An eclipse found by find_solar_eclipses or find_lunar_eclipses (pickles and compares by value).
    """
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def description(self) -> str:
        """
        Free text; empty from the finders.
        """
    @description.setter
    def description(self, arg0: str) -> None:
        ...
    @property
    def t_end(self) -> float:
        """
        Last contact, Julian day; t_mid when not found.
        """
    @t_end.setter
    def t_end(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def t_mid(self) -> float:
        """
        Epoch of minimum separation, Julian day in the evaluators' time scale.
        """
    @t_mid.setter
    def t_mid(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def t_start(self) -> float:
        """
        First contact, Julian day; t_mid when not found.
        """
    @t_start.setter
    def t_start(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def type(self) -> str:
        """
        "Solar Eclipse" or "Lunar Eclipse".
        """
    @type.setter
    def type(self, arg0: str) -> None:
        ...
    @property
    def value(self) -> float:
        """
        Minimum separation, degrees: Sun-Moon (solar) or Moon-antisolar point (lunar).
        """
    @value.setter
    def value(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class TopocentricEvaluator(IEvaluator):
    """
    A geocentric evaluator seen from a site on the Earth's surface.
    """
    def __init__(self, target: IEvaluator, latitude_deg: typing.SupportsFloat | typing.SupportsIndex, longitude_deg: typing.SupportsFloat | typing.SupportsIndex, height_m: typing.SupportsFloat | typing.SupportsIndex) -> None:
        """
        Shift a geocentric evaluator to an observer.
        
        The site on the WGS-84 ellipsoid is rotated by the mean sidereal time of the
        epoch taken as UT; the target must give km and km per day.
        
        Args:
            target: a geocentric IEvaluator.
            latitude_deg: geodetic latitude, degrees, north positive.
            longitude_deg: longitude, degrees, east positive.
            height_m: height above the ellipsoid, metres.
        
        Raises:
            ValueError: target is None.
        """
class FixedStarEvaluator(IEvaluator):
    """
    A catalogue star as an evaluator: position from J2000 data and proper motion.
    """
    def __init__(self, ra_deg: typing.SupportsFloat | typing.SupportsIndex, dec_deg: typing.SupportsFloat | typing.SupportsIndex, pmra_mas: typing.SupportsFloat | typing.SupportsIndex, pmdec_mas: typing.SupportsFloat | typing.SupportsIndex, parallax: typing.SupportsFloat | typing.SupportsIndex, rv: typing.SupportsFloat | typing.SupportsIndex) -> None:
        """
        Build an evaluator of a star from its J2000.0 catalogue entry.
        
        The position (km, zero velocity) moves linearly with the proper motion and
        radial velocity from J2000.0; a parallax of 1e-9 mas or less puts the star
        at a very large fixed distance.
        
        Args:
            ra_deg: right ascension at J2000.0, degrees.
            dec_deg: declination at J2000.0, degrees.
            pmra_mas: proper motion in right ascension times cos(dec), mas per year.
            pmdec_mas: proper motion in declination, mas per year.
            parallax: parallax, milliarcseconds.
            rv: radial velocity, km per second (positive receding).
        """
class SphericalCoords:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def lat_deg(self) -> list[float]:
        ...
    @lat_deg.setter
    def lat_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def lon_deg(self) -> list[float]:
        ...
    @lon_deg.setter
    def lon_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def radius_km(self) -> list[float]:
        ...
    @radius_km.setter
    def radius_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class CubicSmoothingSpline:
    def __init__(self, x: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], y: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], p: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    def evaluate(self, target: typing.SupportsFloat | typing.SupportsIndex) -> float:
        ...
    def get_M(self) -> list[float]:
        ...
    def get_knots(self) -> list[float]:
        ...
    def get_y_hat(self) -> list[float]:
        ...
class SkyPlaneProjection:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def east_km(self) -> list[float]:
        ...
    @east_km.setter
    def east_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def north_km(self) -> list[float]:
        ...
    @north_km.setter
    def north_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def pa_deg(self) -> list[float]:
        ...
    @pa_deg.setter
    def pa_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def radius_km(self) -> list[float]:
        ...
    @radius_km.setter
    def radius_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class SkyPlanePaBinMaxima:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def admitted_source_point_count(self) -> int:
        ...
    @admitted_source_point_count.setter
    def admitted_source_point_count(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    @property
    def bin_centers_unwrapped_deg(self) -> list[float]:
        ...
    @bin_centers_unwrapped_deg.setter
    def bin_centers_unwrapped_deg(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    @property
    def bin_count(self) -> int:
        ...
    @bin_count.setter
    def bin_count(self, arg0: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    @property
    def bin_indices(self) -> list[int]:
        ...
    @bin_indices.setter
    def bin_indices(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def point_indices(self) -> list[int]:
        ...
    @point_indices.setter
    def point_indices(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def radii_km(self) -> list[float]:
        ...
    @radii_km.setter
    def radii_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class MaxPerBin:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def bins(self) -> list[int]:
        ...
    @bins.setter
    def bins(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def point_indices(self) -> list[int]:
        ...
    @point_indices.setter
    def point_indices(self, arg0: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex]) -> None:
        ...
    @property
    def radii_km(self) -> list[float]:
        ...
    @radii_km.setter
    def radii_km(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
class Point2D:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __init__(self, arg0: typing.SupportsFloat | typing.SupportsIndex, arg1: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def x(self) -> float:
        ...
    @x.setter
    def x(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
    @property
    def y(self) -> float:
        ...
    @y.setter
    def y(self, arg0: typing.SupportsFloat | typing.SupportsIndex) -> None:
        ...
class LolaPointCloud:
    __hash__: typing.ClassVar[None]  # type: ignore[assignment]
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a point cloud with the same coordinates in the same order.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    @typing.overload
    def __init__(self) -> None:
        ...
    @typing.overload
    def __init__(self, arg0: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], arg1: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], arg2: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> None:
        ...
    def __repr__(self) -> str:
        """
        The cloud's size, and its coordinates (km) when it holds ten points or fewer.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    def filter_by_position_angle(self, arg0: Vec3, arg1: Vec3, arg2: typing.SupportsFloat | typing.SupportsIndex, arg3: typing.SupportsFloat | typing.SupportsIndex) -> LolaPointCloud:
        ...
    def filter_by_radius(self, arg0: Vec3, arg1: Vec3, arg2: typing.SupportsFloat | typing.SupportsIndex) -> LolaPointCloud:
        ...
    def filter_by_visibility(self, arg0: Vec3) -> LolaPointCloud:
        ...
    def filter_combined(self, arg0: Vec3, arg1: Vec3, arg2: Vec3, arg3: typing.SupportsFloat | typing.SupportsIndex, arg4: typing.SupportsFloat | typing.SupportsIndex, arg5: typing.SupportsFloat | typing.SupportsIndex) -> LolaPointCloud:
        ...
    def get_x(self) -> list[float]:
        ...
    def get_y(self) -> list[float]:
        ...
    def get_z(self) -> list[float]:
        ...
    def project_max_radius_per_pa_bin(self, observer_dir: Vec3, sky_east: Vec3, sky_north: Vec3, pa_lower_unwrapped_deg: typing.SupportsFloat | typing.SupportsIndex, pa_upper_unwrapped_deg: typing.SupportsFloat | typing.SupportsIndex, bin_width_deg: typing.SupportsFloat | typing.SupportsIndex, observer_distance_km: typing.SupportsFloat | typing.SupportsIndex = ..., raw_radius_min_km: typing.SupportsFloat | typing.SupportsIndex | None = None, raw_radius_max_km: typing.SupportsFloat | typing.SupportsIndex | None = None) -> SkyPlanePaBinMaxima:
        ...
    def project_to_sky_plane(self, observer_dir: Vec3, sky_east: Vec3, sky_north: Vec3, observer_distance_km: typing.SupportsFloat | typing.SupportsIndex = ...) -> SkyPlaneProjection:
        ...
    def size(self) -> int:
        ...
    def to_spherical(self) -> SphericalCoords:
        ...
    def x_data(self) -> int:
        ...
    def y_data(self) -> int:
        ...
    def z_data(self) -> int:
        ...
class _PhysicalVisibilityDirectExtinctionKernel:
    def __init__(self, extinction_magnitude: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], spectral_bin_count: typing.SupportsInt | typing.SupportsIndex) -> None:
        ...
    def interpolate(self, low: typing.SupportsInt | typing.SupportsIndex, high: typing.SupportsInt | typing.SupportsIndex, fraction: typing.SupportsFloat | typing.SupportsIndex) -> tuple[tuple[typing.Any, ...], tuple[typing.Any, ...]]:
        ...
class HeliacalEvent:
    def __eq__(self, other: typing.Any) -> bool:
        """
        Whether other is a record of the same type with equal fields.
        """
    def __getstate__(self) -> tuple[typing.Any, ...]:
        ...
    def __hash__(self) -> int:
        """
        Hash of the field values.
        """
    def __repr__(self) -> str:
        """
        The record's type and field values.
        """
    def __setstate__(self, arg0: tuple[typing.Any, ...]) -> None:
        ...
    @property
    def arcus_visionis(self) -> float:
        ...
    @property
    def day_offset(self) -> int:
        ...
    @property
    def elongation(self) -> float:
        ...
    @property
    def event_kind(self) -> str:
        ...
    @property
    def is_found(self) -> bool:
        ...
    @property
    def jd_ut(self) -> float:
        ...
    @property
    def star_altitude(self) -> float:
        ...
def _physical_visibility_resolve_response_weights(band_wavelength_nm: typing.Any, band_differential_magnitude: typing.Any, spectral_bin_start_nm: typing.Any, base_scotopic_to_photopic_ratio: typing.SupportsFloat | typing.SupportsIndex, base_photopic: typing.Any, base_scotopic: typing.Any) -> tuple[float, tuple[typing.Any, ...], tuple[typing.Any, ...]]:
    """
    Resolve one doctrine-free physical-visibility response-weight kernel.
    """
def _runtime_avx2_available() -> bool:
    """
    Whether this processor runs the four-lane AVX2 Chebyshev path (else the scalar path is used).
    """
@typing.overload
def angular_separation(body_a: IEvaluator, body_b: IEvaluator, observer: IEvaluator, jd: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Angle between two bodies seen from an observer.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body_a, body_b: IEvaluators of the two bodies.
        observer: IEvaluator of the observer.
        jd: epoch, Julian day.
    
    Returns:
        The angle between body_a - observer and body_b - observer, degrees.
    
    Raises:
        ValueError: an evaluator is None or the epoch is refused.
    """
@typing.overload
def angular_separation(arg0: Vec3, arg1: Vec3) -> float:
    ...
def apparent_sidereal_time(jd_ut: typing.SupportsFloat | typing.SupportsIndex, nutation_longitude: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def apply_aberration_velocity(xyz: typing.Any, velocity: typing.Any) -> tuple[typing.Any, ...]:
    ...
def apply_frame_bias(xyz: typing.Any) -> tuple[typing.Any, ...]:
    ...
def arcus_visionis(mag: typing.SupportsFloat | typing.SupportsIndex, limiting_mag: typing.SupportsFloat | typing.SupportsIndex, extinction_k: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.
    """
def asc_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def bin_by_position_angle(pa_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], target_pa_deg: typing.SupportsFloat | typing.SupportsIndex, bin_width_deg: typing.SupportsFloat | typing.SupportsIndex) -> list[int]:
    ...
def brent_minimize(f: collections.abc.Callable[..., typing.Any], a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 100) -> float:
    ...
def brent_root(f: collections.abc.Callable[..., typing.Any], a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 100) -> float:
    ...
def calculate_houses_cusps(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, asc: typing.SupportsFloat | typing.SupportsIndex, mc: typing.SupportsFloat | typing.SupportsIndex, system: str) -> list[typing.Any]:
    ...
def calendar_from_jd(jd: typing.SupportsFloat | typing.SupportsIndex) -> tuple[int, int, int, float]:
    ...
def campanus_regio_sin_zenith_distance(dec: typing.SupportsFloat | typing.SupportsIndex, ha: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Branch-independent sine of zenith distance for Campanus/Regiomontanus.
    """
def cartesian_to_spherical_bulk(x: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], y: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], z: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> tuple[typing.Any, typing.Any, typing.Any]:
    ...
def compute_placidian_arcs_matrix(points: collections.abc.Sequence[typing.Any], converse_mode: str = 'T') -> list[typing.Any]:
    """
    Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.
    """
def compute_placidian_pair_arcs(sig: typing.Any, prom: typing.Any, converse_mode: str = 'T') -> tuple[typing.Any, ...]:
    """
    Compute Placidian (direct, converse) primary direction arcs for a single pair.
    """
def compute_under_pole_arcs_matrix(points: collections.abc.Sequence[typing.Any], geo_lat: typing.SupportsFloat | typing.SupportsIndex, method: str) -> list[typing.Any]:
    """
    Compute NxN matrix of (direct, converse) primary direction under-pole arcs with GIL released.
    """
def compute_under_pole_pair_arcs(sig: typing.Any, prom: typing.Any, geo_lat: typing.SupportsFloat | typing.SupportsIndex, method: str) -> tuple[typing.Any, ...]:
    """
    Compute traditional (direct, converse) primary direction under-pole arcs for a single pair.
    """
def convex_hull_2d(points: collections.abc.Sequence[Point2D]) -> list[Point2D]:
    ...
def cross_product_bulk(x: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], y: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], z: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], reference: Vec3) -> tuple[typing.Any, ...]:
    ...
def declination_batch(body: IEvaluator, observer: IEvaluator, jds: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[float]:
    """
    Declination of body - observer in the evaluators' frame at many epochs.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body: IEvaluator of the body.
        observer: IEvaluator of the observer.
        jds: epochs, Julian days.
    
    Returns:
        One declination in degrees, asin(z / |r|), per epoch.
    
    Raises:
        ValueError: an evaluator is None or an epoch is refused.
    """
def dot_product_bulk(x: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], y: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], z: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], reference: Vec3) -> list[float]:
    ...
def earth_rotation_angle(jd_ut: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def east_point_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def ecliptic_longitude_batch(body: IEvaluator, observer: IEvaluator, jds: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[float]:
    """
    Apparent ecliptic longitude of date of body - observer at many epochs.
    
    The J2000 vector is precessed and nutated (IAU 2006/2000A) to the true
    ecliptic of date; needs set_nutation_2000a_tables. Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body: IEvaluator of the body.
        observer: IEvaluator of the observer.
        jds: epochs, Julian days TT.
    
    Returns:
        One longitude in degrees, in [0, 360), per epoch.
    
    Raises:
        ValueError: an evaluator is None or an epoch is refused.
        RuntimeError: the nutation tables are not registered.
    """
def ecliptic_to_equatorial(lon_deg: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float]:
    ...
def equatorial_to_ecliptic(ra_deg: typing.SupportsFloat | typing.SupportsIndex, dec_deg: typing.SupportsFloat | typing.SupportsIndex, obliquity_deg: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float]:
    ...
def find_aspects(body_a: IEvaluator, body_b: IEvaluator, observer: IEvaluator, aspect_deg: typing.SupportsFloat | typing.SupportsIndex, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
    """
    Epochs at which body_a's longitude minus body_b's equals aspect_deg.
    
    Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
    longitudes when the evaluators give ecliptic coordinates); no nutation is
    applied.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body_a, body_b: IEvaluators of the two bodies.
        observer: IEvaluator of the observer.
        aspect_deg: the aspect angle, degrees.
        start, end: the search interval, Julian days TT.
        step: scan step, days.
    
    Returns:
        The event epochs, Julian days, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
    """
def find_aspects_to_longitude(body: IEvaluator, observer: IEvaluator, reference_deg: typing.SupportsFloat | typing.SupportsIndex, aspect_deg: typing.SupportsFloat | typing.SupportsIndex, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
    """
    Epochs at which body's longitude of date is reference_deg + aspect_deg.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body: IEvaluator of the body.
        observer: IEvaluator of the observer.
        reference_deg: the fixed longitude, degrees.
        aspect_deg: the aspect angle added to it, degrees.
        start, end: the search interval, Julian days TT.
        step: scan step, days (smaller than the shortest gap between events).
    
    Returns:
        The event epochs, Julian days, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
        RuntimeError: the nutation tables are not registered.
    """
def find_conjunctions(body_a: IEvaluator, body_b: IEvaluator, observer: IEvaluator, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
    """
    Epochs at which two bodies have equal longitude, seen from observer.
    
    Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
    longitudes when the evaluators give ecliptic coordinates); no nutation is
    applied.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body_a, body_b: IEvaluators of the two bodies.
        observer: IEvaluator of the observer.
        start, end: the search interval, Julian days TT.
        step: scan step, days.
    
    Returns:
        The conjunction epochs, Julian days, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
    """
def find_extrema(f: collections.abc.Callable[..., typing.Any], a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12) -> list[float]:
    ...
def find_ingresses(body: IEvaluator, observer: IEvaluator, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
    """
    Epochs at which a body's longitude crosses a multiple of 30 degrees (a sign).
    
    Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
    longitudes when the evaluators give ecliptic coordinates); no nutation is
    applied.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body: IEvaluator of the body.
        observer: IEvaluator of the observer.
        start, end: the search interval, Julian days TT.
        step: scan step, days.
    
    Returns:
        The ingress epochs, Julian days, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
    """
def find_lunar_eclipses(sun: IEvaluator, moon: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, jd_end: typing.SupportsFloat | typing.SupportsIndex, r_sun_km: typing.SupportsFloat | typing.SupportsIndex, r_moon_km: typing.SupportsFloat | typing.SupportsIndex, r_earth_km: typing.SupportsFloat | typing.SupportsIndex, dt_days: typing.SupportsFloat | typing.SupportsIndex) -> list[Event]:
    """
    Lunar eclipses (the Moon entering the Earth's shadow) in an interval.
    
    Args:
        sun: IEvaluator of the Sun, geocentric (km).
        moon: IEvaluator of the Moon, geocentric (km), same time scale as sun.
        jd_start, jd_end: the interval, Julian days in the evaluators' time scale
            (TT with TtToTdbEvaluator over SPK segments).
        r_sun_km: the Sun's radius, km (696000).
        r_moon_km: the Moon's radius, km (1737.4).
        r_earth_km: the Earth's radius, km (6378.137).
        dt_days: scan step, days (a few days).
    
    Returns:
        list of Event with type "Lunar Eclipse": t_mid at minimum separation of
        the Moon from the antisolar point, t_start and t_end the contacts, value
        that minimum separation in degrees.
    
    Raises:
        ValueError: an evaluator is None, the interval or step is invalid, or an
            epoch is refused.
    """
def find_lunar_syzygy_candidates(sun: IEvaluator, moon: IEvaluator, jd_start_tt: typing.SupportsFloat | typing.SupportsIndex, jd_end_tt: typing.SupportsFloat | typing.SupportsIndex, max_separation_deg: typing.SupportsFloat | typing.SupportsIndex = 3.0, step_days: typing.SupportsFloat | typing.SupportsIndex = 2.0) -> list[float]:
    """
    Epochs near which a lunar eclipse is possible (full moons near a node).
    
    Args:
        sun, moon: geocentric IEvaluators (km).
        jd_start_tt, jd_end_tt: the interval, Julian days TT.
        max_separation_deg: keep minima of the Moon's separation from the
            antisolar point up to this many degrees.
        step_days: scan step, days.
    
    Returns:
        The candidate epochs, Julian days TT, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
    """
def find_occultations(target1: IEvaluator, r1_km: typing.SupportsFloat | typing.SupportsIndex, target2: IEvaluator, r2_km: typing.SupportsFloat | typing.SupportsIndex, observer: IEvaluator, a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex) -> list[OccultationEvent]:
    """
    Occultations of one body by another seen from an observer, in [a, b].
    
    The separation of the centres is scanned every dt days; each minimum at
    which the two disks overlap is refined, with its first and last contact.
    
    Args:
        target1: IEvaluator of the first body (positions in km).
        r1_km: its radius, km.
        target2: IEvaluator of the second body.
        r2_km: its radius, km.
        observer: IEvaluator of the observer.
        a, b: the interval, Julian days in the evaluators' time scale (TT).
        dt: scan step, days.
    
    Returns:
        list of OccultationEvent, in increasing time.
    
    Raises:
        RuntimeError: an evaluator is None.
        ValueError: the interval or step is invalid, or an epoch is refused.
    """
def find_roots(f: collections.abc.Callable[..., typing.Any], a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, dt: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12) -> list[float]:
    ...
def find_solar_eclipses(sun: IEvaluator, moon: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, jd_end: typing.SupportsFloat | typing.SupportsIndex, r_sun_km: typing.SupportsFloat | typing.SupportsIndex, r_moon_km: typing.SupportsFloat | typing.SupportsIndex, dt_days: typing.SupportsFloat | typing.SupportsIndex) -> list[Event]:
    """
    Solar eclipses (geocentric disk overlaps of the Sun and the Moon) in an interval.
    
    Args:
        sun: IEvaluator of the Sun, geocentric (km).
        moon: IEvaluator of the Moon, geocentric (km), same time scale as sun.
        jd_start, jd_end: the interval, Julian days in the evaluators' time scale
            (TT with TtToTdbEvaluator over SPK segments).
        r_sun_km: the Sun's radius, km (696000).
        r_moon_km: the Moon's radius, km (1737.4).
        dt_days: scan step, days (a few days).
    
    Returns:
        list of Event with type "Solar Eclipse": t_mid at minimum separation,
        t_start and t_end the first and last contacts, value the minimum
        Sun-Moon separation in degrees.
    
    Raises:
        ValueError: an evaluator is None, the interval or step is invalid, or an
            epoch is refused.
    """
def find_solar_syzygy_candidates(sun: IEvaluator, moon: IEvaluator, jd_start_tt: typing.SupportsFloat | typing.SupportsIndex, jd_end_tt: typing.SupportsFloat | typing.SupportsIndex, max_separation_deg: typing.SupportsFloat | typing.SupportsIndex = 3.0, step_days: typing.SupportsFloat | typing.SupportsIndex = 2.0) -> list[float]:
    """
    Epochs near which a solar eclipse is possible (new moons near a node).
    
    Args:
        sun, moon: geocentric IEvaluators (km).
        jd_start_tt, jd_end_tt: the interval, Julian days TT.
        max_separation_deg: keep minima of the Sun-Moon separation up to this
            many degrees.
        step_days: scan step, days.
    
    Returns:
        The candidate epochs, Julian days TT, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
    """
def find_stations(body: IEvaluator, observer: IEvaluator, start: typing.SupportsFloat | typing.SupportsIndex, end: typing.SupportsFloat | typing.SupportsIndex, step: typing.SupportsFloat | typing.SupportsIndex) -> list[float]:
    """
    Epochs at which a body's longitude seen from observer is stationary.
    
    The stations are the turns into and out of retrograde motion. Longitudes
    here are atan2(y, x) in the evaluators' own frame (ecliptic longitudes when
    the evaluators give ecliptic coordinates); no nutation is applied.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body: IEvaluator of the body (for example Mercury).
        observer: IEvaluator of the observer (for example the Earth).
        start, end: the search interval, Julian days TT.
        step: scan step, days (a few days suits the planets).
    
    Returns:
        The station epochs, Julian days, in increasing order.
    
    Raises:
        ValueError: an evaluator is None, or the interval or step is invalid.
    """
def find_sun_at_alt(sun_eval: IEvaluator, jd_midnight: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, lon_deg: typing.SupportsFloat | typing.SupportsIndex, target_alt: typing.SupportsFloat | typing.SupportsIndex, morning: bool, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator | None = None) -> float | None:
    """
    Solve for JD within a half-day window where the Sun reaches a target altitude.
    """
def geodetic_to_cartesian_wgs84(lon_deg: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, elevation_m: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> Vec3:
    ...
def greenwich_mean_sidereal_time(jd_ut: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def harmogram_compute_components(longitudes_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], harmonics: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], raw_sum: bool) -> list[typing.Any]:
    """
    Compute harmonic vector components (amplitude, phase) for a set of ecliptic longitudes. Returns list of (harmonic, amplitude, phase_deg).
    """
def harmogram_intensity_components(harmonic_number: typing.SupportsInt | typing.SupportsIndex, harmonic_start: typing.SupportsInt | typing.SupportsIndex, harmonic_stop: typing.SupportsInt | typing.SupportsIndex, sample_count: typing.SupportsInt | typing.SupportsIndex, orb_mode: str, orb_width_deg: typing.SupportsFloat | typing.SupportsIndex, include_conjunction: bool, orb_scaling_mode: str, gaussian_width_deg: typing.SupportsFloat | typing.SupportsIndex = 0.0, gaussian_fwhm_mode: bool = False) -> tuple[float, list[typing.Any]]:
    """
    Sample the intensity orb function and compute its DFT spectrum. Returns (h0_amplitude, [(harmonic, amplitude, phase_deg), ...]).
    """
def harmogram_trace_batch(samples_source_lons: collections.abc.Sequence[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]], samples_target_lons: collections.abc.Sequence[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]], same_source_target: bool, ordered: bool, include_self: bool, raw_sum: bool, h0_contribution: typing.SupportsFloat | typing.SupportsIndex, harmonics: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], intensity_components: collections.abc.Sequence[tuple[typing.SupportsInt | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex, typing.SupportsFloat | typing.SupportsIndex]]) -> tuple[list[typing.Any], list[typing.Any]]:
    """
    Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. Returns (total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, phase_deg).
    """
def heliacal_signed_elongation(star_eval: IEvaluator, sun_eval: IEvaluator, jd_ut: typing.SupportsFloat | typing.SupportsIndex, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator | None = None, nutation_cache: NutationEpochCache | None = None) -> float:
    """
    Compute signed ecliptic elongation between star and Sun.
    """
def horner(coeffs: typing.Any, x: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Value of a polynomial by Horner's rule.
    
    Args:
        coeffs: coefficients in ascending degree (coeffs[0] is the constant).
        x: the argument.
    
    Returns:
        sum(coeffs[i] * x**i).
    
    Raises:
        RuntimeError: coeffs is empty or holds a non-number.
    """
def jd_utc_to_et_seconds_past_j2000(jd_utc: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def julian_day(year: typing.SupportsInt | typing.SupportsIndex, month: typing.SupportsInt | typing.SupportsIndex, day: typing.SupportsInt | typing.SupportsIndex, hour: typing.SupportsFloat | typing.SupportsIndex = 0.0) -> float:
    ...
def lagrange_interpolate(x_pts: typing.Any, y_pts: typing.Any, x: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Value at x of the Lagrange polynomial through the points.
    
    Args:
        x_pts: abscissae, distinct.
        y_pts: ordinates, as many as x_pts.
        x: the argument.
    
    Raises:
        RuntimeError: a sequence is empty, the sizes differ or an item is not a number.
    """
def lexsort_by_bin_and_radius(bin_indices: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], radius_km: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[int]:
    ...
def load_naif_lsk(path: str | os.PathLike[str]) -> None:
    ...
def load_spk_segment_evaluator(path: str | os.PathLike[str], start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, little_endian: bool, data_type: typing.SupportsInt | typing.SupportsIndex) -> SpkSegmentEvaluator:
    """
    Read one SPK segment into an evaluator, without keeping the file open.
    
    Args:
        path: the kernel file (str or os.PathLike).
        start_i: initial word address of the segment's data.
        end_i: final word address of the segment's data.
        little_endian: the file's byte order.
        data_type: 2, 3 or 13.
    
    Returns:
        SpkSegmentEvaluator (epochs JD TDB, km).
    
    Raises:
        RuntimeError: the file cannot be read, the segment is not in its catalog
            or is malformed (the note gives the path).
    """
def longitude_difference(body_a: IEvaluator, body_b: IEvaluator, observer: IEvaluator, jd: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Longitude of body_a minus that of body_b, seen from observer.
    
    Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
    longitudes when the evaluators give ecliptic coordinates); no nutation is
    applied.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body_a, body_b: IEvaluators of the two bodies.
        observer: IEvaluator of the observer (for example the Earth).
        jd: epoch, Julian day.
    
    Returns:
        The difference in degrees, wrapped into (-180, 180].
    
    Raises:
        ValueError: an evaluator is None or an epoch is refused.
    """
def longitude_difference_batch(body_a: IEvaluator, body_b: IEvaluator, observer: IEvaluator, jds: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[float]:
    """
    longitude_difference at many epochs, with the interpreter lock released.
    
    Longitudes here are atan2(y, x) in the evaluators' own frame (ecliptic
    longitudes when the evaluators give ecliptic coordinates); no nutation is
    applied.
    
    Epochs are Julian days in the evaluators' time scale (normally TT, with
    TtToTdbEvaluator over SPK segments); angles are degrees; each evaluator's
    state is taken relative to the observer.
    
    Args:
        body_a, body_b: IEvaluators of the two bodies.
        observer: IEvaluator of the observer.
        jds: epochs, Julian days (a list of floats).
    
    Returns:
        One difference in degrees, in (-180, 180], per epoch.
    
    Raises:
        ValueError: an evaluator is None or an epoch is refused.
    """
def lonlat_to_vec3(lon_deg: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, dist: typing.SupportsFloat | typing.SupportsIndex = 1.0) -> Vec3:
    ...
def mc_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def mean_obliquity_p03(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    IAU 2006 Mean Obliquity (P03 model).
    """
def newton_safe(f: collections.abc.Callable[..., typing.Any], df: collections.abc.Callable[..., typing.Any], a: typing.SupportsFloat | typing.SupportsIndex, b: typing.SupportsFloat | typing.SupportsIndex, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 100) -> float:
    ...
def normalize_longitude_bulk(lon_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> list[float]:
    ...
def normalize_vectors_bulk(x: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], y: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], z: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> tuple[typing.Any, ...]:
    ...
def nutation_2000a(jd_tt: typing.SupportsFloat | typing.SupportsIndex) -> tuple[typing.Any, ...]:
    ...
def nutation_2000r06_series_ready() -> bool:
    ...
def open_pck_kernel(path: str | os.PathLike[str]) -> NativePckKernelHandle:
    """
    Open a binary PCK orientation kernel and read its catalog.
    
    Args:
        path: the kernel file (str or os.PathLike), a NAIF DAF/PCK file with
            type 2 segments (for example moon_pa_de440_200625.bpc from NAIF's
            generic_kernels/pck).
    
    Returns:
        NativePckKernelHandle, open until close() or until released.
    
    Raises:
        RuntimeError: the file cannot be opened or is not a valid PCK file (the
            note gives the path).
    """
def open_spk_kernel(path: str | os.PathLike[str]) -> NativeSpkKernelHandle:
    """
    Open an SPK ephemeris kernel and read its catalog.
    
    The handle keeps up to KELDA_NATIVE_SEGMENT_CACHE_MAX segments in memory
    (read now; default 16, 0 for none, an unparsable value gives 16).
    
    Args:
        path: the kernel file (str or os.PathLike), a NAIF DAF/SPK file in either
            byte order with segments of types 2, 3 or 13 (for example de440s.bsp
            from NAIF's generic_kernels/spk/planets).
    
    Returns:
        NativeSpkKernelHandle, open until close() or until released.
    
    Raises:
        RuntimeError: the file cannot be opened or is not a valid DAF/SPK file
            (the note gives the path).
    """
def penumbral_envelope_candidates(shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(15)"], before_shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"], after_shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(8)"]) -> list[PenumbralEnvelopeCandidate]:
    """
    Points of the penumbra's edge on the ground where the clearances relative to the neighbouring epochs agree.
    
    Args:
        shadow_row: the 15-float full row of the epoch (see penumbral_lawful_azimuth_interval).
        before_shadow_row: the 8-float row of the previous epoch.
        after_shadow_row: the 8-float row of the next epoch.
    
    Returns:
        list of PenumbralEnvelopeCandidate, in increasing azimuth.
    
    Raises:
        ValueError: a row is invalid.
        ArithmeticError: the geometry has no solution.
    """
def penumbral_lawful_azimuth_interval(shadow_row: typing.Annotated[collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], "FixedSize(15)"]) -> list[typing.Any]:
    """
    Azimuths of the cone generators that reach the Earth's ellipsoid.
    
    Args:
        shadow_row: a 15-float full shadow row: the 8-float row (axis point P
            km ITRF, unit axis D, radius k1 km, slope k2), the Moon's coordinate
            c along D (km), and the unit basis vectors e1 and e2 orthogonal to D.
    
    Returns:
        [start_rad, end_rad, whole]: the arc of azimuths (radians; the ends may
        lie outside [0, 2 pi)), whole = 1.0 when every generator reaches the
        ellipsoid, else 0.0.
    
    Raises:
        ValueError: the row is invalid.
        ArithmeticError: the geometry has no solution.
    """
def placidian_mundane_arc(sig_f: typing.SupportsFloat | typing.SupportsIndex, prom_ha: typing.SupportsFloat | typing.SupportsIndex, prom_dsa: typing.SupportsFloat | typing.SupportsIndex, prom_nsa: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Direct Placidian mundane primary direction arc in degrees [0, 360).
    """
def placidian_required_ha(f: typing.SupportsFloat | typing.SupportsIndex, dsa: typing.SupportsFloat | typing.SupportsIndex, nsa: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Required hour angle for temporal fraction under Placidian semi-arcs.
    """
def project_onto_plane_bulk(x_in: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], y_in: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], z_in: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], plane_normal: Vec3) -> tuple[typing.Any, ...]:
    ...
def radec_to_vec3(ra_deg: typing.SupportsFloat | typing.SupportsIndex, dec_deg: typing.SupportsFloat | typing.SupportsIndex, dist: typing.SupportsFloat | typing.SupportsIndex = 1.0) -> Vec3:
    ...
def ray_hull_intersection(hull: collections.abc.Sequence[Point2D], position_angle_deg: typing.SupportsFloat | typing.SupportsIndex, fallback_radius_km: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
def read_daf_catalog(path: str | os.PathLike[str]) -> dict[str, typing.Any]:
    """
    Read the catalog of a NAIF DAF file (SPK, PCK and other kernels).
    
    Args:
        path: the file (str or os.PathLike); either byte order, including old
            files marked "NAIF/DAF".
    
    Returns:
        dict: "locidw" (the identification word, e.g. "DAF/SPK"), "locfmt"
        ("LTL-IEEE" or "BIG-IEEE"), "nd", "ni", "fward", "bward", "free",
        "little_endian", and "summaries": one {"name": bytes, "descriptor":
        tuple of the ND doubles then the NI ints} per segment, in file order.
        For an SPK file a descriptor is (start_s, end_s, target, centre, frame,
        data_type, start_i, end_i), the epochs in seconds past J2000 TDB.
    
    Raises:
        RuntimeError: the file cannot be read or is not a valid DAF file (the
            note gives the path).
    """
def read_spk_chebyshev_segment_payload(path: str | os.PathLike[str], start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, little_endian: bool, data_type: typing.SupportsInt | typing.SupportsIndex) -> dict[str, typing.Any]:
    """
    Read the Chebyshev records of an SPK segment of type 2 or 3.
    
    The word range, byte order and type come from the segment's descriptor
    (read_daf_catalog); the catalog is not consulted.
    
    Args:
        path: the kernel file (str or os.PathLike).
        start_i: initial word address of the segment's data.
        end_i: final word address of the segment's data.
        little_endian: the file's byte order ("LTL-IEEE" in the catalog).
        data_type: 2 (positions) or 3 (positions and velocities).
    
    Returns:
        dict: "init" (seconds past J2000 TDB), "intlen" (seconds),
        "record_count", "component_count", "coefficient_count", and
        "coefficients" (records of components of coefficients, descending degree).
    
    Raises:
        RuntimeError: the file cannot be read or the segment is malformed (the
            note gives the path).
    """
def read_spk_type13_segment_payload(path: str | os.PathLike[str], start_i: typing.SupportsInt | typing.SupportsIndex, end_i: typing.SupportsInt | typing.SupportsIndex, little_endian: bool) -> dict[str, typing.Any]:
    """
    Read the tabulated states of an SPK segment of type 13.
    
    Args:
        path: the kernel file (str or os.PathLike).
        start_i: initial word address of the segment's data.
        end_i: final word address of the segment's data.
        little_endian: the file's byte order.
    
    Returns:
        dict: "epochs_jd" (N Julian days TDB), "states" (6 tuples of N values:
        x, y, z in km, vx, vy, vz in km per day) and "window_size".
    
    Raises:
        RuntimeError: the file cannot be read or the segment is malformed (the
            note gives the path).
    """
def reduce_local_angles(jd_ut: typing.SupportsFloat | typing.SupportsIndex, jd_tt: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex) -> tuple[float, float, float, float, float, float, float]:
    ...
def regiomontanus_pole_height(dec: typing.SupportsFloat | typing.SupportsIndex, ha: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Pole height in degrees under the Regiomontanus circle of position.
    """
def regiomontanus_under_pole_arc(sig_ra: typing.SupportsFloat | typing.SupportsIndex, sig_dec: typing.SupportsFloat | typing.SupportsIndex, sig_ha: typing.SupportsFloat | typing.SupportsIndex, sig_is_eastern: bool, prom_ra: typing.SupportsFloat | typing.SupportsIndex, prom_dec: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Regiomontanus under-pole direct arc in degrees [0, 360).
    """
def rotation_matrix_apply(matrix: typing.Any, vector: typing.Any) -> tuple[typing.Any, ...]:
    ...
def rotation_matrix_multiply(a: typing.Any, b: typing.Any) -> tuple[tuple[float, float, float], tuple[float, float, float], tuple[float, float, float]]:
    ...
def search_heliacal_rising(star_eval: IEvaluator, sun_eval: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex, arcus_visionis_val: typing.SupportsFloat | typing.SupportsIndex, search_days: typing.SupportsInt | typing.SupportsIndex, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator | None = None, delta_t_rate_seconds_per_day: typing.SupportsFloat | typing.SupportsIndex = 0.0, nutation_cache: NutationEpochCache | None = None) -> HeliacalEvent:
    """
    Native fast-path search for star heliacal rising (morning appearance).
    """
def search_heliacal_setting(star_eval: IEvaluator, sun_eval: IEvaluator, jd_start: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex, lon: typing.SupportsFloat | typing.SupportsIndex, arcus_visionis_val: typing.SupportsFloat | typing.SupportsIndex, search_days: typing.SupportsInt | typing.SupportsIndex, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator | None = None, setting_elongation_threshold: typing.SupportsFloat | typing.SupportsIndex = 12.0, setting_visibility_factor: typing.SupportsFloat | typing.SupportsIndex = 0.5, delta_t_rate_seconds_per_day: typing.SupportsFloat | typing.SupportsIndex = 0.0, nutation_cache: NutationEpochCache | None = None) -> HeliacalEvent:
    """
    Native fast-path search for star heliacal setting (morning disappearance).
    """
def select_max_radius_per_bin(bin_indices: collections.abc.Sequence[typing.SupportsInt | typing.SupportsIndex], radius_km: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> MaxPerBin:
    ...
def set_nutation_2000a_tables(pl_terms: typing.Any, ls_terms: typing.Any, pl_j0_count: typing.SupportsInt | typing.SupportsIndex, ls_j0_count: typing.SupportsInt | typing.SupportsIndex) -> None:
    ...
def solve_light_time(target_ephemeris: collections.abc.Callable[..., typing.Any], observer_pos: Vec3, t_obs: typing.SupportsFloat | typing.SupportsIndex, initial_tau: typing.SupportsFloat | typing.SupportsIndex = 0.0, tol: typing.SupportsFloat | typing.SupportsIndex = 1e-12, max_iter: typing.SupportsInt | typing.SupportsIndex = 10) -> float:
    ...
def spherical_to_cartesian_bulk(lon_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], lat_deg: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex], radius_km: collections.abc.Sequence[typing.SupportsFloat | typing.SupportsIndex]) -> tuple[typing.Any, ...]:
    ...
def spk_chebyshev_record(coeff_record: typing.Any, s: typing.SupportsFloat | typing.SupportsIndex) -> list[typing.Any]:
    """
    Values of one Chebyshev record.
    
    Args:
        coeff_record: NCOMP sequences of NCOEF coefficients, descending degree
            (highest first, T0 last).
        s: normalised time within the record, in [-1, 1].
    
    Returns:
        NCOMP values, in the units of the coefficients.
    
    Raises:
        RuntimeError: the record is empty or ragged.
    """
def spk_chebyshev_record_with_derivative(coeff_record: typing.Any, s: typing.SupportsFloat | typing.SupportsIndex, derivative_scale: typing.SupportsFloat | typing.SupportsIndex) -> tuple[typing.Any, ...]:
    """
    Values and rates of one Chebyshev record.
    
    Args:
        coeff_record: NCOMP sequences of NCOEF coefficients, descending degree.
        s: normalised time within the record, in [-1, 1].
        derivative_scale: factor from d/ds to the wanted rate: 2 / L for a rate
            per second, 172800 / L per day (L: record length in seconds).
    
    Returns:
        (values, rates): two lists of NCOMP floats.
    
    Raises:
        RuntimeError: the record is empty or ragged.
    """
def spk_chebyshev_series_bulk_evaluate(coeff_series: typing.Any, record_indices: collections.abc.Iterable[typing.Any], s_values: typing.Any, derivative_scales: typing.Any, need_rates: bool) -> tuple[list[typing.Any], typing.Any]:
    """
    Many evaluations of a Chebyshev series, with the interpreter lock released.
    
    Args:
        coeff_series: N records of NCOMP sequences of NCOEF coefficients,
            descending degree.
        record_indices: M record indices, one per sample.
        s_values: M normalised times in [-1, 1].
        derivative_scales: M factors from d/ds to the wanted rate.
        need_rates: whether to compute the rates.
    
    Returns:
        (values, rates): M lists of NCOMP values, and M lists of NCOMP rates or
        None when need_rates is false.
    
    Raises:
        RuntimeError: an input is empty or ragged, the three workload sequences
            differ in length, or an index is out of range.
    """
def spk_chebyshev_series_record(coefficients: typing.Any, record_index: typing.SupportsInt | typing.SupportsIndex, s: typing.SupportsFloat | typing.SupportsIndex) -> list[typing.Any]:
    """
    Values of one record of a Chebyshev series.
    
    Args:
        coefficients: N records of NCOMP sequences of NCOEF coefficients,
            descending degree.
        record_index: which record, 0 <= record_index < N.
        s: normalised time within the record, in [-1, 1].
    
    Returns:
        NCOMP values.
    
    Raises:
        RuntimeError: the series is empty or ragged, or record_index is out of range.
    """
def spk_chebyshev_series_record_with_derivative(coefficients: typing.Any, record_index: typing.SupportsInt | typing.SupportsIndex, s: typing.SupportsFloat | typing.SupportsIndex, derivative_scale: typing.SupportsFloat | typing.SupportsIndex) -> tuple[typing.Any, ...]:
    """
    Values and rates of one record of a Chebyshev series.
    
    Args:
        coefficients: N records of NCOMP sequences of NCOEF coefficients,
            descending degree.
        record_index: which record, 0 <= record_index < N.
        s: normalised time within the record, in [-1, 1].
        derivative_scale: factor from d/ds to the wanted rate (2 / L per second,
            172800 / L per day; L the record length in seconds).
    
    Returns:
        (values, rates): two lists of NCOMP floats.
    
    Raises:
        RuntimeError: the series is empty or ragged, or record_index is out of range.
    """
def spk_type13_record(epochs: typing.Any, states: typing.Any, window_size: typing.SupportsInt | typing.SupportsIndex, jd: typing.SupportsFloat | typing.SupportsIndex) -> list[typing.Any]:
    """
    Hermite interpolation of tabulated states (SPK type 13).
    
    Args:
        epochs: N strictly increasing epochs, Julian days TDB.
        states: 6 sequences of N values: x, y, z (km), vx, vy, vz (km per day).
        window_size: number of states used around jd.
        jd: epoch, Julian day TDB.
    
    Returns:
        [x, y, z, vx, vy, vz] in km and km per day.
    
    Raises:
        RuntimeError: an input is empty or ragged.
        ValueError: states is not 6 x N, or the epochs or window are invalid.
    """
def target_topocentric_altitude(target_eval: IEvaluator, jd_ut: typing.SupportsFloat | typing.SupportsIndex, lat_deg: typing.SupportsFloat | typing.SupportsIndex, lon_deg: typing.SupportsFloat | typing.SupportsIndex, pressure_mbar: typing.SupportsFloat | typing.SupportsIndex = 1013.25, temperature_c: typing.SupportsFloat | typing.SupportsIndex = 10.0, use_refraction: bool = True, delta_t: typing.SupportsFloat | typing.SupportsIndex = 64.184, earth_eval: IEvaluator | None = None) -> float:
    """
    Compute topocentric altitude with optional annual aberration via Earth evaluator.
    """
def topocentric_pole_height(ha: typing.SupportsFloat | typing.SupportsIndex, dsa: typing.SupportsFloat | typing.SupportsIndex, nsa: typing.SupportsFloat | typing.SupportsIndex, upper: bool, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Pole height in degrees under the Topocentric proportional semi-arc law.
    """
def topocentric_under_pole_arc(sig_ra: typing.SupportsFloat | typing.SupportsIndex, sig_dec: typing.SupportsFloat | typing.SupportsIndex, sig_ha: typing.SupportsFloat | typing.SupportsIndex, sig_dsa: typing.SupportsFloat | typing.SupportsIndex, sig_nsa: typing.SupportsFloat | typing.SupportsIndex, sig_upper: bool, sig_is_eastern: bool, prom_ra: typing.SupportsFloat | typing.SupportsIndex, prom_dec: typing.SupportsFloat | typing.SupportsIndex, geo_lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Topocentric under-pole direct arc in degrees [0, 360).
    """
def under_pole_arc_native(sig_ra: typing.SupportsFloat | typing.SupportsIndex, sig_dec: typing.SupportsFloat | typing.SupportsIndex, sig_is_eastern: bool, prom_ra: typing.SupportsFloat | typing.SupportsIndex, prom_dec: typing.SupportsFloat | typing.SupportsIndex, pole_deg: typing.SupportsFloat | typing.SupportsIndex) -> float:
    """
    Direct arc under pole in degrees [0, 360).
    """
def under_pole_w(ra: typing.SupportsFloat | typing.SupportsIndex, dec: typing.SupportsFloat | typing.SupportsIndex, pole_deg: typing.SupportsFloat | typing.SupportsIndex, is_eastern: bool) -> float:
    """
    Oblique ascension/descension under pole height in degrees [0, 360).
    """
def vec3_to_lonlat(v: Vec3) -> tuple[float, float, float]:
    ...
def vec3_to_lonlat_signed(v: Vec3) -> tuple[float, float, float]:
    ...
def vec3_to_radec(v: Vec3) -> tuple[float, float, float]:
    ...
def vertex_from_armc(armc: typing.SupportsFloat | typing.SupportsIndex, obliquity: typing.SupportsFloat | typing.SupportsIndex, lat: typing.SupportsFloat | typing.SupportsIndex) -> float:
    ...
INGRESS: EventType
OCCULTATION: EventType
STATION: EventType
LagrangeEvaluator = Type13Evaluator
