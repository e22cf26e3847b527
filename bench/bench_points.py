"""Lunar nodes, apogees and ayanamsas on a million epochs in one array call,
against pyswisseph point by point (timed on a sample, reported per point);
the apparent places of every catalogued star at one epoch, against skyfield's
vectorised Star and pyswisseph's fixstar2 per star."""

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
    run_stars()


def run_stars() -> None:
    import swisseph as swe
    from skyfield.api import Star, load, load_file
    from skyfield.units import Angle

    import kelda_native as kel
    from conftest import de421_kernel_path

    path = str(de421_kernel_path())
    eph = kel.Ephemeris(path)
    catalogue = kel.star_catalogue()
    sky = load_file(path)
    ts = load.timescale(builtin=True)
    earth = sky["earth"]
    stars = Star(ra=Angle(radians=catalogue["ra_rad_1991"]), dec=Angle(radians=catalogue["dec_rad_1991"]),
                 ra_mas_per_year=catalogue["pmra_mas_1991"], dec_mas_per_year=catalogue["pmdec_mas_1991"],
                 parallax_mas=catalogue["parallax_mas"], epoch=ts.tt_jd(2448349.0625))
    epochs = iter(2460310.5 + 0.37 * np.arange(1_000_000))

    def ours():
        return kel.star_positions(eph, next(epochs), scale="tt")

    def theirs():
        return earth.at(ts.tt_jd(next(epochs))).observe(stars).apparent().ecliptic_latlon(epoch="date")

    ours()
    report(f"star_positions, all {len(catalogue)} catalogued stars at one epoch, vs skyfield vectorised Star",
           best_time(ours, repeat=5), best_time(theirs, repeat=3), "skyfield")

    def one_of_theirs():
        return swe.fixstar2("Spica", next(epochs))

    report("star_positions of all catalogued stars, per star, vs pyswisseph fixstar2 per star (goal 1x)",
           best_time(ours, repeat=5) / len(catalogue), best_time(one_of_theirs, repeat=5, number=200), "pyswisseph",
           goal=1.0)
    eph.close()
