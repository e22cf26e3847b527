"""Nutation (cache misses and hits) and sidereal time against ERFA, per call from Python."""

import time

import erfa

import _kelda_native as kn
from support.nutation_rows import register_iau2000a

J2000 = 2451545.0


def per_call_us(fn, args, repeats=5):
    """Best of `repeats` passes over args, microseconds per call."""
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        for a in args:
            fn(a)
        best = min(best, time.perf_counter() - start)
    return best / len(args) * 1e6


def report(name, ours, yardstick):
    print(f"{name}: ours {ours:.3f} us, yardstick {yardstick:.3f} us, ratio {ours / yardstick:.3f}")


def run():
    register_iau2000a(kn)
    # Distinct epochs, more than the eight a thread keeps: every call evaluates the series.
    misses = [J2000 + 0.37 * i for i in range(2000)]
    pass_index = iter(range(1000))

    def fresh_epochs():
        # Shift every pass so no epoch repeats between passes either.
        k = next(pass_index)
        return [jd + k * 1e-3 for jd in misses]

    ours = min(per_call_us(kn.nutation_2000a, fresh_epochs(), repeats=1) for _ in range(5))
    theirs = per_call_us(lambda jd: erfa.nut00a(jd, 0.0), misses)
    report("nutation_2000a cache miss vs erfa.nut00a", ours, theirs)

    hits = [J2000] * 100000
    report("nutation_2000a cache hit vs erfa.nut00a", per_call_us(kn.nutation_2000a, hits),
           per_call_us(lambda jd: erfa.nut00a(jd, 0.0), hits[:2000]))

    epochs = [J2000 + 0.37 * i for i in range(20000)]
    report("greenwich_mean_sidereal_time vs erfa.gmst06", per_call_us(kn.greenwich_mean_sidereal_time, epochs),
           per_call_us(lambda jd: erfa.gmst06(jd, 0.0, jd, 0.0), epochs))
    report("mean_obliquity_p03 vs erfa.obl06", per_call_us(kn.mean_obliquity_p03, epochs),
           per_call_us(lambda jd: erfa.obl06(jd, 0.0), epochs))


if __name__ == "__main__":
    run()
