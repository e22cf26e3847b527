"""The package's searches on the apparent longitude of date, against the same jobs done
with skyfield (and scipy): a year of Mercury's stations, where skyfield samples the
apparent ecliptic-of-date longitude rate daily (vectorised, by a central difference)
and scipy's brentq refines each sign change; the lunar eclipses of 2024-2026 against
skyfield's eclipselib; and house cusps against pyswisseph's houses_ex."""

from datetime import datetime, timedelta, timezone

import numpy as np
from scipy import optimize
from skyfield import eclipselib
from skyfield.api import load, load_file
from skyfield.framelib import ecliptic_frame

import kelda_native as kel
from conftest import de421_kernel_path
from timing import best_time, report

YEAR = (2460310.5, 2460676.5)  # 2024, TT
H = 0.01  # days, the reference's difference step


def skyfield_stations(eph, ts):
    earth, mercury = eph["earth"], eph["mercury"]

    def longitude(jd):
        return earth.at(ts.tt_jd(jd)).observe(mercury).apparent().frame_latlon(ecliptic_frame)[1].degrees

    def rate(jd):
        return ((longitude(jd + H) - longitude(jd - H) + 180.0) % 360.0 - 180.0) / (2 * H)

    grid = np.append(np.arange(*YEAR, 1.0), YEAR[1])
    values = rate(grid)
    return [optimize.brentq(lambda t: float(rate(t)), t1, t2, xtol=1e-9)
            for t1, t2, f1, f2 in zip(grid, grid[1:], values, values[1:]) if f1 * f2 <= 0]


def run():
    path = de421_kernel_path()
    ours_eph = kel.Ephemeris(path)
    eph, ts = load_file(str(path)), load.timescale(builtin=True)
    days = YEAR[1] - YEAR[0]

    ours = [s.jd_tt for s in kel.stations(ours_eph, "mercury", *YEAR, scale="tt")]
    theirs = skyfield_stations(eph, ts)
    assert len(ours) == len(theirs) and max(abs(a - b) for a, b in zip(ours, theirs)) * 86400.0 < 1.0
    report("kelda_native.stations, Mercury 2024 on the apparent longitude of date, per searched day",
           best_time(lambda: kel.stations(ours_eph, "mercury", *YEAR, scale="tt"), repeat=3) / days,
           best_time(lambda: skyfield_stations(eph, ts), repeat=1) / days, "skyfield+scipy")

    start, end = datetime(2024, 1, 1, tzinfo=timezone.utc), datetime(2027, 1, 1, tzinfo=timezone.utc)
    assert len(kel.lunar_eclipses(ours_eph, start, end)) == len(
        eclipselib.lunar_eclipses(ts.utc(2024), ts.utc(2027), eph)[0])
    report("kelda_native.lunar_eclipses 2024-2026, per call",
           best_time(lambda: kel.lunar_eclipses(ours_eph, start, end), repeat=3),
           best_time(lambda: eclipselib.lunar_eclipses(ts.utc(2024), ts.utc(2027), eph), repeat=3),
           "skyfield eclipselib")

    try:
        import swisseph as swe
    except ImportError:
        print("houses: skipped (pyswisseph not installed)")
        return
    # A new instant each call, so no cache of the nutation series serves it.
    moments = [datetime(2024, 4, 8, 12, tzinfo=timezone.utc) + timedelta(minutes=i) for i in range(1000)]
    jds = [float(kel.jd_ut1(m)) for m in moments]
    ours, theirs = iter(moments * 10), iter(jds * 10)
    report("kelda_native.houses (Placidus), per call from a datetime",
           best_time(lambda: kel.houses(next(ours), 51.5, -0.13, "placidus"), repeat=5, number=200),
           best_time(lambda: swe.houses_ex(next(theirs), 51.5, -0.13, b"P"), repeat=5, number=200),
           "pyswisseph houses_ex")
