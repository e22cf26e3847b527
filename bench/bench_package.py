"""The kelda_native package against its yardsticks: states on a million epochs
(jplephem, vectorised), the ten apparent planets with the frame of date
(skyfield), time scales on arrays (ERFA)."""

import numpy as np

from timing import best_time, report


def run() -> None:
    import erfa
    from jplephem.spk import SPK
    from skyfield import api

    import kelda_native as kel
    from conftest import de421_kernel_path

    path = str(de421_kernel_path())
    eph = kel.Ephemeris(path)

    # States of one segment's body at a million TDB epochs, positions and velocities.
    jd = np.linspace(2415100.0, 2469000.0, 1_000_000)
    kernel = SPK.open(path)
    segment = kernel[0, 4]
    eph.states("mars barycenter", jd[:10])
    report("Ephemeris.states, 1e6 epochs, vs jplephem compute_and_differentiate (goal 10x)",
           best_time(lambda: eph.states("mars barycenter", jd), repeat=3),
           best_time(lambda: segment.compute_and_differentiate(jd), repeat=2), "jplephem")
    kernel.close()

    # Ten bodies at one epoch, a new epoch on every call so that both sides compute
    # the frame of date (precession and the full IAU 2000A nutation) each time.
    sky = api.load_file(path)
    ts = api.load.timescale(builtin=True)
    earth = sky["earth"]
    targets = [sky[n] for n in ("sun", "moon", "mercury", "venus", "mars barycenter", "jupiter barycenter",
                                "saturn barycenter", "uranus barycenter", "neptune barycenter",
                                "pluto barycenter")]
    epochs = iter(2460310.5 + 0.0137 * np.arange(10_000_000))

    def theirs():
        observer = earth.at(ts.tt_jd(next(epochs)))
        return [observer.observe(t).apparent().ecliptic_latlon(epoch="date") for t in targets]

    def ours():
        return eph.apparent(when=next(epochs), scale="tt")

    ours()
    # Short trials, many of them, on both sides: on a shared machine the best trial is the one
    # least disturbed.
    report("Ephemeris.apparent, ten bodies, new epoch, frame of date and speed, vs skyfield (goal 500x)",
           best_time(ours, repeat=15, number=200), best_time(theirs, repeat=15, number=4), "skyfield", goal=500)

    # Time scales on arrays: UTC Julian days to TDB.
    utc = np.linspace(2441318.0, 2461000.0, 1_000_000)

    def erfa_tdb():
        tt1, tt2 = erfa.taitt(*erfa.utctai(utc, 0.0))
        return tt1 + (tt2 + erfa.dtdb(tt1, tt2, 0.0, 0.0, 0.0, 0.0) / 86400.0)

    report("jd_tdb of 1e6 UTC Julian days vs erfa utctai, taitt, dtdb",
           best_time(lambda: kel.jd_tdb(utc, scale="utc"), repeat=3), best_time(erfa_tdb, repeat=2), "erfa")
    eph.close()
