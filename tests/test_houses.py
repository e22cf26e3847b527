import itertools
import math
import re
import subprocess
import sys
import textwrap
import types

import numpy as np
import pytest

import _kelda_native as kn

rng = np.random.default_rng(20260807)


def wrapped(a, b):
    """|a - b| folded into [0, 180]."""
    return abs((a - b + 180.0) % 360.0 - 180.0)


def worst(ours, theirs):
    return max(wrapped(a, b) for a, b in zip(ours, theirs))


ARMCS = [7.5 * i + 0.25 for i in range(48)] + [0.0, 45.0, 90.0, 135.0, 180.0, 270.0]
OBLIQUITIES = [22.0, 23.4392911, 24.5]
LATITUDES = [-66.0 + 6.0 * i for i in range(23)] + [-0.5, 0.5, 1e-7]
GRID = list(itertools.product(ARMCS, OBLIQUITIES, LATITUDES))


# --- Local angles and cusps against pyswisseph -------------------------------

@pytest.fixture(scope="module")
def swe():
    return pytest.importorskip("swisseph")


def test_local_angles_match_swisseph(swe):
    for armc, eps, lat in GRID:
        ascmc = swe.houses_armc(armc, lat, eps, b"E")[1]
        asc, mc, vertex = ascmc[0], ascmc[1], ascmc[3]
        assert wrapped(kn.asc_from_armc(armc, eps, lat), asc) < 1e-9, (armc, eps, lat)
        assert wrapped(kn.mc_from_armc(armc, eps), mc) < 1e-9, (armc, eps)
        if lat == 0.0:
            # The prime vertical holds both celestial poles: we return 0.0,
            # pyswisseph one of the equinoxes.
            assert kn.vertex_from_armc(armc, eps, lat) == 0.0
        else:
            assert wrapped(kn.vertex_from_armc(armc, eps, lat), vertex) < 1e-9, (armc, eps, lat)
        # Our East Point is the ecliptic longitude of the horizon's east point
        # (on the equator at right ascension ARMC + 90), not pyswisseph's
        # "equatorial ascendant" (the ecliptic degree of that right ascension).
        east = swe.cotrans((armc + 90.0, 0.0, 1.0), -eps)[0]
        assert wrapped(kn.east_point_from_armc(armc, eps), east) < 1e-9, (armc, eps)


def test_vertex_is_the_western_intersection_with_the_prime_vertical():
    # Where |lat| < obliquity the Vertex can pass within a few degrees of the
    # zenith; it must still be the intersection west of the meridian.
    for armc, eps, lat in itertools.product(np.arange(0.25, 360, 2.5), (22.0, 23.44), (-21.0, -6.0, 3.0, 15.0)):
        lam, e, a, p = (math.radians(x) for x in (kn.vertex_from_armc(armc, eps, lat), eps, armc, lat))
        v = np.array([math.cos(lam), math.sin(lam) * math.cos(e), math.sin(lam) * math.sin(e)])
        # Normal of the prime vertical: the horizon's north point.
        north = np.array([-math.sin(p) * math.cos(a), -math.sin(p) * math.sin(a), math.cos(p)])
        west = np.array([math.sin(a), -math.cos(a), 0.0])
        assert abs(v @ north) < 1e-12
        assert v @ west > 0, (armc, eps, lat)


@pytest.mark.parametrize("system", "PKRC")
def test_quadrant_cusps_match_swisseph(swe, system):
    compared = 0
    for armc, eps, lat in GRID:
        try:
            ours = kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, system)
        except ValueError as error:
            # Only Placidus and Koch refuse, and only where circumpolar ecliptic degrees exist.
            assert str(error) == {"P": "placidus semi-arc event out of domain",
                                  "K": "koch semi-arc event out of domain"}[system]
            assert abs(lat) > 90.0 - eps
            with pytest.raises(swe.Error):
                swe.houses_armc(armc, lat, eps, system.encode())
            continue
        try:
            theirs = swe.houses_armc(armc, lat, eps, system.encode())[0]
        except swe.Error:
            # pyswisseph refuses Placidus and Koch at every ARMC from the polar
            # circle of the obliquity on (its bound included); we answer
            # Placidus wherever its iteration is defined.
            assert system in "PK" and abs(lat) >= 90.0 - eps
            assert system == "P" or abs(lat) == 90.0 - eps
            continue
        assert worst(ours, theirs) < 1e-6, (armc, eps, lat)
        compared += 1
    assert compared > 4000


POLAR_GRID = list(itertools.product(ARMCS, OBLIQUITIES, [67.0, 70.0, 75.0, 80.0, 85.0, 89.9, -70.0, -80.0, -89.9]))


def test_polar_angles_and_cusps_match_swisseph(swe):
    # Inside the polar circles the Ascendant is still the eastern intersection,
    # and Regiomontanus and Campanus take the Midheaven above the horizon as
    # pyswisseph does; Koch is refused there, as pyswisseph refuses it.
    for armc, eps, lat in POLAR_GRID:
        ascmc = swe.houses_armc(armc, lat, eps, b"R")[1]
        assert wrapped(kn.asc_from_armc(armc, eps, lat), ascmc[0]) < 1e-9, (armc, eps, lat)
        assert wrapped(kn.vertex_from_armc(armc, eps, lat), ascmc[3]) < 1e-9, (armc, eps, lat)
        for system in "RC":
            theirs = swe.houses_armc(armc, lat, eps, system.encode())[0]
            assert worst(kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, system), theirs) < 1e-6
        if abs(lat) > 90.0 - eps:
            with pytest.raises(swe.Error):
                swe.houses_armc(armc, lat, eps, b"K")
            with pytest.raises(ValueError, match="^koch semi-arc event out of domain$"):
                kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, "K")
        else:  # 67 degrees is outside the polar circle of an obliquity of 22
            theirs = swe.houses_armc(armc, lat, eps, b"K")[0]
            assert worst(kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, "K"), theirs) < 1e-6


@pytest.mark.parametrize("system", "EWO")
def test_divided_cusps_match_swisseph(swe, system):
    for armc, eps, lat in GRID:
        theirs, ascmc = swe.houses_armc(armc, lat, eps, system.encode())
        ours = kn.calculate_houses_cusps(armc, eps, lat, ascmc[0], ascmc[1], system)
        assert worst(ours, theirs) < 1e-6, (armc, eps, lat)


def test_placidus_cusps_satisfy_the_semi_arc_condition():
    # Cusps 11 and 12 stand a third and two thirds of their diurnal semi-arc
    # east of the meridian, cusps 3 and 2 the same of their nocturnal semi-arc
    # west of the lower meridian. Checked to 1e-12 radian, far below what a
    # cusp comparison with another program can show near the polar circle.
    fractions = {10: (1 / 3, True), 11: (2 / 3, True), 2: (1 / 3, False), 1: (2 / 3, False)}
    for armc, eps, lat in GRID:
        try:
            cusps = kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, "P")
        except ValueError:
            continue
        e, p = math.radians(eps), math.radians(lat)
        for index, (f, upper) in fractions.items():
            lam = math.radians(cusps[index])
            ra = math.atan2(math.sin(lam) * math.cos(e), math.cos(lam))
            dec = math.asin(math.sin(e) * math.sin(lam))
            dsa = math.acos(-math.tan(p) * math.tan(dec))
            reference = math.radians(armc) + (0.0 if upper else math.pi)
            offset = (ra - reference + math.pi) % (2 * math.pi) - math.pi
            target = f * dsa if upper else -f * (math.pi - dsa)
            assert abs(offset - target) < 1e-12, (armc, eps, lat, index + 1)


PLACIDUS_FRACTIONS = {10: (1 / 3, True), 11: (2 / 3, True), 2: (1 / 3, False), 1: (2 / 3, False)}


def placidus_residual(lam, armc, eps, lat, fraction, upper):
    """The semi-arc condition of one Placidus cusp at longitudes lam (radians, arrays
    broadcast); a degree beyond the circumpolar limit keeps the limiting semi-arc, so
    that a root at the limit still shows as a sign change."""
    e, p = np.radians(eps), np.radians(lat)
    ra = np.arctan2(np.sin(lam) * np.cos(e), np.cos(lam))
    dec = np.arcsin(np.sin(e) * np.sin(lam))
    dsa = np.arccos(np.clip(-np.tan(p) * np.tan(dec), -1.0, 1.0))
    reference = np.radians(armc) + (0.0 if upper else np.pi)
    offset = (ra - reference + np.pi) % (2 * np.pi) - np.pi
    return offset - (fraction * dsa if upper else -fraction * (np.pi - dsa))


def test_polar_placidus_cusps_are_roots_or_refused():
    # Inside the polar circle Newton's iteration may not settle: a cusp is
    # answered only where it did. Each answer is checked against a root found
    # here by bisection, started 1e-9 radian either side of it.
    polar = [60.0 + i for i in range(30)] + [89.9]
    cases = list(itertools.product(range(360), (22.0, 23.44, 24.5), polar + [-lat for lat in polar]))
    answered, refused = [], 0
    for armc, eps, lat in cases:
        try:
            answered.append((armc, eps, lat, kn.calculate_houses_cusps(float(armc), eps, lat, 0.0, 0.0, "P")))
        except ValueError as error:
            assert str(error) == "placidus semi-arc event out of domain"
            refused += 1
    assert answered and refused
    armc, eps, lat = (np.array([c[i] for c in answered]) for i in range(3))
    cusps = np.radians([c[3] for c in answered])
    for index, (fraction, upper) in PLACIDUS_FRACTIONS.items():
        lam = cusps[:, index]
        lo, hi = lam - 1e-9, lam + 1e-9
        r_lo = placidus_residual(lo, armc, eps, lat, fraction, upper)
        r_hi = placidus_residual(hi, armc, eps, lat, fraction, upper)
        assert np.all(r_lo * r_hi <= 0.0), "an answer with no root beside it"
        for _ in range(60):
            mid = 0.5 * (lo + hi)
            r_mid = placidus_residual(mid, armc, eps, lat, fraction, upper)
            left = r_lo * r_mid <= 0.0
            hi, lo = np.where(left, mid, hi), np.where(left, lo, mid)
            r_lo = np.where(left, r_lo, r_mid)
        miss = np.abs(0.5 * (lo + hi) - lam)
        worst_case = int(np.argmax(miss))
        assert miss[worst_case] <= 1e-12, (answered[worst_case][:3], index + 1)


@pytest.mark.parametrize("armc, eps, lat", [
    (320.0, 22.0, 69.0),  # cusp 12 has no root at all; the iteration used to stop at 67.0249
    (15.0, 22.0, -68.2),  # cusp 2 has a root near 80.2, out of the iteration's reach from its start
    (41.0, 23.44, 66.9),  # cusp 11 likewise, near 99.6
])
def test_placidus_refuses_iterations_that_never_settle(armc, eps, lat):
    with pytest.raises(ValueError, match="^placidus semi-arc event out of domain$"):
        kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, "P")


def test_placidus_at_the_polar_circle_still_answers():
    # On the polar circle itself the solstitial degree's semi-arc closes and
    # Newton converges only linearly; its last iterate is still a root.
    for armc in (30.0, 90.0, 150.0):
        cusps = kn.calculate_houses_cusps(armc, 24.5, -65.5, 0.0, 0.0, "P")
        for index, (fraction, upper) in PLACIDUS_FRACTIONS.items():
            r = placidus_residual(np.radians(cusps[index]), armc, 24.5, -65.5, fraction, upper)
            assert abs(r) < 1e-10, (armc, index + 1)


def test_quadrant_systems_coincide_at_the_equator():
    expected = [90.0, 117.91042265444, 147.81860228747, 180.0, 212.18139771253, 242.08957734556,
                270.0, 297.91042265444, 327.81860228747, 0.0, 32.18139771253, 62.08957734556]
    for system in "PKRC":
        assert kn.calculate_houses_cusps(0.0, 23.44, 0.0, 0.0, 0.0, system) == pytest.approx(expected, abs=1e-10)
    for armc in ARMCS:
        reference = kn.calculate_houses_cusps(armc, 23.44, 0.0, 0.0, 0.0, "R")
        for system in "PKC":
            assert worst(kn.calculate_houses_cusps(armc, 23.44, 0.0, 0.0, 0.0, system), reference) < 1e-9


def test_reduce_local_angles_matches_erfa(iau2000a):
    # ERFA's IAU 2006/2000A apparent sidereal time (through the equation of the
    # origins, with TT for the precession polynomial) and IAU 2000A nutation.
    erfa = pytest.importorskip("erfa")
    worst_armc = 0.0
    for k, jd_ut in enumerate(np.linspace(2415020.5, 2488069.5, 97)):
        jd_tt = jd_ut + 69.184 / 86400.0
        lat, lon = -60.0 + 120.0 * k / 96, -180.0 + 3.7 * k
        armc, eps, dpsi, mc, asc, vertex, east = kn.reduce_local_angles(jd_ut, jd_tt, lat, lon)
        dpsi_ref, deps_ref = erfa.nut00a(jd_tt, 0.0)
        assert dpsi == pytest.approx(math.degrees(dpsi_ref), abs=1e-10)
        assert eps == pytest.approx(math.degrees(erfa.obl06(jd_tt, 0.0) + deps_ref), abs=1e-10)
        gst = math.degrees(erfa.gst06a(jd_ut, 0.0, jd_tt, 0.0))
        worst_armc = max(worst_armc, wrapped(armc, gst + lon))
        assert (mc, asc, vertex, east) == (kn.mc_from_armc(armc, eps), kn.asc_from_armc(armc, eps, lat),
                                           kn.vertex_from_armc(armc, eps, lat), kn.east_point_from_armc(armc, eps))
        assert armc == (kn.apparent_sidereal_time(jd_ut, dpsi, eps) + lon) % 360.0
    # The equinox-based sum (polynomial in UT centuries, truncated complementary
    # terms) stays within 0.3 mas of ERFA's origin-based value over 1900-2100.
    assert worst_armc < 1e-7


def test_reduce_local_angles_needs_the_nutation_tables():
    code = textwrap.dedent("""\
        import _kelda_native as kn
        try:
            kn.reduce_local_angles(2451545.0, 2451545.0008, 51.5, 0.0)
        except RuntimeError as e:
            print(e)
        """)
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=True).stdout
    assert out.splitlines() == ["Native IERS 2000_R06 nutation tables are not registered"]


# --- Errors -------------------------------------------------------------------

@pytest.mark.parametrize("args, kind, message", [
    ((10.0, 23.44, 45.0, 0.0, 0.0, ""), ValueError, "House system code cannot be empty"),
    ((10.0, 23.44, 45.0, 0.0, 0.0, "p"), ValueError, "Unsupported native house system: p"),
    ((10.0, 23.44, 45.0, 0.0, 0.0, "Xenon"), ValueError, "Unsupported native house system: X"),
    # The message names the whole first character, not the first byte of its encoding.
    ((10.0, 23.44, 45.0, 0.0, 0.0, "\u00e9P"), ValueError, "Unsupported native house system: \u00e9"),
    ((10.0, 23.44, 45.0, 0.0, 0.0, "\U0001f300"), ValueError, "Unsupported native house system: \U0001f300"),
    ((10.0, 23.44, 70.0, 0.0, 0.0, "P"), ValueError, "placidus semi-arc event out of domain"),
    # A Regiomontanus circle whose pole is the ecliptic pole: found by search so
    # that the intersection vector is exactly zero in floating point.
    ((-30.0, 44.68045609643587, 63.68973233155462, 0.0, 0.0, "R"), RuntimeError,
     "Vec3::unit: cannot normalise a zero vector"),
])
def test_house_errors(args, kind, message):
    with pytest.raises(kind) as caught:
        kn.calculate_houses_cusps(*args)
    assert str(caught.value) == message


@pytest.mark.parametrize("lat, shown", [(90.0, "90"), (-90.0, "-90"), (90.5, "90.5"), (-180.0, "-180"),
                                        (math.inf, "inf")])
def test_regiomontanus_is_refused_at_the_poles(lat, shown):
    # At exactly -90 the cusps used to come out 180 degrees from their values at
    # -89.9999999; at a pole every house circle is the horizon.
    for armc in (0.0, 123.0, 300.25):
        with pytest.raises(ValueError) as caught:
            kn.calculate_houses_cusps(armc, 23.44, lat, 0.0, 0.0, "R")
        assert str(caught.value) == (f"Regiomontanus houses require geographic latitude in (-90, 90), got {shown}: "
                                     "at a pole every house circle is the horizon")
    # A NaN latitude still passes on, as for every system (the Midheaven does not depend on it).
    assert math.isnan(kn.calculate_houses_cusps(123.0, 23.44, math.nan, 0.0, 0.0, "R")[0])


def test_regiomontanus_next_to_the_poles_matches_swisseph(swe):
    for armc, lat in itertools.product(ARMCS, (89.9999999, -89.9999999)):
        theirs = swe.houses_armc(armc, lat, 23.44, b"R")[0]
        assert worst(kn.calculate_houses_cusps(armc, 23.44, lat, 0.0, 0.0, "R"), theirs) < 1e-6, (armc, lat)


def test_placidus_domain_by_latitude():
    for armc in ARMCS:
        with pytest.raises(ValueError, match="^placidus semi-arc event out of domain$"):
            kn.calculate_houses_cusps(armc, 23.44, 70.0, 0.0, 0.0, "P")
        with pytest.raises(ValueError, match="^placidus semi-arc event out of domain$"):
            kn.calculate_houses_cusps(armc, 23.44, -70.0, 0.0, 0.0, "P")
        assert len(kn.calculate_houses_cusps(armc, 23.44, 60.0, 0.0, 0.0, "P")) == 12


# --- Edge cases ---------------------------------------------------------------

def test_single_angle_edge_cases():
    assert kn.asc_from_armc(0.0, 23.44, 0.0) == 90.0
    assert kn.vertex_from_armc(123.0, 23.44, 0.0) == 0.0
    assert kn.vertex_from_armc(123.0, 23.44, 5e-8) == 0.0  # |sin lat| < 1e-9
    # Both intersections near the meridian: the choice goes by the side of the
    # meridian (right ascension), although the other point's longitude is
    # nearer to A + 90 (or A - 90). Values from pyswisseph.
    assert kn.asc_from_armc(78.1, 24.5, -66.0) == pytest.approx(258.7514886281851, abs=1e-9)
    assert kn.vertex_from_armc(15.25, 22.0, 6.0) == pytest.approx(16.202563026739085, abs=1e-9)


def test_system_selected_by_first_character():
    assert kn.calculate_houses_cusps(33.0, 23.44, 51.5, 0.0, 0.0, "Placidus") == \
        kn.calculate_houses_cusps(33.0, 23.44, 51.5, 0.0, 0.0, "P")


def test_which_arguments_each_system_reads():
    a, b = (33.0, 23.44, 51.5, 100.0, 10.0), (200.0, 20.0, -30.0, 100.0, 10.0)
    for system in "EW":
        assert kn.calculate_houses_cusps(*a, system) == kn.calculate_houses_cusps(*b, system)
    assert kn.calculate_houses_cusps(*a, "O") == kn.calculate_houses_cusps(*b, "O")
    assert kn.calculate_houses_cusps(*a, "O") != kn.calculate_houses_cusps(*a[:4], 20.0, "O")
    for system in "PKRC":
        assert kn.calculate_houses_cusps(*a, system) == kn.calculate_houses_cusps(*a[:3], 0.0, 0.0, system)
    assert kn.calculate_houses_cusps(*a, "W") == [(90.0 + 30.0 * k) % 360.0 for k in range(12)]
    assert kn.calculate_houses_cusps(*a, "E") == [(100.0 + 30.0 * k) % 360.0 for k in range(12)]


def test_porphyry_trisects_each_quadrant_from_the_given_angles():
    cusps = kn.calculate_houses_cusps(0.0, 0.0, 0.0, 100.0, 10.0, "O")
    assert cusps == pytest.approx([100, 130, 160, 190, 220, 250, 280, 310, 340, 10, 40, 70])


def test_regiomontanus_and_campanus_turn_a_midheaven_below_the_horizon():
    # At 75 degrees north the Midheaven degree 250 (declination about -22) culminates
    # below the horizon: these two systems take the opposite point.
    armc, eps, lat = 250.0, 23.44, 75.0
    mc = kn.mc_from_armc(armc, eps)
    dec = math.asin(math.sin(math.radians(eps)) * math.sin(math.radians(mc)))
    assert math.cos(dec - math.radians(lat)) < 0
    for system in "RC":
        cusps = kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, system)
        assert cusps[9] == pytest.approx((mc + 180.0) % 360.0, abs=1e-12)
        assert cusps[3] == pytest.approx(mc, abs=1e-12)
    # Koch, which never turns the Midheaven, is undefined this far north.
    with pytest.raises(ValueError, match="^koch semi-arc event out of domain$"):
        kn.calculate_houses_cusps(armc, eps, lat, 0.0, 0.0, "K")


def test_non_finite_input_gives_nan():
    for system in "PKRCEOW":
        assert all(math.isnan(c) for c in kn.calculate_houses_cusps(math.nan, 23.44, 45.0, math.nan, math.nan, system))
    assert math.isnan(kn.mc_from_armc(math.inf, 23.44))
    assert math.isnan(kn.asc_from_armc(10.0, 23.44, math.nan))


# --- Primary directions: geometry against an independent construction ---------

def speculum(ra, dec, armc, lat, name=""):
    """A speculum entry as a caller prepares it: hour angle, semi-arcs and flags."""
    ha = (armc - ra + 180.0) % 360.0 - 180.0
    q = -math.tan(math.radians(lat)) * math.tan(math.radians(dec))
    dsa = math.degrees(math.acos(max(-1.0, min(1.0, q))))
    upper = abs(ha) <= dsa
    f = ha / dsa if upper else math.copysign(1.0 + (abs(ha) - dsa) / (180.0 - dsa), ha)
    return kn.NativeSpeculumPoint(name, 0.0, 0.0, ra, dec, ha, dsa, 180.0 - dsa, upper, f, ha < 0)


def hour_frame(ha, dec):
    """Unit vector in the frame x: upper meridian on the equator, y: east point, z: north pole."""
    h, d = math.radians(ha), math.radians(dec)
    return np.array([math.cos(d) * math.cos(h), -math.cos(d) * math.sin(h), math.sin(d)])


def position_circle_pole(ha, dec, lat):
    """Pole of the great circle through the north and south points of the horizon and the point."""
    p = math.radians(lat)
    north_point = np.array([-math.sin(p), 0.0, math.cos(p)])
    n = np.cross(north_point, hour_frame(ha, dec))
    return n / np.linalg.norm(n)


def random_speculum_pairs(count):
    for _ in range(count):
        lat = rng.uniform(-60, 60)
        armc = rng.uniform(0, 360)
        sig = speculum(rng.uniform(0, 360), rng.uniform(-25, 25), armc, lat)
        prom = speculum(rng.uniform(0, 360), rng.uniform(-25, 25), armc, lat)
        yield lat, armc, sig, prom


def test_regiomontanus_pole_is_the_pole_height_of_the_position_circle():
    for lat, _, sig, _ in random_speculum_pairs(300):
        n = position_circle_pole(sig.ha, sig.dec, lat)
        pole = kn.regiomontanus_pole_height(sig.dec, sig.ha, lat)
        assert math.sin(math.radians(abs(pole))) == pytest.approx(abs(n[2]), abs=1e-12)
        assert pole * lat >= 0


def test_regiomontanus_direct_arc_brings_the_promissor_onto_the_position_circle():
    checked = 0
    for lat, _, sig, prom in random_speculum_pairs(400):
        try:
            direct, converse = kn.compute_under_pole_pair_arcs(sig, prom, lat, "R")
        except ValueError:
            continue  # circumpolar under the significator's pole
        n = position_circle_pole(sig.ha, sig.dec, lat)
        assert abs(n @ hour_frame(prom.ha + direct, prom.dec)) < 1e-10
        n = position_circle_pole(prom.ha, prom.dec, lat)
        assert abs(n @ hour_frame(sig.ha + converse, sig.dec)) < 1e-10
        checked += 1
    assert checked > 300


def test_oblique_ascension_of_a_rising_star_is_the_ascendant_ascension():
    # A star on the eastern horizon (altitude 0 by ERFA's hour-angle to
    # horizon transform) has oblique ascension ARMC + 90 under the latitude.
    erfa = pytest.importorskip("erfa")
    for _ in range(50):
        lat, ra, dec = rng.uniform(-60, 60), rng.uniform(0, 360), rng.uniform(-25, 25)
        h = math.acos(-math.tan(math.radians(lat)) * math.tan(math.radians(dec)))
        _, altitude = erfa.hd2ae(-h, math.radians(dec), math.radians(lat))
        assert abs(altitude) < 1e-12
        armc = ra - math.degrees(h)
        assert wrapped(kn.under_pole_w(ra, dec, lat, True), armc + 90.0) < 1e-9
        # Setting on the western horizon: oblique descension is ARMC - 90.
        assert wrapped(kn.under_pole_w(ra, dec, lat, False), ra + math.degrees(h) - 90.0) < 1e-9


def test_placidian_arc_brings_the_promissor_to_the_significators_fraction():
    # Turning the sky by the direct arc puts the promissor at the significator's
    # fraction of its own semi-arcs, as the speculum helper measures it afresh.
    checked = 0
    for lat, armc, sig, prom in random_speculum_pairs(200):
        direct, converse = kn.compute_placidian_pair_arcs(sig, prom)
        moved = speculum(prom.ra - direct, prom.dec, armc, lat)
        if max(abs(sig.f), abs(prom.f)) < 1.999:  # +2 and -2 are the same lower meridian
            assert moved.f == pytest.approx(sig.f, abs=1e-9)
            assert speculum(sig.ra - converse, sig.dec, armc, lat).f == pytest.approx(prom.f, abs=1e-9)
            checked += 1
        assert direct == kn.placidian_mundane_arc(sig.f, prom.ha, prom.dsa, prom.nsa)
    assert checked > 150


# --- Primary directions: errors -------------------------------------------------

POLE_LAT = "Campanus-Regiomontanus geometry requires geographic latitude in (-90, 90)"
POLE_COORDS = "Campanus-Regiomontanus geometry requires finite equatorial coordinates"
SINGULAR = "Campanus-Regiomontanus house circle is singular at the horizon axis"
TOPO_LAT = "Topocentric pole requires geographic latitude in (-90, 90)"
TOPO_COORDS = "Topocentric pole requires finite equatorial coordinates"
TOPO_ARC = "Topocentric pole requires a non-zero semi-arc"
W_COORDS = "Oblique ascension under pole requires finite coordinates"
W_FINITE = "Oblique ascension under pole requires a finite spherical argument"
W_NONE = "Oblique ascension under pole has no real spherical solution"


@pytest.mark.parametrize("call, message", [
    (lambda: kn.campanus_regio_sin_zenith_distance(10, 20, 90.0), POLE_LAT),
    (lambda: kn.campanus_regio_sin_zenith_distance(10, 20, -90.0), POLE_LAT),
    (lambda: kn.campanus_regio_sin_zenith_distance(10, 20, math.nan), POLE_LAT),
    (lambda: kn.campanus_regio_sin_zenith_distance(math.inf, 20, 45), POLE_COORDS),
    (lambda: kn.campanus_regio_sin_zenith_distance(10, math.nan, 45), POLE_COORDS),
    (lambda: kn.campanus_regio_sin_zenith_distance(-45, 0, 45), SINGULAR),
    (lambda: kn.regiomontanus_pole_height(10, 20, 95.0), POLE_LAT),
    (lambda: kn.regiomontanus_pole_height(-45, 0, 45), SINGULAR),
    (lambda: kn.topocentric_pole_height(10, 80, 100, True, math.inf), TOPO_LAT),
    (lambda: kn.topocentric_pole_height(math.nan, 80, 100, True, 45), TOPO_COORDS),
    (lambda: kn.topocentric_pole_height(10, 0.0, 100, True, 45), TOPO_ARC),
    (lambda: kn.topocentric_pole_height(10, 80, 1e-10, False, 45), TOPO_ARC),
    (lambda: kn.under_pole_w(math.nan, 10, 20, True), W_COORDS),
    (lambda: kn.under_pole_w(10, 10, math.inf, True), W_COORDS),
    (lambda: kn.under_pole_w(10, 90, 45, True), W_NONE),  # tan 90 degrees is huge, not infinite
    (lambda: kn.under_pole_w(10, 60, 60, False), W_NONE),
    (lambda: kn.under_pole_arc_native(10, 80, True, 20, 10, 45), W_NONE),
    (lambda: kn.regiomontanus_under_pole_arc(10, 10, 0, True, 20, 10, 90), POLE_LAT),
    (lambda: kn.topocentric_under_pole_arc(10, 10, 5, 0, 100, True, True, 20, 10, 45), TOPO_ARC),
    (lambda: kn.compute_under_pole_pair_arcs(None, None, 45, ""), "Primary direction method code cannot be empty"),
    (lambda: kn.compute_under_pole_pair_arcs(kn.NativeSpeculumPoint(), kn.NativeSpeculumPoint(), 45, "x"),
     "Unknown under-pole method code: x"),
    (lambda: kn.compute_under_pole_pair_arcs(kn.NativeSpeculumPoint(), kn.NativeSpeculumPoint(), 45, "\u00e9"),
     "Unknown under-pole method code: \u00e9"),
    (lambda: kn.compute_under_pole_arcs_matrix([], 45, ""), "Primary direction method code cannot be empty"),
])
def test_primary_direction_errors(call, message):
    with pytest.raises(ValueError) as caught:
        call()
    assert str(caught.value) == message


# --- Primary directions: edge cases ---------------------------------------------

def test_primitive_values():
    assert kn.under_pole_w(123.0, 0.0, 40.0, True) == 123.0
    assert kn.under_pole_w(-237.0, 0.0, 40.0, False) == 123.0
    assert kn.placidian_required_ha(1.5, 80, 100) == 130
    assert kn.placidian_required_ha(-1.5, 80, 100) == -130
    assert kn.placidian_required_ha(0.5, 80, 100) == 40
    assert kn.campanus_regio_sin_zenith_distance(90, 0, 0) == 1.0
    assert kn.campanus_regio_sin_zenith_distance(0, 90, 30) == 1.0  # the prime vertical
    assert kn.regiomontanus_pole_height(0, 90, 30) == pytest.approx(30.0)
    assert kn.topocentric_pole_height(-40, 80, 100, True, 45) == pytest.approx(math.degrees(math.atan(0.5)))
    assert kn.topocentric_pole_height(150, 80, 100, False, 45) == pytest.approx(math.degrees(math.atan(0.3)))


def test_method_codes_c_m_r_agree():
    for lat, _, sig, prom in random_speculum_pairs(30):
        try:
            r = kn.compute_under_pole_pair_arcs(sig, prom, lat, "R")
        except ValueError:
            continue
        assert kn.compute_under_pole_pair_arcs(sig, prom, lat, "M") == r
        assert kn.compute_under_pole_pair_arcs(sig, prom, lat, "Campanus") == r
        direct = kn.regiomontanus_under_pole_arc(sig.ra, sig.dec, sig.ha, sig.is_eastern, prom.ra, prom.dec, lat)
        assert direct == r[0]


def test_topocentric_pair_uses_each_points_pole():
    for lat, _, sig, prom in random_speculum_pairs(30):
        try:
            direct, converse = kn.compute_under_pole_pair_arcs(sig, prom, lat, "T")
        except ValueError:
            continue
        assert direct == kn.topocentric_under_pole_arc(
            sig.ra, sig.dec, sig.ha, sig.dsa, sig.nsa, sig.upper, sig.is_eastern, prom.ra, prom.dec, lat)
        assert converse == kn.topocentric_under_pole_arc(
            prom.ra, prom.dec, prom.ha, prom.dsa, prom.nsa, prom.upper, prom.is_eastern, sig.ra, sig.dec, lat)


@pytest.mark.parametrize("mode, exchanged", [("T", True), ("", True), ("X", True), ("N", False), ("nope", False)])
def test_placidian_converse_modes(mode, exchanged):
    sig = kn.NativeSpeculumPoint(ha=-30, dsa=100, nsa=80, f=-0.3)
    prom = kn.NativeSpeculumPoint(ha=50, dsa=70, nsa=110, f=0.7)
    direct, converse = kn.compute_placidian_pair_arcs(sig, prom, mode)
    assert direct == kn.placidian_mundane_arc(-0.3, 50, 70, 110)
    expected = kn.placidian_mundane_arc(0.7, -30, 100, 80) if exchanged else (360.0 - direct) % 360.0
    assert converse == expected
    assert kn.compute_placidian_pair_arcs(sig, prom) == kn.compute_placidian_pair_arcs(sig, prom, "T")


def test_speculum_point_fields():
    p = kn.NativeSpeculumPoint()
    assert (p.name, p.lon, p.lat, p.ra, p.dec, p.ha, p.dsa, p.nsa, p.upper, p.f, p.is_eastern) == \
        ("", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, True, 0.0, False)
    q = kn.NativeSpeculumPoint("Sun", 1, 2, 3, 4, 5, 6, 7, False, 8, True)
    assert (q.name, q.lon, q.lat, q.ra, q.dec, q.ha, q.dsa, q.nsa, q.upper, q.f, q.is_eastern) == \
        ("Sun", 1, 2, 3, 4, 5, 6, 7, False, 8, True)
    q.name, q.ra, q.is_eastern = "Moon", 99.5, False
    assert (q.name, q.ra, q.is_eastern) == ("Moon", 99.5, False)
    assert kn.NativeSpeculumPoint(dec=-91.0, f=7.0).dec == -91.0  # stored unchecked


def plain(**fields):
    return types.SimpleNamespace(**fields)


def test_plain_objects_are_read_by_attribute():
    full = dict(ra=40.0, dec=10.0, ha=-20.0, dsa=100.0, nsa=80.0, upper=True, f=-0.2, is_eastern=True)
    other = kn.NativeSpeculumPoint(ra=200.0, dec=-5.0, ha=30.0, dsa=85.0, nsa=95.0, f=0.35)
    as_point = kn.NativeSpeculumPoint(**full)
    for method in "RT":
        assert kn.compute_under_pole_pair_arcs(plain(**full), other, 45.0, method) == \
            kn.compute_under_pole_pair_arcs(as_point, other, 45.0, method)
    assert kn.compute_placidian_pair_arcs(plain(**full), other) == kn.compute_placidian_pair_arcs(as_point, other)
    # Optional attributes: None or absent reads as 0.0 (dsa, nsa, f), True (upper).
    sparse = plain(ra=40.0, dec=10.0, ha=-20.0, dsa=None, f=None, upper=None)
    assert kn.compute_placidian_pair_arcs(sparse, other) == \
        kn.compute_placidian_pair_arcs(kn.NativeSpeculumPoint(ra=40.0, dec=10.0, ha=-20.0, is_eastern=True), other)


@pytest.mark.parametrize("ha, is_eastern", [(-10.0, True), (10.0, False)])
def test_missing_eastern_flag_follows_the_hour_angle(ha, is_eastern):
    other = kn.NativeSpeculumPoint(ra=200.0, dec=-5.0, ha=30.0)
    expected = kn.compute_under_pole_pair_arcs(
        kn.NativeSpeculumPoint(ra=40.0, dec=10.0, ha=ha, is_eastern=is_eastern), other, 45.0, "R")
    assert kn.compute_under_pole_pair_arcs(plain(ra=40.0, dec=10.0, ha=ha), other, 45.0, "R") == expected
    # An explicit None is a false flag, not a missing one.
    west = kn.compute_under_pole_pair_arcs(
        kn.NativeSpeculumPoint(ra=40.0, dec=10.0, ha=ha, is_eastern=False), other, 45.0, "R")
    assert kn.compute_under_pole_pair_arcs(plain(ra=40.0, dec=10.0, ha=ha, is_eastern=None), other, 45.0, "R") == west


@pytest.mark.parametrize("bad, kind", [
    (plain(dec=1.0, ha=2.0), AttributeError),
    (plain(ra=1.0, dec=1.0), AttributeError),
    (plain(ra="east", dec=1.0, ha=2.0), RuntimeError),
    (plain(name=7, ra=1.0, dec=1.0, ha=2.0), RuntimeError),
])
def test_unreadable_points(bad, kind):
    good = kn.NativeSpeculumPoint()
    with pytest.raises(kind):
        kn.compute_placidian_pair_arcs(bad, good)
    with pytest.raises(kind):
        kn.compute_placidian_arcs_matrix([good, bad, good])
    with pytest.raises(kind):
        kn.compute_under_pole_arcs_matrix([good, bad], 45.0, "R")


# --- Matrices against the pair functions ---------------------------------------

def random_speculum(n, lat=48.0):
    armc = 77.0
    return [speculum(rng.uniform(0, 360), rng.uniform(-30, 30), armc, lat, f"p{i}") for i in range(n)]


def matrix_from_pairs(pair, points):
    return [[(0.0, 0.0) if i == j else pair(s, p) for j, p in enumerate(points)] for i, s in enumerate(points)]


@pytest.mark.concurrency
@pytest.mark.parametrize("n", [0, 1, 4, 5, 200])
def test_matrices_equal_the_pair_functions(n):
    points = random_speculum(n)
    for method in ("R", "T", "C"):
        expected = matrix_from_pairs(lambda s, p: kn.compute_under_pole_pair_arcs(s, p, 48.0, method), points)
        assert kn.compute_under_pole_arcs_matrix(points, 48.0, method) == expected
    for mode in ("T", "N"):
        expected = matrix_from_pairs(lambda s, p: kn.compute_placidian_pair_arcs(s, p, mode), points)
        assert kn.compute_placidian_arcs_matrix(points, mode) == expected
    assert kn.compute_placidian_arcs_matrix(points) == kn.compute_placidian_arcs_matrix(points, "T")


def test_matrices_of_plain_objects_and_tuples():
    points = random_speculum(7)
    objects = tuple(plain(name=p.name, ra=p.ra, dec=p.dec, ha=p.ha, dsa=p.dsa, nsa=p.nsa, upper=p.upper, f=p.f,
                          is_eastern=p.is_eastern) for p in points)
    assert kn.compute_under_pole_arcs_matrix(objects, 48.0, "T") == kn.compute_under_pole_arcs_matrix(points, 48.0, "T")
    assert kn.compute_placidian_arcs_matrix(objects, "N") == kn.compute_placidian_arcs_matrix(points, "N")


def test_small_matrices_never_check_method_or_latitude():
    point = kn.NativeSpeculumPoint(ra=1.0, dec=2.0, ha=3.0)
    assert kn.compute_under_pole_arcs_matrix([], 95.0, "?") == []
    assert kn.compute_under_pole_arcs_matrix([point], 95.0, "?") == [[(0.0, 0.0)]]
    assert kn.compute_placidian_arcs_matrix([]) == []
    with pytest.raises(ValueError, match="^Unknown under-pole method code: [?]$"):
        kn.compute_under_pole_arcs_matrix([point, point], 45.0, "?")


def first_pair_failure(points, lat, method):
    """The exception a row-major loop over the pair function meets first."""
    for i, s in enumerate(points):
        for j, p in enumerate(points):
            if i != j:
                try:
                    kn.compute_under_pole_pair_arcs(s, p, lat, method)
                except ValueError as error:
                    return str(error)
    return None


def bad_point(kind):
    if kind == "singular":  # on the horizon's south point at 45 degrees north
        return kn.NativeSpeculumPoint(ra=10.0, dec=-45.0, ha=0.0, dsa=90.0, nsa=90.0)
    if kind == "nan_ha":
        return kn.NativeSpeculumPoint(ra=10.0, dec=5.0, ha=math.nan, dsa=90.0, nsa=90.0)
    if kind == "no_arc":
        return kn.NativeSpeculumPoint(ra=10.0, dec=5.0, ha=20.0, dsa=0.0, nsa=90.0)
    if kind == "circumpolar":
        return kn.NativeSpeculumPoint(ra=10.0, dec=80.0, ha=20.0, dsa=150.0, nsa=30.0)
    raise AssertionError(kind)


@pytest.mark.concurrency
@pytest.mark.parametrize("n", [5, 200])
@pytest.mark.parametrize("method, placements", [
    ("R", {3: "singular"}),
    ("R", {1: "nan_ha", 150: "singular"}),
    ("R", {150: "nan_ha", 1: "singular"}),
    ("R", {0: "circumpolar"}),
    ("T", {2: "no_arc", 4: "nan_ha"}),
    ("T", {4: "no_arc", 2: "nan_ha"}),
    ("T", {199: "no_arc"}),
    ("C", {4: "circumpolar", 190: "nan_ha"}),
])
def test_matrix_reports_the_first_failing_pair(n, method, placements):
    points = random_speculum(n, lat=45.0)
    for index, kind in placements.items():
        if index < n:
            points[index] = bad_point(kind)
    expected = first_pair_failure(points, 45.0, method)
    if expected is None:
        assert kn.compute_under_pole_arcs_matrix(points, 45.0, method) is not None
        return
    for _ in range(3):  # thread timing must not change the answer
        with pytest.raises(ValueError) as caught:
            kn.compute_under_pole_arcs_matrix(points, 45.0, method)
        assert str(caught.value) == expected


def test_latitude_is_checked_pair_by_pair():
    points = random_speculum(6)
    with pytest.raises(ValueError, match=f"^{re.escape(POLE_LAT)}$"):
        kn.compute_under_pole_arcs_matrix(points, 90.0, "R")
    with pytest.raises(ValueError, match=f"^{re.escape(TOPO_LAT)}$"):
        kn.compute_under_pole_arcs_matrix(points, -91.0, "T")
