"""The almanac against skyfield's: risings and settings of the Sun and the Moon over
2025 at one place and at many, against skyfield.almanac.find_risings and
find_settings (the same horizon: upper limb, 34' of refraction); the Moon's phases
over a century against skyfield.almanac.moon_phases with find_discrete."""

from datetime import datetime, timezone

import numpy as np
from skyfield import almanac
from skyfield.api import load, load_file, wgs84

import kelda_native as kel
from conftest import de421_kernel_path
from timing import best_time, best_times, report

START, END = datetime(2025, 1, 1, tzinfo=timezone.utc), datetime(2026, 1, 1, tzinfo=timezone.utc)
PLACE = (51.4769, -0.0005)
# Many places: a grid from 60 S to 60 N (skyfield's time for them is one place's times their number).
MANY = 1000
SKYFIELD_MANY = 5


def places(n: int) -> np.ndarray:
    rng = np.random.default_rng(1)
    return np.column_stack([rng.uniform(-60.0, 60.0, n), rng.uniform(-180.0, 180.0, n)])


def run():
    path = de421_kernel_path()
    eph = kel.Ephemeris(path)
    kernel, ts = load_file(str(path)), load.timescale(builtin=True)
    t0, t1 = ts.from_datetime(START), ts.from_datetime(END)

    def skyfield_one(lat, lon):
        site = kernel["earth"] + wgs84.latlon(lat, lon)
        for body in ("sun", "moon"):
            almanac.find_risings(site, kernel[body], t0, t1)
            almanac.find_settings(site, kernel[body], t0, t1)

    def ours_one():
        for body in ("sun", "moon"):
            kel.risings_and_settings(eph, body, PLACE, START, END)

    ours, theirs = best_times(ours_one, lambda: skyfield_one(*PLACE), repeat=3)
    report("risings and settings of the Sun and Moon, one place, 2025, per call", ours, theirs,
           "skyfield find_risings/find_settings", goal=50.0)

    grid = places(MANY)
    ours = best_time(lambda: [kel.risings_and_settings(eph, b, grid, START, END) for b in ("sun", "moon")],
                     repeat=1)
    theirs = best_time(lambda: [skyfield_one(*p) for p in grid[:SKYFIELD_MANY]], repeat=1) * MANY / SKYFIELD_MANY
    report(f"risings and settings of the Sun and Moon, {MANY} places in one call, 2025", ours, theirs,
           f"skyfield find_risings/find_settings (x{MANY} from {SKYFIELD_MANY})", goal=50.0)

    century = (datetime(2000, 1, 1, tzinfo=timezone.utc), datetime(2100, 1, 1, tzinfo=timezone.utc))
    phases = almanac.moon_phases(kernel)
    ours = best_time(lambda: kel.lunations(eph, *century), repeat=2)
    theirs = best_time(lambda: almanac.find_discrete(ts.from_datetime(century[0]), ts.from_datetime(century[1]),
                                                     phases), repeat=1)
    report("lunations 2000-2100 (4947 phases), per call", ours, theirs, "skyfield moon_phases", goal=20.0)
