"""Ayanamsas and the zodiac= argument: against pyswisseph, ERFA's precession, and tropical minus ayanamsa."""

import math
import threading
from datetime import datetime, timezone

import numpy as np
import pytest

import kelda_native as kel

ARCSEC = 1.0 / 3600.0
# 1900 to 2100, TT.
EPOCHS = np.linspace(2415020.5, 2488069.5, 41)


def wrapped(x):
    return (np.asarray(x) + 180.0) % 360.0 - 180.0


# Our zodiac, pyswisseph's mode of the same name, and the constant by which the two
# definitions differ (ours minus theirs, arcseconds).
SAME_NAMES = [
    ("lahiri", "SIDM_LAHIRI", -0.14),  # ours: the true 23°15'00.658" of 1956 March 21, 0h TT
    ("lahiri", "SIDM_LAHIRI_ICRC", 0.95),  # pyswisseph's two Lahiris differ by 1.09" between themselves
    ("fagan_bradley", "SIDM_FAGAN_BRADLEY", 0.41),  # ours: exactly 24°02'31.36" at B1950.0
    ("krishnamurti", "SIDM_KRISHNAMURTI", 0.0),
    ("raman", "SIDM_RAMAN", 0.0),
    ("yukteshwar", "SIDM_YUKTESHWAR", 0.0),
    ("j2000", "SIDM_J2000", 0.0),
]


@pytest.mark.parametrize("name, mode, offset_arcsec", SAME_NAMES, ids=[m for _, m, _ in SAME_NAMES])
def test_against_pyswisseph_1900_2100(name, mode, offset_arcsec):
    """The same definitions agree within 0.02 arcsecond over two centuries (the precession models'
    difference); where the definitions differ, by the constant stated, to the same 0.02."""
    swe = pytest.importorskip("swisseph")
    swe.set_sid_mode(getattr(swe, mode))
    mean = kel.ayanamsa(EPOCHS, name, scale="tt", nutation=False)
    true = kel.ayanamsa(EPOCHS, name, scale="tt")
    theirs_mean = np.array([swe.get_ayanamsa(t) for t in EPOCHS])
    theirs_true = np.array([swe.get_ayanamsa_ex(t, 0)[1] for t in EPOCHS])
    assert np.abs(wrapped(mean - theirs_mean) / ARCSEC - offset_arcsec).max() < 0.02
    # Their nutation differs from the full IAU 2000A series by a few milliarcseconds.
    assert np.abs(wrapped(true - theirs_true) / ARCSEC - offset_arcsec).max() < 0.025


def test_precession_of_the_zero_point_against_erfa():
    """The J2000 zodiac's ayanamsa is the longitude of the J2000 mean equinox in the mean ecliptic
    of date: ERFA's IAU 2006 ecliptic matrix gives it independently."""
    erfa = pytest.importorskip("erfa")
    for jd in EPOCHS[::8]:
        x = erfa.ecm06(jd, 0.0) @ erfa.ecm06(2451545.0, 0.0).T @ np.array([1.0, 0.0, 0.0])
        expected = math.degrees(math.atan2(x[1], x[0]))
        assert abs(wrapped(kel.ayanamsa(jd, "j2000", scale="tt", nutation=False) - expected)) < 1e-5 * ARCSEC


def test_user_defined_ayanamsa_is_its_value_at_its_epoch_and_precesses():
    mine = kel.Ayanamsa("mine", value_deg=23.5, jd_tt=2440000.5)
    assert kel.ayanamsa(2440000.5, mine, scale="tt", nutation=False) == pytest.approx(23.5, abs=1e-12)
    # Fifty years later: about 50.3 arcseconds a year more.
    later = kel.ayanamsa(2440000.5 + 50 * 365.25, mine, scale="tt", nutation=False)
    assert (later - 23.5) / ARCSEC / 50 == pytest.approx(50.3, abs=0.1)
    # A named zodiac is the same as its definition passed as an Ayanamsa.
    lahiri = kel.AYANAMSAS["lahiri"]
    assert kel.ayanamsa(EPOCHS, lahiri, scale="tt") == pytest.approx(kel.ayanamsa(EPOCHS, "Lahiri", scale="tt"))


def test_true_minus_mean_is_the_nutation():
    dpsi = kel.frames.nutation(EPOCHS, scale="tt")[0]
    assert np.allclose(kel.ayanamsa(EPOCHS, "raman", scale="tt") - kel.ayanamsa(EPOCHS, "raman", scale="tt",
                                                                               nutation=False), dpsi, atol=1e-13)


def test_sidereal_planets_are_tropical_minus_the_ayanamsa(de421_path):
    with kel.Ephemeris(de421_path) as eph:
        when = datetime(2024, 4, 8, 18, 17, tzinfo=timezone.utc)
        tropical = eph.apparent(when=when)
        sidereal = eph.apparent(when=when, zodiac="lahiri")
        a = kel.ayanamsa(when, "lahiri")
        assert np.abs(wrapped(tropical["lon_deg"] - a - sidereal["lon_deg"])).max() < 1e-12
        assert np.array_equal(tropical["lat_deg"], sidereal["lat_deg"])
        # The speed loses the ayanamsa's rate: 50.29 arcseconds a year plus the nutation's rate.
        rate = tropical["lon_speed_deg_per_day"] - sidereal["lon_speed_deg_per_day"]
        precession = (rate[0] - kel.frames.nutation_rate(when)[0]) / ARCSEC * 365.25
        assert np.allclose(rate, rate[0], atol=1e-15) and precession == pytest.approx(50.29, abs=0.01)
        jd = kel.jd_tt(when) + np.arange(3.0)
        many = eph.apparent(when=jd, scale="tt", zodiac=kel.AYANAMSAS["raman"])
        for k, t in enumerate(jd):
            assert np.allclose(many["lon_deg"][k], eph.apparent(when=t, scale="tt", zodiac="raman")["lon_deg"],
                               atol=1e-12)
        for function, kind, field in ((kel.lunar_node, "true", "north_lon_deg"), (kel.lunar_apogee, "mean", "lon_deg"),
                                      (kel.lunar_apogee, "osculating", "lon_deg")):
            trop, sid = function(eph, jd, kind, scale="tt"), function(eph, jd, kind, scale="tt", zodiac="fagan_bradley")
            a = kel.ayanamsa(jd, "fagan_bradley", scale="tt")
            assert np.abs(wrapped(getattr(trop, field) - a - getattr(sid, field))).max() < 1e-12


def test_zodiacs_are_arguments_not_state(de421_path):
    """Threads asking for different zodiacs at once each get their own."""
    with kel.Ephemeris(de421_path) as eph:
        expected = {z: eph.apparent(when=2460000.5, scale="tt", zodiac=z)["lon_deg"] for z in ("tropical", "lahiri")}
        failures = []

        def work(z):
            for _ in range(20):
                if not np.array_equal(eph.apparent(when=2460000.5, scale="tt", zodiac=z)["lon_deg"], expected[z]):
                    failures.append(z)

        threads = [threading.Thread(target=work, args=(z,)) for z in ("tropical", "lahiri", "tropical", "lahiri")]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        assert not failures


@pytest.mark.parametrize("call, error, message", [
    (lambda: kel.ayanamsa(2451545.0, "sassanian", scale="tt"), ValueError, "unknown ayanamsa 'sassanian'"),
    (lambda: kel.ayanamsa(2451545.0, 24.0, scale="tt"), TypeError, "not float"),
    (lambda: kel.Ayanamsa("x", float("nan"), 2451545.0), ValueError, "value_deg must be a finite number"),
    (lambda: kel.Ayanamsa("x", 24.0, "2451545"), ValueError, "jd_tt must be a finite number"),
    (lambda: kel.Ayanamsa("", 24.0, 2451545.0), ValueError, "non-empty name"),
    (lambda: kel.lunar_node(None, 2451545.0, "mean", scale="tt", zodiac="sidereal"), ValueError, "unknown ayanamsa"),
])
def test_errors(call, error, message):
    with pytest.raises(error, match=message):
        call()


@pytest.mark.parametrize("name, mode, tolerance_arcsec", [
    ("true_chitra", "SIDM_TRUE_CITRA", 0.02),
    ("true_revati", "SIDM_TRUE_REVATI", 0.02),
    ("true_pushya", "SIDM_TRUE_PUSHYA", 0.02),
    # Sgr A* from its radio position and proper motion; 0.13 arcsecond at most over 1900-2053.
    ("galactic_centre_0sag", "SIDM_GALCENT_0SAG", 0.2),
])
def test_star_zodiacs_against_pyswisseph(de421_path, name, mode, tolerance_arcsec):
    """A star at a fixed sidereal longitude in its apparent place of date: the same definition as
    pyswisseph's, through each side's own star place (0.012 arcsecond at most, 1900-2053)."""
    swe = pytest.importorskip("swisseph")
    swe.set_sid_mode(getattr(swe, mode))
    jd = np.linspace(2415020.5, 2471000.5, 11)
    with kel.Ephemeris(de421_path) as eph:
        true = kel.ayanamsa(jd, name, scale="tt", ephem=eph)
        mean = kel.ayanamsa(jd, name, scale="tt", ephem=eph, nutation=False)
        theirs_true = np.array([swe.get_ayanamsa_ex(t, 0)[1] for t in jd])
        theirs_mean = np.array([swe.get_ayanamsa(t) for t in jd])
        assert np.abs(wrapped(true - theirs_true)).max() / ARCSEC < tolerance_arcsec
        assert np.abs(wrapped(mean - theirs_mean)).max() / ARCSEC < tolerance_arcsec
        # In its own zodiac the star stands at its sidereal longitude.
        if name == "true_chitra":
            spica = kel.star_positions(eph, jd, ["Spica"], scale="tt", zodiac="true_chitra")["lon_deg"][:, 0]
            assert np.abs(spica - 180.0).max() < 1e-9
            node = kel.lunar_node(eph, jd, "true", scale="tt")
            sidereal = kel.lunar_node(eph, jd, "true", scale="tt", zodiac="true citra")
            assert np.abs(wrapped(node.north_lon_deg - true - sidereal.north_lon_deg)).max() < 1e-9


def test_star_zodiacs_need_the_ephemeris():
    with pytest.raises(ValueError, match="pass the Ephemeris that places the Earth"):
        kel.ayanamsa(2451545.0, "true_chitra", scale="tt")
    with pytest.raises(ValueError, match="pass the Ephemeris"):
        kel.lunar_apogee(None, 2451545.0, "mean", scale="tt", zodiac="galactic centre")


def test_sidereal_ingresses(de421_path):
    """Signs of the sidereal longitude: at each instant found the apparent longitude less the true
    ayanamsa is the boundary; pyswisseph's sidereal Sun (Lahiri) agrees with the Sun's entries."""
    start, end = datetime(2024, 1, 1, tzinfo=timezone.utc), datetime(2025, 1, 1, tzinfo=timezone.utc)
    with kel.Ephemeris(de421_path) as eph:
        for zodiac in ("lahiri", "true_chitra", kel.Ayanamsa("mine", 10.0, 2451545.0)):
            for body in ("sun", "mercury", "moon"):
                found = kel.ingresses(eph, body, start, end, zodiac=zodiac)
                if isinstance(zodiac, str):
                    assert len(found) == {"sun": 12, "mercury": 16, "moon": 160}[body]
                for event in found:
                    row = eph.apparent([body], when=event.jd_tt, scale="tt", zodiac=zodiac)[0]
                    assert abs(wrapped(row["lon_deg"] - event.longitude_deg)) < 1e-3 * ARCSEC
                    assert kel.SIGNS.index(event.sign) == (round(event.longitude_deg / 30) - event.retrograde) % 12
        sankranti = kel.ingresses(eph, "sun", start, end, zodiac="lahiri")[0]
        assert (sankranti.sign, sankranti.utc.date()) == ("Capricorn", datetime(2024, 1, 14).date())
        swe = pytest.importorskip("swisseph")
        swe.set_sid_mode(swe.SIDM_LAHIRI)
        for event in kel.ingresses(eph, "sun", start, end, zodiac="lahiri"):
            lon = swe.calc(event.jd_tt, swe.SUN, swe.FLG_SIDEREAL)[0][0]
            # Their Lahiri is 0.14 arcsecond from ours, their analytical Sun within an arcsecond.
            assert abs(wrapped(lon - event.longitude_deg)) / ARCSEC < 1.5
