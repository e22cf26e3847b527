"""Lunar eclipses from DE421: ours against skyfield's eclipse search, over
1900-2050 with TT epochs (geocentric Sun and Moon behind TtToTdbEvaluator)
and over 1900-2100 with TDB segment evaluators."""

import _kelda_native as kn
from conftest import de421_kernel_path
from support.evaluators import geocentric_evaluators
from timing import best_times, report

R_SUN_KM, R_MOON_KM, R_EARTH_KM = 696340.0, 1737.1, 6378.1366
JD_1900, JD_2050, JD_2100 = 2415020.5, 2469807.5, 2488069.5  # 1 January of each year
STEP_DAYS = 5.0


def run():
    from skyfield import api, eclipselib

    path = de421_kernel_path()
    handle = kn.open_spk_kernel(str(path))
    ts = api.load.timescale(builtin=True)
    eph = api.load_file(str(path))
    for tt, end, label in ((True, JD_2050, "1900-2050 in TT"), (False, JD_2100, "1900-2100 in TDB")):
        bodies = geocentric_evaluators(handle, tt=tt)
        sun, moon = bodies["sun"], bodies["moon"]
        ours = lambda: kn.find_lunar_eclipses(sun, moon, JD_1900, end, R_SUN_KM, R_MOON_KM, R_EARTH_KM, STEP_DAYS)
        t0, t1 = (ts.tt_jd(JD_1900), ts.tt_jd(end)) if tt else (ts.tdb_jd(JD_1900), ts.tdb_jd(end))
        theirs = lambda: eclipselib.lunar_eclipses(t0, t1, eph)
        n_ours, n_theirs = len(ours()), len(theirs()[0])
        assert n_ours == n_theirs, (n_ours, n_theirs)
        # Best of several trials for both, taken in turn: on a shared machine the
        # least time is the one least disturbed by other work.
        ours_s, theirs_s = best_times(ours, theirs, repeat=5)
        report(f"find_lunar_eclipses {label} (DE421, {n_ours} eclipses)", ours_s, theirs_s, "skyfield eclipselib")
    handle.close()


if __name__ == "__main__":
    run()
