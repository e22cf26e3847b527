"""CubicSmoothingSpline against scipy.interpolate.make_smoothing_spline in the same run."""

import timeit

import numpy as np

import _kelda_native as kn

try:
    from scipy.interpolate import make_smoothing_spline
except ImportError:  # the yardstick is optional
    make_smoothing_spline = None


def best_us(fn, number=1, repeat=5):
    return min(timeit.repeat(fn, number=number, repeat=repeat)) / number * 1e6


def report(name, ours_us, yard_us):
    print(f"{name}: ours {ours_us:.1f} us, yardstick {yard_us:.1f} us, ratio {yard_us / ours_us:.2f}")


def run():
    if make_smoothing_spline is None:
        print("CubicSmoothingSpline: scipy not available, skipped")
        return
    n, p = 100_000, 5.0
    rng = np.random.default_rng(0)
    x = np.cumsum(rng.uniform(0.5, 1.5, n))
    y = np.sin(x / 50.0) + rng.normal(0.0, 0.2, n)
    xl, yl = x.tolist(), y.tolist()
    yard = best_us(lambda: make_smoothing_spline(x, y, lam=p))
    report(f"CubicSmoothingSpline fit ({n} points, lists) vs make_smoothing_spline", best_us(lambda: kn.CubicSmoothingSpline(xl, yl, p)), yard)
    report(f"CubicSmoothingSpline fit ({n} points, numpy arrays) vs make_smoothing_spline", best_us(lambda: kn.CubicSmoothingSpline(x, y, p)), yard)

    spline = kn.CubicSmoothingSpline(xl, yl, p)
    ref = make_smoothing_spline(x, y, lam=p)
    t = rng.uniform(x[0], x[-1], 10_000)
    tl = t.tolist()
    ours = best_us(lambda: [spline.evaluate(v) for v in tl])
    report("CubicSmoothingSpline.evaluate (10000 scalar calls) vs BSpline.__call__ on the array", ours, best_us(lambda: ref(t)))


if __name__ == "__main__":
    run()
