"""SPK evaluation: a single call from Python, a cached handle segment, and a
batch of random epochs, against jplephem (and CSPICE where spiceypy exists)."""

import numpy as np

from timing import best_time, report

import _kelda_native as kn

BATCH = 100_000


def run() -> None:
    import jplephem.spk
    from conftest import de421_kernel_path

    path = str(de421_kernel_path())
    theirs = jplephem.spk.SPK.open(path)
    moon = theirs[3, 301]
    handle = kn.open_spk_kernel(path)
    ours = handle.load_segment_evaluator(moon.start_i, moon.end_i, 2)
    jd = 2451545.0 + 1234.567

    report("SpkSegmentEvaluator.position single call", best_time(lambda: ours.position(jd), number=20000),
           best_time(lambda: moon.compute(jd), number=2000), "jplephem compute")
    report("NativeSpkKernelHandle.segment_position cached",
           best_time(lambda: handle.segment_position(moon.start_i, moon.end_i, 2, jd), number=20000),
           best_time(lambda: moon.compute(jd), number=2000), "jplephem compute")

    rng = np.random.default_rng(0)
    epochs = rng.uniform(moon.start_jd, moon.end_jd, BATCH)
    as_list = epochs.tolist()
    ours_batch = best_time(lambda: ours.evaluate_batch(as_list), repeat=3) / BATCH
    theirs_batch = best_time(lambda: moon.compute_and_differentiate(epochs), repeat=3) / BATCH
    report("evaluate_batch per epoch (position and velocity)", ours_batch, theirs_batch,
           "jplephem compute_and_differentiate")
    report("evaluate_batch per epoch vs position only", ours_batch,
           best_time(lambda: moon.compute(epochs), repeat=3) / BATCH, "jplephem compute")

    try:
        import spiceypy as sp
    except ImportError:
        sp = None
    if sp is not None:
        sp.furnsh(path)
        et = (jd - 2451545.0) * 86400.0
        report("SpkSegmentEvaluator.position single call",
               best_time(lambda: ours.position(jd), number=20000),
               best_time(lambda: sp.spkgps(301, et, "J2000", 3), number=5000), "spiceypy spkgps")
        sp.unload(path)
    theirs.close()
    handle.close()
