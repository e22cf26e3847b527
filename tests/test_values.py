"""Value semantics of the records: pickling, equality by value, repr, hashing,
and records crossing a process boundary."""

import copy
import math
import pickle
from concurrent.futures import ProcessPoolExecutor

import pytest

import _kelda_native as kn

PROTOCOLS = range(2, pickle.HIGHEST_PROTOCOL + 1)


def restored(cls, *state):
    """A record without a constructor, made the way unpickling makes it."""
    obj = cls.__new__(cls)
    obj.__setstate__(state)
    return obj


def cloud():
    return kn.LolaPointCloud([1737.4, 0.0, -1737.4], [0.0, 1737.4, 10.0], [0.0, 5.0, 0.0])


X, Y, Z = kn.Vec3(1.0, 0.0, 0.0), kn.Vec3(0.0, 1.0, 0.0), kn.Vec3(0.0, 0.0, 1.0)

# Each record as the module returns it where that is cheap, else as unpickling
# builds it; the field names are the ones repr must show.
RECORDS = {
    "Vec3": (lambda: kn.Vec3(1.0, -2.5, 3e300), ["x", "y", "z"]),
    "Mat3": (lambda: kn.Mat3.rot_z(0.3), ["data"]),
    "Point2D": (lambda: kn.Point2D(1.5, -2.0), ["x", "y"]),
    "NativeSpeculumPoint": (
        lambda: kn.NativeSpeculumPoint(name="Mars", lon=12.5, lat=-1.0, ra=10.0, dec=4.0, ha=-30.0, dsa=95.0,
                                       nsa=85.0, upper=False, f=0.25, is_eastern=True),
        ["name", "lon", "lat", "ra", "dec", "ha", "dsa", "nsa", "upper", "f", "is_eastern"]),
    "SphericalCoords": (lambda: cloud().to_spherical(), ["lon_deg", "lat_deg", "radius_km"]),
    "SkyPlaneProjection": (lambda: cloud().project_to_sky_plane(X, Y, Z), ["east_km", "north_km", "radius_km",
                                                                           "pa_deg"]),
    "SkyPlanePaBinMaxima": (
        lambda: cloud().project_max_radius_per_pa_bin(X, Y, Z, 0.0, 360.0, 30.0),
        ["bin_indices", "bin_centers_unwrapped_deg", "radii_km", "point_indices", "bin_count",
         "admitted_source_point_count"]),
    "MaxPerBin": (lambda: kn.select_max_radius_per_bin([3, 1, 3], [2.0, 5.0, 7.0]),
                  ["bins", "radii_km", "point_indices"]),
    "Event": (lambda: restored(kn.Event, "Lunar Eclipse", 2460000.5, 2460000.4, 2460000.6, 0.3, ""),
              ["type", "t_mid", "t_start", "t_end", "value", "description"]),
    "OccultationEvent": (lambda: restored(kn.OccultationEvent, 2451545.0, 0.1, 2451544.9, 2451545.1, True),
                         ["t_mid", "separation_min", "t_start", "t_end", "is_total"]),
    "SearchResult": (lambda: restored(kn.SearchResult, kn.EventType.INGRESS, 2451545.0, "INGRESS", 0.0),
                     ["type", "jd", "description", "value"]),
    "HeliacalEvent": (lambda: restored(kn.HeliacalEvent, "heliacal_rising", 2451600.2, True, 11.0, -20.5, 1.5, 7),
                      ["event_kind", "jd_ut", "is_found", "arcus_visionis", "elongation", "star_altitude",
                       "day_offset"]),
    "PenumbralClearanceScan": (lambda: restored(kn.PenumbralClearanceScan, 12.5, [[1.0, 2.0, 3.0]]),
                               ["sampled_maximum", "local_maximum_brackets"]),
    "PenumbralEnvelopeCandidate": (
        lambda: restored(kn.PenumbralEnvelopeCandidate, 1.0, [6378.0, 0.0, 0.0], 0.0, 0.0, 25.0),
        ["azimuth_rad", "xyz_itrf_km", "latitude_deg", "longitude_deg", "signed_half_chord_sq_km2"]),
}
# Read-only results hash by value; records with writable fields do not hash.
FROZEN = {"OccultationEvent", "SearchResult", "HeliacalEvent", "PenumbralClearanceScan", "PenumbralEnvelopeCandidate"}


def other_value(value):
    if isinstance(value, kn.EventType):
        return kn.EventType.STATION if value != kn.EventType.STATION else kn.EventType.INGRESS
    if isinstance(value, bool):
        return not value
    if isinstance(value, (int, float)):
        return -value if value else 1
    if isinstance(value, str):
        return value + "x"
    if isinstance(value, list) and value:
        return [other_value(value[0])] + value[1:]
    raise AssertionError(f"no other value for {value!r}")


@pytest.mark.parametrize("name", RECORDS)
def test_records_pickle_compare_and_print_their_values(name):
    make, fields = RECORDS[name]
    obj = make()
    assert type(obj).__name__ == name
    for protocol in PROTOCOLS:
        back = pickle.loads(pickle.dumps(obj, protocol=protocol))
        assert type(back) is type(obj) and back is not obj
        assert back == obj and not (back != obj)
        assert [getattr(back, f) for f in fields] == [getattr(obj, f) for f in fields]
    assert copy.deepcopy(obj) == obj and copy.copy(obj) == obj
    assert make() == obj  # a fresh, equal value

    text = repr(obj)
    assert text.startswith(name + "(") and text.endswith(")")
    for field in fields:
        assert f"{field}={getattr(obj, field)!r}" in text

    # Each field takes part in the comparison.
    state = obj.__getstate__()
    for i in range(len(state)):
        changed = list(state)
        changed[i] = other_value(changed[i])
        assert restored(type(obj), *changed) != obj, fields[i]

    assert obj != object() and obj != state
    if name in FROZEN:
        assert hash(pickle.loads(pickle.dumps(obj))) == hash(obj)
    else:
        with pytest.raises(TypeError):
            hash(obj)


def test_mutating_a_copy_leaves_the_original():
    v = kn.Vec3(1.0, 2.0, 3.0)
    w = pickle.loads(pickle.dumps(v))
    w.x = 10.0
    assert v != w and v == kn.Vec3(1.0, 2.0, 3.0)


def test_records_of_different_types_are_unequal():
    assert kn.Vec3(1.0, 2.0, 0.0) != kn.Point2D(1.0, 2.0)
    assert kn.Point2D(1.0, 2.0) != kn.Vec3(1.0, 2.0, 0.0)


def test_not_a_number_compares_as_floats_do():
    assert kn.Vec3(math.nan, 0.0, 0.0) != kn.Vec3(math.nan, 0.0, 0.0)
    assert kn.Vec3(0.0, 0.0, 0.0) == kn.Vec3(-0.0, 0.0, 0.0)


@pytest.mark.parametrize("state, error", [
    ((1.0, 2.0), "pickled state of Vec3 must hold 3 fields"),
    ((1.0, 2.0, 3.0, 4.0), "pickled state of Vec3 must hold 3 fields"),
])
def test_bad_state_is_refused(state, error):
    with pytest.raises(ValueError, match=f"^{error}$"):
        restored(kn.Vec3, *state)
    with pytest.raises(TypeError, match="^pickled state of Vec3 holds a wrong value for x$"):
        restored(kn.Vec3, "a", 2.0, 3.0)
    with pytest.raises(TypeError, match="^pickled state of Mat3 holds a wrong value for data$"):
        restored(kn.Mat3, [[1.0, 0.0, 0.0]])


# --- Across processes -------------------------------------------------------------------

R_SUN_KM, R_MOON_KM, R_EARTH_KM = 696000.0, 1737.4, 6378.137


def lunar_eclipses_in(path, year_start_jd):
    """Run in a worker: the lunar eclipses of one year from DE421."""
    from support.evaluators import geocentric_evaluators

    handle = kn.open_spk_kernel(path)
    try:
        bodies = geocentric_evaluators(handle, tt=True)
        return kn.find_lunar_eclipses(bodies["sun"], bodies["moon"], year_start_jd, year_start_jd + 365.25,
                                      R_SUN_KM, R_MOON_KM, R_EARTH_KM, 1.0)
    finally:
        handle.close()


def test_process_pool_workers_return_events(de421_path):
    starts = [2451544.5 + 365.25 * k for k in range(3)]  # 2000, 2001, 2002
    with ProcessPoolExecutor(max_workers=2) as pool:
        from_workers = list(pool.map(lunar_eclipses_in, [de421_path] * len(starts), starts))
    here = [lunar_eclipses_in(de421_path, start) for start in starts]
    assert from_workers == here
    events = [e for year in from_workers for e in year]
    # 2000 to 2002: six lunar eclipses, penumbral ones included
    # (Jan and Jul 2000, Jan, Jul and Dec 2001, and the three of 2002 begin in May).
    assert len(events) >= 6
    assert all(type(e) is kn.Event and e.type == "Lunar Eclipse" for e in events)
    # The total lunar eclipse of 2000 January 21, greatest at 04:43:34 TT.
    assert min(abs(e.t_mid - 2451564.697) for e in events) < 5.0 / 1440.0


def test_point_clouds_pickle_compare_and_print():
    small = cloud()
    for protocol in PROTOCOLS:
        back = pickle.loads(pickle.dumps(small, protocol=protocol))
        assert back == small and back.get_x() == small.get_x() and back.get_z() == small.get_z()
    assert small != kn.LolaPointCloud([1737.4, 0.0, -1737.4], [0.0, 1737.4, 10.0], [0.0, 5.0, 1.0])
    assert small != small.filter_by_radius(X, Y, 1737.41) and small != object()
    assert repr(small) == f"LolaPointCloud(size=3, x={small.get_x()!r}, y={small.get_y()!r}, z={small.get_z()!r})"
    large = kn.LolaPointCloud([1.0] * 11, [0.0] * 11, [0.0] * 11)
    assert repr(large) == "LolaPointCloud(size=11)"
    assert pickle.loads(pickle.dumps(large)) == large
    with pytest.raises(ValueError):
        restored(kn.LolaPointCloud, [1.0], [2.0, 3.0], [4.0])
