"""The package's shared constants: the engine's values, against ERFA's and the IAU's."""

import math

import pytest

from kelda_native import constants


def test_time_and_length_units_match_erfa():
    erfa = pytest.importorskip("erfa")
    a, f = erfa.eform(1)  # WGS-84: equatorial radius (m) and flattening
    assert (constants.J2000_JD, constants.SECONDS_PER_DAY) == (erfa.DJ00, erfa.DAYSEC)
    assert (constants.DAYS_PER_JULIAN_YEAR, constants.DAYS_PER_JULIAN_CENTURY) == (erfa.DJY, erfa.DJC)
    assert constants.TT_MINUS_TAI_S == erfa.TTMTAI
    assert constants.AU_KM * 1000.0 == erfa.DAU
    assert constants.LIGHT_KM_PER_DAY == pytest.approx(erfa.CMPS / 1000.0 * erfa.DAYSEC, rel=1e-15)
    assert constants.EARTH_RADIUS_KM * 1000.0 == a
    assert constants.EARTH_POLAR_RADIUS_KM * 1000.0 == pytest.approx(a * (1.0 - f), rel=1e-15)


def test_radii_and_deflectors_are_the_stated_values():
    # The Sun: IAU 2015 Resolution B3 nominal radius; 2GM/c^2 from GM_sun = 1.32712440018e20 m^3/s^2.
    assert constants.SUN_RADIUS_KM == 695700.0
    assert constants.MOON_RADIUS_KM == 1737.4
    two_gm_over_c2_km = 2.0 * 1.32712440018e20 / 299792458.0**2 / 1000.0
    assert constants.SUN_DEFLECTION_KM == pytest.approx(two_gm_over_c2_km, rel=1e-8)
    assert math.isclose(constants.JUPITER_DEFLECTION_KM / constants.SUN_DEFLECTION_KM, 1 / 1047.35, rel_tol=2e-3)


def test_the_eclipse_search_uses_the_shared_radii():
    from kelda_native import search

    assert (search.SUN_RADIUS_KM, search.MOON_RADIUS_KM, search.EARTH_RADIUS_KM) == (
        constants.SUN_RADIUS_KM, constants.MOON_RADIUS_KM, constants.EARTH_RADIUS_KM)
