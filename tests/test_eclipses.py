import math

import pytest

import _kelda_native as kn
from support.evaluators import geocentric_evaluators

J2000 = 2451545.0
R_SUN_KM = 696340.0
R_MOON_KM = 1737.1
R_EARTH_KM = 6378.1366


# --- helpers ----------------------------------------------------------------


def linear_evaluator(jd0, days, start_km, velocity_km_per_day):
    """Position start_km + velocity * (jd - jd0 - days/2) over [jd0, jd0 + days]: one
    Chebyshev record of degree one per axis."""
    half = days / 2.0
    coefficients = []
    for p, v in zip(start_km, velocity_km_per_day):
        coefficients += [v * half, p]  # highest degree first
    return kn.ChebyshevEvaluator((jd0 - J2000) * 86400.0, days * 86400.0, 1, 3, 2, coefficients)


@pytest.fixture(scope="module")
def de421(de421_handle):
    """Geocentric Sun, Moon and planet evaluators composed from DE421 segments."""
    bodies = geocentric_evaluators(de421_handle)
    bodies["venus"], bodies["saturn"] = bodies[2], bodies[6]
    bodies["earth"] = kn.RelativeEvaluator(bodies["earth"], bodies["earth"])  # the geocentre, for occultations
    return bodies


def jd_tt(year, month, day, hour=0, minute=0, second=0.0):
    """A Julian day in TT (equal to TDB within 2 ms) from a Gregorian date."""
    a = (14 - month) // 12
    y, m = year + 4800 - a, month + 12 * a - 3
    jdn = day + (153 * m + 2) // 5 + 365 * y + y // 4 - y // 100 + y // 400 - 32045
    return jdn - 0.5 + (hour + minute / 60.0 + second / 3600.0) / 24.0


# --- comparisons with skyfield and with published eclipse times ---------------


def test_lunar_eclipses_2000_2030_match_skyfield(de421, de421_path):
    skyfield_api = pytest.importorskip("skyfield.api")
    eclipselib = pytest.importorskip("skyfield.eclipselib")
    ts = skyfield_api.load.timescale(builtin=True)
    eph = skyfield_api.load_file(str(de421_path))
    theirs, _, _ = eclipselib.lunar_eclipses(ts.tt_jd(jd_tt(2000, 1, 1)), ts.tt_jd(jd_tt(2031, 1, 1)), eph)
    ours = kn.find_lunar_eclipses(de421["sun"], de421["moon"], jd_tt(2000, 1, 1), jd_tt(2031, 1, 1), R_SUN_KM,
                                  R_MOON_KM, R_EARTH_KM, 1.0)
    assert len(ours) == len(theirs.tdb) == 71
    worst_minutes = max(abs(e.t_mid - t) * 1440.0 for e, t in zip(ours, theirs.tdb))
    # skyfield aberrates the Sun (some 20 arcseconds, 40 s of lunar motion); the
    # minimum separation here is found to about 20 s
    assert worst_minutes < 2.0
    for event in ours:
        assert event.type == "Lunar Eclipse" and event.description == ""
        assert event.t_start < event.t_mid < event.t_end
        assert 0.0 < event.t_end - event.t_mid < 0.2


# Central solar eclipses, greatest eclipse in dynamical time (TD).
CENTRAL_SOLAR_ECLIPSES = [
    (1999, 8, 11, 11, 4, 9),
    (2001, 6, 21, 12, 4, 46),
    (2006, 3, 29, 10, 12, 23),
    (2008, 8, 1, 10, 22, 12),
    (2009, 7, 22, 2, 36, 25),
    (2010, 7, 11, 19, 34, 38),
    (2012, 5, 20, 23, 53, 54),
    (2012, 11, 13, 22, 12, 55),
    (2015, 3, 20, 9, 46, 47),
    (2016, 3, 9, 1, 58, 19),
    (2017, 8, 21, 18, 26, 40),
    (2019, 7, 2, 19, 24, 8),
    (2019, 12, 26, 5, 18, 53),
    (2020, 6, 21, 6, 41, 15),
    (2020, 12, 14, 16, 14, 39),
    (2021, 12, 4, 7, 34, 38),
    (2023, 4, 20, 4, 17, 56),
    (2023, 10, 14, 18, 0, 41),
    (2024, 4, 8, 18, 18, 29),
    (2024, 10, 2, 18, 46, 13),
    (2026, 8, 12, 17, 47, 6),
    (2027, 8, 2, 10, 7, 50),
]


def nearest_minutes(events, date):
    greatest = jd_tt(*date)
    return min(abs(e.t_mid - greatest) for e in events) * 1440.0


def test_central_solar_eclipses_are_found_at_greatest_eclipse(de421):
    sun, moon, start, end = de421["sun"], de421["moon"], jd_tt(1999, 1, 1), jd_tt(2028, 1, 1)
    # The disks must overlap as seen from the geocentre: the Moon's radius grown
    # by the Earth's admits every eclipse seen from anywhere on the Earth.
    found = kn.find_solar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM + R_EARTH_KM, 1.0)
    worst_minutes = max(nearest_minutes(found, date) for date in CENTRAL_SOLAR_ECLIPSES)
    # geocentric minimum separation against the published greatest eclipse
    assert worst_minutes < 3.0
    # two to five solar eclipses a year, partial ones included
    assert 2 * 29 <= len(found) <= 5 * 29
    for event in found:
        assert event.type == "Solar Eclipse" and event.description == ""
        # most of these overlaps last longer than the 0.1-day contact windows
        assert event.value < 1.6 and event.t_start <= event.t_mid <= event.t_end

    # With the bodies' own radii only eclipses whose shadow axis passes near the
    # geocentre remain: 2017 and 2024 April, but not the Antarctic one of 2021.
    geocentric = kn.find_solar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, 1.0)
    assert nearest_minutes(geocentric, (2017, 8, 21, 18, 26, 40)) < 3.0
    assert nearest_minutes(geocentric, (2024, 4, 8, 18, 18, 29)) < 3.0
    assert nearest_minutes(geocentric, (2021, 12, 4, 7, 34, 38)) > 1440.0
    assert set(e.t_mid for e in geocentric) < set(e.t_mid for e in found)
    for event in geocentric:
        assert event.value < 0.6 and event.t_mid - 0.1 < event.t_start < event.t_mid < event.t_end < event.t_mid + 0.1


def test_steps_up_to_ten_days_find_the_same_eclipses(de421):
    sun, moon, start, end = de421["sun"], de421["moon"], jd_tt(2000, 1, 1), jd_tt(2031, 1, 1)
    daily = kn.find_lunar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, R_EARTH_KM, 1.0)
    for dt in (3.7, 10.0):
        coarse = kn.find_lunar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, R_EARTH_KM, dt)
        assert [e.t_mid for e in coarse] == pytest.approx([e.t_mid for e in daily], abs=1e-3)


@pytest.mark.concurrency
def test_threads_searching_the_same_evaluators_agree(de421):
    import threading

    sun, moon, start, end = de421["sun"], de421["moon"], jd_tt(2000, 1, 1), jd_tt(2011, 1, 1)
    search = lambda: [(e.t_mid, e.t_start, e.t_end) for e in
                      kn.find_lunar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, R_EARTH_KM, 1.0)]
    expected = search()
    results = []
    threads = [threading.Thread(target=lambda: results.append(search())) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [expected] * 4


def test_syzygy_candidates_cover_the_eclipses(de421):
    start, end = jd_tt(2015, 1, 1), jd_tt(2025, 1, 1)
    sun, moon = de421["sun"], de421["moon"]
    solar = kn.find_solar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, 1.0)
    lunar = kn.find_lunar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, R_EARTH_KM, 1.0)
    for finder, events in [(kn.find_solar_syzygy_candidates, solar), (kn.find_lunar_syzygy_candidates, lunar)]:
        candidates = finder(sun, moon, start, end)
        for event in events:
            assert min(abs(c - event.t_mid) for c in candidates) < 0.01
        # about one candidate in three syzygies lies within three degrees
        assert len(events) <= len(candidates) < 0.6 * 124


# --- 1900-2100 as recorded --------------------------------------------------------
# tests/data/de421_eclipses_1900_2100.json holds every eclipse that the finders
# returned over 1900-2100 from DE421 (5-day step) before the scans were made
# leaner: geocentric with TT and with TDB epochs, and seen from 60 N 25 E. The
# searches must still return exactly these events.


def recorded(name):
    import json
    from pathlib import Path

    return json.loads((Path(__file__).parent / "data" / name).read_text())


@pytest.fixture(scope="module")
def eclipses_1900_2100():
    return recorded("de421_eclipses_1900_2100.json")


def same_as_recorded(events, rows):
    got = [[e.t_mid, e.t_start, e.t_end, e.value] for e in events]
    if kn._runtime_avx2_available():  # the machine that recorded them
        assert got == rows
    else:  # the scalar Chebyshev sums may differ in the last bit, and the minimiser's path with them
        assert len(got) == len(rows)
        for g, r in zip(got, rows):
            assert g == pytest.approx(r, abs=1e-3)


@pytest.mark.parametrize("case", ["tt", "tdb", "tt_topocentric_60n_25e"])
def test_eclipses_1900_2100_are_as_recorded(de421_handle, eclipses_1900_2100, case):
    data = eclipses_1900_2100
    bodies = geocentric_evaluators(de421_handle, tt=case.startswith("tt"))
    sun, moon = bodies["sun"], bodies["moon"]
    if "topocentric" in case:
        site = data["topocentric_site"]
        sun, moon = (kn.TopocentricEvaluator(b, site["lat_deg"], site["lon_deg"], site["height_m"])
                     for b in (sun, moon))
    start, end, step, radii = data["start"], data["end"], data["step_days"], data["radii_km"]
    same_as_recorded(kn.find_lunar_eclipses(sun, moon, start, end, radii["sun"], radii["moon"], radii["earth"], step),
                     data[case]["lunar"])
    same_as_recorded(kn.find_solar_eclipses(sun, moon, start, end, radii["sun"], radii["moon"], step),
                     data[case]["solar"])


# --- occultations -------------------------------------------------------------

JD0 = 2451545.0
D_BIG, R_BIG = 1.0e6, 3000.0  # target 2: fixed on the x axis
D_SMALL, R_SMALL = 2.0e6, 1000.0  # target 1: passes behind along y
SPEED = 2.0e5  # km per day


@pytest.fixture(scope="module")
def origin():
    return linear_evaluator(JD0, 2.0, (0.0, 0.0, 0.0), (0.0, 0.0, 0.0))


def crossing(miss_km, speed=SPEED):
    """Target 1 passing behind target 2 at JD0 + 1, miss_km from the line of sight."""
    small = linear_evaluator(JD0, 2.0, (D_SMALL, 0.0, miss_km), (0.0, speed, 0.0))
    big = linear_evaluator(JD0, 2.0, (D_BIG, 0.0, 0.0), (0.0, 0.0, 0.0))
    return small, big


def expected_contacts(t_mid, miss_km, speed=SPEED):
    """Contacts where the separation equals the sum of the radii at t_mid."""
    y_mid = speed * (t_mid - (JD0 + 1.0))
    limit = math.asin(R_SMALL / math.sqrt(D_SMALL**2 + y_mid**2 + miss_km**2)) + math.asin(R_BIG / D_BIG)
    y = math.sqrt((D_SMALL * math.tan(limit)) ** 2 - miss_km**2)
    return JD0 + 1.0 - y / speed, JD0 + 1.0 + y / speed


@pytest.mark.parametrize("miss_km, is_total", [(2000.0, True), (6000.0, False)])
def test_synthetic_occultation_contacts(origin, miss_km, is_total):
    small, big = crossing(miss_km)
    [event] = kn.find_occultations(small, R_SMALL, big, R_BIG, origin, JD0 + 0.01, JD0 + 1.99, 0.05)
    assert event.t_mid == pytest.approx(JD0 + 1.0, abs=1e-5)
    assert event.separation_min == pytest.approx(math.degrees(math.atan(miss_km / D_SMALL)), abs=1e-9)
    t_start, t_end = expected_contacts(event.t_mid, miss_km)
    assert abs(event.t_start - t_start) < 1e-8 and abs(event.t_end - t_end) < 1e-8
    assert event.is_total is is_total


def test_occultation_contacts_beyond_the_window_stay_at_the_minimum(origin):
    # the overlap lasts 0.34 day on each side, longer than the 0.1-day window of dt = 1
    small, big = crossing(2000.0, speed=2.0e4)
    [event] = kn.find_occultations(small, R_SMALL, big, R_BIG, origin, JD0, JD0 + 2.0, 1.0)
    assert event.t_start == event.t_mid == event.t_end
    # with dt = 0.05 neither contact lies within the windows either
    [event] = kn.find_occultations(small, R_SMALL, big, R_BIG, origin, JD0, JD0 + 2.0, 0.05)
    assert event.t_start == event.t_mid == event.t_end


def test_no_overlap_no_event(origin):
    small, big = crossing(8000.0)
    assert kn.find_occultations(small, R_SMALL, big, R_BIG, origin, JD0, JD0 + 2.0, 0.05) == []
    assert kn.find_occultations(small, R_SMALL, big, R_BIG, origin, JD0, JD0 + 0.09, 0.05) == []


@pytest.mark.parametrize(
    "planet, radius_km, near, is_total",
    [
        ("saturn", 58232.0, jd_tt(2007, 7, 19), True),  # the Moon covers Saturn centrally
        ("venus", 6051.8, jd_tt(2011, 6, 30), True),
    ],
)
def test_moon_occults_a_planet(de421, de421_jplephem, planet, radius_km, near, is_total):
    np = pytest.importorskip("numpy")
    optimize = pytest.importorskip("scipy.optimize")
    target = {"saturn": 6, "venus": 2}[planet]
    k = de421_jplephem

    def sight(t):
        earth = k[0, 3].compute(t) + k[3, 399].compute(t)
        return k[3, 301].compute(t) - k[3, 399].compute(t), k[0, target].compute(t) - earth

    def separation(t):
        m, p = sight(t)
        return math.degrees(math.acos(min(1.0, float(m @ p / np.linalg.norm(m) / np.linalg.norm(p)))))

    events = kn.find_occultations(de421["moon"], R_MOON_KM, de421[planet], radius_km, de421["earth"], near - 3.0,
                                  near + 3.0, 0.25)
    assert len(events) == 1
    event = events[0]
    # scipy's bounded search adds a tolerance relative to the abscissa: search the offset from t_mid
    best = optimize.minimize_scalar(lambda u: separation(event.t_mid + u), bounds=(-0.1, 0.1), method="bounded",
                                    options={"xatol": 1e-9})
    assert abs(best.x) < 1e-5
    assert event.separation_min == pytest.approx(best.fun, abs=1e-8)
    m, p = sight(event.t_mid)
    limit = math.degrees(math.asin(R_MOON_KM / np.linalg.norm(m)) + math.asin(radius_km / np.linalg.norm(p)))
    contact = lambda t: separation(t) - limit
    assert event.t_start == pytest.approx(optimize.brentq(contact, event.t_mid - 0.1, event.t_mid), abs=1e-8)
    assert event.t_end == pytest.approx(optimize.brentq(contact, event.t_mid, event.t_mid + 0.1), abs=1e-8)
    assert event.is_total is is_total


# --- errors -----------------------------------------------------------------

STEP = "dt_days must be a finite positive step that advances the scan"
BAD_STEPS = [0.0, -1.0, math.nan, math.inf, 1e-10]  # 1e-10 day leaves a Julian day unchanged


@pytest.fixture(scope="module")
def sun_moon():
    """A Sun and a Moon in straight motion over 2451545.0 to 2451565.0."""
    sun = linear_evaluator(JD0, 20.0, (1.496e8, 0.0, 0.0), (0.0, 2.58e6, 0.0))
    moon = linear_evaluator(JD0, 20.0, (3.84e5, 0.0, 0.0), (0.0, 8.0e4, 0.0))
    return sun, moon


def solar(sun, moon, start=JD0, end=JD0 + 20.0, dt=1.0):
    return kn.find_solar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, dt)


def lunar(sun, moon, start=JD0, end=JD0 + 20.0, dt=1.0):
    return kn.find_lunar_eclipses(sun, moon, start, end, R_SUN_KM, R_MOON_KM, R_EARTH_KM, dt)


@pytest.mark.parametrize("finder, name", [(solar, "find_solar_eclipses"), (lunar, "find_lunar_eclipses")])
def test_eclipse_finder_errors(sun_moon, finder, name):
    sun, moon = sun_moon
    for args in [(None, moon), (sun, None)]:
        with pytest.raises(ValueError) as info:
            finder(*args)
        assert str(info.value) == f"{name} requires Sun and Moon evaluators"
    for bounds in [(math.nan, JD0 + 1), (JD0, math.inf), (-math.inf, JD0)]:
        with pytest.raises(ValueError) as info:
            finder(sun, moon, *bounds)
        assert str(info.value) == "native evaluator epoch must be finite"
    for dt in BAD_STEPS:
        with pytest.raises(ValueError) as info:
            finder(sun, moon, dt=dt)
        assert str(info.value) == f"{name}: {STEP}"


CANDIDATE_ERRORS = [
    (dict(sun=None), "eclipse syzygy candidates require Sun and Moon evaluators"),
    (dict(moon=None), "eclipse syzygy candidates require Sun and Moon evaluators"),
    (dict(jd_end_tt=math.nan), "eclipse syzygy candidate bounds must be finite"),
    (dict(jd_start_tt=-math.inf, max_separation_deg=11.0), "eclipse syzygy candidate bounds must be finite"),
    (dict(max_separation_deg=10.5), "eclipse syzygy candidate separation must be in (0, 10] degrees"),
    (dict(max_separation_deg=0.0), "eclipse syzygy candidate separation must be in (0, 10] degrees"),
    (dict(max_separation_deg=math.nan, step_days=0.0), "eclipse syzygy candidate separation must be in (0, 10] degrees"),
    (dict(step_days=5.0001), "eclipse syzygy candidate step must be in (0, 5] days"),
    (dict(step_days=0.0), "eclipse syzygy candidate step must be in (0, 5] days"),
    (dict(step_days=math.nan), "eclipse syzygy candidate step must be in (0, 5] days"),
    # accepted by the range test, but too small to move a Julian day
    (dict(step_days=1e-10), "eclipse syzygy candidate step must be in (0, 5] days"),
]


@pytest.mark.parametrize("finder", [kn.find_solar_syzygy_candidates, kn.find_lunar_syzygy_candidates])
@pytest.mark.parametrize("changes, message", CANDIDATE_ERRORS)
def test_syzygy_candidate_errors(sun_moon, finder, changes, message):
    sun, moon = sun_moon
    args = dict(sun=sun, moon=moon, jd_start_tt=JD0, jd_end_tt=JD0 + 20.0) | changes
    with pytest.raises(ValueError) as info:
        finder(**args)
    assert str(info.value) == message


OCCULTATION_STEP = "find_occultations: dt must be a finite positive step that advances the scan"


@pytest.mark.parametrize(
    "a, b, dt, message",
    [(JD0, JD0 + 2.0, dt, OCCULTATION_STEP) for dt in BAD_STEPS]
    + [
        (math.nan, JD0 + 2.0, 0.1, "native evaluator epoch must be finite"),
        (JD0, math.inf, 0.1, "native evaluator epoch must be finite"),
    ],
)
def test_occultation_errors(origin, a, b, dt, message):
    small, big = crossing(2000.0)
    with pytest.raises(ValueError) as info:
        kn.find_occultations(small, R_SMALL, big, R_BIG, origin, a, b, dt)
    assert str(info.value) == message


@pytest.mark.parametrize("absent", [0, 1, 2])
def test_occultation_refuses_an_absent_evaluator_before_any_work(origin, absent):
    evaluators = list(crossing(2000.0)) + [origin]
    evaluators[absent] = None
    small, big, observer = evaluators
    with pytest.raises(RuntimeError) as info:
        kn.find_occultations(small, R_SMALL, big, R_BIG, observer, math.nan, JD0 + 2.0, 0.0)
    assert str(info.value) == ""


def test_evaluator_failures_propagate(sun_moon):
    sun, moon = sun_moon
    # the scan leaves the evaluators' coverage
    with pytest.raises(ValueError, match="ChebyshevEvaluator epoch is outside payload coverage"):
        solar(sun, moon, end=JD0 + 25.0)
    with pytest.raises(ValueError, match="outside payload coverage"):
        kn.find_lunar_syzygy_candidates(sun, moon, JD0 - 5.0, JD0 + 10.0)


# --- edge cases -------------------------------------------------------------


def test_candidate_intervals_too_short_or_reversed_are_empty(sun_moon):
    sun, moon = sun_moon
    assert kn.find_solar_syzygy_candidates(sun, moon, JD0, JD0 + 3.9) == []
    assert kn.find_solar_syzygy_candidates(sun, moon, JD0 + 10.0, JD0) == []
    # a step of exactly 5 days and a separation of exactly 10 degrees are accepted
    assert kn.find_solar_syzygy_candidates(sun, moon, JD0, JD0 + 20.0, 10.0, 5.0) == pytest.approx([JD0 + 10.0])


def test_syzygies_that_miss_give_no_event(de421):
    # the new and full moons of 2018 March: no eclipse (the neighbours of 2018 January, February and July)
    start, end = jd_tt(2018, 3, 1), jd_tt(2018, 4, 1)
    assert solar(de421["sun"], de421["moon"], start, end) == []
    assert lunar(de421["sun"], de421["moon"], start, end) == []


def test_event_records_are_plain_copies(de421):
    [event] = lunar(de421["sun"], de421["moon"], jd_tt(2018, 1, 25), jd_tt(2018, 2, 5))
    event.description = "super blue blood moon"
    event.t_mid += 1.0
    [again] = lunar(de421["sun"], de421["moon"], jd_tt(2018, 1, 25), jd_tt(2018, 2, 5))
    assert again.description == "" and again.t_mid == event.t_mid - 1.0
    with pytest.raises(TypeError):
        kn.Event()
    with pytest.raises(TypeError):
        kn.OccultationEvent()
