"""SPK types 1 and 21 (modified difference arrays): read and evaluated as CSPICE does."""

import math
import struct

import numpy as np
import pytest

import _kelda_native as kn
import _kelda_native_ext as ext
from support.kernels import difference_array_words, difference_lines, spk_array, write_pck, write_spk

J2000 = 2451545.0
DAY = 86400.0
STEP = 8 * DAY  # record length of the test kernels


def segments(path):
    return [s["descriptor"] for s in kn.read_daf_catalog(str(path))["summaries"]]


def load(path, descriptor):
    *_, data_type, start_i, end_i = descriptor
    return ext.load_spk_difference_segment(path, start_i, end_i, data_type)


def mda_kernel(path, data_type, max_dim, n, seed=0, big_endian=False, split=None):
    """Two bodies, 2000001 about the Sun (one segment, or two adjacent segments when
    split is a record index) and 2000002 about the solar-system barycentre. Returns
    the lines of the first body and its segments' coverage."""
    rng = np.random.default_rng(seed)
    first_end = 10 * DAY
    lines = difference_lines(rng, n, max_dim, first_end, STEP)
    other = difference_lines(rng, 3, max_dim, first_end, STEP)
    start = first_end - STEP
    if split is None:
        parts = [(start, lines)]
    else:
        parts = [(start, lines[:split]), (lines[split - 1, 0], lines[split:])]
    arrays = [spk_array(2000001, 10, 1, data_type, s, part[-1, 0], difference_array_words(part, data_type),
                        b"PART %d" % i) for i, (s, part) in enumerate(parts)]
    arrays.append(spk_array(2000002, 0, 1, data_type, start, other[-1, 0], difference_array_words(other, data_type)))
    write_spk(path, arrays, big_endian=big_endian)
    return lines, start


def boundary_epochs(lines, start, rng, count=2000):
    """Random epochs, every record's final epoch, and a millisecond either side of it (JD TDB)."""
    final = lines[:, 0]
    inside = np.concatenate([final, final[:-1] + 1e-3, final - 1e-3, [start], rng.uniform(start, final[-1], count)])
    return inside / DAY + J2000


@pytest.mark.parametrize("data_type, max_dim, n, big_endian, split", [
    (1, 15, 130, False, None),
    (1, 15, 100, True, 40),      # exactly one directory epoch; a body in two segments
    (21, 25, 7, True, None),
    (21, 18, 250, False, 120),   # two directory epochs in each byte order
    (21, 4, 30, False, None),    # low orders: constant and linear accelerations
])
def test_difference_arrays_evaluate_as_cspice(tmp_path, data_type, max_dim, n, big_endian, split):
    sp = pytest.importorskip("spiceypy")
    path = str(tmp_path / "mda.bsp")
    lines, start = mda_kernel(path, data_type, max_dim, n, seed=n, big_endian=big_endian, split=split)
    found = segments(path)
    body = ext.SegmentChainEvaluator([(1.0, [load(path, d) for d in found if d[2] == 2000001])])
    other = load(path, found[-1])
    rng = np.random.default_rng(n)
    jd = boundary_epochs(lines, start, rng)
    sp.furnsh(path)
    try:
        ref = np.array([sp.spkgeo(2000001, (t - J2000) * DAY, "J2000", 10)[0] for t in jd])
        ref_other = sp.spkgeo(2000002, 12 * DAY, "J2000", 0)[0]
    finally:
        sp.unload(path)
    ours = body.states(jd)
    assert np.max(np.abs(ours[:, :3] - ref[:, :3])) < 1e-6
    assert np.max(np.abs(ours[:, 3:] / DAY - ref[:, 3:])) < 1e-9
    state = np.array(other.evaluate(12 * DAY / DAY + J2000))
    assert np.max(np.abs(state[:3] - ref_other[:3])) < 1e-6
    # The segment's own position and the batch path give the same numbers as the state.
    seg = load(path, found[0])
    end_jd = found[0][1] / DAY + J2000
    for t in jd[jd <= end_jd][:200]:
        s = seg.position_and_velocity(t)
        assert seg.position(t) == s[0]
        assert list(seg.evaluate(t)) == s[0] + s[1]


def test_two_part_epochs_and_segment_limits(tmp_path):
    path = str(tmp_path / "mda.bsp")
    lines, start = mda_kernel(path, 21, 12, 5)
    seg = load(path, segments(path)[0])
    t = lines[2, 0] / DAY + J2000 - 0.3
    assert seg.position(t - 0.25, 0.25) == pytest.approx(seg.position(t), abs=1e-6)
    with pytest.raises(ValueError, match="SPK evaluator epoch is outside descriptor coverage"):
        seg.evaluate(start / DAY + J2000 - 1.0)
    with pytest.raises(ValueError, match="native evaluator epoch must be finite"):
        seg.evaluate(math.nan)


def test_split_over_two_files_chains_as_one(tmp_path):
    """A body whose records are split between two files evaluates as CSPICE with both loaded."""
    sp = pytest.importorskip("spiceypy")
    rng = np.random.default_rng(5)
    lines = difference_lines(rng, 20, 21, 10 * DAY, STEP)
    start = 10 * DAY - STEP
    first, second = str(tmp_path / "a.bsp"), str(tmp_path / "b.bsp")
    write_spk(first, [spk_array(2000001, 10, 1, 21, start, lines[9, 0], difference_array_words(lines[:10], 21))])
    write_spk(second, [spk_array(2000001, 10, 1, 21, lines[9, 0], lines[-1, 0],
                                 difference_array_words(lines[10:], 21))], big_endian=True)
    chain = ext.SegmentChainEvaluator([(1.0, [load(first, segments(first)[0]), load(second, segments(second)[0])])])
    jd = boundary_epochs(lines, start, rng, 500)
    for p in (first, second):
        sp.furnsh(p)
    try:
        ref = np.array([sp.spkgeo(2000001, (t - J2000) * DAY, "J2000", 10)[0] for t in jd])
    finally:
        sp.kclear()
    ours = chain.states(jd)
    assert np.max(np.abs(ours[:, :3] - ref[:, :3])) < 1e-6
    assert np.max(np.abs(ours[:, 3:] / DAY - ref[:, 3:])) < 1e-9


# ---------------------------------------------------------------------------
# Malformed segments: the documented error, never a crash or a huge allocation.

MAX_DIM = 6
N = 4
RECORD = 4 * MAX_DIM + 11


def word_patch(index, value):
    """Set payload word index (0-based from the segment's start; negative from its end)."""
    return ("word", index, value)


def line_patch(record, offset, value):
    return ("word", record * RECORD + offset, value)


BAD_SEGMENTS = [
    ("n is NaN", [word_patch(-1, math.nan)], RuntimeError, "invalid SPK difference array sizing"),
    ("n is zero", [word_patch(-1, 0.0)], RuntimeError, "invalid SPK difference array sizing"),
    ("n is fractional", [word_patch(-1, 3.5)], RuntimeError, "invalid SPK difference array sizing"),
    ("n is huge", [word_patch(-1, 2.0**40)], RuntimeError, "invalid SPK difference array sizing"),
    ("n disagrees with the bounds", [word_patch(-1, 1e9)], RuntimeError,
     "SPK difference array length does not match descriptor bounds"),
    ("maxdim zero", [word_patch(-2, 0.0)], RuntimeError, "invalid SPK difference array sizing"),
    ("maxdim above the toolkit's 25", [word_patch(-2, 26.0)], RuntimeError, "invalid SPK difference array sizing"),
    ("maxdim disagrees", [word_patch(-2, 7.0)], RuntimeError,
     "SPK difference array length does not match descriptor bounds"),
    ("end address past the file", [("end_i", 10**8)], RuntimeError, None),
    ("start address zero", [("start_i", 0)], RuntimeError, "failed to seek SPK difference array trailer"),
    ("truncated file", [("truncate", 3072 + 800)], RuntimeError, "failed to read SPK difference array trailer"),
    ("epochs not increasing", [word_patch(N * RECORD + 2, 0.0)], ValueError,
     "SpkSegmentEvaluator: record epochs must be finite and strictly increasing"),
    ("epoch NaN", [word_patch(N * RECORD, math.nan)], ValueError,
     "SpkSegmentEvaluator: record epochs must be finite and strictly increasing"),
    ("difference NaN", [line_patch(1, MAX_DIM + 9, math.nan)], ValueError,
     "SpkSegmentEvaluator: difference lines must be finite"),
    ("order above KQMAX1 - 1", [line_patch(0, 4 * MAX_DIM + 8, 6.0)], ValueError,
     "SpkSegmentEvaluator: integration orders must be integers"),
    ("fractional order", [line_patch(0, 4 * MAX_DIM + 9, 1.5)], ValueError,
     "SpkSegmentEvaluator: integration orders must be integers"),
    ("KQMAX1 above MAXDIM", [line_patch(2, 4 * MAX_DIM + 7, MAX_DIM + 1.0)], ValueError,
     "SpkSegmentEvaluator: integration orders must be integers"),
    ("zero stepsize", [line_patch(3, 1, 0.0), line_patch(3, 4 * MAX_DIM + 7, 5.0)], ValueError,
     "SpkSegmentEvaluator: stepsizes must be nonzero"),
]


def malformed(tmp_path, patches, big_endian=False):
    rng = np.random.default_rng(11)
    lines = difference_lines(rng, N, MAX_DIM, 10 * DAY, STEP, orders=(2, 3))
    words = difference_array_words(lines, 21)
    start_i = end_i = None
    for kind, *args in patches:
        if kind == "word":
            words[args[0]] = args[1]
    path = tmp_path / "bad.bsp"
    write_spk(path, [spk_array(2000001, 10, 1, 21, 2 * DAY, lines[-1, 0], words)], big_endian=big_endian)
    *_, start_i, end_i = segments(path)[0]
    for kind, *args in patches:
        if kind == "start_i":
            start_i = args[0]
        elif kind == "end_i":
            end_i = args[0]
        elif kind == "truncate":
            path.write_bytes(path.read_bytes()[: args[0]])
    return str(path), start_i, end_i


@pytest.mark.parametrize("big_endian", [False, True])
@pytest.mark.parametrize("what, patches, error, message", BAD_SEGMENTS, ids=[b[0] for b in BAD_SEGMENTS])
def test_malformed_segments_raise_the_documented_error(tmp_path, what, patches, error, message, big_endian):
    path, start_i, end_i = malformed(tmp_path, patches, big_endian)
    catalog = kn.read_daf_catalog(path)
    descriptor = list(catalog["summaries"][0]["descriptor"])
    if (start_i, end_i) != tuple(descriptor[6:8]):
        # Aim at a descriptor that says so: rewrite it in the file.
        raw = bytearray(open(path, "rb").read())
        order = ">" if big_endian else "<"
        struct.pack_into(order + "ii", raw, 1024 + 24 + 16 + 16, start_i, end_i)
        open(path, "wb").write(bytes(raw))
    with pytest.raises(error) as caught:
        ext.load_spk_difference_segment(path, start_i, end_i, 21)
    if message:
        assert str(caught.value).startswith(message)
    assert f"file: {path}" in getattr(caught.value, "__notes__", [])


def test_loader_errors(tmp_path):
    path, start_i, end_i = malformed(tmp_path, [])
    seg = ext.load_spk_difference_segment(path, start_i, end_i, 21)
    lines_end = segments(path)[0][1] / DAY + J2000
    seg.evaluate(lines_end)
    with pytest.raises(ValueError, match="reads SPK types 1 and 21 only"):
        ext.load_spk_difference_segment(path, start_i, end_i, 2)
    with pytest.raises(ValueError, match="SPK segment payload has no matching descriptor coverage"):
        ext.load_spk_difference_segment(path, start_i, end_i, 1)
    with pytest.raises(RuntimeError, match="unable to open DAF file"):
        ext.load_spk_difference_segment(tmp_path / "missing.bsp", start_i, end_i, 21)
    pck = write_pck(tmp_path / "x.bpc", [])
    with pytest.raises(RuntimeError, match="requires a DAF/SPK ND=2 NI=6 kernel"):
        ext.load_spk_difference_segment(pck, 1, 2, 21)


def test_epoch_past_the_last_record_is_refused(tmp_path):
    """A descriptor may claim more than the records hold; past the last final epoch there is no data
    (CSPICE returns zeros there)."""
    rng = np.random.default_rng(2)
    lines = difference_lines(rng, 3, 8, 10 * DAY, STEP)
    path = tmp_path / "long.bsp"
    write_spk(path, [spk_array(2000001, 10, 1, 21, 2 * DAY, lines[-1, 0] + 5 * DAY,
                               difference_array_words(lines, 21))])
    seg = load(str(path), segments(path)[0])
    seg.evaluate(lines[-1, 0] / DAY + J2000)
    with pytest.raises(ValueError, match="SPK evaluator record index is outside descriptor payload"):
        seg.evaluate(lines[-1, 0] / DAY + J2000 + 1.0)


@pytest.mark.concurrency
def test_threads_share_difference_segments(tmp_path):
    """Loading and evaluating from several threads at once (the lock released) gives the serial results."""
    import threading

    path = str(tmp_path / "mda.bsp")
    lines, start = mda_kernel(path, 21, 16, 60, seed=9)
    descriptor = segments(path)[0]
    seg = load(path, descriptor)
    chain = ext.SegmentChainEvaluator([(1.0, [seg])])
    jd = boundary_epochs(lines, start, np.random.default_rng(9), 3000)
    expected = chain.states(jd)
    results = [None] * 4

    def work(i):
        own = load(path, descriptor)
        results[i] = (chain.states(jd), np.array([seg.evaluate(t) for t in jd[i::4]]),
                      ext.SegmentChainEvaluator([(1.0, [own])]).states(jd))

    threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for i, (shared, single, own) in enumerate(results):
        assert np.array_equal(shared, expected) and np.array_equal(own, expected)
        assert np.array_equal(single, expected[i::4])
