"""Lunar eclipses of 1900-2100 from DE421: ours against skyfield's eclipse search."""

import _kelda_native as kn
from conftest import de421_kernel_path
from support.evaluators import geocentric_evaluators
from timing import best_time, report

R_SUN_KM, R_MOON_KM, R_EARTH_KM = 696340.0, 1737.1, 6378.1366
START, END = 2415020.5, 2488069.5  # 1900-01-01 and 2100-01-01
STEP_DAYS = 5.0


def run():
    path = de421_kernel_path()
    bodies = geocentric_evaluators(kn.open_spk_kernel(str(path)))
    sun, moon = bodies["sun"], bodies["moon"]
    ours = lambda: kn.find_lunar_eclipses(sun, moon, START, END, R_SUN_KM, R_MOON_KM, R_EARTH_KM, STEP_DAYS)
    ours_s = best_time(ours, repeat=3)
    from skyfield import api, eclipselib

    ts = api.load.timescale(builtin=True)
    eph = api.load_file(str(path))
    t0, t1 = ts.tt_jd(START), ts.tt_jd(END)
    theirs = lambda: eclipselib.lunar_eclipses(t0, t1, eph)
    theirs_s = best_time(theirs, repeat=3)
    report("lunar eclipses 1900-2100 (DE421)", ours_s, theirs_s, "skyfield")
    print(f"  ours {ours_s:.3f} s for {len(ours())} eclipses, skyfield {theirs_s:.3f} s for {len(theirs()[0])}")


if __name__ == "__main__":
    run()
