"""Nutation (cache misses and hits) and sidereal time against ERFA, per call from Python."""

import erfa

import _kelda_native as kn
from support.nutation_rows import register_iau2000a
from timing import best_time, report

J2000 = 2451545.0
COUNT = 2000


def run():
    register_iau2000a(kn)
    # Distinct epochs, far more than the eight a thread keeps, shifted on every
    # pass: every call evaluates the whole series.
    passes = iter(range(1000))

    def nutation_misses():
        shift = next(passes) * 1e-3
        for i in range(COUNT):
            kn.nutation_2000a(J2000 + 0.37 * i + shift)

    def erfa_nutation():
        for i in range(COUNT):
            erfa.nut00a(J2000 + 0.37 * i, 0.0)

    ours = best_time(nutation_misses) / COUNT
    theirs = best_time(erfa_nutation) / COUNT
    report("nutation_2000a cache miss vs erfa.nut00a", ours, theirs, goal=3.0)

    def nutation_hits():
        for _ in range(COUNT):
            kn.nutation_2000a(J2000)

    report("nutation_2000a cache hit vs erfa.nut00a", best_time(nutation_hits, number=10) / COUNT, theirs)

    def gmst():
        for i in range(COUNT):
            kn.greenwich_mean_sidereal_time(J2000 + 0.37 * i)

    def erfa_gmst():
        for i in range(COUNT):
            jd = J2000 + 0.37 * i
            erfa.gmst06(jd, 0.0, jd, 0.0)

    report("greenwich_mean_sidereal_time vs erfa.gmst06", best_time(gmst) / COUNT, best_time(erfa_gmst) / COUNT)
