"""CubicSmoothingSpline against scipy.interpolate.make_smoothing_spline in the same run."""

import numpy as np
from scipy.interpolate import make_smoothing_spline

import _kelda_native as kn
from timing import best_time, report


def run():
    n, p = 100_000, 5.0
    rng = np.random.default_rng(0)
    x = np.cumsum(rng.uniform(0.5, 1.5, n))
    y = np.sin(x / 50.0) + rng.normal(0.0, 0.2, n)
    xl, yl = x.tolist(), y.tolist()
    yard = best_time(lambda: make_smoothing_spline(x, y, lam=p))
    from_lists = best_time(lambda: kn.CubicSmoothingSpline(xl, yl, p))
    from_arrays = best_time(lambda: kn.CubicSmoothingSpline(x, y, p))
    report(f"CubicSmoothingSpline fit ({n} points, lists)", from_lists, yard, "make_smoothing_spline")
    report(f"CubicSmoothingSpline fit ({n} points, numpy arrays)", from_arrays, yard, "make_smoothing_spline")

    spline = kn.CubicSmoothingSpline(xl, yl, p)
    ref = make_smoothing_spline(x, y, lam=p)
    t = rng.uniform(x[0], x[-1], 10_000)
    tl = t.tolist()
    ours = best_time(lambda: [spline.evaluate(v) for v in tl])
    yard = best_time(lambda: ref(t))
    report("CubicSmoothingSpline.evaluate (10000 scalar calls)", ours, yard, "BSpline on the array")


if __name__ == "__main__":
    run()
