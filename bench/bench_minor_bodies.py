"""SPK type 21 (the small-body kernels of Horizons): evaluation per epoch
against CSPICE through spiceypy, on a kernel written by the tests' writer."""

import itertools
import tempfile
from pathlib import Path

import numpy as np

from timing import best_time, best_times, report

import _kelda_native as kn
import _kelda_native_ext as ext

J2000 = 2451545.0
DAY = 86400.0
BATCH = 100_000


def run() -> None:
    import spiceypy as sp
    from support.kernels import difference_array_words, difference_lines, spk_array, write_spk

    rng = np.random.default_rng(21)
    # 2000 lines of 4 days, MAXDIM 25 and orders up to 14, as Horizons writes for asteroids.
    lines = difference_lines(rng, 2000, 25, 0.0, 4 * DAY, orders=(10, 14))
    with tempfile.TemporaryDirectory() as folder:
        path = str(Path(folder) / "minor.bsp")
        start = -4 * DAY
        write_spk(path, [spk_array(2000001, 10, 1, 21, start, lines[-1, 0], difference_array_words(lines, 21))])
        *_, data_type, start_i, end_i = kn.read_daf_catalog(path)["summaries"][0]["descriptor"]
        segment = ext.load_spk_difference_segment(path, start_i, end_i, data_type)
        chain = ext.SegmentChainEvaluator([(1.0, [segment])])
        epochs = rng.uniform(start, lines[-1, 0], BATCH) / DAY + J2000
        ets = ((epochs - J2000) * DAY).tolist()
        sp.furnsh(path)
        try:
            # A new epoch each call: a repeated one would be served from the evaluator's cache.
            jds, ets_cycle = itertools.cycle(epochs[:4096].tolist()), itertools.cycle(ets[:4096])
            ours, theirs = best_times(lambda: segment.evaluate(next(jds)),
                                      lambda: sp.spkgeo(2000001, next(ets_cycle), "J2000", 10), number=4096)
            report("type 21 state single call", ours, theirs, "spiceypy spkgeo")
            few = ets[:20000]
            theirs_each = best_time(lambda: [sp.spkgeo(2000001, e, "J2000", 10) for e in few], repeat=3) / len(few)
            ours_each = best_time(lambda: chain.states(epochs), repeat=3) / BATCH
            report("type 21 states per epoch (array)", ours_each, theirs_each, "spiceypy spkgeo", goal=10)
        finally:
            sp.unload(path)
