"""Heliacal rising search over a year of local mornings, with and without a
NutationEpochCache, against the same daily measurement written with skyfield
and scipy (elongation at noon, the Sun's crossing of -arcus visionis solved by
brentq, the star's altitude then; same model: no light time, no refraction)."""

import math

import numpy as np
from scipy import optimize
from skyfield.api import load, load_file, wgs84
from skyfield.framelib import ecliptic_frame
from skyfield.relativity import add_aberration

import _kelda_native as kn
from conftest import de421_kernel_path
from support.evaluators import geocentric_evaluators
from support.nutation_rows import register_iau2000a
from timing import best_time, report

AU_KM = 149597870.7
LAT, LON, AV, DAYS = 30.0, 31.25, 7.5, 365
JD_START = 2460462.5  # 2024 June 1


class SkyfieldDay:
    """One morning of the scan, measured with skyfield."""

    def __init__(self, path, star):
        self.eph, self.ts = load_file(str(path)), load.timescale(builtin=True)
        self.site = wgs84.latlon(LAT, LON)
        self.star = star

    def sun(self, t):
        p = (self.eph["sun"] - self.eph["earth"]).at(t).position.au
        add_aberration(p, self.eph["earth"].at(t).velocity.au_per_d, np.linalg.norm(p) / 173.1446326846693)
        return p

    def altitude(self, t, p):
        x, y, z = self.site.rotation_at(t) @ (p - self.site.at(t).position.au)
        return math.degrees(math.atan2(z, math.hypot(x, y)))

    def morning(self, midnight):
        noon = self.ts.ut1_jd(midnight + 0.5)
        r = ecliptic_frame.rotation_at(noon)
        star = np.array(self.star.evaluate(noon.tt)[:3]) / AU_KM
        lam = [math.atan2(v[1], v[0]) for v in (r @ star, r @ self.sun(noon))]
        if math.remainder(lam[0] - lam[1], 2 * math.pi) >= 0:
            return False

        def offset(jd):
            t = self.ts.ut1_jd(jd)
            return self.altitude(t, self.sun(t)) + AV

        if offset(midnight) * offset(midnight + 0.5) > 0:
            return False
        t = self.ts.ut1_jd(optimize.brentq(offset, midnight, midnight + 0.5, xtol=1e-10))
        return self.altitude(t, np.array(self.star.evaluate(t.tt)[:3]) / AU_KM) > -0.5667


def run():
    register_iau2000a(kn)
    path = de421_kernel_path()
    bodies = geocentric_evaluators(kn.open_spk_kernel(str(path)), tt=True)
    sun, earth = bodies["sun"], bodies["earth"]
    # A star that never clears the horizon at 30 N: the scan runs all its days,
    # half of them (those with the star west of the Sun) with a crossing solve.
    star = kn.FixedStarEvaluator(101.0, -75.0, 0.0, 0.0, 0.0, 0.0)
    args = (star, sun, JD_START, LAT, LON, AV, DAYS, 69.2, earth)
    assert not kn.search_heliacal_rising(*args).is_found

    no_cache = best_time(lambda: kn.search_heliacal_rising(*args), repeat=3) / DAYS
    fresh_cache = best_time(lambda: kn.search_heliacal_rising(*args, nutation_cache=kn.NutationEpochCache()),
                            repeat=3) / DAYS
    warm = kn.NutationEpochCache()
    kn.search_heliacal_rising(*args, nutation_cache=warm)
    warm_cache = best_time(lambda: kn.search_heliacal_rising(*args, nutation_cache=warm), repeat=3) / DAYS

    day = SkyfieldDay(path, star)
    first = math.floor(0.5 + JD_START + LON / 360.0) - 0.5 - LON / 360.0
    sample = [first + k for k in range(0, DAYS, 73)]  # five mornings across the year
    yardstick = best_time(lambda: [day.morning(m) for m in sample], repeat=1) / len(sample)

    report("heliacal rising, per searched day, no nutation cache", no_cache, yardstick, "skyfield+scipy")
    report("heliacal rising, per searched day, fresh NutationEpochCache", fresh_cache, yardstick, "skyfield+scipy")
    report("heliacal rising, per searched day, warm NutationEpochCache", warm_cache, yardstick, "skyfield+scipy")
