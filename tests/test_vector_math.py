"""The vector sine, cosine, arctangent and arcsine against the C library.

Each instruction-set path is reached through the test probes, so the two-lane
path is checked on processors that would choose the four-lane one.
"""

import math

import numpy as np
import pytest

import _kelda_native_probes as probes

ISAS = [isa for isa in ("sse2", "avx2", "avx512") if probes.lanes_available(isa)]


def c_library(fn, *args):
    """math's function (the C library's), with NaN where math raises for a domain error."""
    try:
        return fn(*args)
    except ValueError:
        return math.nan


def ulps_apart(a, b):
    """Units in the last place between float arrays, on the ordered integer line (+0 and -0 are 0 apart)."""
    def ordered(v):
        i = np.asarray(v, dtype=float).view(np.int64)
        return np.where(i < 0, np.int64(-(2**63)) - i, i)
    return np.abs(ordered(a) - ordered(b))


def assert_close_to(got, expected, max_ulps=2):
    got, expected = np.asarray(got), np.asarray(expected)
    assert (np.isnan(got) == np.isnan(expected)).all()
    finite = ~np.isnan(expected)
    assert ulps_apart(got[finite], expected[finite]).max(initial=0) <= max_ulps
    assert (np.signbit(got[finite]) == np.signbit(expected[finite])).all()


SPECIALS = [0.0, -0.0, math.inf, -math.inf, math.nan, 5e-324, -5e-324, 1.0, -1.0,
            math.pi / 2, math.pi, 2 * math.pi, 1e22, -1e22, 1e299]


def arguments(rng, n):
    """Angles at every scale the engine meets: small, many turns, the nutation series' far epochs, and
    up to 1e299, where the vector sine and cosine keep their bound."""
    return np.concatenate([rng.uniform(-7.0, 7.0, n), rng.uniform(-1e4, 1e4, n), rng.uniform(-2e6, 2e6, n),
                           np.exp(rng.uniform(-700.0, 688.0, n)) * rng.choice([-1.0, 1.0], n), SPECIALS])


@pytest.mark.parametrize("isa", ISAS)
def test_sincos_within_two_ulp_of_the_c_library(isa):
    a = arguments(np.random.default_rng(1), 50_000).tolist()
    s, c = probes.sincos_lanes(isa, a)
    assert_close_to(s, [c_library(math.sin, v) for v in a])
    assert_close_to(c, [c_library(math.cos, v) for v in a])


@pytest.mark.parametrize("isa", ISAS)
def test_fast_sincos_within_four_ulp_of_the_c_library(isa):
    a = arguments(np.random.default_rng(5), 50_000).tolist()
    s, c = probes.sincos_fast_lanes(isa, a)
    # SLEEF's 3.5-ulp bound from the exact value, plus the C library's own half ulp.
    assert_close_to(s, [c_library(math.sin, v) for v in a], max_ulps=4)
    assert_close_to(c, [c_library(math.cos, v) for v in a], max_ulps=4)


@pytest.mark.parametrize("isa", ISAS)
def test_atan2_within_two_ulp_of_the_c_library(isa):
    rng = np.random.default_rng(2)
    n = 100_000
    y = np.exp(rng.uniform(-660.0, 660.0, n)) * rng.choice([-1.0, 1.0], n)
    x = y * np.exp(rng.uniform(-40.0, 40.0, n)) * rng.choice([-1.0, 1.0], n)
    special_y, special_x = zip(*[(a, b) for a in SPECIALS for b in SPECIALS])
    y, x = np.concatenate([y, special_y]).tolist(), np.concatenate([x, special_x]).tolist()
    assert_close_to(probes.atan2_lanes(isa, y, x), [math.atan2(a, b) for a, b in zip(y, x)])


@pytest.mark.parametrize("isa", ISAS)
def test_asin_within_two_ulp_of_the_c_library(isa):
    rng = np.random.default_rng(3)
    a = np.concatenate([rng.uniform(-1.0, 1.0, 100_000), 1.0 - np.exp(rng.uniform(-36.0, 0.0, 10_000)),
                        np.exp(rng.uniform(-700.0, 0.0, 10_000)) * -1.0, [1.0 + 2**-52, -1.0 - 2**-52],
                        SPECIALS]).tolist()
    assert_close_to(probes.asin_lanes(isa, a), [c_library(math.asin, v) for v in a])


@pytest.mark.parametrize("isa", ISAS)
def test_every_length_and_every_tail_position(isa):
    """Arrays shorter than a vector and their last partial vectors give what the full vectors give."""
    a = np.random.default_rng(4).uniform(-4.0, 4.0, 11).tolist()
    full_sin, full_cos = probes.sincos_lanes(isa, a)
    full_atan2 = probes.atan2_lanes(isa, a, a[::-1])
    full_asin = probes.asin_lanes(isa, [v / 4 for v in a])
    for n in range(len(a) + 1):
        assert probes.sincos_lanes(isa, a[-n:] if n else []) == (full_sin[len(a) - n:], full_cos[len(a) - n:])
        assert probes.sincos_fast_lanes(isa, a[-n:] if n else []) == tuple(
            v[len(a) - n:] for v in probes.sincos_fast_lanes(isa, a))
        assert probes.atan2_lanes(isa, a[-n:] if n else [], a[::-1][-n:] if n else []) == full_atan2[len(a) - n:]
        assert probes.asin_lanes(isa, [v / 4 for v in a[-n:]] if n else []) == full_asin[len(a) - n:]
