"""Harmogram functions against numpy equivalents in the same run.

The batch trace is also timed on one and on two OpenMP threads, each in a
child process started with OMP_NUM_THREADS set.
"""

import os
import subprocess
import sys

import numpy as np

import _kelda_native as kn
from timing import best_time, report

SAMPLES, POINTS, HARMONICS = 10_000, 12, 24


def trace_inputs():
    rng = np.random.default_rng(0)
    src = rng.uniform(0.0, 360.0, (SAMPLES, POINTS))
    tgt = rng.uniform(0.0, 360.0, (SAMPLES, POINTS))
    harmonics = list(range(1, HARMONICS + 1))
    amplitudes, phases = rng.uniform(0.0, 0.1, HARMONICS), rng.uniform(0.0, 360.0, HARMONICS)
    intensity = [(h, float(a), float(p)) for h, a, p in zip(harmonics, amplitudes, phases)]
    return src, tgt, harmonics, intensity


def numpy_trace_pairwise(src, tgt, harmonics, intensity, h0=0.1):
    """Every separation formed and reduced, one harmonic at a time over all samples."""
    parts = np.radians((src[:, :, None] - tgt[:, None, :]).reshape(len(src), -1) % 360.0)
    c = np.array([a * np.exp(1j * np.radians(p)) for _, a, p in intensity])
    f = np.empty((len(src), len(harmonics)), dtype=complex)
    for q, k in enumerate(harmonics):
        f[:, q] = np.exp(1j * k * parts).mean(axis=1)
    total = h0 + 2.0 * (f * c).real.sum(axis=1)
    return total, np.abs(f), np.degrees(np.angle(f)) % 360.0


def numpy_trace_factored(src, tgt, harmonics, intensity, h0=0.1):
    """The ordered double sum factored into a product of two sums, as ours does."""
    k = np.array(harmonics, dtype=float)[None, :, None]
    sa = np.exp(1j * k * np.radians(src)[:, None, :]).sum(axis=2)
    sb = np.exp(1j * k * np.radians(tgt)[:, None, :]).sum(axis=2)
    f = sa * sb.conj() / (src.shape[1] * tgt.shape[1])
    c = np.array([a * np.exp(1j * np.radians(p)) for _, a, p in intensity])
    total = h0 + 2.0 * (f * c).real.sum(axis=1)
    return total, np.abs(f), np.degrees(np.angle(f)) % 360.0


def ours_trace_time():
    src, tgt, harmonics, intensity = trace_inputs()
    src_l, tgt_l = src.tolist(), tgt.tolist()
    return best_time(
        lambda: kn.harmogram_trace_batch(src_l, tgt_l, False, True, True, False, 0.1, harmonics, intensity)
    )


def ours_trace_time_on(threads):
    env = dict(os.environ, OMP_NUM_THREADS=str(threads))
    command = [sys.executable, __file__, "--trace-seconds"]
    out = subprocess.run(command, env=env, capture_output=True, text=True, check=True)
    return float(out.stdout)


def run():
    src, tgt, harmonics, intensity = trace_inputs()
    pairwise_s = best_time(lambda: numpy_trace_pairwise(src, tgt, harmonics, intensity), repeat=3)
    factored_s = best_time(lambda: numpy_trace_factored(src, tgt, harmonics, intensity), repeat=3)
    threads = {t: ours_trace_time_on(t) for t in (1, 2)}
    shape = f"{SAMPLES} samples of {POINTS}x{POINTS}, {HARMONICS} harmonics"
    for t, seconds in threads.items():
        name = f"harmogram_trace_batch ({shape}, {t} thread{'s' if t > 1 else ''})"
        report(name, seconds, pairwise_s, "numpy pairwise", goal=10.0)
        report(name, seconds, factored_s, "numpy factored")
    report("harmogram_trace_batch on two threads", threads[2], threads[1], "one thread")

    rng = np.random.default_rng(1)
    lons = rng.uniform(0.0, 360.0, 1000)
    lons_l = lons.tolist()
    hs = np.arange(1, 25)
    ours = best_time(lambda: kn.harmogram_compute_components(lons_l, hs.tolist(), False), number=20)
    yard = best_time(lambda: np.exp(1j * np.radians(hs[:, None] * lons[None, :])).mean(axis=1), number=20)
    report("harmogram_compute_components (1000 longitudes, 24 harmonics)", ours, yard, "numpy")

    m, n, width = 3600, 5, 12.0

    def numpy_intensity():
        theta = np.arange(m) * 360.0 / m
        d = (theta[:, None] - np.arange(n)[None, :] * (360.0 / n)) % 360.0
        u = np.abs(np.where(d >= 180.0, d - 360.0, d))
        samples = np.where(u <= width / n, (np.cos(np.pi * u / (width / n)) + 1.0) / 2.0, 0.0).max(axis=1)
        spectrum = np.fft.fft(samples)[:49] / m
        return samples.mean(), np.abs(spectrum), np.degrees(np.angle(spectrum)) % 360.0

    ours = best_time(
        lambda: kn.harmogram_intensity_components(n, 0, 48, m, "cosine_bell", width, True, "equated_to_harmonic_one"),
        number=5,
    )
    yard = best_time(numpy_intensity, number=5)
    report("harmogram_intensity_components (3600 samples, harmonics 0-48)", ours, yard, "numpy fft")


if __name__ == "__main__":
    if sys.argv[1:] == ["--trace-seconds"]:
        print(ours_trace_time())
    else:
        run()
