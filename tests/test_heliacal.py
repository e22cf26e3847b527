import math
import threading

import numpy as np
import pytest

import _kelda_native as kn

AU_KM = 149597870.7
VISIBLE = -0.5667
SIRIUS = (101.287155, -16.716116, -546.01, -1223.07, 379.21, -5.5)


def sun_au(skyfield_de421, t, aberration=True):
    from skyfield.relativity import add_aberration

    eph, _ = skyfield_de421
    p = (eph["sun"] - eph["earth"]).at(t).position.au
    if aberration:
        add_aberration(p, eph["earth"].at(t).velocity.au_per_d, np.linalg.norm(p) / 173.1446326846693)
    return p


def skyfield_altitude(t, lat, lon, position_au):
    from skyfield.api import wgs84

    site = wgs84.latlon(lat, lon)
    x, y, z = site.rotation_at(t) @ (position_au - site.at(t).position.au)
    return math.degrees(math.atan2(z, math.hypot(x, y)))


def star_au(star, t):
    return np.array(star.evaluate(t.tt)[:3]) / AU_KM


# --- Signed elongation against skyfield ---------------------------------------------

def test_signed_elongation_matches_skyfield(de421_tt, skyfield_de421):
    from skyfield.framelib import ecliptic_frame

    _, ts = skyfield_de421
    rng = np.random.default_rng(92)
    cache = kn.NutationEpochCache()
    worst = 0.0
    for _ in range(40):
        ra, dec = rng.uniform(0.0, 360.0), rng.uniform(-80.0, 80.0)
        star = kn.FixedStarEvaluator(ra, dec, 0.0, 0.0, 0.0, 0.0)
        t = ts.tt_jd(2451545.0 + rng.uniform(-30000.0, 18000.0))
        delta_t = (t.tt - t.ut1) * 86400.0
        rotation = ecliptic_frame.rotation_at(t)
        directions = (rotation @ star_au(star, t), rotation @ sun_au(skyfield_de421, t))
        lam = [math.degrees(math.atan2(v[1], v[0])) for v in directions]
        want = (lam[0] - lam[1] + 180.0) % 360.0 - 180.0
        for nutation_cache in (None, cache):
            got = kn.heliacal_signed_elongation(star, de421_tt["sun"], t.ut1, delta_t, de421_tt["earth"],
                                                nutation_cache)
            assert -180.0 < got <= 180.0
            worst = max(worst, abs((got - want + 180.0) % 360.0 - 180.0))
    assert worst * 3600.0 < 0.005
    assert cache.size == 40


def test_signed_elongation_aberrates_the_sun_only(de421_tt):
    star = kn.FixedStarEvaluator(*SIRIUS)
    jd = 2460500.0
    plain = kn.heliacal_signed_elongation(star, de421_tt["sun"], jd)
    aberrated = kn.heliacal_signed_elongation(star, de421_tt["sun"], jd, earth_eval=de421_tt["earth"])
    # Annual aberration displaces the Sun about 20.5 arcseconds towards the west.
    assert (aberrated - plain) * 3600.0 == pytest.approx(20.5, abs=0.5)


# --- Arcus visionis ---------------------------------------------------------------------

@pytest.mark.parametrize("mag, limiting, k, want", [
    (1.0, 6.5, 0.25, 10.0), (-4.0, 6.5, 0.25, 5.0), (-4.5, 6.5, 0.25, 5.0), (-3.0, 6.5, 0.25, 6.5),
    (-1.46, 6.5, 0.25, 7.5), (-0.5, 6.5, 0.25, 9.0), (0.0, 6.5, 0.25, 9.0), (1.5, 6.5, 0.25, 11.0),
    (2.5, 6.5, 0.25, 12.0), (4.0, 6.5, 0.25, 13.0), (4.01, 6.5, 0.25, 14.5), (math.nan, 6.5, 0.25, 14.5),
    (5.0, 10.0, 0.0, 14.5 - 2.8 - 1.0), (-5.0, 12.0, 0.25, 3.0), (1.0, math.nan, 0.25, 3.0), (0.5, 6.0, 0.4, 11.0),
])
def test_arcus_visionis(mag, limiting, k, want):
    assert kn.arcus_visionis(mag, limiting, k) == pytest.approx(want, abs=1e-12)


# --- Sirius from 30 degrees north ---------------------------------------------------------

def sun_crossing(skyfield_de421, lat, lon, midnight, av):
    """The morning instant (UT) at which skyfield's Sun stands at -av, or None."""
    optimize = pytest.importorskip("scipy.optimize")
    _, ts = skyfield_de421

    def offset(jd):
        return skyfield_altitude(ts.ut1_jd(jd), lat, lon, sun_au(skyfield_de421, ts.ut1_jd(jd))) + av

    if offset(midnight) * offset(midnight + 0.5) > 0:
        return None
    return optimize.brentq(offset, midnight, midnight + 0.5, xtol=1e-10)


def seen_by_skyfield(skyfield_de421, star, lat, lon, midnight, av):
    _, ts = skyfield_de421
    crossing = sun_crossing(skyfield_de421, lat, lon, midnight, av)
    if crossing is None:
        return False
    t = ts.ut1_jd(crossing)
    return skyfield_altitude(t, lat, lon, star_au(star, t)) > VISIBLE


@pytest.mark.parametrize("year", [1950, 2024])
def test_sirius_rising_and_setting_from_cairo(de421_tt, skyfield_de421, year):
    _, ts = skyfield_de421
    lat, lon = 30.0, 31.25
    star = kn.FixedStarEvaluator(*SIRIUS)
    av = kn.arcus_visionis(-1.46, 6.5, 0.25)
    jd_start = kn.julian_day(year, 6, 1, 0.0)
    delta_t = (ts.ut1_jd(jd_start).tt - jd_start) * 86400.0  # skyfield's own delta T
    first_midnight = math.floor(0.5 + jd_start + lon / 360.0) - 0.5 - lon / 360.0

    rising = kn.search_heliacal_rising(star, de421_tt["sun"], jd_start, lat, lon, av, 365, delta_t, de421_tt["earth"])
    assert rising.is_found and rising.event_kind == "heliacal_rising"
    # The reappearance of Sirius before dawn falls in early August in Egypt today.
    year_, month, day, _ = kn.calendar_from_jd(rising.jd_ut)
    assert year_ == year and (7, 25) <= (month, day) <= (8, 15)
    assert rising.jd_ut == pytest.approx(first_midnight + rising.day_offset + 0.2, abs=0.3)
    assert rising.arcus_visionis == av and rising.elongation < 0 and rising.star_altitude > VISIBLE
    # skyfield agrees: the Sun stands at -av then, that morning is the first.
    t = ts.ut1_jd(rising.jd_ut)
    assert skyfield_altitude(t, lat, lon, sun_au(skyfield_de421, t)) == pytest.approx(-av, abs=1e-6)
    assert skyfield_altitude(t, lat, lon, star_au(star, t)) == pytest.approx(rising.star_altitude, abs=1e-5)
    assert not seen_by_skyfield(skyfield_de421, star, lat, lon, first_midnight + rising.day_offset - 1, av)

    setting = kn.search_heliacal_setting(star, de421_tt["sun"], jd_start, lat, lon, av, 365, delta_t, de421_tt["earth"])
    assert setting.is_found and setting.event_kind == "heliacal_setting"
    # The last dawn with Sirius still above the western horizon: December.
    assert kn.calendar_from_jd(setting.jd_ut)[:2] in ((year, 12), (year + 1, 1))
    assert setting.elongation < -12.0 and setting.star_altitude > VISIBLE
    assert not seen_by_skyfield(skyfield_de421, star, lat, lon, first_midnight + setting.day_offset + 1, av)


def test_nutation_cache_changes_nothing_but_speed(de421_tt):
    star = kn.FixedStarEvaluator(*SIRIUS)
    args = (star, de421_tt["sun"], kn.julian_day(2024, 7, 1), 30.0, 31.25, 7.5, 60, 69.2, de421_tt["earth"])
    cache = kn.NutationEpochCache()
    plain = kn.search_heliacal_rising(*args)
    cached = kn.search_heliacal_rising(*args, nutation_cache=cache)
    again = kn.search_heliacal_rising(*args, nutation_cache=cache)
    fields = ("event_kind", "jd_ut", "is_found", "arcus_visionis", "elongation", "star_altitude", "day_offset")
    assert [getattr(plain, f) for f in fields] == [getattr(cached, f) for f in fields]
    assert [getattr(plain, f) for f in fields] == [getattr(again, f) for f in fields]
    # One noon per searched day, and the day before the first.
    assert cache.size == plain.day_offset + 2


@pytest.mark.concurrency
def test_searches_share_evaluators_across_threads(de421_tt):
    star = kn.FixedStarEvaluator(*SIRIUS)
    cache = kn.NutationEpochCache()
    args = (star, de421_tt["sun"], kn.julian_day(2024, 7, 1), 30.0, 31.25, 7.5, 60, 69.2, de421_tt["earth"])
    results = []

    def run():
        results.append(kn.search_heliacal_rising(*args, nutation_cache=cache).jd_ut)

    threads = [threading.Thread(target=run) for _ in range(4)]
    for th in threads:
        th.start()
    for th in threads:
        th.join()
    assert len(results) == 4 and len(set(results)) == 1


# --- The scan logic on constructed stars ---------------------------------------------------
#
# A star that jumps between fixed places at local midnights. At latitude 60 in
# March, "A" (ecliptic latitude +55, 30 degrees west of the Sun) never sets and
# is seen every morning; "B" (ecliptic latitude -70, also west of the Sun)
# never rises; "C" and "D" are seen but lie 8 and 3 degrees east of the Sun.

LAT, LON = 60.0, 0.0
JD0 = 2460380.5  # 2024 March 15, 0h UT: the first local midnight
PLACES = {"A": (-30.0, 55.0), "B": (-30.0, -70.0), "C": (8.0, 55.0), "D": (3.0, 55.0)}


def star_path(de421_tt, places):
    """A Chebyshev star whose record k (one day from JD0 - 1) holds places[k]."""
    obliquity = math.radians(23.4392911)
    sun = np.array(de421_tt["sun"].evaluate(JD0)[:3])
    sun_lon = math.atan2(sun[1] * math.cos(obliquity) + sun[2] * math.sin(obliquity), sun[0])
    coefficients = []
    for day, name in enumerate(places):
        offset, beta = PLACES[name]
        lam = sun_lon + math.radians(offset + 0.99 * (day - 0.5))  # that day's noon Sun, plus the offset
        b = math.radians(beta)
        x, y, z = math.cos(b) * math.cos(lam), math.cos(b) * math.sin(lam), math.sin(b)
        coefficients += [1e15 * x, 1e15 * (y * math.cos(obliquity) - z * math.sin(obliquity)),
                         1e15 * (y * math.sin(obliquity) + z * math.cos(obliquity))]
    return kn.ChebyshevEvaluator((JD0 - 1 - 2451545.0) * 86400.0, 86400.0, len(places), 3, 1, coefficients)


def rising(de421_tt, places, jd_start=JD0):
    star = star_path(de421_tt, places)
    return kn.search_heliacal_rising(star, de421_tt["sun"], jd_start, LAT, LON, 7.5, len(places) - 1, 0.0)


def setting(de421_tt, places, factor, jd_start=JD0):
    star = star_path(de421_tt, places)
    return kn.search_heliacal_setting(star, de421_tt["sun"], jd_start, LAT, LON, 7.5, len(places) - 1, 0.0,
                                      setting_visibility_factor=factor)


def test_constructed_places_are_what_they_claim(de421_tt):
    # Each place's visibility and elongation on its own morning.
    for name, (offset, _) in PLACES.items():
        star = star_path(de421_tt, name * 3)
        crossing = kn.find_sun_at_alt(de421_tt["sun"], JD0, LAT, LON, -7.5, True, 0.0)
        altitude = kn.target_topocentric_altitude(star, crossing, LAT, LON, use_refraction=False, delta_t=0.0)
        assert (altitude > VISIBLE) == (name != "B")
        assert kn.heliacal_signed_elongation(star, de421_tt["sun"], JD0 + 0.5, 0.0) == pytest.approx(offset, abs=0.5)


@pytest.mark.parametrize("places, jd_start, day", [
    ("AAAAAA", JD0, None),          # seen before the window and every day since: no rising
    ("AAABBAA", JD0, 4),            # a gap, then the next streak
    ("BAAAAA", JD0, 0),             # unseen the morning before: the first day
    ("BAABAA", JD0 + 0.5, 3),       # first seen before jd_start: that streak is not reported
    ("BAAAAA", JD0 + 0.5, None),
    ("BCCDAA", JD0, 3),             # east of the Sun counts as unseen
])
def test_rising_streaks(de421_tt, places, jd_start, day):
    event = rising(de421_tt, places, jd_start)
    assert event.event_kind == "heliacal_rising"
    if day is None:
        assert not event.is_found
        assert (event.jd_ut, event.day_offset, event.elongation, event.star_altitude, event.arcus_visionis) == (
            0.0, 0, 0.0, 0.0, 0.0)
    else:
        assert event.is_found and event.day_offset == day
        assert JD0 + day < event.jd_ut < JD0 + day + 0.5
        assert event.elongation < 0.0 and event.star_altitude > VISIBLE and event.arcus_visionis == 7.5


@pytest.mark.parametrize("places, factor, day, jd_start", [
    ("xAABCAAD", 1.0, 1, JD0),   # factor 1: stops on the first day within 12 degrees (C)
    ("xAABCAAD", 0.5, 5, JD0),   # factor 0.5: C at 8 degrees goes on; D at 3 stops it
    ("xAABBBBB", 0.5, 1, JD0),   # never stopped: the latest visible day at the end
    ("xBBBBBBB", 0.5, None, JD0),
    ("xCDDAABB", 0.5, 4, JD0),   # a shrunken elongation before any visible day stops nothing
    ("xABBBBBB", 0.5, None, JD0 + 0.5),  # seen only before jd_start
])
def test_setting_latest_visible_day(de421_tt, places, factor, day, jd_start):
    event = setting(de421_tt, places.replace("x", "B"), factor, jd_start)
    if day is None:
        assert not event.is_found and event.jd_ut == 0.0 and event.day_offset == 0
    else:
        assert event.is_found and event.day_offset == day and event.event_kind == "heliacal_setting"


# --- Errors -------------------------------------------------------------------------------------

GOOD = dict(jd_start=2460000.5, lat=30.0, lon=31.0, arcus_visionis_val=7.5, search_days=10)


@pytest.mark.parametrize("change, message", [
    (dict(jd_start=math.nan), "jd_start must be finite"),
    (dict(lat=90.5), "latitude must be finite and in [-90, 90]"),
    (dict(lat=math.inf), "latitude must be finite and in [-90, 90]"),
    (dict(lon=181.0, arcus_visionis_val=-1.0), "longitude must be finite and in [-180, 180]"),
    (dict(lon=math.nan), "longitude must be finite and in [-180, 180]"),
    (dict(arcus_visionis_val=0.0), "arcus_visionis must be positive and finite"),
    (dict(arcus_visionis_val=math.inf), "arcus_visionis must be positive and finite"),
    (dict(search_days=0), "search_days must be positive"),
    (dict(search_days=-5, setting_elongation_threshold=-1.0), "search_days must be positive"),
    (dict(setting_elongation_threshold=0.0), "setting_elongation_threshold must be positive and finite"),
    (dict(setting_elongation_threshold=math.nan), "setting_elongation_threshold must be positive and finite"),
    (dict(setting_visibility_factor=0.0), "setting_visibility_factor must be in (0, 1]"),
    (dict(setting_visibility_factor=1.0001), "setting_visibility_factor must be in (0, 1]"),
    (dict(setting_visibility_factor=math.nan), "setting_visibility_factor must be in (0, 1]"),
])
def test_search_validation(de421_tt, change, message):
    star = kn.FixedStarEvaluator(*SIRIUS)
    args = {**GOOD, **change}
    searches = [kn.search_heliacal_setting]
    if not any(k.startswith("setting_") for k in change):
        searches.append(kn.search_heliacal_rising)
    for search in searches:
        with pytest.raises(ValueError) as info:
            search(star, de421_tt["sun"], **args)
        assert str(info.value) == message


def test_absent_evaluators_are_type_errors(de421_tt):
    star = kn.FixedStarEvaluator(*SIRIUS)
    for search in (kn.search_heliacal_rising, kn.search_heliacal_setting):
        with pytest.raises(TypeError):
            search(None, de421_tt["sun"], **GOOD)
        with pytest.raises(TypeError):
            search(star, None, **GOOD)
    with pytest.raises(TypeError):
        kn.heliacal_signed_elongation(star, None, 2460000.5)
    with pytest.raises(TypeError):
        kn.HeliacalEvent()


def test_a_runaway_delta_t_fails_in_the_evaluator(de421_tt):
    star = kn.FixedStarEvaluator(*SIRIUS)
    with pytest.raises(ValueError, match="native evaluator epoch must be finite"):
        kn.search_heliacal_rising(star, de421_tt["sun"], **GOOD, delta_t_rate_seconds_per_day=math.inf)


def test_missing_nutation_tables_propagate(de421_tt):
    # Registering nothing is impossible once registered; a fresh interpreter shows the failure.
    import subprocess
    import sys

    code = ("import _kelda_native as kn\n"
            "s = kn.FixedStarEvaluator(0, 0, 0, 0, 0, 0)\n"
            "try:\n    kn.heliacal_signed_elongation(s, s, 2460000.5)\n"
            "except RuntimeError as e:\n    print(e)\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.strip() == "Native IERS 2000_R06 nutation tables are not registered"
