"""Apparent geocentric ecliptic positions of ten bodies at one epoch, against skyfield."""

import math

from timing import best_time, report

import _kelda_native as kn


def run() -> None:
    import erfa
    from skyfield import api, framelib

    from conftest import de421_kernel_path
    from support.routes import BODIES, planetary_routes

    path = str(de421_kernel_path())
    handle = kn.open_spk_kernel(path)
    evaluator = kn.NativePlanetaryEvaluator(handle)
    public, body_specs = planetary_routes(handle.catalog())
    jd = 2460310.5
    matrix = erfa.pnm06a(jd, 0.0).tolist()
    eps = math.degrees(erfa.obl06(jd, 0.0) + erfa.nut06a(jd, 0.0)[1])

    def ours():
        return evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(BODIES, public, body_specs, jd, eps, matrix)

    kernel = api.load_file(path)
    t = api.load.timescale(builtin=True).tdb_jd(jd)
    earth = kernel[399]
    targets = [kernel[n] for n in (10, 301, 1, 2, 4, 5, 6, 7, 8, 9)]

    def theirs():
        observer = earth.at(t)
        return [observer.observe(target).apparent().frame_latlon(framelib.ecliptic_frame) for target in targets]

    ours()
    report("ten bodies, apparent ecliptic of date, one epoch", best_time(ours, number=2000),
           best_time(theirs, number=10), "skyfield")
    handle.close()
