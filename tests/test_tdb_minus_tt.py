"""The stated accuracy of TDB - TT: NAIF's one-term expression, which the engine
and the package share, against the full series (ERFA's dtdb at the geocentre)."""

import pytest

np = pytest.importorskip("numpy")
erfa = pytest.importorskip("erfa")


@pytest.mark.parametrize("first_jd, last_jd, bound_us", [
    (2415020.5, 2488069.5, 41.0),  # 1900-2100: the figure the time-scale documentation states
    (2305447.5, 2634166.5, 54.0),  # 1600-2500
])
def test_tdb_minus_tt_is_within_the_stated_figure_of_the_full_series(first_jd, last_jd, bound_us):
    import _kelda_native as kn
    from kelda_native.timescales import _tdb_minus_tt_s

    jd = np.linspace(first_jd, last_jd, 40001)
    error_us = (_tdb_minus_tt_s(jd) - erfa.dtdb(jd, 0.0, 0.0, 0.0, 0.0, 0.0)) * 1e6
    assert np.abs(error_us).max() < bound_us
    assert np.sqrt(np.mean(error_us ** 2)) < 20.0
    # The engine's conversion is the same expression: its TDB Julian days agree to the last bit.
    from kelda_native import jd_tdb

    sample = jd[::1000]
    engine = np.array([kn.TtToTdbEvaluator.convert(t) for t in sample])
    assert np.all(np.abs(engine - jd_tdb(sample, "tt")) <= np.spacing(sample))
