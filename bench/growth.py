"""How the cost of the searched and batched operations grows with the work:
epochs, series terms, points, harmonics, and the span searched. Ours alone, one
run; prints a Markdown table with each size's time and the growth exponent
(the slope of log time against log work between the smallest and the largest
size: 1 is linear). Run with ./dev python bench/growth.py.
"""

import math
import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))

import numpy as np  # noqa: E402

import _kelda_native as kn  # noqa: E402
from conftest import de421_kernel_path  # noqa: E402
from support.evaluators import geocentric_evaluators  # noqa: E402
from support.nutation_rows import iau2000a_rows, register_iau2000a  # noqa: E402
from timing import _seconds, best_time  # noqa: E402

JD_1900 = 2415020.5
YEAR = 365.25
ROWS = []


def measure(operation, work, sizes, timed, repeat=3):
    """timed(size) -> a callable to time at that size."""
    times = [best_time(timed(size), repeat=repeat) for size in sizes]
    slope = math.log(times[-1] / times[0]) / math.log(sizes[-1] / sizes[0])
    cells = ", ".join(f"{size:,}: {_seconds(t)}" for size, t in zip(sizes, times))
    ROWS.append(f"| {operation} | {work} | {cells} | {slope:.2f} |")
    print(ROWS[-1], flush=True)


def main():
    handle = kn.open_spk_kernel(str(de421_kernel_path()))
    tt = geocentric_evaluators(handle, tt=True)
    origin = kn.Type13Evaluator([-1e8, 1e8], [0.0] * 12, 2)
    register_iau2000a(kn)

    def eclipses(years, step=5.0):
        return lambda: kn.find_lunar_eclipses(tt["sun"], tt["moon"], JD_1900, JD_1900 + years * YEAR,
                                              696340.0, 1737.1, 6378.1366, step)

    measure("find_lunar_eclipses (TT, 5-day step)", "years searched from 1900", [25, 50, 100, 150], eclipses)
    measure("find_lunar_eclipses (TT, 1900-2050)", "scan samples per 5 days (steps of 5, 2.5, 1 day)", [1, 2, 5],
            lambda per_5_days: eclipses(150, 5.0 / per_5_days))
    measure("find_stations (Mercury, 1-day step)", "years searched from 1900", [1, 10, 100],
            lambda years: lambda: kn.find_stations(tt[1], origin, JD_1900, JD_1900 + years * YEAR, 1.0))
    measure("ecliptic_longitude_batch (Mercury)", "epochs", [100, 1_000, 10_000, 100_000],
            lambda n: (lambda epochs: lambda: kn.ecliptic_longitude_batch(tt[1], origin, epochs))(
                np.linspace(2415100.0, 2469700.0, n).tolist()))

    lon, obl, lon_j0, obl_j0 = iau2000a_rows()
    passes = iter(range(10**9))

    def nutation(fraction_of_8):
        # the first part of each table's constant and T-rate rows
        def part(rows, j0):
            k0, k1 = j0 * fraction_of_8 // 8, (len(rows) - j0) * fraction_of_8 // 8
            return rows[:k0] + rows[j0:j0 + k1], k0

        (lo, lo0), (ob, ob0) = part(lon, lon_j0), part(obl, obl_j0)
        kn.set_nutation_2000a_tables(lo, ob, lo0, ob0)

        def misses():
            shift = next(passes) * 1e-3
            for i in range(1000):
                kn.nutation_2000a(2451545.0 + 0.37 * i + shift)

        misses()
        return misses

    measure("nutation_2000a, 1000 cache misses", "series terms (eighths of IAU 2000A)", [1, 2, 4, 8], nutation)
    register_iau2000a(kn)

    rng = np.random.default_rng(0)

    def trace(samples=2_000, points=12, harmonics=24):
        src = rng.uniform(0.0, 360.0, (samples, points)).tolist()
        tgt = rng.uniform(0.0, 360.0, (samples, points)).tolist()
        hs = list(range(1, harmonics + 1))
        intensity = [(h, 0.05, 10.0 * h) for h in hs]
        return lambda: kn.harmogram_trace_batch(src, tgt, False, True, True, False, 0.1, hs, intensity)

    measure("harmogram_trace_batch (12x12 points, 24 harmonics)", "samples", [1_000, 10_000],
            lambda n: trace(samples=n))
    measure("harmogram_trace_batch (2,000 samples, 12x12 points)", "harmonics", [6, 12, 24, 48],
            lambda h: trace(harmonics=h))
    measure("harmogram_trace_batch (2,000 samples, 24 harmonics)", "points per side", [6, 12, 24],
            lambda p: trace(points=p))

    def cloud(n):
        x, y, z = (rng.normal(size=n) * 1737.4).tolist(), (rng.normal(size=n) * 1737.4).tolist(), \
            (rng.normal(size=n) * 1737.4).tolist()
        return x, y, z

    measure("LolaPointCloud.to_spherical", "points", [10_000, 100_000, 1_000_000],
            lambda n: (lambda c: c.to_spherical)(kn.LolaPointCloud(*cloud(n))))
    measure("cartesian_to_spherical_bulk (lists in and out)", "points", [10_000, 100_000, 1_000_000],
            lambda n: (lambda xyz: lambda: kn.cartesian_to_spherical_bulk(*xyz))(cloud(n)))
    handle.close()

    load = ", ".join(f"{v:.2f}" for v in os.getloadavg())
    print(f"\nLoad average {load} on {os.cpu_count()} cores at the end.\n")
    print("| Operation | Work grows in | Time per call at each size | Growth exponent |")
    print("|---|---|---|---:|")
    print("\n".join(ROWS))


if __name__ == "__main__":
    main()
