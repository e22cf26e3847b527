"""Harmogram components, intensity spectra and batch traces against numpy."""

import itertools
import math
import os
import subprocess
import sys

import numpy as np
import pytest

import _kelda_native as kn

TOL = 1e-12


def reduce_deg(x):
    r = x - 360.0 * np.floor(x / 360.0)
    return np.where((r >= 360.0) | (r < 0.0), 0.0, r)


def as_complex(components):
    amp = np.array([c[1] for c in components])
    phase = np.radians([c[2] for c in components])
    return amp * np.exp(1j * phase)


def assert_components(components, harmonics, expected, scale=1.0):
    """Harmonic numbers in order and amplitude times exp(i phase) to TOL*scale.

    Comparing the complex values bounds the phase error by TOL/amplitude, the
    best any phase can do where the amplitude is small.
    """
    assert [c[0] for c in components] == list(harmonics)
    np.testing.assert_allclose(as_complex(components), expected, rtol=0, atol=TOL * scale)
    assert all(0.0 <= c[2] < 360.0 for c in components)


# Independent comparisons ---------------------------------------------------

HARMONICS = [0, 1, 2, 3, 5, 7, 12, 24, -1, -9, 97]


@pytest.mark.parametrize("count", [1, 2, 12, 500])
@pytest.mark.parametrize("raw_sum", [False, True])
def test_components_match_numpy_direct_sums(count, raw_sum):
    rng = np.random.default_rng(count)
    lons = rng.uniform(0.0, 360.0, count)
    got = kn.harmogram_compute_components(lons.tolist(), HARMONICS, raw_sum)
    h = np.array(HARMONICS, dtype=float)
    z = np.exp(1j * np.radians(h[:, None] * lons[None, :])).sum(axis=1)
    if not raw_sum:
        z /= count
    assert_components(got, HARMONICS, z, scale=count if raw_sum else 1.0)


def numpy_orb_samples(n, m, mode, width, conjunction, gwidth, fwhm):
    theta = np.arange(m) * 360.0 / m
    centres = np.arange(0 if conjunction else 1, n) * (360.0 / n)
    x = width / n
    sigma = gwidth / n / (2.0 * np.sqrt(2.0 * np.log(2.0)) if fwhm else 1.0)
    d = reduce_deg(theta[:, None] - centres[None, :])
    u = np.abs(np.where(d >= 180.0, d - 360.0, d))
    with np.errstate(divide="ignore", invalid="ignore"):
        value = {
            "gaussian": lambda: np.exp(-0.5 * (u / sigma) ** 2),
            "cosine_bell": lambda: (np.cos(np.pi * u / x) + 1.0) / 2.0,
            "top_hat": lambda: np.ones_like(u),
            "triangular": lambda: 1.0 - u / x,
        }[mode]()
    value = np.where((u <= x) & ~np.isnan(value), value, 0.0)
    return value.max(axis=1, initial=0.0)


@pytest.mark.parametrize("mode", ["gaussian", "cosine_bell", "top_hat", "triangular"])
@pytest.mark.parametrize(
    "n, m, width, conjunction, gwidth, fwhm",
    [
        (1, 360, 10.0, True, 6.0, False),
        (3, 720, 8.0, True, 8.0, True),
        (5, 1000, 12.0, False, 5.0, False),
        (12, 361, 30.0, True, 20.0, True),
        (7, 13, 200.0, False, 90.0, False),
    ],
)
def test_intensity_spectrum_matches_numpy_fft(mode, n, m, width, conjunction, gwidth, fwhm):
    start, stop = -3, 40
    h0, comps = kn.harmogram_intensity_components(
        n, start, stop, m, mode, width, conjunction, "equated_to_harmonic_one", gwidth, fwhm
    )
    samples = numpy_orb_samples(n, m, mode, width, conjunction, gwidth, fwhm)
    assert samples.any()
    spectrum = np.fft.fft(samples) / m
    ks = np.arange(start, stop + 1)
    assert h0 == pytest.approx(samples.mean(), abs=TOL)
    assert_components(comps, ks, spectrum[ks % m])


def numpy_trace(sources, targets, same, ordered, include_self, raw_sum, h0, harmonics, intensity):
    """The batch trace written out pair by pair."""
    k = np.array(harmonics, dtype=float)
    c = np.array([a * np.exp(1j * np.radians(phi)) for _, a, phi in intensity])
    totals, components = [], []
    for s, a in enumerate(sources):
        a = np.asarray(a, dtype=float)
        if same and not ordered:
            j, l = np.triu_indices(len(a), 0 if include_self else 1)
            parts = a[j] - a[l]
        else:
            b = a if same else np.asarray(targets[s], dtype=float)
            diff = np.subtract.outer(a, b)
            keep = np.ones(diff.shape, dtype=bool)
            if same and not include_self:
                np.fill_diagonal(keep, False)
            parts = diff[keep]
        parts = reduce_deg(parts)
        w = 1.0 if raw_sum or parts.size == 0 else 1.0 / parts.size
        f = w * np.exp(1j * np.radians(k[:, None] * parts[None, :])).sum(axis=1)
        totals.append(h0 + np.sum(2.0 * (c * f).real))
        components.append(f)
    return np.array(totals), components


@pytest.fixture(scope="module")
def trace_inputs():
    rng = np.random.default_rng(9)
    sizes = [12, 0, 1, 2, 5, 12, 7]
    sources = [rng.uniform(0.0, 360.0, n).tolist() for n in sizes]
    # Longitudes outside [0, 360) reduce like any other.
    sources[-1][0] += 720.0
    sources[-1][1] -= 360.0
    targets = [rng.uniform(0.0, 360.0, n).tolist() for n in [12, 3, 0, 4, 1, 12, 6]]
    harmonics = [1, 2, 3, 4, 5, 7, 12, 0, -2]
    intensity = [(h + 40, rng.uniform(0.0, 0.3), rng.uniform(0.0, 360.0)) for h in harmonics]
    return sources, targets, harmonics, intensity


@pytest.mark.concurrency
@pytest.mark.parametrize("same, ordered, include_self", list(itertools.product([True, False], repeat=3)))
@pytest.mark.parametrize("raw_sum", [False, True])
def test_trace_batch_matches_numpy_pairwise(trace_inputs, same, ordered, include_self, raw_sum):
    sources, targets, harmonics, intensity = trace_inputs
    h0 = 0.125
    totals, comps = kn.harmogram_trace_batch(
        sources, targets, same, ordered, include_self, raw_sum, h0, harmonics, intensity
    )
    ref_totals, ref_comps = numpy_trace(
        sources, targets, same, ordered, include_self, raw_sum, h0, harmonics, intensity
    )
    scale = 144.0 if raw_sum else 1.0
    np.testing.assert_allclose(totals, ref_totals, rtol=0, atol=TOL * scale)
    assert len(comps) == len(sources)
    for got, ref in zip(comps, ref_comps):
        assert_components(got, harmonics, ref, scale=scale)


@pytest.mark.parametrize("harmonics", [list(range(1, 97)), [-3, -2, -1, 0, 1, 2, 3, 5, 6, 7, 40, 41]])
@pytest.mark.parametrize("same, ordered, include_self", [(True, True, True), (True, False, False), (False, True, True)])
@pytest.mark.parametrize("raw_sum", [False, True])
def test_trace_batch_consecutive_harmonics_equal_direct_evaluation(harmonics, same, ordered, include_self, raw_sum):
    """Consecutive harmonics come from products of phasors; in descending order
    no harmonic follows its predecessor by one, so each is evaluated on its own
    with a sine and a cosine per longitude. The two agree to 1e-13 relative."""
    rng = np.random.default_rng(len(harmonics))
    sources = rng.uniform(-720.0, 720.0, (50, 12)).tolist()
    targets = rng.uniform(0.0, 360.0, (50, 12)).tolist()
    intensity = [(h, rng.uniform(0.0, 0.3), rng.uniform(0.0, 360.0)) for h in harmonics]
    args = (sources, targets, same, ordered, include_self, raw_sum, 0.125)
    totals, comps = kn.harmogram_trace_batch(*args, harmonics, intensity)
    ref_totals, ref_comps = kn.harmogram_trace_batch(*args, harmonics[::-1], intensity[::-1])
    scale = 144.0 if raw_sum else 1.0
    rel = 1e-13
    np.testing.assert_allclose(totals, ref_totals, rtol=0, atol=rel * scale * (1 + sum(2 * a for _, a, _ in intensity)))
    for got, ref in zip(comps, ref_comps):
        assert_components(got, harmonics, as_complex(ref[::-1]), scale=scale * rel / TOL)


@pytest.mark.parametrize("threads", ["1", "2"])
def test_trace_batch_stops_on_ctrl_c(threads):
    # Minutes of work (no harmonic follows its predecessor by one), interrupted
    # after half a second. The long samples are all in the second half: on two
    # threads the one that polls has finished its own share long before. The
    # timeout only keeps a call that ignores Ctrl-C from holding the suite.
    script = (
        "import os, signal, threading, _kelda_native as kn\n"
        "signal.signal(signal.SIGINT, signal.default_int_handler)\n"
        "long = [float(i % 360) for i in range(20000)]\n"
        "src = [[1.0]] * 400 + [long] * 400\n"
        "harmonics = list(range(2000, 0, -2))\n"
        "intensity = [(h, 0.1, 0.0) for h in harmonics]\n"
        "threading.Timer(0.5, os.kill, (os.getpid(), signal.SIGINT)).start()\n"
        "try:\n"
        "    kn.harmogram_trace_batch(src, [], True, True, True, False, 0.0, harmonics, intensity)\n"
        "    print('finished')\n"
        "except KeyboardInterrupt:\n"
        "    print('interrupted')\n"
    )
    env = dict(os.environ, OMP_NUM_THREADS=threads)
    run = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True,
                         timeout=60)
    assert run.stdout == "interrupted\n"


@pytest.mark.concurrency
def test_trace_batch_is_the_same_on_one_and_two_threads():
    script = (
        "import numpy as np, _kelda_native as kn\n"
        "rng = np.random.default_rng(1)\n"
        "src = rng.uniform(0, 360, (101, 6)).tolist()\n"
        "tgt = rng.uniform(0, 360, (101, 5)).tolist()\n"
        "print(repr(kn.harmogram_trace_batch(src, tgt, False, True, True, False, 0.1,"
        " [1, 2, 3], [(1, 0.2, 10.0), (2, 0.1, 20.0), (3, 0.05, 30.0)])))\n"
    )
    outputs = []
    for threads in ("1", "2"):
        env = dict(os.environ, OMP_NUM_THREADS=threads)
        run = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True, check=True)
        outputs.append(run.stdout)
    assert outputs[0] == outputs[1]
    totals, comps = eval(outputs[0])
    # Sample order is kept: the first sample's first harmonic matches a direct sum.
    rng = np.random.default_rng(1)
    src = rng.uniform(0, 360, (101, 6))
    tgt = rng.uniform(0, 360, (101, 5))
    f = np.exp(1j * np.radians(np.subtract.outer(src[100], tgt[100]))).mean()
    assert comps[100][0][1] == pytest.approx(abs(f), abs=TOL)


# Errors ---------------------------------------------------------------------

INTENSITY_OK = dict(
    harmonic_number=3,
    harmonic_start=0,
    harmonic_stop=4,
    sample_count=360,
    orb_mode="top_hat",
    orb_width_deg=10.0,
    include_conjunction=True,
    orb_scaling_mode="equated_to_harmonic_one",
)


@pytest.mark.parametrize(
    "changes, message",
    [
        (dict(harmonic_number=0), "harmonic_number must be positive"),
        (dict(harmonic_number=-5, orb_scaling_mode="other"), "harmonic_number must be positive"),
        (dict(orb_scaling_mode="equated"), "unsupported orb_scaling_mode: equated"),
        (dict(orb_mode="box"), "unknown orb_mode: box"),
        (dict(orb_mode="Gaussian"), "unknown orb_mode: Gaussian"),
        (dict(sample_count=-1), "sample_count must not be negative"),
        (dict(harmonic_start=5, harmonic_stop=3), "harmonic_stop must not be below harmonic_start - 1"),
    ],
)
def test_intensity_errors(changes, message):
    with pytest.raises(ValueError) as err:
        kn.harmogram_intensity_components(**(INTENSITY_OK | changes))
    assert str(err.value) == message


TRACE_OK = dict(
    samples_source_lons=[[10.0, 20.0], [30.0]],
    samples_target_lons=[[1.0], [2.0]],
    same_source_target=False,
    ordered=True,
    include_self=True,
    raw_sum=False,
    h0_contribution=0.0,
    harmonics=[1, 2],
    intensity_components=[(1, 0.5, 0.0), (2, 0.25, 90.0)],
)


@pytest.mark.parametrize(
    "changes, message",
    [
        (
            dict(intensity_components=[(1, 0.5, 0.0)]),
            "intensity_components must have at least as many entries as harmonics",
        ),
        (
            dict(samples_target_lons=[[1.0]]),
            "samples_target_lons must have at least as many entries as samples_source_lons",
        ),
    ],
)
def test_trace_batch_rejects_short_inputs(changes, message):
    with pytest.raises(ValueError) as err:
        kn.harmogram_trace_batch(**(TRACE_OK | changes))
    assert str(err.value) == message


def test_trace_batch_ignores_missing_targets_when_source_is_target():
    totals, _ = kn.harmogram_trace_batch(**(TRACE_OK | dict(samples_target_lons=[], same_source_target=True)))
    assert len(totals) == 2


def test_empty_longitudes():
    with pytest.raises(ValueError, match="^longitudes_deg must not be empty$"):
        kn.harmogram_compute_components([], [1], False)


@pytest.mark.parametrize(
    "changes",
    [
        dict(intensity_components=[(1, 0.5), (2, 0.25, 90.0)]),
        dict(intensity_components=[(1, 0.5, 0.0, 1.0), (2, 0.25, 90.0)]),
        dict(intensity_components=[(1.5, 0.5, 0.0), (2, 0.25, 90.0)]),
        dict(samples_source_lons=[[10.0, "x"], [30.0]]),
        dict(harmonics=[1, 2**31]),
    ],
)
def test_trace_batch_rejects_wrong_shapes_and_types(changes):
    with pytest.raises(TypeError):
        kn.harmogram_trace_batch(**(TRACE_OK | changes))


# Edge cases -----------------------------------------------------------------


@pytest.mark.parametrize(
    "lons, harmonics, raw_sum, expected",
    [
        ([30.0], [1, 2], False, [(1, 1.0, 30.0), (2, 1.0, 60.0)]),
        # The first harmonic cancels (phase 0); the second rounds to 360 and reports 0.
        ([0.0, 180.0], [1, 2], False, [(1, 0.0, 0.0), (2, 1.0, 0.0)]),
        ([0.0, 180.0], [2], True, [(2, 2.0, 0.0)]),
        # A phase within 1e-12 of 360 is reported as 0.
        ([-1e-13], [1], False, [(1, 1.0, 0.0)]),
        ([10.0, 10.0, 10.0], [3, -1], True, [(3, 3.0, 30.0), (-1, 3.0, 350.0)]),
    ],
)
def test_component_cases(lons, harmonics, raw_sum, expected):
    got = kn.harmogram_compute_components(lons, harmonics, raw_sum)
    assert [c[0] for c in got] == [e[0] for e in expected]
    for (_, amp, phase), (_, e_amp, e_phase) in zip(got, expected):
        assert amp == pytest.approx(e_amp, abs=1e-12)
        assert phase == pytest.approx(e_phase, abs=1e-9)


def test_intensity_top_hat_mean_counts_samples_within_orb():
    h0, comps = kn.harmogram_intensity_components(1, 0, 0, 360, "top_hat", 10.0, True, "equated_to_harmonic_one")
    assert h0 == pytest.approx(21 / 360, abs=1e-15)
    assert comps == [(0, pytest.approx(21 / 360, abs=1e-15), 0.0)]


@pytest.mark.parametrize(
    "n, mode, conjunction, gwidth",
    [
        # No centre at all: even an unknown mode goes unnoticed.
        (1, "gaussian", False, 5.0),
        (1, "no_such_mode", False, 5.0),
        # Zero gaussian width: NaN at the centres is ignored, zero elsewhere.
        (4, "gaussian", True, 0.0),
    ],
)
def test_intensity_zero_spectra(n, mode, conjunction, gwidth):
    h0, comps = kn.harmogram_intensity_components(
        n, 0, 5, 360, mode, 10.0, conjunction, "equated_to_harmonic_one", gwidth
    )
    assert h0 == 0.0
    assert all(amp == 0.0 and phase == 0.0 for _, amp, phase in comps)


def test_intensity_empty_range_and_no_samples():
    assert kn.harmogram_intensity_components(2, 5, 4, 360, "top_hat", 10.0, True, "equated_to_harmonic_one")[1] == []
    _, comps = kn.harmogram_intensity_components(2, -1, 1, 0, "top_hat", 10.0, True, "equated_to_harmonic_one")
    assert comps == [(-1, 0.0, 0.0), (0, 0.0, 0.0), (1, 0.0, 0.0)]


@pytest.mark.parametrize("start, stop", [(2**31 - 3, 2**31 - 1), (-(2**31), -(2**31) + 2)])
def test_intensity_harmonics_at_the_int32_limits(start, stop):
    # Used to loop for ever at the top and to overflow -k at the bottom.
    m = 360
    _, comps = kn.harmogram_intensity_components(
        3, start, stop, m, "cosine_bell", 20.0, True, "equated_to_harmonic_one"
    )
    ks = np.arange(start, stop + 1)
    assert [c[0] for c in comps] == ks.tolist()
    spectrum = np.fft.fft(numpy_orb_samples(3, m, "cosine_bell", 20.0, True, 0.0, False)) / m
    # The angle j*k*360/m carries the rounding of a number near 2^31 turns.
    np.testing.assert_allclose(as_complex(comps), spectrum[ks % m], atol=1e-5)


def test_trace_edge_cases():
    totals, comps = kn.harmogram_trace_batch(
        [[], [42.0]], [], True, False, True, False, 0.75, [1, 3], [(1, 0.5, 0.0), (3, 0.2, 0.0)]
    )
    # No source longitudes: the total is h0_contribution and every amplitude 0.
    assert totals[0] == 0.75
    assert comps[0] == [(1, 0.0, 0.0), (3, 0.0, 0.0)]
    # One longitude paired with itself: one separation of 0.
    assert comps[1] == [(1, 1.0, 0.0), (3, 1.0, 0.0)]
    assert totals[1] == pytest.approx(0.75 + 2 * (0.5 + 0.2), abs=1e-15)


@pytest.mark.parametrize(
    "sources, targets, same, ordered",
    [
        ([[float("nan")]], [], True, True),
        ([[float("nan")]], [], True, False),
        ([[float("inf"), 5.0]], [[]], False, True),
    ],
)
def test_trace_without_separations_ignores_non_finite_longitudes(sources, targets, same, ordered):
    totals, comps = kn.harmogram_trace_batch(sources, targets, same, ordered, False, False, 0.5, [1], [(1, 1.0, 0.0)])
    assert totals == [0.5]
    assert comps == [[(1, 0.0, 0.0)]]


def test_trace_with_no_samples_or_no_harmonics():
    assert kn.harmogram_trace_batch([], [], False, True, True, False, 1.0, [1], [(1, 1.0, 0.0)]) == ([], [])
    assert kn.harmogram_trace_batch([[1.0, 2.0]], [], True, True, False, False, 0.5, [], []) == ([0.5], [[]])


@pytest.mark.parametrize("mode", ["gaussian", "cosine_bell", "top_hat", "triangular"])
def test_intensity_with_no_samples_is_the_empty_spectrum(mode):
    # With sample_count 0 every sum is empty: h0 is 0 like each component, not
    # 0/0, whose NaN would turn every total of a batch trace into NaN.
    h0, comps = kn.harmogram_intensity_components(3, 0, 4, 0, mode, 10.0, True, "equated_to_harmonic_one", 2.0)
    assert h0 == 0.0 and comps == [(k, 0.0, 0.0) for k in range(5)]
    totals, _ = kn.harmogram_trace_batch(**(TRACE_OK | dict(h0_contribution=h0, intensity_components=comps[1:3])))
    assert all(math.isfinite(t) for t in totals)
