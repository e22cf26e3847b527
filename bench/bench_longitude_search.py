"""Longitude event search: a year of Mercury stations at a 1-day step from
DE421 segment evaluators, against the same scan written with skyfield and
scipy (the longitude rate sampled daily, each sign change refined by brentq);
and ecliptic_longitude_batch over 10,000 epochs, against the same computation
with pyerfa (pmat06, nut00a, obl06, numat) and numpy on jplephem positions,
both vectorised over the epochs and called epoch by epoch."""

import math

import erfa
import numpy as np
from jplephem.spk import SPK
from scipy import optimize
from skyfield.api import load, load_file

import _kelda_native as kn
from conftest import de421_kernel_path
from support.evaluators import geocentric_evaluators
from support.nutation_rows import register_iau2000a
from timing import best_time, report

YEAR = (2460310.5, 2460676.5)  # 2024, TDB
EPOCHS = 10_000


def native_evaluators(path):
    """Geocentric Mercury and an observer at the origin."""
    mercury = geocentric_evaluators(kn.open_spk_kernel(str(path)))[1]
    return mercury, kn.Type13Evaluator([-1e8, 1e8], [0.0] * 12, 2)


def skyfield_stations(eph, ts):
    rel = eph["mercury"] - eph["earth"]

    def rates(jd):
        p = rel.at(ts.tdb_jd(jd))
        (x, y, _), (vx, vy, _) = p.position.km, p.velocity.km_per_s
        return (vy * x - vx * y) / (x * x + y * y)

    grid = np.append(np.arange(*YEAR, 1.0), YEAR[1])
    values = rates(grid)
    return [
        optimize.brentq(rates, t1, t2, xtol=1e-12)
        for t1, t2, f1, f2 in zip(grid, grid[1:], values, values[1:])
        if f1 * f2 <= 0
    ]


def erfa_longitudes(jd, v):
    """Apparent ecliptic longitude of date of v (N x 3, km) at TT epochs jd (N)."""
    dpsi, deps = erfa.nut00a(jd, 0.0)
    eps_a = erfa.obl06(jd, 0.0)
    m = erfa.numat(eps_a, dpsi, deps) @ erfa.pmat06(jd, 0.0)
    eps = eps_a + deps
    w = np.einsum("nij,nj->ni", m, v)
    return np.degrees(np.arctan2(w[:, 1] * np.cos(eps) + w[:, 2] * np.sin(eps), w[:, 0])) % 360.0


def run():
    path = de421_kernel_path()
    register_iau2000a(kn)
    mercury, origin = native_evaluators(path)
    days = YEAR[1] - YEAR[0]

    eph, ts = load_file(str(path)), load.timescale(builtin=True)
    ours = kn.find_stations(mercury, origin, *YEAR, 1.0)
    theirs = skyfield_stations(eph, ts)
    assert len(ours) == len(theirs) and max(abs(a - b) for a, b in zip(ours, theirs)) * 86400.0 < 0.01
    report(
        "Mercury stations over 2024 at a 1-day step, per searched day",
        best_time(lambda: kn.find_stations(mercury, origin, *YEAR, 1.0)) / days,
        best_time(lambda: skyfield_stations(eph, ts), repeat=3) / days,
        "skyfield+scipy",
    )

    epochs = np.linspace(2415100.0, 2469700.0, EPOCHS)
    spk = SPK.open(str(path))

    def positions():
        mercury_ssb = spk[0, 1].compute(epochs) + spk[1, 199].compute(epochs)
        earth_ssb = spk[0, 3].compute(epochs) + spk[3, 399].compute(epochs)
        return (mercury_ssb - earth_ssb).T

    ours = np.array(kn.ecliptic_longitude_batch(mercury, origin, list(epochs)))
    theirs = erfa_longitudes(epochs, positions())
    worst = np.abs((ours - theirs + 180.0) % 360.0 - 180.0).max() * 3600.0
    assert worst < 1e-5, worst
    epoch_list = list(epochs)
    ours_s = best_time(lambda: kn.ecliptic_longitude_batch(mercury, origin, epoch_list), repeat=3) / EPOCHS
    report("ecliptic_longitude_batch, per epoch (ERFA vectorised)", ours_s,
           best_time(lambda: erfa_longitudes(epochs, positions()), repeat=3) / EPOCHS, "pyerfa+numpy", goal=3.0)

    def per_epoch():
        v = positions()
        for i in range(0, EPOCHS, 10):
            erfa_longitudes(epochs[i:i + 1], v[i:i + 1])

    report("ecliptic_longitude_batch, per epoch (ERFA epoch by epoch)", ours_s,
           best_time(per_epoch, repeat=3) / (EPOCHS // 10), "pyerfa+numpy")
    spk.close()
