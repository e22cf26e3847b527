"""Lunar nodes, apogees and ayanamsas on a million epochs in one array call,
against pyswisseph point by point (timed on a sample, reported per point)."""

import numpy as np

from timing import best_time, report


def run() -> None:
    import swisseph as swe

    import kelda_native as kel
    from conftest import de421_kernel_path

    eph = kel.Ephemeris(str(de421_kernel_path()))
    jd = np.linspace(2415100.0, 2469000.0, 1_000_000)
    sample = jd[::100]  # ten thousand epochs of the yardstick's loop
    rows = [
        ("lunar_node mean", lambda: kel.lunar_node(None, jd, "mean", scale="tt"), swe.MEAN_NODE),
        ("lunar_node true", lambda: kel.lunar_node(eph, jd, "true", scale="tt"), swe.TRUE_NODE),
        ("lunar_apogee mean", lambda: kel.lunar_apogee(None, jd, "mean", scale="tt"), swe.MEAN_APOG),
        ("lunar_apogee osculating", lambda: kel.lunar_apogee(eph, jd, "osculating", scale="tt"), swe.OSCU_APOG),
    ]
    for name, ours, body in rows:
        def theirs(body=body):
            for t in sample:
                swe.calc(t, body, swe.FLG_SPEED)
        report(f"{name} with speed, 1e6 epochs in one call, per point, vs pyswisseph calc (goal 1x)",
               best_time(ours, repeat=2) / jd.size, best_time(theirs, repeat=2) / sample.size, "pyswisseph",
               goal=1.0)

    swe.set_sid_mode(swe.SIDM_LAHIRI)

    def theirs_mean():
        for t in sample:
            swe.get_ayanamsa(t)

    def theirs_true():
        for t in sample:
            swe.get_ayanamsa_ex(t, 0)

    report("ayanamsa lahiri mean, 1e6 epochs in one call, per point, vs pyswisseph get_ayanamsa (goal 1x)",
           best_time(lambda: kel.ayanamsa(jd, "lahiri", scale="tt", nutation=False), repeat=2) / jd.size,
           best_time(theirs_mean, repeat=2) / sample.size, "pyswisseph", goal=1.0)
    report("ayanamsa lahiri true, 1e6 epochs in one call, per point, vs pyswisseph get_ayanamsa_ex (goal 1x)",
           best_time(lambda: kel.ayanamsa(jd, "lahiri", scale="tt"), repeat=2) / jd.size,
           best_time(theirs_true, repeat=2) / sample.size, "pyswisseph", goal=1.0)
    eph.close()
