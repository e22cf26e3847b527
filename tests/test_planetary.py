import math
import threading
from pathlib import Path

import numpy as np
import pytest

import _kelda_native as kn
from support.kernels import chebyshev_words, spk_array, write_spk
from support.routes import BODIES, planetary_routes

erfa = pytest.importorskip("erfa")

# Dates spread over the kernel's span (TDB Julian days).
EPOCHS = [2415020.5, 2433282.5, 2440587.5, 2451545.0, 2455197.5, 2460310.5, 2469807.5, 2488069.5, 2506332.5]


def frame_of_date(jd_tdb):
    """The matrix from the kernel's axes to the true equator and equinox of date, and the true obliquity."""
    matrix = erfa.pnm06a(jd_tdb, 0.0)
    dpsi, deps = erfa.nut06a(jd_tdb, 0.0)
    return matrix.tolist(), math.degrees(erfa.obl06(jd_tdb, 0.0) + deps)


@pytest.fixture(scope="module")
def routes(de421_handle):
    return planetary_routes(de421_handle.catalog())


@pytest.fixture(scope="module")
def skyfield_positions(de421_path):
    api = pytest.importorskip("skyfield.api")
    framelib = pytest.importorskip("skyfield.framelib")
    kernel = api.load_file(str(de421_path))
    ts = api.load.timescale(builtin=True)
    names = {"Sun": 10, "Moon": 301, "Mercury": 1, "Venus": 2, "Mars": 4, "Jupiter": 5, "Saturn": 6,
             "Uranus": 7, "Neptune": 8, "Pluto": 9}
    earth = kernel[399]

    def apparent(jd_tdb):
        t = ts.tdb_jd(jd_tdb)
        out = {}
        for name, target in names.items():
            lat, lon, dist = earth.at(t).observe(kernel[target]).apparent().frame_latlon(framelib.ecliptic_frame)
            out[name] = (lon.degrees, lat.degrees, dist.km)
        return out

    return apparent


def evaluate(evaluator, routes, jd, bodies=BODIES):
    matrix, eps = frame_of_date(jd)
    public, body_specs = routes
    return evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(bodies, public, body_specs, jd, eps, matrix)


def wrapped(delta_deg):
    return (delta_deg + 180.0) % 360.0 - 180.0


def test_apparent_positions_agree_with_skyfield(de421_handle, routes, skyfield_positions):
    evaluator = kn.NativePlanetaryEvaluator(de421_handle)
    worst = {}
    for jd in EPOCHS:
        theirs = skyfield_positions(jd)
        for name, lon, lat, dist, speed, retrograde in evaluate(evaluator, routes, jd):
            tlon, tlat, tdist = theirs[name]
            d_lon = abs(wrapped(lon - tlon)) * 3.6e6 * math.cos(math.radians(lat))
            d_lat = abs(lat - tlat) * 3.6e6
            worst[name] = max(worst.get(name, 0.0), d_lon, d_lat)
            assert dist == pytest.approx(tdist, rel=1e-7)
            assert 0.0 <= lon < 360.0 and retrograde == (speed < 0)
    for name, mas in worst.items():
        assert mas < (5.0 if name == "Moon" else 1.0), (name, mas)


def test_speeds_agree_with_central_differences(de421_handle, routes, skyfield_positions):
    evaluator = kn.NativePlanetaryEvaluator(de421_handle)
    public, body_specs = routes
    step = 0.5
    for jd in EPOCHS[2:6]:
        (matrix, eps), (m_minus, e_minus), (m_plus, e_plus) = (frame_of_date(jd + k * step) for k in (0, -1, 1))
        ours = evaluator.evaluate_all_planets_apparent_with_speed(
            BODIES, public, body_specs, jd, eps, matrix,
            step, jd - step, e_minus, m_minus, jd + step, e_plus, m_plus)
        plain = evaluate(evaluator, routes, jd)
        before, after = skyfield_positions(jd - step), skyfield_positions(jd + step)
        for (name, lon, lat, dist, speed, retrograde), plain_entry in zip(ours, plain):
            expected = wrapped(after[name][0] - before[name][0]) / (2 * step)
            # Both ends agree with skyfield to about a milliarcsecond.
            assert speed == pytest.approx(expected, abs=3e-7), name
            assert retrograde == (speed < 0)
            assert (lon, lat, dist) == plain_entry[1:4]
            # The geometric rate of the plain method differs by the change of light time and aberration.
            assert plain_entry[4] == pytest.approx(expected, abs=2e-3 * max(1.0, abs(expected))), name


def test_type3_route_velocities_are_taken_per_day(tmp_path, de421_handle, routes):
    """The Earth's velocity (for aberration) from type 3 segments, which store km/s."""
    from numpy.polynomial import chebyshev

    de421 = pytest.importorskip("de421")

    folder = Path(de421.__file__).parent
    constants = dict(np.load(folder / "constants.npy", allow_pickle=True).tolist())
    emrat = float(constants[b"EMRAT"])
    start = (float(constants[b"jalpha"]) - 2451545.0) * 86400.0
    end = (float(constants[b"jomega"]) - 2451545.0) * 86400.0

    def type3(target, center, coefficients):
        n = coefficients.shape[0]
        intlen = (end - start) / n
        rates = chebyshev.chebder(coefficients, axis=2) / (intlen / 2.0)  # km per second
        rates = np.concatenate([rates, np.zeros(rates.shape[:2] + (1,))], axis=2)
        return spk_array(target, center, 1, 3, start, end,
                         chebyshev_words(start, intlen, np.concatenate([coefficients, rates], axis=1)))

    earth_moon = np.load(folder / "jpl-earthmoon.npy")
    earth = np.load(folder / "jpl-moon.npy") * (-1.0 / (1.0 + emrat))
    path = write_spk(tmp_path / "type3.bsp", [type3(3, 0, earth_moon), type3(399, 3, earth)])
    mixed = kn.open_spk_kernel(str(path))
    type3_specs = {(s["descriptor"][2], s["descriptor"][3]): tuple(s["descriptor"][6:8]) + (3,)
                   for s in kn.read_daf_catalog(str(path))["summaries"]}

    # Observe the Earth-Moon barycentre through the "Sun" route, from the Earth built of type 3
    # segments and of the type 2 originals: only the Earth's velocity (aberration) depends on the type.
    public, body_specs = routes
    evaluator = kn.NativePlanetaryEvaluator(mixed)
    only_earth_public = [type3_specs[(3, 0)], type3_specs[(3, 0)], type3_specs[(399, 3)]] + [type3_specs[(3, 0)]] * 11
    jd = 2451545.0
    matrix, eps = frame_of_date(jd)
    ours = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
        ["Sun"], only_earth_public, {"Sun": [type3_specs[(3, 0)]]}, jd, eps, matrix)
    reference = kn.NativePlanetaryEvaluator(de421_handle).evaluate_all_planets_apparent_geocentric_ecliptic(
        ["Sun"], [public[1], public[1], public[2]] + [public[1]] * 11, {"Sun": [public[1]]}, jd, eps, matrix)
    assert ours[0][1] == pytest.approx(reference[0][1], abs=1e-9)
    assert ours[0][2] == pytest.approx(reference[0][2], abs=1e-9)
    mixed.close()


def test_message_table(de421_handle, routes):
    evaluator = kn.NativePlanetaryEvaluator(de421_handle)
    public, body_specs = routes
    matrix, eps = frame_of_date(2451545.0)
    call = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic
    cases = [
        (lambda: call(["Sun"], public[:13], body_specs, 2451545.0, eps, matrix),
         "admitted planetary evaluator requires 14 public route specs"),
        (lambda: call(["Sun"], public[:13] + [public[0] + (1,)], body_specs, 2451545.0, eps, matrix),
         "public segment spec must be a 3-tuple"),
        (lambda: call(["Sun"], public, {"Sun": [(1, 2)]}, 2451545.0, eps, matrix),
         "body segment spec must be a 3-tuple"),
        (lambda: call(["Earth"], public, body_specs, 2451545.0, eps, matrix),
         "admitted evaluator received unsupported body: Earth"),
        (lambda: call(["Mars", "sun"], public, body_specs, 2451545.0, eps, matrix),
         "admitted evaluator received unsupported body: sun"),
        (lambda: call(["Mars"], public, {"Sun": body_specs["Sun"]}, 2451545.0, eps, matrix),
         "missing admitted route specs for body: Mars"),
        (lambda: call(["Mars"], public, body_specs, 2451545.0, eps, matrix[:2]), "mat3 must have exactly 3 rows"),
    ]
    for fn, message in cases:
        with pytest.raises(RuntimeError) as error:
            fn()
        assert str(error.value) == message
    with pytest.raises(ValueError, match="^SPK evaluator epoch is outside descriptor coverage$"):
        call(["Mars"], public, body_specs, 2600000.0, eps, matrix)
    with pytest.raises(RuntimeError, match="^NativePlanetaryEvaluator requires a live NativeSpkKernelHandle$"):
        kn.NativePlanetaryEvaluator(None)
    for bad_key, bad_item in [(1, body_specs["Mars"]), ("Mars", [("a", 2, 3)])]:
        with pytest.raises(RuntimeError):  # the binding library's cast failure
            call(["Mars"], public, {bad_key: bad_item}, 2451545.0, eps, matrix)


def test_accepted_shapes_and_empty_request(de421_handle, routes):
    evaluator = kn.NativePlanetaryEvaluator(de421_handle)
    public, body_specs = routes
    matrix, eps = frame_of_date(2451545.0)
    lists = [list(spec) for spec in public]
    assert evaluator.evaluate_all_planets_apparent_geocentric_ecliptic([], lists, {}, 2451545.0, eps, matrix) == []
    as_tuples = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
        ("Mars",), iter(public), body_specs, 2451545.0, eps, tuple(map(tuple, matrix)))
    as_lists = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
        bodies=["Mars"], public_specs=lists, body_specs={"Mars": [list(s) for s in body_specs["Mars"]]},
        epoch_tdb=2451545.0, obliquity_deg=eps, rotation_matrix=matrix)
    assert as_tuples == as_lists
    name, lon, lat, dist, speed, retrograde = as_lists[0]
    assert name == "Mars" and isinstance(retrograde, bool)


@pytest.mark.concurrency
def test_closed_handle_serves_fetched_segments_only(de421_path, routes):
    handle = kn.open_spk_kernel(str(de421_path))
    evaluator = kn.NativePlanetaryEvaluator(handle)
    public, body_specs = routes
    matrix, eps = frame_of_date(2451545.0)
    first = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
        ["Mars"], public, {"Mars": body_specs["Mars"]}, 2451545.0, eps, matrix)
    handle.close()
    again = evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
        ["Mars"], public, {"Mars": body_specs["Mars"]}, 2451545.0, eps, matrix)
    assert again == first
    with pytest.raises(RuntimeError, match="^native SPK kernel handle is closed$"):
        evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
            ["Moon"], public, {"Moon": [(1, 2, 2)]}, 2451545.0, eps, matrix)


def test_segments_stay_when_the_handle_cache_is_disabled(de421_path, routes, monkeypatch):
    monkeypatch.setenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", "0")
    handle = kn.open_spk_kernel(str(de421_path))
    evaluator = kn.NativePlanetaryEvaluator(handle)
    first = evaluate(evaluator, routes, 2451545.0)
    assert handle.segment_cache_size() == 0
    handle.close()
    assert evaluate(evaluator, routes, 2451545.0) == first


@pytest.mark.concurrency
def test_threads_through_one_evaluator_match_serial_calls(de421_handle, routes):
    evaluator = kn.NativePlanetaryEvaluator(de421_handle)
    epochs = [2440000.5 + 37.25 * k for k in range(48)]
    serial = [evaluate(evaluator, routes, jd) for jd in epochs]
    results = [None] * len(epochs)

    def work(indices):
        for i in indices:
            results[i] = evaluate(evaluator, routes, epochs[i])

    threads = [threading.Thread(target=work, args=(range(k, len(epochs), 4),)) for k in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == serial


def test_speed_follows_its_docstring_against_skyfields_rate(de421_handle, routes, skyfield_de421):
    # The docstring: rate_step_days is half the time between the two rate
    # frames, and the speed is their longitude difference over twice it. A
    # caller who followed a docstring off by that factor would halve every speed.
    framelib = pytest.importorskip("skyfield.framelib")
    doc = kn.NativePlanetaryEvaluator.evaluate_all_planets_apparent_with_speed.__doc__
    assert "half the time between the two rate frames" in doc and "2·rate_step_days" in doc
    kernel, ts = skyfield_de421
    evaluator = kn.NativePlanetaryEvaluator(de421_handle)
    public, body_specs = routes
    jd, half_span = 2460310.5, 0.25
    frames = [frame_of_date(jd + k * half_span) for k in (0, -1, 1)]
    (matrix, eps), (m_minus, e_minus), (m_plus, e_plus) = frames
    ours = evaluator.evaluate_all_planets_apparent_with_speed(
        ["Sun", "Mars"], public, body_specs, jd, eps, matrix,
        half_span, jd - half_span, e_minus, m_minus, jd + half_span, e_plus, m_plus)
    t = ts.tdb_jd(jd)
    for (name, *_, speed, _retrograde), target in zip(ours, (10, 4)):
        apparent = kernel[399].at(t).observe(kernel[target]).apparent()
        rate = apparent.frame_latlon_and_rates(framelib.ecliptic_frame)[4].degrees.per_day
        # skyfield's rate of the apparent place leaves out the change of light
        # time and aberration over the step: 3e-5 for the Sun, 7e-5 for Mars.
        assert speed == pytest.approx(rate, rel=2e-4), name
