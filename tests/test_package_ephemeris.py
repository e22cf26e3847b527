"""kelda_native.Ephemeris: bodies by name, chained evaluators, states, pickling."""

import os
import pickle
from concurrent.futures import ProcessPoolExecutor
from pathlib import Path

import numpy as np
import pytest

import _kelda_native as kn
import kelda_native as kel

# jplephem's (center, target) chains, in km and km/day, at TDB epochs.
JPL_CHAINS = {
    "ssb": [], "sun": [(0, 10)], "emb": [(0, 3)], "earth": [(0, 3), (3, 399)], "moon": [(0, 3), (3, 301)],
    "mercury": [(0, 1), (1, 199)], "mars": [(0, 4), (4, 499)], "jupiter barycenter": [(0, 5)],
}


def jpl_state(kernel, body, tdb):
    pos, vel = np.zeros((3, np.size(tdb))), np.zeros((3, np.size(tdb)))
    for center, target in JPL_CHAINS[body]:
        p, v = kernel[center, target].compute_and_differentiate(tdb)
        pos += np.reshape(p, (3, -1))
        vel += np.reshape(v, (3, -1))
    return np.vstack([pos, vel]).T


@pytest.fixture(scope="module")
def eph(de421_path):
    with kel.Ephemeris(de421_path) as e:
        yield e


def test_bodies_and_names(eph):
    bodies = eph.bodies
    assert bodies[0] == "ssb" and bodies[301] == "moon" and bodies[399] == "earth" and bodies[5] == "jupiter barycenter"
    assert kel.naif_id("Mars Barycenter") == 4 and kel.naif_id(" EARTH-moon barycenter ") == 3
    assert kel.naif_id(499) == 499 and kel.naif_id("499") == 499
    # DE kernels hold the outer planets as barycentres only: the planet's name reaches its barycentre.
    assert eph.resolve("jupiter") == 5 and eph.resolve("mars") == 499
    with pytest.raises(ValueError, match="no segment for 599"):
        eph.resolve(599)  # a code is taken as given


@pytest.mark.parametrize("target, center", [
    ("moon", "earth"), ("earth", "ssb"), ("mars", "sun"), ("sun", "earth"), ("ssb", "moon"),
    ("mercury", "moon"), ("jupiter barycenter", "emb"), ("emb", "earth"),
])
def test_evaluators_agree_with_jplephem(eph, de421_jplephem, target, center):
    tdb = np.array([2415020.5, 2451545.0, 2460409.25, 2469807.5])
    expected = jpl_state(de421_jplephem, target, tdb) - jpl_state(de421_jplephem, center, tdb)
    ev = eph.evaluator(target, center, scale="tdb")
    got = np.array(ev.evaluate_batch(tdb.tolist()))
    assert np.allclose(got[:, :3], expected[:, :3], rtol=0, atol=1e-6)  # km
    assert np.allclose(got[:, 3:], expected[:, 3:], rtol=0, atol=1e-9)  # km/day
    states = eph.states(target, tdb, center=center)
    assert states.shape == (4, 6) and np.allclose(states, got, rtol=0, atol=1e-6)


def test_tt_evaluator_is_the_tdb_one_at_the_converted_epoch(eph):
    tt = 2460409.25
    moon_tt = eph.evaluator("moon")  # geocentric, TT by default
    moon_tdb = eph.evaluator(301, 399, scale="tdb")
    assert moon_tt.evaluate(tt) == moon_tdb.evaluate(kn.TtToTdbEvaluator.convert(tt))
    assert isinstance(moon_tt, kn.IEvaluator)


def test_states_take_any_time_scale(eph):
    jd_utc = np.array([2460000.5, 2460100.5])
    by_utc = eph.states("moon", jd_utc, center="earth", scale="utc")
    by_tdb = eph.states("moon", kel.jd_tdb(jd_utc, scale="utc"), center="earth")
    assert np.array_equal(by_utc, by_tdb)


@pytest.mark.parametrize("call, error, message", [
    (lambda e: e.evaluator("vulcan"), ValueError, "unknown body 'vulcan'"),
    (lambda e: e.evaluator(606), ValueError, "no segment for 606"),
    (lambda e: e.evaluator("moon", "moon"), ValueError, "same body"),
    (lambda e: e.evaluator("moon", scale="utc"), ValueError, "choose 'tt' or 'tdb'"),
    (lambda e: e.evaluator(3.5), TypeError, "name or a NAIF code"),
])
def test_bad_bodies_are_refused(eph, call, error, message):
    with pytest.raises(error, match=message):
        call(eph)


def test_path_like_context_manager_and_close(de421_path):
    with kel.Ephemeris(Path(de421_path)) as e:
        ev = e.evaluator("mars", "ssb", scale="tdb")
    # Evaluators built before close keep their segments; new ones cannot be built.
    assert len(ev.evaluate(2451545.0)) == 6
    with pytest.raises(RuntimeError, match="closed"):
        e.evaluator("venus")


def _moon_in_worker(eph):
    return eph.evaluator("moon").evaluate(2460409.25), os.getpid()


def test_pickles_by_path_to_a_worker_process(eph):
    copy = pickle.loads(pickle.dumps(eph))
    assert copy.path == eph.path and copy is not eph
    with ProcessPoolExecutor(1) as pool:
        state, pid = pool.submit(_moon_in_worker, eph).result()
    assert pid != os.getpid()
    assert state == eph.evaluator("moon").evaluate(2460409.25)
