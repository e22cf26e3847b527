"""SPK payloads, interpolation kernels, SPK and PCK kernel handles."""

import math
import os
import struct
import subprocess
import sys
import threading

import numpy as np
import pytest

import _kelda_native as kn
from support.kernels import (chebyshev_words, pck_array, spk_array, type13_words, write_daf, write_pck,
                             write_spk, DafLayout)

J2000 = 2451545.0
DAY = 86400.0


def descriptors(path):
    return [s["descriptor"] for s in kn.read_daf_catalog(str(path))["summaries"]]


def chebyshev_kernel(path, data_type=2, n_records=6, ncoef=9, seed=0, **layout):
    """One segment of smooth random series over n_records records of 4 days from J2000 - 8 d."""
    rng = np.random.default_rng(seed)
    components = 3 if data_type == 2 else 6
    init, intlen = -8 * DAY, 4 * DAY
    coeffs = rng.normal(size=(n_records, components, ncoef)) / (1.0 + np.arange(ncoef)) ** 2 * 1e5
    words = chebyshev_words(init, intlen, coeffs)
    write_spk(path, [spk_array(301, 3, 1, data_type, init, init + n_records * intlen, words)], **layout)
    return coeffs, init, intlen


def type13_states(n=60, seed=3):
    """Irregularly spaced lunar-like states; epochs are whole multiples of 1/64 day so
    that they are exact both in seconds and in Julian days."""
    rng = np.random.default_rng(seed)
    steps = rng.integers(1, 6, size=n) * 1350.0
    epochs = np.cumsum(steps) - steps[0] - 5 * DAY
    w = 2 * np.pi / (27.3 * DAY)
    r = 384400.0
    states = np.column_stack([r * np.cos(w * epochs), 0.9 * r * np.sin(w * epochs), 2e4 * np.sin(3 * w * epochs),
                              -r * w * np.sin(w * epochs), 0.9 * r * w * np.cos(w * epochs),
                              6e4 * w * np.cos(3 * w * epochs)])
    return epochs, states


# ---------------------------------------------------------------------------
# Independent comparisons


def test_de421_every_segment_agrees_with_jplephem(de421_path, de421_jplephem):
    handle = kn.open_spk_kernel(str(de421_path))
    rng = np.random.default_rng(421)
    for seg in de421_jplephem.segments:
        jd = rng.uniform(seg.start_jd, seg.end_jd, 1000)
        pos, vel = seg.compute_and_differentiate(jd)
        cached = handle.load_segment_evaluator(seg.start_i, seg.end_i, 2)
        loose = kn.load_spk_segment_evaluator(str(de421_path), seg.start_i, seg.end_i, True, 2)
        ours = np.array(cached.evaluate_batch(list(jd)))
        assert np.max(np.abs(ours[:, :3] - pos.T)) < 1e-6
        assert np.max(np.abs(ours[:, 3:] - vel.T)) < 1e-9
        descending = np.array([loose.position_and_velocity(t)[0] for t in jd[:100]])
        assert np.max(np.abs(descending - pos.T[:100])) < 1e-6


@pytest.mark.parametrize("data_type", [2, 3])
def test_chebyshev_kernels_written_by_cspice_evaluate_as_cspice(tmp_path, data_type):
    sp = pytest.importorskip("spiceypy")
    rng = np.random.default_rng(data_type)
    path = str(tmp_path / "cspice.bsp")
    n, degree, intlen, btime = 5, 11, 2 * DAY, -3 * DAY
    components = 3 if data_type == 2 else 6
    cdata = rng.normal(size=(n, components, degree + 1)) / (1.0 + np.arange(degree + 1)) ** 2 * 4e5
    handle = sp.spkopn(path, "t", 0)
    writer = sp.spkw02 if data_type == 2 else sp.spkw03
    writer(handle, 301, 399, "J2000", btime, btime + n * intlen, "seg", intlen, n, degree, cdata.ravel(), btime)
    sp.dafcls(handle)
    sp.furnsh(path)
    try:
        (start_s, end_s, *_, start_i, end_i), = descriptors(path)
        ours = kn.open_spk_kernel(path).load_segment_evaluator(start_i, end_i, data_type)
        to_km_s = 1.0 / DAY if data_type == 2 else 1.0  # type 3 velocities stay as stored
        for jd in list(rng.uniform(start_s, end_s, 300) / DAY + J2000) + [start_s / DAY + J2000, end_s / DAY + J2000]:
            ref, _ = sp.spkgeo(301, (jd - J2000) * DAY, "J2000", 399)
            state = np.array(ours.evaluate(jd))
            assert np.max(np.abs(state[:3] - ref[:3])) < 1e-8
            assert state[3:] * to_km_s == pytest.approx(ref[3:], rel=1e-13, abs=1e-12)
    finally:
        sp.unload(path)


@pytest.mark.parametrize("degree", [1, 3, 5, 7, 9, 15])
def test_type13_kernels_written_by_cspice_evaluate_as_cspice(tmp_path, degree):
    # CSPICE stores the window size minus one; every window size and placement
    # (odd windows centred on the nearest state) must match its reader.
    sp = pytest.importorskip("spiceypy")
    epochs, states = type13_states()
    path = str(tmp_path / "cspice13.bsp")
    handle = sp.spkopn(path, "t", 0)
    sp.spkw13(handle, 301, 399, "J2000", epochs[0], epochs[-1], "seg", degree, len(epochs), states, epochs)
    sp.dafcls(handle)
    sp.furnsh(path)
    try:
        (*_, start_i, end_i), = descriptors(path)
        payload = kn.read_spk_type13_segment_payload(path, start_i, end_i, True)
        assert payload["window_size"] == (degree + 1) // 2
        from_handle = kn.open_spk_kernel(path).load_segment_evaluator(start_i, end_i, 13)
        in_memory = kn.Type13Evaluator(list(payload["epochs_jd"]), [v for row in payload["states"] for v in row],
                                       payload["window_size"])
        rng = np.random.default_rng(degree)
        grid = epochs / DAY + J2000
        midpoints = (grid[1:] + grid[:-1]) / 2
        for jd in np.concatenate([rng.uniform(grid[0], grid[-1], 300), grid[:10], midpoints[:10], grid[-1:]]):
            ref, _ = sp.spkgeo(301, (jd - J2000) * DAY, "J2000", 399)
            state = np.array(from_handle.evaluate(jd))
            assert np.max(np.abs(state[:3] - ref[:3])) < 1e-6
            assert np.max(np.abs(state[3:] / DAY - ref[3:])) < 1e-9
            assert in_memory.evaluate(jd) == list(state)
    finally:
        sp.unload(path)


def test_pck_written_by_cspice_orients_as_cspice(tmp_path):
    sp = pytest.importorskip("spiceypy")
    rng = np.random.default_rng(7)
    path = str(tmp_path / "earth.bpc")
    n, degree, intlen, btime = 4, 6, 4 * DAY, -8 * DAY
    cdata = rng.normal(size=(n, 3, degree + 1)) * 0.1
    handle = sp.pckopn(path, "p", 0)
    sp.pckw02(handle, 3000, "J2000", btime, btime + n * intlen, "earth", intlen, n, degree, cdata.ravel(), btime)
    sp.pckcls(handle)
    sp.furnsh(path)  # frame class 3000 is the built-in ITRF93 frame
    try:
        ours = kn.open_pck_kernel(path)
        for jd in rng.uniform(J2000 - 8, J2000 + 8, 200):
            ref = np.array(sp.pxform("J2000", "ITRF93", (jd - J2000) * DAY))
            assert np.max(np.abs(np.array(ours.rotation_matrix(jd, 3000)) - ref)) < 1e-14
    finally:
        sp.unload(path)


def test_project_writer_type2_and_type3_agree_with_jplephem_in_both_byte_orders(tmp_path):
    spk = pytest.importorskip("jplephem.spk")
    for data_type in (2, 3):
        for big_endian in (False, True):
            path = tmp_path / f"w{data_type}{int(big_endian)}.bsp"
            chebyshev_kernel(path, data_type, big_endian=big_endian)
            kernel = spk.SPK.open(str(path))
            seg = kernel.segments[0]
            jd = np.linspace(seg.start_jd, seg.end_jd, 97)
            pos = seg.compute(jd)[:3] if data_type == 3 else seg.compute(jd)
            ours = np.array(kn.open_spk_kernel(str(path)).load_segment_evaluator(seg.start_i, seg.end_i, data_type)
                            .evaluate_batch(list(jd)))
            loose = kn.load_spk_segment_evaluator(str(path), seg.start_i, seg.end_i, not big_endian, data_type)
            assert np.max(np.abs(ours[:, :3] - pos.T)) < 1e-7
            assert np.allclose(loose.evaluate_batch(list(jd)), ours, rtol=1e-14, atol=1e-9)
            kernel.close()


def test_payload_dicts_match_the_writer_in_both_byte_orders(tmp_path):
    little, big = tmp_path / "l.bsp", tmp_path / "b.bsp"
    coeffs, init, intlen = chebyshev_kernel(little, 3, n_records=3, ncoef=7)
    chebyshev_kernel(big, 3, n_records=3, ncoef=7, big_endian=True)
    (*_, start_i, end_i), = descriptors(little)
    p = kn.read_spk_chebyshev_segment_payload(str(little), start_i, end_i, True, 3)
    assert list(p) == ["init", "intlen", "record_count", "component_count", "coefficient_count", "coefficients"]
    assert (p["init"], p["intlen"], p["record_count"], p["component_count"], p["coefficient_count"]) == (
        init, intlen, 3, 6, 7)
    assert np.array(p["coefficients"]).tolist() == coeffs[:, :, ::-1].tolist()  # highest degree first
    assert kn.read_spk_chebyshev_segment_payload(str(big), start_i, end_i, False, 3) == p

    epochs, states = type13_states(n=101)
    path = write_spk(tmp_path / "13.bsp", [spk_array(301, 3, 1, 13, epochs[0], epochs[-1],
                                                     type13_words(epochs, states, 4))])
    (*_, start_i, end_i), = descriptors(path)
    assert end_i - start_i + 1 == 710
    t13 = kn.read_spk_type13_segment_payload(str(path), start_i, end_i, True)
    assert list(t13) == ["epochs_jd", "states", "window_size"]
    assert t13["epochs_jd"] == tuple(epochs / DAY + J2000)
    assert [list(row) for row in t13["states"]] == states.T.tolist()
    assert t13["window_size"] == 4


def test_chebyshev_kernels_match_numpy_on_both_paths():
    # A three-component record takes the AVX2 path where the processor has it;
    # the same blocks with a fourth component always take the scalar path.
    cheb = np.polynomial.chebyshev
    rng = np.random.default_rng(11)
    for ncoef in (1, 2, 3, 13, 20):
        ascending = rng.normal(size=(3, ncoef))
        record = ascending[:, ::-1].tolist()
        scalar_record = record + [[0.0] * ncoef]
        for s in (-1.0, -0.3, 0.0, 0.71, 1.0, 2.5):
            expected = [cheb.chebval(s, c) for c in ascending]
            slopes = [cheb.chebval(s, cheb.chebder(c)) if ncoef > 1 else 0.0 for c in ascending]
            vector = kn.spk_chebyshev_record(record, s)
            scalar = kn.spk_chebyshev_record(scalar_record, s)[:3]
            assert vector == pytest.approx(expected, rel=1e-13, abs=1e-13)
            assert vector == pytest.approx(scalar, rel=1e-14, abs=1e-14)
            values, rates = kn.spk_chebyshev_record_with_derivative(record, s, 3.0)
            svalues, srates = kn.spk_chebyshev_record_with_derivative(scalar_record, s, 3.0)
            assert values == pytest.approx(svalues[:3], rel=1e-14, abs=1e-14)
            assert rates == pytest.approx([3.0 * d for d in slopes], rel=1e-12, abs=1e-12)
            assert rates == pytest.approx(srates[:3], rel=1e-14, abs=1e-12)


def test_series_functions_and_bulk_agree_with_single_records():
    rng = np.random.default_rng(5)
    series = rng.normal(size=(4, 3, 8)).tolist()
    indices = [0, 3, 1, 3, 2]
    s_values = [-1.0, 0.25, 0.9, 1.0, -0.5]
    scales = [1.0, 2.0, 0.5, 3.0, 1.5]
    values, rates = kn.spk_chebyshev_series_bulk_evaluate(series, indices, s_values, scales, True)
    for i, (k, s, scale) in enumerate(zip(indices, s_values, scales)):
        assert values[i] == kn.spk_chebyshev_series_record(series, k, s) == kn.spk_chebyshev_record(series[k], s)
        v, r = kn.spk_chebyshev_series_record_with_derivative(series, k, s, scale)
        assert (values[i], rates[i]) == (v, r)
    assert kn.spk_chebyshev_series_bulk_evaluate(series, indices, s_values, scales, False) == (values, None)


def test_type13_record_reproduces_states_and_matches_a_cubic_hermite_spline():
    interpolate = pytest.importorskip("scipy.interpolate")
    epochs, states = type13_states(n=12)
    jd = list(epochs / DAY + J2000)
    rows = states.T.tolist()
    for k in (0, 5, 11):
        got = kn.spk_type13_record(jd, rows, 4, jd[k])
        assert got[:3] == pytest.approx(states[k, :3], rel=1e-15, abs=1e-9)
        assert got[3:] == pytest.approx(states[k, 3:] * DAY, rel=1e-12)
    # A window of two states is the cubic Hermite segment between them.
    spline = interpolate.CubicHermiteSpline(epochs, states[:, :3], states[:, 3:])
    for t in np.linspace(epochs[0], epochs[-1], 41):
        got = kn.spk_type13_record(jd, rows, 2, t / DAY + J2000)
        assert got[:3] == pytest.approx(spline(t), rel=1e-12, abs=1e-7)
        assert got[3:] == pytest.approx(spline(t, 1) * DAY, rel=1e-9, abs=1e-6)


def test_small_kernels_and_window_placement():
    assert kn.spk_chebyshev_record([[3, 2, 1]], 0.0) == [-2.0]
    assert kn.spk_chebyshev_record_with_derivative([[3, 2, 1]], 0.0, 1.0) == ([-2.0], [2.0])
    assert kn.spk_chebyshev_record_with_derivative([[3, 2, 1]], 1.0, 1.0) == ([6.0], [14.0])
    assert kn.spk_chebyshev_record_with_derivative([[4.5]], 0.3, 2.0) == ([4.5], [0.0])
    assert kn.horner([1, 2, 3], 2) == 17.0
    assert kn.lagrange_interpolate([0, 1], [0, 2], 0.5) == 1.0
    # States on a cubic: any window of two or more reproduces it exactly, so the
    # windows that start at the table's ends (not before or after it) are seen
    # through a state that breaks the cubic outside the window.
    e = [1.0, 2.0, 3.0, 4.0, 5.0, 6.0]
    f = lambda t: (t - J2000) ** 3
    xs = [f(J2000 + d) for d in e]
    vs = [3 * d * d / DAY for d in e]
    states = [xs, [0.0] * 6, [0.0] * 6, vs, [0.0] * 6, [0.0] * 6]
    spoiled = [row[:] for row in states]
    spoiled[0][5] += 1.0
    jd = [J2000 + d for d in e]
    assert kn.spk_type13_record(jd, spoiled, 4, J2000 + 1.5)[0] == pytest.approx(f(J2000 + 1.5))
    assert kn.spk_type13_record(jd, states, 4, J2000 + 7.0)[0] == pytest.approx(f(J2000 + 7.0))


# ---------------------------------------------------------------------------
# Errors


@pytest.fixture
def type2_path(tmp_path):
    path = tmp_path / "t2.bsp"
    chebyshev_kernel(path, 2, n_records=3, ncoef=5)
    (*_, start_i, end_i), = descriptors(path)
    return str(path), start_i, end_i


def patched(path, word, value, tmp_path, name="bad.bsp"):
    data = bytearray(open(path, "rb").read())
    struct.pack_into("<d", data, (word - 1) * 8, value)
    out = tmp_path / name
    out.write_bytes(bytes(data))
    return str(out)


@pytest.mark.parametrize("offset, value, message", [
    (-1, 2.0, "invalid SPK record sizing in segment payload"),
    (0, 0.0, "invalid SPK record sizing in segment payload"),
    (0, math.nan, "invalid SPK record sizing in segment payload"),
    (0, 1e300, "invalid SPK record sizing in segment payload"),
    (-1, math.inf, "invalid SPK record sizing in segment payload"),
    (-1, 2.0 ** 40, "invalid SPK record sizing in segment payload"),
    # Claims far more records than the file holds: refused before allocating.
    (0, 2.0 ** 31 - 1, "failed to read SPK coefficient payload"),
    (0, 1e5, "failed to read SPK coefficient payload"),
])
def test_corrupt_chebyshev_trailers(type2_path, tmp_path, offset, value, message):
    path, start_i, end_i = type2_path
    bad = patched(path, end_i + offset, value, tmp_path)
    with pytest.raises(RuntimeError, match=f"^{message}(\n|$)"):
        kn.read_spk_chebyshev_segment_payload(bad, start_i, end_i, True, 2)
    with pytest.raises(RuntimeError, match=f"^{message}$"):
        kn.open_spk_kernel(bad).load_segment_evaluator(start_i, end_i, 2)


def test_reader_errors(type2_path, tmp_path):
    path, start_i, end_i = type2_path
    cases = [
        ((path, start_i, end_i, True, 21), "only SPK type 2 and type 3 payloads are supported"),
        ((str(tmp_path / "missing.bsp"), start_i, end_i, True, 2), "unable to open DAF file"),
        ((path, start_i, 2, True, 2), "failed to seek SPK segment metadata"),
        ((path, start_i, 10 ** 6, True, 2), "failed to read SPK segment metadata"),
        ((path, 0, end_i, True, 2), "failed to seek SPK coefficient payload"),
        ((path, start_i, end_i, True, 3), "invalid SPK coefficient count in segment payload"),
    ]
    # type 3 over a type 2 record of 17 words has (17 - 2) // 6 = 2 coefficients;
    # make it fail by a record size of 4.
    cases[-1] = ((patched(path, end_i - 1, 4.0, tmp_path), start_i, end_i, True, 3),
                 "invalid SPK coefficient count in segment payload")
    for args, message in cases:
        with pytest.raises(RuntimeError, match=f"^{message}(\n|$)"):
            kn.read_spk_chebyshev_segment_payload(*args)


@pytest.mark.parametrize("window_word, n_word, length_delta, message", [
    (-1.0, 10.0, 0, "invalid SPK type 13 payload sizing"),
    (3.0, 0.0, 0, "invalid SPK type 13 payload sizing"),
    (math.nan, 10.0, 0, "invalid SPK type 13 payload sizing"),
    (3.0, 1e12, 0, "invalid SPK type 13 payload sizing"),
    (3.0, 11.0, 0, "SPK type 13 payload length does not match descriptor bounds"),
    (3.0, 10.0, 1, "SPK type 13 payload length does not match descriptor bounds"),
])
def test_corrupt_type13_trailers(tmp_path, window_word, n_word, length_delta, message):
    epochs, states = type13_states(n=10)
    path = write_spk(tmp_path / "13.bsp", [spk_array(301, 3, 1, 13, epochs[0], epochs[-1],
                                                     type13_words(epochs, states, 4))])
    (*_, start_i, end_i), = descriptors(path)
    bad = patched(path, end_i - 1, window_word, tmp_path, "w.bsp")
    bad = patched(bad, end_i, n_word, tmp_path, "n.bsp")
    with pytest.raises(RuntimeError, match=f"^{message}(\n|$)"):
        kn.read_spk_type13_segment_payload(bad, start_i - length_delta, end_i, True)


def test_type13_window_beyond_the_states(tmp_path):
    epochs, states = type13_states(n=10)
    words = type13_words(epochs, states, 4)
    path = write_spk(tmp_path / "13.bsp", [spk_array(301, 3, 1, 13, epochs[0], epochs[-1], words)])
    (*_, start_i, end_i), = descriptors(path)
    wide = patched(path, end_i - 1, 10.0, tmp_path)  # a window of 11 states out of 10
    assert kn.read_spk_type13_segment_payload(wide, start_i, end_i, True)["window_size"] == 11
    with pytest.raises(ValueError, match=r"^SpkSegmentEvaluator: window must be in \[1, epoch_count\]$"):
        kn.open_spk_kernel(wide).load_segment_evaluator(start_i, end_i, 13)


@pytest.mark.parametrize("call, exc, message", [
    (lambda: kn.spk_chebyshev_series_record([[[1.0]]], 1, 0.0), RuntimeError, "Series evaluator record index is out of range"),
    (lambda: kn.spk_chebyshev_series_record([[[1.0]]], -1, 0.0), RuntimeError, "Series evaluator record index is out of range"),
    (lambda: kn.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0], [0.0, 1.0], [1.0], False), RuntimeError,
     "Bulk evaluator workload arrays must have matching length"),
    (lambda: kn.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [], [0.0], [1.0], False), RuntimeError,
     "Bulk evaluator record indices cannot be empty"),
    (lambda: kn.spk_chebyshev_series_bulk_evaluate([[[1.0]]], [0, 1], [0.0, 0.0], [1.0, 1.0], True), RuntimeError,
     "Bulk evaluator record index is out of range"),
    (lambda: kn.lagrange_interpolate([0, 1], [0, 1, 2], 0.5), RuntimeError, "Lagrange points must have same size"),
    (lambda: kn.spk_type13_record([1.0, 2.0], [[0.0, 0.0]] * 5, 1, 1.5), ValueError,
     r"Type13 states must have shape \(6, epoch_count\)"),
    (lambda: kn.spk_type13_record([1.0, 2.0], [[0.0, 0.0]] * 6, 3, 1.5), ValueError,
     r"spk_type13_record: window must be in \[1, epoch_count\]"),
    (lambda: kn.spk_type13_record([2.0, 1.0], [[0.0, 0.0]] * 6, 1, 1.5), ValueError,
     "spk_type13_record: epochs must be finite and strictly increasing"),
    (lambda: kn.spk_type13_record([1.0, 2.0], [[0.0, math.inf]] * 6, 1, 1.5), ValueError,
     "spk_type13_record: states must be finite"),
    (lambda: kn.spk_type13_record([1.0, 2.0], [[0.0, 0.0]] * 6, 1, math.nan), ValueError,
     r"SPK type-13 interpolation requires a finite epoch and a window in \[1, state_count\]"),
    (lambda: kn.spk_chebyshev_record([], 0.0), RuntimeError, "Evaluator coefficients cannot be empty"),
    (lambda: kn.horner([], 1.0), RuntimeError, "Horner coefficients cannot be empty"),
])
def test_interpolation_errors(call, exc, message):
    with pytest.raises(exc, match=f"^{message}$"):
        call()


def test_segment_evaluation_errors(type2_path):
    path, start_i, end_i = type2_path
    handle = kn.open_spk_kernel(path)
    seg = handle.load_segment_evaluator(start_i, end_i, 2)
    for jd in (J2000 - 8.001, J2000 + 4.001, math.nan, math.inf):
        with pytest.raises(ValueError, match="^SPK evaluator epoch is outside descriptor coverage(\n|$)"):
            seg.position(jd)
    with pytest.raises(ValueError, match="^SPK segment payload has no matching descriptor coverage$"):
        handle.segment_position(start_i, end_i, 3, J2000)
    with pytest.raises(ValueError, match="^native evaluator epoch must be finite$"):
        seg.evaluate(math.nan)


def test_coverage_beyond_the_payload_extrapolates_one_record(tmp_path):
    init, intlen = 0.0, DAY
    coeffs = np.zeros((2, 3, 2))
    coeffs[:, :, 1] = 1.0  # each component equals s
    words = chebyshev_words(init, intlen, coeffs)
    path = write_spk(tmp_path / "x.bsp", [spk_array(301, 3, 1, 2, init, init + 5 * intlen, words)])
    (*_, start_i, end_i), = descriptors(path)
    seg = kn.open_spk_kernel(str(path)).load_segment_evaluator(start_i, end_i, 2)
    assert seg.position(J2000 + 2.0) == [1.0, 1.0, 1.0]
    assert seg.position(J2000 + 2.5) == [2.0, 2.0, 2.0]
    with pytest.raises(ValueError, match="^SPK evaluator record index is outside descriptor payload(\n|$)"):
        seg.position(J2000 + 3.0)


def test_subnormal_interval_fails_record_selection(tmp_path):
    # The quotients of a corrupt, tiny interval are not finite while the epoch
    # is inside the descriptor's coverage.
    words = chebyshev_words(0.0, 5e-324, np.ones((2, 3, 2)))
    path = write_spk(tmp_path / "tiny.bsp", [spk_array(1, 0, 1, 2, 0.0, 2 * DAY, words)])
    (*_, start_i, end_i), = descriptors(path)
    seg = kn.open_spk_kernel(str(path)).load_segment_evaluator(start_i, end_i, 2)
    with pytest.raises(ValueError, match="^SPK evaluator record index is outside descriptor payload(\n|$)"):
        seg.position(J2000 + 1.0)


def test_invalid_descriptor_coverage_and_payload(tmp_path):
    coeffs = np.ones((2, 3, 2))
    good = chebyshev_words(0.0, DAY, coeffs)
    bad_coeffs = chebyshev_words(0.0, DAY, np.full((2, 3, 2), np.nan))
    bad_intlen = chebyshev_words(0.0, 0.0, coeffs)
    path = write_spk(tmp_path / "x.bsp", [spk_array(1, 0, 1, 2, DAY, 0.0, good),
                                          spk_array(2, 0, 1, 2, 0.0, 2 * DAY, bad_coeffs),
                                          spk_array(3, 0, 1, 2, 0.0, 2 * DAY, bad_intlen)])
    handle = kn.open_spk_kernel(str(path))
    d = descriptors(path)
    with pytest.raises(ValueError, match="^SPK descriptor coverage is invalid$"):
        handle.load_segment_evaluator(d[0][6], d[0][7], 2)
    with pytest.raises(ValueError, match="^SpkSegmentEvaluator: coefficients must be finite$"):
        handle.load_segment_evaluator(d[1][6], d[1][7], 2)
    with pytest.raises(ValueError, match=r"^SpkSegmentEvaluator: init and interval must be finite with interval > 0(\n|$)"):
        kn.load_spk_segment_evaluator(str(path), d[2][6], d[2][7], True, 2)
    assert handle.segment_cache_size() == 0


@pytest.mark.parametrize("opener, kind, message", [
    ("open_spk_kernel", "pck", "native SPK handle requires a DAF/SPK ND=2 NI=6 kernel"),
    ("open_spk_kernel", "missing", "unable to open DAF file"),
    ("open_spk_kernel", "short", "failed to read full DAF record"),
    ("open_pck_kernel", "spk", "PCK catalog requires a DAF/PCK ND=2 NI=5 kernel"),
    ("open_pck_kernel", "old-style pck", "PCK catalog requires a DAF/PCK ND=2 NI=5 kernel"),
    ("open_pck_kernel", "empty pck", "PCK kernel contains no segments"),
    ("open_pck_kernel", "pck type 3", "only PCK type 2 segments are supported"),
    ("open_pck_kernel", "pck frame 17", "PCK segment inertial frame must be J2000 (frame 1)"),
    ("open_pck_kernel", "pck reversed", "PCK descriptor metadata is invalid"),
])
def test_failing_opens(tmp_path, opener, kind, message):
    # Each of these creates the handle and destroys it again inside the open,
    # with the interpreter lock released.
    words = chebyshev_words(0.0, DAY, np.ones((1, 3, 2)))
    path = tmp_path / "k"
    if kind == "pck":
        write_pck(path, [pck_array(3000, 1, 0.0, DAY, words)])
    elif kind == "spk":
        write_spk(path, [spk_array(1, 0, 1, 2, 0.0, DAY, words)])
    elif kind == "short":
        path.write_bytes(b"DAF/SPK ")
    elif kind == "old-style pck":
        write_pck(path, [pck_array(3000, 1, 0.0, DAY, words)], old_style=True)
    elif kind == "empty pck":
        write_pck(path, [])
    elif kind.startswith("pck"):
        array = pck_array(3000, 17 if "17" in kind else 1, 0.0, DAY, words)
        if "type 3" in kind:
            array.ints[2] = 3
        if "reversed" in kind:
            array.doubles = [DAY, 0.0]
        write_pck(path, [array])
    with pytest.raises(RuntimeError, match=f"^{re_escape(message)}(\n|$)"):
        getattr(kn, opener)(str(path))


def re_escape(text):
    import re
    return re.escape(text)


def test_request_shapes(type2_path):
    path, start_i, end_i = type2_path
    handle = kn.open_spk_kernel(path)
    with pytest.raises(RuntimeError, match=r"^segment spec must be a 3-tuple of \(start_i, end_i, data_type\)$"):
        handle.batch_segment_position_and_velocity([(start_i, end_i)], J2000)
    with pytest.raises(RuntimeError, match=r"^segment request must be a 4-tuple of .* or 5-tuple of "):
        handle.batch_segment_position_requests([(start_i, end_i, 2)])
    with pytest.raises(TypeError):
        handle.batch_segment_position_requests([5])
    with pytest.raises(TypeError):
        handle.segment_position(start_i, end_i, 2, "x")


# ---------------------------------------------------------------------------
# Handles: results, caches, closing, threads


def test_handle_methods_agree(type2_path):
    path, start_i, end_i = type2_path
    handle = kn.open_spk_kernel(path)
    assert handle.catalog() == kn.read_daf_catalog(path)
    seg = handle.load_segment_evaluator(start_i, end_i, 2)
    jd, jd2 = J2000 - 3.0, 0.123456789
    pv = handle.segment_position_and_velocity(start_i, end_i, 2, jd=jd, jd2=jd2)
    assert pv == seg.position_and_velocity(jd, jd2)
    assert pv[0] == handle.segment_position(start_i, end_i, 2, jd, jd2) == seg.position(jd, jd2)
    assert seg.position(jd + jd2) == pytest.approx(pv[0], abs=1e-4)  # jd + jd2 rounds by ~2e-5 s
    assert handle.batch_segment_position_and_velocity([(start_i, end_i, 2), [start_i, end_i, 2]], jd, jd2) == [pv, pv]
    assert handle.batch_segment_position_requests([(start_i, end_i, 2, jd, jd2), [start_i, end_i, 2, jd + jd2]]) == [
        pv[0], seg.position(jd + jd2)]
    assert handle.batch_segment_position_requests([]) == []
    assert isinstance(seg, kn.IEvaluator)


def test_two_part_epochs_keep_precision(tmp_path):
    # A segment linear in time: x = seconds past J2000.
    init, intlen = -1e9, 2e9
    coeffs = np.zeros((1, 3, 2))
    coeffs[0, :, 0] = init + intlen / 2
    coeffs[0, :, 1] = intlen / 2
    path = write_spk(tmp_path / "lin.bsp", [spk_array(1, 0, 1, 2, init, init + intlen, chebyshev_words(init, intlen, coeffs))])
    (*_, start_i, end_i), = descriptors(path)
    seg = kn.open_spk_kernel(str(path)).load_segment_evaluator(start_i, end_i, 2)
    jd, jd2 = J2000 + 1000.0, 1e-9
    assert seg.position(jd, jd2)[0] == pytest.approx(1000.0 * DAY + 1e-9 * DAY, abs=1e-6)
    assert abs(seg.position(jd + jd2)[0] - (1000.0 * DAY + 1e-9 * DAY)) > 1e-6


def kernel_with_segments(tmp_path, count):
    arrays = [spk_array(t, 0, 1, 2, 0.0, 2 * DAY, chebyshev_words(0.0, DAY, np.full((2, 3, 3), float(t))))
              for t in range(1, count + 1)]
    path = write_spk(tmp_path / "many.bsp", arrays)
    return str(path), [(d[6], d[7], 2) for d in descriptors(path)]


@pytest.mark.parametrize("value, limit", [(None, 16), ("", 16), ("abc", 16), ("12x", 16), (" 3", 3), ("+4", 4),
                                          ("0", 0), ("3", 3)])
def test_segment_cache_limit_from_environment(tmp_path, monkeypatch, value, limit):
    path, keys = kernel_with_segments(tmp_path, 5)
    if value is None:
        monkeypatch.delenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", raising=False)
    else:
        monkeypatch.setenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", value)
    handle = kn.open_spk_kernel(path)
    monkeypatch.setenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", "1")  # read once, at open
    assert handle.segment_cache_limit() == limit
    for key in keys * 2:
        handle.segment_position(*key, J2000)
    assert handle.segment_cache_size() == min(limit, 5)


def test_segment_cache_is_least_recently_used(tmp_path, monkeypatch):
    path, (a, b, c, *_) = kernel_with_segments(tmp_path, 3)
    monkeypatch.setenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", "2")
    handle = kn.open_spk_kernel(path)
    first_a = handle.load_segment_evaluator(*a)
    handle.load_segment_evaluator(*b)
    assert handle.load_segment_evaluator(*a) is first_a
    first_b = handle.load_segment_evaluator(*b)
    handle.load_segment_evaluator(*a)
    handle.load_segment_evaluator(*c)  # evicts b, the least recently used
    assert handle.segment_cache_size() == 2
    assert handle.load_segment_evaluator(*a) is first_a
    assert handle.load_segment_evaluator(*b) is not first_b
    # Limit 0 never caches: each request loads afresh.
    monkeypatch.setenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", "0")
    uncached = kn.open_spk_kernel(path)
    assert uncached.load_segment_evaluator(*a) is not uncached.load_segment_evaluator(*a)
    assert uncached.segment_cache_size() == 0


def test_close_keeps_catalog_and_earlier_evaluators(type2_path):
    path, start_i, end_i = type2_path
    handle = kn.open_spk_kernel(path)
    seg = handle.load_segment_evaluator(start_i, end_i, 2)
    before = seg.position(J2000)
    handle.close()
    handle.close()
    assert handle.segment_cache_size() == 0
    assert handle.catalog() == kn.read_daf_catalog(path)
    assert seg.position(J2000) == before
    with pytest.raises(RuntimeError, match="^native SPK kernel handle is closed$"):
        handle.segment_position(start_i, end_i, 2, J2000)


def test_failed_read_does_not_poison_the_handle(tmp_path):
    # A segment whose trailer claims more records than the file holds fails
    # its read; the other segments of the same handle still load.
    good = chebyshev_words(0.0, DAY, np.ones((2, 3, 2)))
    lying = good.copy()
    lying[-1] = 1e6
    path = write_spk(tmp_path / "x.bsp", [spk_array(1, 0, 1, 2, 0.0, 2 * DAY, lying),
                                          spk_array(2, 0, 1, 2, 0.0, 2 * DAY, good)])
    (bad, ok) = [(d[6], d[7], 2) for d in descriptors(path)]
    handle = kn.open_spk_kernel(str(path))
    with pytest.raises(RuntimeError, match="^failed to read SPK coefficient payload$"):
        handle.segment_position(*bad, J2000)
    assert handle.segment_position(*ok, J2000 + 0.5) == [1.0, 1.0, 1.0]


@pytest.mark.concurrency
def test_threads_evaluate_while_another_closes(de421_path):
    handle = kn.open_spk_kernel(str(de421_path))
    specs = [(d[6], d[7], d[5]) for d in handle.catalog()["summaries"] and
             [s["descriptor"] for s in handle.catalog()["summaries"]]]
    moon = handle.load_segment_evaluator(*specs[10])
    earth = handle.load_segment_evaluator(*specs[11])
    geocentric = kn.RelativeEvaluator(moon, earth)
    epochs = list(np.linspace(J2000 - 1000, J2000 + 1000, 500))
    expected = geocentric.evaluate_batch(epochs)
    errors = []

    def worker():
        for _ in range(5):
            if geocentric.evaluate_batch(epochs) != expected:
                errors.append("torn")
            try:
                handle.batch_segment_position_requests([(*spec, J2000) for spec in specs])
            except RuntimeError as closed:
                if str(closed) != "native SPK kernel handle is closed":
                    errors.append(str(closed))

    threads = [threading.Thread(target=worker) for _ in range(4)]
    for t in threads:
        t.start()
    handle.close()
    for t in threads:
        t.join()
    assert errors == []
    assert geocentric.evaluate_batch(epochs) == expected


@pytest.mark.concurrency
@pytest.mark.parametrize("limit", ["16", "1", "0"])
def test_handles_closed_while_threads_load_and_evaluate(tmp_path, monkeypatch, limit):
    # Each cache limit takes its own path through the handle: kept, evicted at
    # once, never kept. Every answer is either the right state or the
    # closed-handle error, and a closed handle stays closed.
    monkeypatch.setenv("KELDA_NATIVE_SEGMENT_CACHE_MAX", limit)
    path, keys = kernel_with_segments(tmp_path, 5)
    pck_file = write_pck(tmp_path / "f.bpc", [
        pck_array(3000 + k, 1, 0.0, 2 * DAY, chebyshev_words(0.0, DAY, np.full((2, 3, 2), 0.1 * k)))
        for k in range(5)])
    spk, pck = kn.open_spk_kernel(path), kn.open_pck_kernel(str(pck_file))
    expected = {key: kn.open_spk_kernel(path).segment_position(*key, J2000 + 0.5) for key in keys}
    running = threading.Event()
    errors = []

    def evaluate():
        for round_ in range(50):
            if round_ == 10:
                running.set()  # close while the threads are at work
            for k, key in enumerate(keys):
                try:
                    if spk.segment_position(*key, J2000 + 0.5) != expected[key]:
                        errors.append("torn SPK state")
                except RuntimeError as e:
                    if str(e) != "native SPK kernel handle is closed":
                        errors.append(str(e))
                try:
                    pck.euler_angles(J2000 + 0.5, 3000 + k)
                except RuntimeError as e:
                    if str(e) != "native PCK kernel handle is closed":
                        errors.append(str(e))
                spk.segment_cache_size()
                pck.segment_cache_size()

    threads = [threading.Thread(target=evaluate) for _ in range(4)]
    for t in threads:
        t.start()
    running.wait()
    spk.close()
    pck.close()
    for t in threads:
        t.join()
    assert errors == []
    assert spk.segment_cache_size() == 0 and pck.segment_cache_size() == 0
    with pytest.raises(RuntimeError, match="^native SPK kernel handle is closed$"):
        spk.segment_position(*keys[0], J2000)


# ---------------------------------------------------------------------------
# PCK handle


@pytest.fixture
def pck_path(tmp_path):
    """Frame 3000: a constant-angle segment over [-100, 0] s and another over [50, 200] s, then
    a later segment over [0, 100] s that overrides a linear one; frame 31006 elsewhere."""
    def constant(angles, start, end):
        c = np.zeros((1, 3, 2))
        c[0, :, 0] = angles
        return chebyshev_words(start, end - start, c)
    arrays = [pck_array(3000, 1, -100.0, 0.0, constant([0.1, 0.2, 0.3], -100.0, 0.0)),
              pck_array(3000, 1, 50.0, 200.0, constant([0.4, 0.5, 0.6], 50.0, 200.0)),
              pck_array(3000, 1, 50.0, 200.0, constant([math.pi / 2, 0.0, 0.0], 50.0, 200.0), name=b"LATER"),
              pck_array(31006, 1, -1e6, 1e6, constant([0.0, 0.0, 0.0], -1e6, 1e6))]
    return str(write_pck(tmp_path / "f.bpc", arrays))


def test_pck_handle_queries(pck_path):
    handle = kn.open_pck_kernel(pck_path)
    cat = handle.catalog()
    assert list(cat) == ["locidw", "locfmt", "nd", "ni", "little_endian", "summaries"]
    assert cat["summaries"][2]["name"] == b"LATER"
    assert cat["summaries"][0]["descriptor"][:5] == (-100.0, 0.0, 3000, 1, 2)
    assert handle.coverage(3000) == (J2000 - 100 / DAY, J2000 + 200 / DAY)
    assert handle.euler_angles(J2000 - 50 / DAY, 3000) == pytest.approx((0.1, 0.2, 0.3))
    assert handle.euler_angles(jd_tdb=J2000 + 100 / DAY, frame_class_id=3000) == pytest.approx((math.pi / 2, 0, 0))
    rows = handle.rotation_matrix(J2000 + 100 / DAY, 3000)
    assert np.allclose(rows, [[0, 1, 0], [-1, 0, 0], [0, 0, 1]], atol=1e-15)
    assert handle.rotation_matrix(J2000, 31006) == ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
    assert handle.segment_cache_size() == 3
    handle.euler_angles(J2000 - 10 / DAY, 3000)
    assert handle.segment_cache_size() == 3
    with pytest.raises(IndexError, match="^PCK epoch is outside descriptor coverage(\n|$)"):
        handle.euler_angles(J2000 + 25 / DAY, 3000)
    with pytest.raises(ValueError, match="^PCK evaluation epoch must be finite JD TDB$"):
        handle.euler_angles(math.nan, 3000)
    with pytest.raises(ValueError, match="^PCK frame class ID is not present in the kernel$"):
        handle.coverage(42)
    handle.close()
    handle.close()
    assert handle.segment_cache_size() == 0
    assert handle.catalog() == cat and handle.coverage(3000)[1] == J2000 + 200 / DAY
    with pytest.raises(RuntimeError, match="^native PCK kernel handle is closed$"):
        handle.euler_angles(J2000 - 50 / DAY, 3000)
    with pytest.raises(IndexError):
        handle.euler_angles(J2000 + 25 / DAY, 3000)


def test_pck_non_finite_angles(tmp_path):
    c = np.full((1, 3, 2), 1e308)
    path = write_pck(tmp_path / "inf.bpc", [pck_array(3000, 1, 0.0, 100.0, chebyshev_words(0.0, 100.0, c))])
    with pytest.raises(RuntimeError, match="^PCK type 2 evaluation produced non-finite Euler angles$"):
        kn.open_pck_kernel(str(path)).euler_angles(J2000 + 100 / DAY, 3000)
