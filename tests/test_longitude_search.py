import math
import pickle
import threading

import numpy as np
import pytest

import _kelda_native as kn

DAY_S = 86400.0
YEAR_2024 = (2460310.5, 2460676.5)  # 2024 January 1 to 2025 January 1, TDB


def constant(v):
    """An evaluator that stays at v (km)."""
    x, y, z = v
    return kn.Type13Evaluator([-1e8, 1e8], [x, x, y, y, z, z] + [0.0] * 6, 2)


ORIGIN = constant((0.0, 0.0, 0.0))


def at_longitude(lon_deg, r=1.0e8, z=0.0):
    lon = math.radians(lon_deg)
    return constant((r * math.cos(lon), r * math.sin(lon), z))


def sampled(times, positions, velocities_per_day):
    """A Hermite evaluator through states sampled at times (km, km/day)."""
    states = np.concatenate([np.asarray(positions).T, np.asarray(velocities_per_day).T / DAY_S]).ravel()
    return kn.Type13Evaluator(list(times), list(states), 8)


def circling(lon0_deg, rate_deg_per_day, t0=0.0, t1=60.0, r=1.0e8):
    """A body in the x-y plane whose longitude is lon0 + rate * t."""
    t = np.arange(t0 - 1.0, t1 + 1.0, 0.05)
    w = math.radians(rate_deg_per_day)
    a = math.radians(lon0_deg) + w * t
    pos = np.stack([r * np.cos(a), r * np.sin(a), np.zeros_like(a)], axis=1)
    vel = np.stack([-r * w * np.sin(a), r * w * np.cos(a), np.zeros_like(a)], axis=1)
    return sampled(t, pos, vel)


def wrap(x):
    return (x + 180.0) % 360.0 - 180.0


@pytest.fixture(scope="module")
def de421(de421_handle):
    """Geocentric evaluators from DE421 (Mercury is key 1), taking TDB epochs."""
    from support.evaluators import geocentric_evaluators

    return geocentric_evaluators(de421_handle)


@pytest.fixture(scope="module")
def sky(skyfield_de421):
    return skyfield_de421


@pytest.fixture(scope="module")
def j2000_ecliptic(sky):
    from skyfield.framelib import ecliptic_J2000_frame

    _, ts = sky
    return ecliptic_J2000_frame.rotation_at(ts.tdb_jd(2451545.0))


@pytest.fixture(scope="module")
def mercury_ecliptic(de421, j2000_ecliptic):
    """Geocentric Mercury of DE421 in skyfield's J2000 ecliptic frame, sampled every 6 hours over 2024."""
    t = np.arange(YEAR_2024[0] - 3.0, YEAR_2024[1] + 3.0, 0.25)
    s = np.array(de421[1].evaluate_batch(list(t)))
    return sampled(t, s[:, :3] @ j2000_ecliptic.T, s[:, 3:] @ j2000_ecliptic.T)


def scipy_roots(f, a, b, step):
    """Every sign change of f on a grid refined by brentq, but for the jumps of wrapped angles."""
    optimize = pytest.importorskip("scipy.optimize")
    grid = np.append(np.arange(a, b, step), b)
    values = [f(t) for t in grid]
    roots = [
        optimize.brentq(f, t1, t2, xtol=1e-12)
        for t1, t2, f1, f2 in zip(grid, grid[1:], values, values[1:])
        if f1 * f2 <= 0
    ]
    return [t for t in roots if abs(f(t)) < 1e-6]


def assert_same_epochs(ours, want, tol_s):
    assert len(ours) == len(want)
    assert max(abs(o - w) for o, w in zip(ours, want)) * DAY_S < tol_s


# --- Against skyfield and scipy on DE421 ---------------------------------------------------

# Mercury's 2024 stations as almanacs give them (apparent places, ecliptic of date), UT.
MERCURY_2024_STATIONS_UT = [
    (2024, 1, 2, 3, 8), (2024, 4, 1, 22, 14), (2024, 4, 25, 12, 55), (2024, 8, 5, 4, 56),
    (2024, 8, 28, 21, 15), (2024, 11, 26, 2, 42), (2024, 12, 15, 20, 57),
]


def test_mercury_stations_2024(sky, j2000_ecliptic, mercury_ecliptic):
    eph, ts = sky
    ours = kn.find_stations(mercury_ecliptic, ORIGIN, *YEAR_2024, 1.0)

    # The same geometric longitude rate from skyfield's states, roots by scipy.
    rel = eph["mercury"] - eph["earth"]

    def rate(jd):
        p = rel.at(ts.tdb_jd(jd))
        x, y, _ = j2000_ecliptic @ p.position.km
        vx, vy, _ = j2000_ecliptic @ p.velocity.km_per_s
        return (vy * x - vx * y) / (x * x + y * y)

    assert_same_epochs(ours, scipy_roots(rate, *YEAR_2024, 1.0), tol_s=0.001)

    # The almanac's stations are those of the apparent place, seen about six
    # minutes of light time later; the geometric ones fall 5.5 to 7 minutes
    # earlier, on the same dates.
    for station, (y, mo, d, h, mi) in zip(ours, MERCURY_2024_STATIONS_UT, strict=True):
        utc = ts.tdb_jd(station).utc
        assert (utc.year, utc.month, utc.day) == (y, mo, d)
        lead_min = (ts.utc(y, mo, d, h, mi).tdb - station) * 1440.0
        assert 4.5 < lead_min < 8.0


def test_moon_ingresses_and_new_moons(de421, sky):
    """Plain longitudes in the kernel's frame: the Moon crosses 15 degrees of
    each sign and stands opposite the Sun every month; neither may be reported."""
    eph, ts = sky
    earth = eph["earth"]
    a, b = 2460400.5, 2460460.5

    def lon(body, jd):
        x, y, _ = (eph[body] - earth).at(ts.tdb_jd(jd)).position.km
        return math.degrees(math.atan2(y, x)) % 360.0

    ingresses = kn.find_ingresses(de421["moon"], ORIGIN, a, b, 0.5)
    want = scipy_roots(lambda t: wrap(lon("moon", t) * 12.0) / 12.0, a, b, 0.5)
    assert_same_epochs(ingresses, want, tol_s=0.001)
    assert all(1.5 < t2 - t1 < 3.0 for t1, t2 in zip(ingresses, ingresses[1:]))  # one sign at a time

    conjunctions = kn.find_conjunctions(de421["moon"], de421["sun"], ORIGIN, a, b, 1.0)
    want = scipy_roots(lambda t: wrap(lon("moon", t) - lon("sun", t)), a, b, 1.0)
    assert_same_epochs(conjunctions, want, tol_s=0.001)
    assert len(conjunctions) == 2

    quarters = kn.find_aspects(de421["moon"], de421["sun"], ORIGIN, 90.0, a, b, 1.0)
    want = scipy_roots(lambda t: wrap(lon("moon", t) - lon("sun", t) - 90.0), a, b, 1.0)
    assert_same_epochs(quarters, want, tol_s=0.001)

    epochs = list(np.linspace(a, b, 7))
    batch = kn.longitude_difference_batch(de421["moon"], de421["sun"], ORIGIN, epochs)
    assert batch == [kn.longitude_difference(de421["moon"], de421["sun"], ORIGIN, t) for t in epochs]
    for got, t in zip(batch, epochs):
        assert got == pytest.approx(wrap(lon("moon", t) - lon("sun", t)), abs=1e-9)


def test_sun_at_cardinal_longitudes_of_date(iau2000a, de421, sky):
    """Equinoxes and solstices of 2024 from the geometric Sun in the true ecliptic of date."""
    from skyfield.framelib import ecliptic_frame

    eph, ts = sky

    def lon_of_date(jd):
        t = ts.tdb_jd(jd)
        _, lon, _ = (eph["sun"] - eph["earth"]).at(t).frame_latlon(ecliptic_frame)
        return lon.degrees

    for reference, aspect in [(0.0, 0.0), (90.0, 0.0), (0.0, 270.0), (-100.0, -80.0)]:
        ours = kn.find_aspects_to_longitude(de421["sun"], ORIGIN, reference, aspect, *YEAR_2024, 2.0)
        want = scipy_roots(lambda t: wrap(lon_of_date(t) - reference - aspect), *YEAR_2024, 2.0)
        assert_same_epochs(ours, want, tol_s=0.001)
        assert len(ours) == 1


def test_angular_separation_and_declination(de421, sky):
    """Seen from a moving observer: barycentric bodies minus the barycentric Earth."""
    eph, ts = sky
    earth = de421["earth"]
    mercury, sun = (kn.SumEvaluator(de421[key], earth) for key in (1, "sun"))
    epochs = list(np.linspace(*YEAR_2024, 9))
    declinations = kn.declination_batch(mercury, earth, epochs)
    for t, dec in zip(epochs, declinations):
        at = ts.tdb_jd(t)
        m, s = ((eph[name] - eph["earth"]).at(at) for name in ("mercury", "sun"))
        want = math.degrees(math.asin(m.position.km[2] / np.linalg.norm(m.position.km)))
        assert dec == pytest.approx(want, abs=1e-9)
        got = kn.angular_separation(mercury, sun, earth, t)
        assert got == pytest.approx(m.separation_from(s).degrees, abs=1e-9)


def test_events_1900_2100_are_as_recorded(de421_handle):
    # Recorded from DE421 with TT epochs before the searches were made to
    # evaluate positions only (tests/data/de421_longitude_events_1900_2100.json).
    import json
    from pathlib import Path

    from support.evaluators import geocentric_evaluators

    data = json.loads((Path(__file__).parent / "data" / "de421_longitude_events_1900_2100.json").read_text())
    b = geocentric_evaluators(de421_handle, tt=True)
    start, end = data["start"], data["end"]
    got = {"ingresses_mercury_1d": kn.find_ingresses(b[1], ORIGIN, start, end, 1.0),
           "stations_mercury_1d": kn.find_stations(b[1], ORIGIN, start, end, 1.0),
           "conjunctions_sun_moon_2d": kn.find_conjunctions(b["sun"], b["moon"], ORIGIN, start, end, 2.0),
           "aspects_mars_jupiter_90_5d": kn.find_aspects(b[4], b[5], ORIGIN, 90.0, start, end, 5.0)}
    for name, epochs in got.items():
        if kn._runtime_avx2_available():  # the machine that recorded them
            assert epochs == data[name], name
        else:  # the scalar Chebyshev sums may differ in the last bit
            assert epochs == pytest.approx(data[name], abs=1e-8), name


# --- ecliptic_longitude_batch against ERFA -----------------------------------------------

def erfa_true_frame(jd_tt):
    erfa = pytest.importorskip("erfa")
    if abs(jd_tt - 2451545.0) <= 50 * 36525:
        bias_precession = erfa.pmat06(jd_tt, 0.0)
    else:
        bias_precession = erfa.ltpb(erfa.epj(jd_tt, 0.0))
    dpsi, deps = erfa.nut00a(jd_tt, 0.0)
    eps_a = erfa.obl06(jd_tt, 0.0)
    return erfa.numat(eps_a, dpsi, deps) @ bias_precession, eps_a + deps


def erfa_longitude_of_date(v, jd_tt):
    m, eps = erfa_true_frame(jd_tt)
    x, y, z = m @ v
    return math.degrees(math.atan2(y * math.cos(eps) + z * math.sin(eps), x)) % 360.0


def test_ecliptic_longitude_batch_matches_erfa(iau2000a, de421):
    epochs = list(np.linspace(2415100.0, 2469700.0, 50))
    got = kn.ecliptic_longitude_batch(de421[1], ORIGIN, epochs)
    rel = np.array(de421[1].evaluate_batch(epochs))
    worst = max(abs(wrap(g - erfa_longitude_of_date(s[:3], t))) for g, s, t in zip(got, rel, epochs))
    assert worst * 3600.0 < 1e-6


@pytest.mark.parametrize("centuries", [-200.0, -80.0, -50.5, 50.5, 140.0])
def test_ecliptic_longitude_batch_long_term_precession(iau2000a, centuries):
    # Far from J2000 the long-term precession model takes over.
    rng = np.random.default_rng(int(centuries) + 1000)
    jd = 2451545.0 + centuries * 36525.0
    vectors = rng.normal(size=(8, 3)) * 1e8
    for v in vectors:
        got = kn.ecliptic_longitude_batch(constant(v), ORIGIN, [jd])[0]
        assert abs(wrap(got - erfa_longitude_of_date(v, jd))) * 3600.0 < 1e-3


def test_ecliptic_longitude_batch_never_returns_360(iau2000a):
    # A fixed vector on the equinox of one date: over the neighbouring epochs
    # precession carries it through 0, and some longitudes come out as tiny
    # negatives that 360 added to would round to 360.0.
    jd = 2460000.5
    m, _ = erfa_true_frame(jd)
    body = constant(m.T @ np.array([1e8, 0.0, 0.0]))
    epochs = [jd]
    for _ in range(1500):
        epochs = [np.nextafter(epochs[0], -np.inf), *epochs, np.nextafter(epochs[-1], np.inf)]
    got = np.array(kn.ecliptic_longitude_batch(body, ORIGIN, epochs))
    assert ((got >= 0.0) & (got < 360.0)).all()
    assert (got == 0.0).any() and (got > 359.0).any()


# --- Wrapped offsets: only true zero crossings ---------------------------------------------

@pytest.fixture(scope="module")
def mover():
    """Longitude 5 + 10 t degrees: through 15 degrees of every sign and opposite 0 (t = 17.5)."""
    return circling(5.0, 10.0)


@pytest.mark.parametrize("step", [0.25, 1.0, 1.4])
def test_ingresses_are_the_crossings_of_sign_boundaries(mover, step):
    got = kn.find_ingresses(mover, ORIGIN, 0.0, 40.0, step)
    assert got == pytest.approx([(30.0 * k - 5.0) / 10.0 for k in range(1, 14)], abs=1e-9)


@pytest.mark.parametrize("search, want", [
    (lambda m, s: kn.find_conjunctions(m, at_longitude(0.0), ORIGIN, 0.0, 40.0, s), [35.5]),
    (lambda m, s: kn.find_conjunctions(at_longitude(0.0), m, ORIGIN, 0.0, 40.0, s), [35.5]),
    (lambda m, s: kn.find_aspects(m, at_longitude(0.0), ORIGIN, 90.0, 0.0, 40.0, s), [8.5]),
    (lambda m, s: kn.find_aspects(m, at_longitude(0.0), ORIGIN, -90.0, 0.0, 40.0, s), [26.5]),
    (lambda m, s: kn.find_aspects(m, at_longitude(0.0), ORIGIN, 180.0, 0.0, 40.0, s), [17.5]),
    (lambda m, s: kn.find_aspects(m, at_longitude(20.0), ORIGIN, 90.0 + 360.0 * 4e9, 0.0, 40.0, s), [10.5]),
    (lambda m, s: kn.find_aspects(m, at_longitude(20.0), ORIGIN, float(2**62), 0.0, 40.0, s), [(2**62 % 360 + 15) / 10.0]),
])
@pytest.mark.parametrize("step", [0.5, 1.0, 5.0])
def test_conjunctions_and_aspects_skip_the_half_turn_jump(mover, search, want, step):
    assert search(mover, step) == pytest.approx(want, abs=1e-9)


def test_a_coarse_step_reports_no_jump_instant(mover):
    # At 16 degrees a step (more than half a sign) the samples around every
    # jump differ by 14 degrees, as a true crossing would; refined, each lands
    # on the jump. Whatever such a step finds must be a true ingress.
    for t in kn.find_ingresses(mover, ORIGIN, 0.0, 40.0, 1.6):
        assert min(abs(t - (30.0 * k - 5.0) / 10.0) for k in range(1, 14)) < 1e-9


def test_aspects_to_longitude_of_date(iau2000a):
    # The synthetic vector is read as GCRS; the events are where its
    # longitude of date, by ERFA, is the reference plus the aspect.
    body = circling(5.0, 10.0, 2460000.0, 2460040.0)
    for reference, aspect in [(0.0, 0.0), (100.0, 80.0), (1e300, 0.0), (-45.0, -1e15)]:
        got = kn.find_aspects_to_longitude(body, ORIGIN, reference, aspect, 2460000.0, 2460040.0, 1.0)
        assert len(got) == 1
        target = (int(reference) % 360 + int(aspect) % 360) % 360
        v = body.evaluate(got[0])[:3]
        assert abs(wrap(erfa_longitude_of_date(np.array(v), got[0]) - target)) < 1e-8


@pytest.mark.parametrize("angle", [math.inf, -math.inf, math.nan])
def test_non_finite_aspect_angles_find_nothing(iau2000a, mover, angle):
    assert kn.find_aspects(mover, at_longitude(0.0), ORIGIN, angle, 0.0, 40.0, 1.0) == []
    assert kn.find_aspects_to_longitude(mover, ORIGIN, angle, 0.0, 0.0, 40.0, 1.0) == []
    assert kn.find_aspects_to_longitude(mover, ORIGIN, 0.0, angle, 0.0, 40.0, 1.0) == []


# --- SearchPool ---------------------------------------------------------------------------

@pytest.mark.concurrency
def test_search_pool_runs_the_union_of_its_tasks_sorted(de421, mercury_ecliptic):
    sun, moon, earth = de421["sun"], de421["moon"], ORIGIN
    a, b = YEAR_2024
    pool = kn.SearchPool()
    pool.add_station_task(mercury_ecliptic, ORIGIN)
    pool.add_occultation_task(sun, 696000.0, moon, 1737.4, earth)
    pool.add_ingress_task(mercury_ecliptic, ORIGIN)
    results = pool.run(a, b, 1.0)

    want = [(kn.STATION, t, 0.0) for t in kn.find_stations(mercury_ecliptic, ORIGIN, a, b, 1.0)]
    want += [(kn.INGRESS, t, 0.0) for t in kn.find_ingresses(mercury_ecliptic, ORIGIN, a, b, 1.0)]
    eclipses = kn.find_occultations(sun, 696000.0, moon, 1737.4, earth, a, b, 1.0)
    want += [(kn.OCCULTATION, e.t_mid, e.separation_min) for e in eclipses]
    want.sort(key=lambda r: r[1])

    assert [(r.type, r.jd, r.value) for r in results] == want
    assert [r.description for r in results] == [r.type.name for r in results]
    # The two central solar eclipses of 2024, April 8 and October 2.
    assert [round(r.jd - 0.5) for r in results if r.type == kn.OCCULTATION] == [2460409, 2460586]
    assert sum(r.type == kn.STATION for r in results) == 7

    again = pool.run(a, b, 1.0)
    assert [(r.type, r.jd, r.description, r.value) for r in again] == [
        (r.type, r.jd, r.description, r.value) for r in results
    ]
    assert [r.type for r in pool.run(b, a, 1.0)] == []
    assert kn.SearchPool().run(a, b) == []


def test_search_pool_ingress_tasks_skip_jumps(mover):
    pool = kn.SearchPool()
    pool.add_ingress_task(mover, ORIGIN)
    assert [r.jd for r in pool.run(0.0, 40.0, 1.0)] == kn.find_ingresses(mover, ORIGIN, 0.0, 40.0, 1.0)


@pytest.mark.concurrency
def test_search_pool_takes_tasks_while_running(mover):
    pool = kn.SearchPool()
    pool.add_ingress_task(mover, ORIGIN)
    done = threading.Event()
    counts = []

    def run():
        while not done.is_set():
            counts.append(len(pool.run(0.0, 40.0, 0.05)))

    runner = threading.Thread(target=run)
    runner.start()
    try:
        for _ in range(300):
            pool.add_ingress_task(mover, ORIGIN)
    finally:
        done.set()
        runner.join()
    assert all(c % 13 == 0 for c in counts)
    assert len(pool.run(0.0, 40.0, 1.0)) == 13 * 301


def test_search_pool_keeps_its_evaluators_alive():
    pool = kn.SearchPool()
    pool.add_ingress_task(circling(5.0, 10.0), constant((0.0, 0.0, 0.0)))
    assert len(pool.run(0.0, 40.0, 1.0)) == 13


# --- EventType and SearchResult -------------------------------------------------------------

def test_event_type():
    E = kn.EventType
    assert [(m.name, int(m)) for m in E.__members__.values()] == [("STATION", 0), ("INGRESS", 1), ("OCCULTATION", 2)]
    assert kn.STATION is E.STATION and kn.INGRESS is E.INGRESS and kn.OCCULTATION is E.OCCULTATION
    assert E(2) == E.OCCULTATION and E.INGRESS.value == 1
    assert [1, 2][E.INGRESS] == 2  # operator.index
    assert E.STATION != E.INGRESS and E.STATION != 0 and E.STATION != "STATION"
    assert len({E.STATION, E(0), E.INGRESS}) == 2
    assert pickle.loads(pickle.dumps(E.OCCULTATION)) == E.OCCULTATION
    assert str(E.STATION) == "EventType.STATION"
    with pytest.raises(TypeError):
        E.STATION < E.INGRESS


def test_search_result_is_read_only_and_not_constructible(mover):
    with pytest.raises(TypeError, match="No constructor defined"):
        kn.SearchResult()
    pool = kn.SearchPool()
    pool.add_ingress_task(mover, ORIGIN)
    r = pool.run(0.0, 3.0, 1.0)[0]
    assert (r.type, r.description, r.value) == (kn.INGRESS, "INGRESS", 0.0)
    for name in ("type", "jd", "description", "value"):
        with pytest.raises(AttributeError):
            setattr(r, name, getattr(r, name))


# --- Errors ---------------------------------------------------------------------------------

E = ORIGIN


def searches(step, start=0.0, end=10.0):
    return {
        "find_ingresses": lambda: kn.find_ingresses(E, E, start, end, step),
        "find_stations": lambda: kn.find_stations(E, E, start, end, step),
        "find_conjunctions": lambda: kn.find_conjunctions(E, E, E, start, end, step),
        "find_aspects": lambda: kn.find_aspects(E, E, E, 90.0, start, end, step),
        "find_aspects_to_longitude": lambda: kn.find_aspects_to_longitude(E, E, 0.0, 0.0, start, end, step),
    }


@pytest.mark.parametrize("name", list(searches(1.0)))
@pytest.mark.parametrize("step, start, end", [
    (0.0, 0.0, 10.0), (-1.0, 0.0, 10.0), (math.nan, 0.0, 10.0), (math.inf, 0.0, 10.0),
    (1e-300, 0.0, 10.0), (1e-10, 2460000.0, 2460001.0), (1e-10, -2460001.0, -2460000.0), (0.0, 10.0, 0.0),
])
def test_steps_that_do_not_advance_are_refused(iau2000a, name, step, start, end):
    with pytest.raises(ValueError) as error:
        searches(step, start, end)[name]()
    assert str(error.value) == f"{name}: step must be a finite positive number of days that advances the scan"


@pytest.mark.parametrize("dt", [0.0, -0.5, math.nan, math.inf, 1e-12])
def test_search_pool_refuses_bad_steps_even_when_empty(dt):
    pool = kn.SearchPool()
    with pytest.raises(ValueError) as error:
        pool.run(2460000.0, 2460010.0, dt)
    assert str(error.value) == "SearchPool.run: dt must be a finite positive number of days that advances the scan"


@pytest.mark.parametrize("start, end", [(math.nan, 1.0), (0.0, math.inf), (-math.inf, 0.0)])
def test_non_finite_bounds(iau2000a, start, end):
    for search in [*searches(1.0, start, end).values(), lambda: kn.SearchPool().run(start, end, 1.0)]:
        with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
            search()


@pytest.mark.parametrize("call", [
    lambda: kn.longitude_difference(E, E, E, math.nan),
    lambda: kn.angular_separation(E, E, E, math.inf),
    lambda: kn.longitude_difference_batch(E, E, E, [0.0, math.nan]),
    lambda: kn.ecliptic_longitude_batch(E, E, [math.nan]),
    lambda: kn.declination_batch(E, E, [1.0, -math.inf]),
])
def test_non_finite_epochs(iau2000a, call):
    with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
        call()


NONE_CASES = {
    "longitude_difference": lambda: kn.longitude_difference(E, None, E, 0.0),
    "longitude_difference_batch": lambda: kn.longitude_difference_batch(E, E, None, [0.0]),
    "ecliptic_longitude_batch": lambda: kn.ecliptic_longitude_batch(None, E, []),
    "find_aspects_to_longitude": lambda: kn.find_aspects_to_longitude(E, None, 0.0, 0.0, 0.0, 1.0, 1.0),
    "declination_batch": lambda: kn.declination_batch(None, E, [0.0]),
    "angular_separation": lambda: kn.angular_separation(None, E, E, 0.0),
    "find_conjunctions": lambda: kn.find_conjunctions(E, E, None, 0.0, 1.0, 1.0),
    "find_aspects": lambda: kn.find_aspects(None, E, E, 0.0, 0.0, 1.0, 1.0),
    "find_stations": lambda: kn.find_stations(E, None, 0.0, 1.0, 1.0),
    "find_ingresses": lambda: kn.find_ingresses(None, E, 0.0, 1.0, 1.0),
    "SearchPool.add_station_task": lambda: kn.SearchPool().add_station_task(None, E),
    "SearchPool.add_ingress_task": lambda: kn.SearchPool().add_ingress_task(E, None),
    "SearchPool.add_occultation_task": lambda: kn.SearchPool().add_occultation_task(E, 1.0, None, 1.0, E),
}


@pytest.mark.parametrize("name", list(NONE_CASES))
def test_none_is_refused(name):
    with pytest.raises(ValueError) as error:
        NONE_CASES[name]()
    assert str(error.value) == f"{name}: evaluators must not be None"


def test_refused_tasks_are_not_added(mover):
    pool = kn.SearchPool()
    with pytest.raises(ValueError):
        pool.add_ingress_task(None, ORIGIN)
    assert pool.run(0.0, 40.0, 1.0) == []


def test_arguments_are_named_and_typed():
    assert kn.find_stations(E, E, start=0.0, end=1.0, step=1.0) == kn.find_stations(E, E, 0.0, 1.0, 1.0)
    with pytest.raises(TypeError):
        kn.longitude_difference_batch(E, E, E, 1.0)
    with pytest.raises(TypeError):
        kn.SearchPool().add_station_task(E, "observer")
    assert kn.SearchPool().run(a=0.0, b=1.0) == []


class Stop(Exception):
    pass


@pytest.mark.parametrize("batch", ["ecliptic_longitude_batch", "declination_batch", "longitude_difference_batch"])
def test_batches_stop_on_a_signal(iau2000a, de421, batch):
    # A signal handler that raises (as Ctrl-C does) stops a long batch inside
    # the native loop. The last epoch is NaN: a batch that ran to its end would
    # fail on it first, and the handler's exception would follow that failure.
    signal = pytest.importorskip("signal")
    if not hasattr(signal, "setitimer"):
        pytest.skip("no interval timer")
    # some seconds of work each, were it not stopped
    count, args = {"ecliptic_longitude_batch": (100_000, (de421[1], ORIGIN)),
                   "declination_batch": (2_000_000, (de421[1], ORIGIN)),
                   "longitude_difference_batch": (1_000_000, (de421[1], de421["sun"], ORIGIN))}[batch]
    epochs = np.linspace(2415100.0, 2469700.0, count).tolist() + [math.nan]

    def stop(signum, frame):
        raise Stop

    previous = signal.signal(signal.SIGALRM, stop)
    try:
        # The timer starts inside the block: on a loaded machine a millisecond can pass
        # before the block is entered, and the signal must not land outside it.
        with pytest.raises(Stop) as raised:
            signal.setitimer(signal.ITIMER_REAL, 0.001)
            getattr(kn, batch)(*args, epochs)
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert raised.value.__context__ is None


# --- Boundaries -----------------------------------------------------------------------------

@pytest.mark.parametrize("lon_a, lon_b, want", [
    (350.0, 10.0, -20.0), (10.0, 350.0, 20.0), (180.0, 0.0, 180.0), (0.0, 180.0, 180.0), (42.0, 42.0, 0.0),
])
def test_longitude_difference_wraps_into_half_open_range(lon_a, lon_b, want):
    got = kn.longitude_difference(at_longitude(lon_a), at_longitude(lon_b), ORIGIN, 1.0)
    assert got == pytest.approx(want, abs=1e-12)
    assert -180.0 < got <= 180.0


def test_measurement_edge_cases(iau2000a, mover):
    a = at_longitude(30.0, z=5e7)
    assert kn.longitude_difference(mover, mover, ORIGIN, 3.0) == 0.0
    assert kn.angular_separation(a, mover, a, 3.0) == 0.0  # observer at a body
    assert kn.angular_separation(at_longitude(30.0), at_longitude(100.0), ORIGIN, 0.0) == pytest.approx(70.0)
    assert kn.declination_batch(a, ORIGIN, [0.0]) == [pytest.approx(math.degrees(math.atan(0.5)))]
    for batch in (kn.ecliptic_longitude_batch, kn.declination_batch):
        assert batch(a, ORIGIN, []) == []
        assert len(batch(a, ORIGIN, [2451545.0, 2451546.0, 2451545.0])) == 3
    assert kn.longitude_difference_batch(a, a, ORIGIN, []) == []
    assert kn.ecliptic_longitude_batch(ORIGIN, ORIGIN, [2451545.0]) == [0.0]


def test_stations_of_steady_motion_and_of_a_turning_body(mover):
    assert kn.find_stations(mover, ORIGIN, 0.0, 40.0, 1.0) == []
    # Longitude 10 + 8 (t - 3)^2 - ... : a body that slows, stops at t = 3 and turns back.
    t = np.arange(-2.0, 12.0, 0.05)
    lon = np.radians(10.0 - 2.0 * (t - 3.0) ** 2)
    rate = np.radians(-4.0 * (t - 3.0))
    pos = np.stack([np.cos(lon), np.sin(lon), np.zeros_like(t)], axis=1) * 1e8
    vel = np.stack([-np.sin(lon) * rate, np.cos(lon) * rate, np.zeros_like(t)], axis=1) * 1e8
    turning = sampled(t, pos, vel)
    assert kn.find_stations(turning, ORIGIN, 0.0, 10.0, 0.7) == [pytest.approx(3.0, abs=1e-9)]
    assert kn.find_stations(turning, ORIGIN, 5.0, 4.0, 0.7) == []
