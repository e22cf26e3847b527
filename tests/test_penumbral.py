import math

import pytest

import _kelda_native as kn

A2 = 40680631.59076899  # WGS-84 a^2, km^2
B2 = 40408299.98466144  # WGS-84 b^2, km^2
TWO_PI = 2.0 * math.pi
R_SUN_KM = 696000.0
R_MOON_KM = 1737.4
ARCSEC = math.pi / 648000.0


def wrapped_distance(a, b):
    """Distance between two azimuths around the circle."""
    d = (a - b) % TWO_PI
    return min(d, TWO_PI - d)


def clearance(row, x):
    p, d = row[0:3], row[3:6]
    t = sum((x[i] - p[i]) * d[i] for i in range(3))
    r = [x[i] - p[i] - t * d[i] for i in range(3)]
    return row[6] + row[7] * t - math.sqrt(sum(c * c for c in r))


def cylinder(y0=0.0, z0=0.0, k1=2000.0, k2=0.0, c=-384400.0):
    """A cone along +x (the Moon at negative x) through (0, y0, z0); azimuth 0 points to +y."""
    return [0.0, y0, z0, 1.0, 0.0, 0.0, k1, k2, c, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]


# --- The 2024 April 8 eclipse from DE421 and ERFA's Earth rotation -----------

@pytest.fixture(scope="module")
def eclipse(de421_path):
    np = pytest.importorskip("numpy")
    erfa = pytest.importorskip("erfa")
    api = pytest.importorskip("skyfield.api")
    eph = api.load(str(de421_path))
    ts = api.load.timescale(builtin=True)
    earth, sun, moon = eph["earth"], eph["sun"], eph["moon"]

    def geometry(t, plane_point_at_moon=False):
        """Geocentric Sun and Moon in ITRF (km) and the full shadow row of the penumbral cone,
        described from the axis point nearest the geocentre (on the fundamental plane) or
        from the Moon's centre."""
        to_itrf = erfa.c2t06a(t.whole, t.tt_fraction, t.whole, t.ut1_fraction, 0.0, 0.0)
        s = to_itrf @ earth.at(t).observe(sun).position.km
        m = to_itrf @ earth.at(t).observe(moon).position.km
        dist = np.linalg.norm(m - s)
        axis = (m - s) / dist
        sin_f = (R_SUN_KM + R_MOON_KM) / dist
        tan_f = sin_f / math.sqrt(1.0 - sin_f * sin_f)
        p = m if plane_point_at_moon else m - (m @ axis) * axis
        c = float((m - p) @ axis)
        vertex = c - R_MOON_KM / sin_f  # the penumbral cone's apex, between Sun and Moon
        e1 = np.cross([0.0, 0.0, 1.0], axis)
        e1 /= np.linalg.norm(e1)
        e2 = np.cross(axis, e1)
        row = [*map(float, p), *map(float, axis), -vertex * tan_f, tan_f, c, *map(float, e1), *map(float, e2)]
        return s, m, row

    def at(hour, minute, second=0.0):
        return ts.utc(2024, 4, 8, hour, minute, second)

    def topocentric_gap(lat_deg, lon_deg, t):
        """Sun-Moon separation minus the sum of their radii seen from a ground site (radians):
        zero on the penumbral edge."""
        here = (earth + api.wgs84.latlon(lat_deg, lon_deg)).at(t)
        sp, mp = here.observe(sun).apparent(), here.observe(moon).apparent()
        return (sp.separation_from(mp).radians - math.asin(R_SUN_KM / sp.distance().km)
                - math.asin(R_MOON_KM / mp.distance().km))

    class Eclipse:
        pass

    e = Eclipse()
    e.np, e.erfa, e.geometry, e.at, e.topocentric_gap = np, erfa, geometry, at, topocentric_gap
    return e


# Mid-eclipse (the whole penumbral cone on the ground) and partial cones on either side.
EPOCHS = [(16, 30), (17, 0), (18, 17), (19, 30), (20, 30)]


@pytest.mark.parametrize("hour,minute", EPOCHS)
def test_envelope_candidates_lie_on_the_penumbral_limit(eclipse, hour, minute):
    np, erfa = eclipse.np, eclipse.erfa
    sun, moon, row = eclipse.geometry(eclipse.at(hour, minute))
    before = eclipse.geometry(eclipse.at(hour, minute - 1))[2][:8]
    after = eclipse.geometry(eclipse.at(hour, minute + 1))[2][:8]
    lo, hi, whole = kn.penumbral_lawful_azimuth_interval(row)
    assert lo < hi and whole == (1.0 if (hour, minute) == (18, 17) else 0.0)

    found = kn.penumbral_envelope_candidates(row, before, after)
    assert [c.azimuth_rad for c in found] == sorted(c.azimuth_rad for c in found)
    for c in found:
        x = np.array(c.xyz_itrf_km)
        assert 0.0 <= c.azimuth_rad < TWO_PI
        assert -180.0 <= c.longitude_deg < 180.0
        assert c.signed_half_chord_sq_km2 >= -1e-6
        # On the ellipsoid, with ERFA's geodetic latitude and longitude.
        assert abs((x[0] ** 2 + x[1] ** 2) / A2 + x[2] ** 2 / B2 - 1.0) <= 1e-9
        elong, phi, height = erfa.gc2gde(6378.137, 1.0 / 298.257223563, x)
        assert abs(height) < 1e-8
        assert math.degrees(phi) == pytest.approx(c.latitude_deg, abs=1e-9)
        assert math.degrees(elong) == pytest.approx(c.longitude_deg, abs=1e-9)
        # On the cone's edge, where the neighbouring cones give the same clearance.
        assert abs(clearance(row, x)) < 1e-8
        assert abs(clearance(after, x) - clearance(before, x)) < 1e-8
        # The edge is the internal tangent of the Sun and the Moon.
        to_sun, to_moon = sun - x, moon - x
        dsun, dmoon = np.linalg.norm(to_sun), np.linalg.norm(to_moon)
        angle = math.acos(to_sun @ to_moon / (dsun * dmoon))
        assert angle == pytest.approx(math.asin(R_SUN_KM / dsun) + math.asin(R_MOON_KM / dmoon), abs=1e-12)


def independent_limits(np, row, before, after):
    """The limit points of a row's edge found without the module: the edge's ground points
    (the near crossing of each generator with the ellipsoid) at which the neighbouring
    cones' clearances agree, from sign changes on a 0.005-degree azimuth grid, refined
    towards the ends of the arc that reaches the ground, each solved by brentq."""
    brentq = pytest.importorskip("scipy.optimize").brentq
    p, d, e1, e2 = (np.array(row[i:i + 3]) for i in (0, 3, 9, 12))
    scale = np.array([1.0 / A2, 1.0 / A2, 1.0 / B2])

    def ground(theta):
        u = np.cos(theta)[:, None] * e1 + np.sin(theta)[:, None] * e2
        q, g = p + row[6] * u, d + row[7] * u
        a, b, c = (g * g * scale).sum(1), (q * g * scale).sum(1), (q * q * scale).sum(1) - 1.0
        disc = b * b - a * c
        s = (-b - np.sqrt(np.where(disc >= 0.0, disc, np.nan))) / a
        return q + s[:, None] * g

    def clearance_of(cone, x):
        rel = x - np.array(cone[0:3])
        t = rel @ np.array(cone[3:6])
        return cone[6] + cone[7] * t - np.linalg.norm(rel - t[:, None] * np.array(cone[3:6]), axis=1)

    def f(theta):
        x = ground(np.atleast_1d(theta))
        return clearance_of(after, x) - clearance_of(before, x)

    grid = np.linspace(0.0, TWO_PI, 72001)
    reaches = np.isfinite(f(grid))
    probes = [grid]
    for i in np.nonzero(reaches[:-1] != reaches[1:])[0]:
        inside, outside = (grid[i], grid[i + 1]) if reaches[i] else (grid[i + 1], grid[i])
        for _ in range(60):
            mid = 0.5 * (inside + outside)
            inside, outside = (mid, outside) if np.isfinite(f(mid)[0]) else (inside, mid)
        probes.append(inside - np.sign(outside - inside) * np.append(np.geomspace(1e-3, 1e-13, 60), 0.0))
    theta = np.sort(np.concatenate(probes))
    v = f(theta)
    crossings = np.nonzero(np.isfinite(v[:-1]) & np.isfinite(v[1:]) & (v[:-1] * v[1:] < 0.0))[0]
    return [ground(np.array([brentq(lambda t: f(t)[0], theta[i], theta[i + 1], xtol=1e-15)]))[0]
            for i in crossings]


@pytest.mark.parametrize("when,limits", [
    ((15, 45), 0),  # just after first contact: the cone's edge sweeps no limit yet
    ((16, 31, 30), 2),
    ((16, 40), 1),
    ((18, 17), 2),  # the whole cone on the ground
    ((19, 4, 40), 3),
    ((19, 30), 1),
    ((20, 30), 0),
])
def test_plane_point_along_the_axis_does_not_change_the_candidates(eclipse, when, limits):
    """A row may describe its cone from any point of the axis; from the Moon's centre the
    ground algebra cancels terms of (384,000 km)^2, and the partial cones used to fail.
    Both descriptions give the limit points found independently, none at all included."""
    np = eclipse.np
    hour, minute, *second = when
    times = [eclipse.at(hour, minute + d, *second) for d in (0, -1, 1)]
    found = {}
    for at_moon in (False, True):
        row, before, after = (eclipse.geometry(t, plane_point_at_moon=at_moon)[2] for t in times)
        if at_moon:
            assert row[8] == 0.0 and np.linalg.norm(np.subtract(row[:3], eclipse.geometry(times[0])[1])) < 1e-6
        found[at_moon] = (row, before[:8], after[:8], kn.penumbral_envelope_candidates(row, before[:8], after[:8]))
    (row0, before0, after0, ours), (row1, before1, after1, theirs) = found[False], found[True]
    assert len(ours) == len(theirs) == limits
    expected = independent_limits(np, row0, before0, after0)
    assert len(expected) == limits
    for a, b, x_ref in zip(ours, theirs, expected):
        assert np.linalg.norm(np.subtract(a.xyz_itrf_km, b.xyz_itrf_km)) < 1e-6
        assert np.linalg.norm(b.xyz_itrf_km - x_ref) < 1e-6
        assert a.azimuth_rad == pytest.approx(b.azimuth_rad, abs=1e-12)
        assert a.signed_half_chord_sq_km2 == pytest.approx(b.signed_half_chord_sq_km2, rel=1e-9)
        x = np.array(b.xyz_itrf_km)
        assert abs(clearance(row1, x)) < 1e-8
        assert abs(clearance(after1, x) - clearance(before1, x)) < 1e-8
    # A partial arc's ends are sharp roots; the whole circle starts at the flat maximum of
    # the chord, placed only to about the square root of the rounding.
    lawful = [kn.penumbral_lawful_azimuth_interval(r) for r in (row0, row1)]
    assert lawful[0][2] == lawful[1][2]
    assert lawful[0][:2] == pytest.approx(lawful[1][:2], abs=1e-6 if lawful[0][2] else 1e-10)


def test_mid_eclipse_limits_seen_by_skyfield(eclipse):
    """At a limit point the Sun and Moon just touch, and only for that instant."""
    _, _, row = eclipse.geometry(eclipse.at(18, 17))
    before = eclipse.geometry(eclipse.at(18, 16))[2][:8]
    after = eclipse.geometry(eclipse.at(18, 18))[2][:8]
    found = kn.penumbral_envelope_candidates(row, before, after)
    # The northern limit over the north-east Pacific, the southern limit near north-west South America.
    north, south = found
    assert north.latitude_deg > 45.0 and south.latitude_deg < 10.0
    assert all(-150.0 < c.longitude_deg < -75.0 for c in found)
    for c in found:
        gap = [eclipse.topocentric_gap(c.latitude_deg, c.longitude_deg, eclipse.at(18, 17 + d)) for d in (-5, 0, 5)]
        assert abs(gap[1]) < 1.0 * ARCSEC
        assert gap[0] > gap[1] + 2.0 * ARCSEC and gap[2] > gap[1] + 2.0 * ARCSEC


def test_penumbra_before_first_contact_misses_the_earth(eclipse):
    _, _, row = eclipse.geometry(eclipse.at(15, 30))
    with pytest.raises(ArithmeticError, match="^penumbral cone has no strict WGS-84 intersection$"):
        kn.penumbral_lawful_azimuth_interval(row)


@pytest.mark.parametrize("witness", [(18, 20, 30.0), (18, 25, 0.0)], ids=["between", "stored"])
def test_clearance_scan_peaks_at_dallas_maximum_eclipse(eclipse, witness):
    """Maximum eclipse in Dallas on 2024 April 8 was at 18:42:38 UT."""
    site = eclipse.np.array(eclipse.erfa.gd2gc(1, math.radians(-96.797), math.radians(32.7767), 140.0)) / 1000.0
    epochs = [eclipse.at(18, m) for m in range(0, 91)]
    scanner = kn.PenumbralClearanceScanner([t.tt for t in epochs], [eclipse.geometry(t)[2][:8] for t in epochs])
    assert scanner.size == 91
    w = eclipse.at(*witness)
    scan = scanner.scan(site.tolist(), w.tt, eclipse.geometry(w)[2][:8])
    [(prev, mid, nxt)] = scan.local_maximum_brackets
    assert prev < mid < nxt
    assert abs(mid - eclipse.at(18, 42, 38.0).tt) * 86400.0 <= 60.0
    # Dallas lay in the path of totality, close to the axis: deep inside the penumbra.
    _, _, row = eclipse.geometry(eclipse.at(18, 42, 38.0))
    assert scan.sampled_maximum == pytest.approx(clearance(row, site), abs=50.0)
    assert scan.sampled_maximum > 3000.0


# --- Synthetic cones with known answers ---------------------------------------

@pytest.mark.parametrize("k2", [0.0, 0.0046])
def test_cone_inside_the_silhouette_is_lawful_all_round(k2):
    row = cylinder(k1=2000.0, k2=k2)
    lo, hi, whole = kn.penumbral_lawful_azimuth_interval(row)
    assert whole == 1.0
    assert hi - lo == pytest.approx(TWO_PI, abs=1e-15)
    # The longest chords run through the equatorial bulge: azimuths 0 and pi tie, the first wins.
    assert wrapped_distance(lo, 0.0) < 1e-6


@pytest.mark.parametrize("k2", [0.0, 0.0046])
def test_cone_moving_sideways_touches_its_track_at_right_angles(k2):
    """Shifting the cone along +y sweeps a band whose edges are the generators pointing to +-z."""
    k1 = 2000.0
    row = cylinder(k1=k1, k2=k2)
    found = kn.penumbral_envelope_candidates(row, cylinder(y0=-10.0, k1=k1, k2=k2)[:8],
                                             cylinder(y0=10.0, k1=k1, k2=k2)[:8])
    assert [c.azimuth_rad for c in found] == pytest.approx([math.pi / 2, 3 * math.pi / 2], abs=1e-12)
    for c, sign in zip(found, (1.0, -1.0)):
        x, y, z = c.xyz_itrf_km
        assert abs(c.longitude_deg) == pytest.approx(180.0, abs=1e-9) and -180.0 <= c.longitude_deg < 180.0
        assert (x * x + y * y) / A2 + z * z / B2 == pytest.approx(1.0, abs=1e-12)
        assert x < 0.0  # the near side, facing the Moon
        if k2 == 0.0:
            assert (x, z) == pytest.approx((-math.sqrt(A2 * (1.0 - k1 * k1 / B2)), sign * k1), abs=1e-9)
            assert c.latitude_deg == pytest.approx(sign * math.degrees(math.atan2(k1 / B2, -x / A2)), abs=1e-12)
            assert c.signed_half_chord_sq_km2 == pytest.approx(A2 * (1.0 - k1 * k1 / B2), rel=1e-12)


@pytest.mark.parametrize("y0,centre", [(-5500.0, 0.0), (5500.0, math.pi)])
def test_partial_cone_limb_endpoints_bracket_the_longest_chord(y0, centre):
    optimize = pytest.importorskip("scipy.optimize")
    k1 = 2000.0
    # A generator along x reaches the ellipsoid while (y0 + k1 cos t)^2/a^2 + (k1 sin t)^2/b^2 < 1.
    alpha = optimize.brentq(
        lambda t: (-abs(y0) + k1 * math.cos(t)) ** 2 / A2 + (k1 * math.sin(t)) ** 2 / B2 - 1.0,
        0.0, math.pi, xtol=1e-15)
    lo, hi, whole = kn.penumbral_lawful_azimuth_interval(cylinder(y0=y0, k1=k1))
    assert whole == 0.0
    assert hi - lo == pytest.approx(2.0 * alpha, abs=1e-12)
    assert wrapped_distance(lo, centre - alpha) < 1e-12
    assert wrapped_distance(hi, centre + alpha) < 1e-12
    assert lo < hi
    if centre == 0.0:  # the arc straddles azimuth 0, so one end lies outside [0, 2 pi)
        assert lo < 0.0 or hi >= TWO_PI


def test_partial_cone_envelope_stays_on_its_arc():
    row = cylinder(y0=-5500.0)
    found = kn.penumbral_envelope_candidates(row, cylinder(y0=-5500.0, z0=-10.0)[:8],
                                             cylinder(y0=-5500.0, z0=10.0)[:8])
    # Of the two generators square to the motion (azimuths 0 and pi) only azimuth 0 reaches the ground.
    [c] = found
    assert wrapped_distance(c.azimuth_rad, 0.0) < 1e-12
    assert c.xyz_itrf_km == pytest.approx([-math.sqrt(A2 * (1.0 - 3500.0 ** 2 / A2)), -3500.0, 0.0], abs=1e-8)
    assert c.latitude_deg == pytest.approx(0.0, abs=1e-12)


def moved_along_axis(row, t):
    """The same cone described from the axis point t km along the axis from its plane point."""
    moved = list(row)
    moved[0:3] = [p + t * d for p, d in zip(row[0:3], row[3:6])]
    moved[6] = row[6] + row[7] * t
    if len(row) > 8:
        moved[8] = row[8] - t
    return moved


@pytest.mark.parametrize("k2", [0.0, 0.0046])
@pytest.mark.parametrize("y0", [-5500.0, 7000.0])
def test_partial_cone_described_from_the_moon(y0, k2):
    """Moving every plane point 384,400 km up the axis, to the Moon, changes nothing."""
    row = cylinder(y0=y0, k2=k2)
    before, after = cylinder(y0=y0, z0=-10.0, k2=k2)[:8], cylinder(y0=y0, z0=10.0, k2=k2)[:8]
    there = [moved_along_axis(r, -384400.0) for r in (row, before, after)]
    assert there[0][8] == 0.0
    lawful = kn.penumbral_lawful_azimuth_interval(row)
    assert lawful[2] == 0.0
    assert kn.penumbral_lawful_azimuth_interval(there[0]) == pytest.approx(lawful, abs=1e-12)
    here = kn.penumbral_envelope_candidates(row, before, after)
    moved = kn.penumbral_envelope_candidates(*there)
    assert len(here) == len(moved) == 1
    for a, b in zip(here, moved):
        assert b.xyz_itrf_km == pytest.approx(a.xyz_itrf_km, abs=1e-6)
        assert b.azimuth_rad == pytest.approx(a.azimuth_rad, abs=1e-12)
        assert (b.latitude_deg, b.longitude_deg) == pytest.approx((a.latitude_deg, a.longitude_deg), abs=1e-9)


# --- Breakdowns of the azimuth searches: ArithmeticError ----------------------

MISSES = cylinder(y0=9000.0, k1=1000.0)


@pytest.mark.parametrize("row,before,after,message", [
    (MISSES, None, None, "penumbral cone has no strict WGS-84 intersection"),
    (cylinder(k2=1e200), None, None, "ellipsoid-intersection line has no finite direction"),
    (cylinder(k1=1e200), None, None, "penumbral azimuth objective must remain finite"),
    # The Moon beyond the Earth: no generator meets the ground on the far side of it.
    (cylinder(c=10000.0), cylinder(y0=-10.0), cylinder(y0=10.0), "penumbral envelope root escaped its cone arc"),
    (cylinder(c=-7000.0), cylinder(y0=-10.0), cylinder(y0=10.0),
     "penumbral generator has no physical Earth intersection beyond the Moon"),
    (cylinder(), [0.0, 1e300] + cylinder()[2:], cylinder(), "azimuth root objective must remain finite"),
    # Cones that do not move have no envelope: every edge point would be one.
    (cylinder(), cylinder(), cylinder(), "penumbral envelope objective vanishes along the whole cone arc"),
], ids=["misses", "no-direction", "overflow", "moon-beyond", "moon-too-close", "objective-overflow", "static"])
def test_search_breakdowns_raise_arithmetic_error(row, before, after, message):
    with pytest.raises(ArithmeticError, match=f"^{message}$") as info:
        if before is None:
            kn.penumbral_lawful_azimuth_interval(row)
        else:
            kn.penumbral_envelope_candidates(row, before[:8], after[:8])
    assert type(info.value) is ArithmeticError
    if before is None:  # the envelope search starts with the same arc
        with pytest.raises(ArithmeticError, match=f"^{message}$"):
            kn.penumbral_envelope_candidates(row, cylinder(y0=-10.0)[:8], cylinder(y0=10.0)[:8])


# --- Bad rows: ValueError -----------------------------------------------------

NAN, INF = float("nan"), float("inf")
TILT = 1e-6  # far beyond the 1e-12 tolerances


def with_values(changes):
    row = cylinder()
    for index, value in changes.items():
        row[index] = value
    return row


BAD_ROWS = [
    ({0: NAN}, "penumbral shadow plane point must be finite"),
    ({2: -INF}, "penumbral shadow plane point must be finite"),
    ({0: NAN, 3: NAN}, "penumbral shadow plane point must be finite"),  # the first failing check wins
    ({4: INF}, "penumbral shadow axis must be finite"),
    ({3: 1.0 + 2e-12}, "penumbral shadow axis must be unit length"),
    ({3: 0.5}, "penumbral shadow axis must be unit length"),
    ({6: NAN}, "penumbral shadow cone terms must be finite"),
    ({7: INF}, "penumbral shadow cone terms must be finite"),
]
BAD_FULL_ROWS = BAD_ROWS + [
    ({8: NAN}, "penumbral shadow axis projection must be finite"),
    ({9: NAN}, "penumbral shadow basis must be finite"),
    ({10: 1.001}, "penumbral shadow basis must be unit length"),
    ({9: math.sin(TILT), 10: math.cos(TILT)}, "penumbral shadow basis must be axis-orthogonal"),
    ({14: INF}, "penumbral shadow basis must be finite"),
    ({14: 0.999}, "penumbral shadow basis must be unit length"),
    ({12: math.sin(TILT), 14: math.cos(TILT)}, "penumbral shadow basis must be axis-orthogonal"),
    ({13: math.sin(TILT), 14: math.cos(TILT)}, "penumbral shadow basis must be orthogonal"),
]


@pytest.mark.parametrize("changes,message", BAD_FULL_ROWS)
def test_bad_full_rows_raise_value_error(changes, message):
    row = with_values(changes)
    good = cylinder()[:8]
    with pytest.raises(ValueError, match=f"^{message}$"):
        kn.penumbral_lawful_azimuth_interval(row)
    with pytest.raises(ValueError, match=f"^{message}$"):
        kn.penumbral_envelope_candidates(row, good, good)


@pytest.mark.parametrize("changes,message", BAD_ROWS)
def test_bad_short_rows_raise_value_error(changes, message):
    bad, good = with_values(changes)[:8], cylinder(y0=10.0)[:8]
    for before, after in [(bad, good), (good, bad)]:
        with pytest.raises(ValueError, match=f"^{message}$"):
            kn.penumbral_envelope_candidates(cylinder(), before, after)
    with pytest.raises(ValueError, match=f"^{message}$"):
        kn.PenumbralClearanceScanner([0.0, 1.0, 2.0], [good, good, bad])
    with pytest.raises(ValueError, match=f"^{message}$"):
        kn.PenumbralClearanceScanner([0.0, 1.0, 2.0], [good] * 3).scan([0.0, 0.0, 0.0], 1.5, bad)


def test_rows_are_validated_in_argument_order():
    bad_axis, bad_point = with_values({3: NAN})[:8], with_values({0: NAN})[:8]
    with pytest.raises(ValueError, match="^penumbral shadow axis must be finite$"):
        kn.penumbral_envelope_candidates(cylinder(), bad_axis, bad_point)
    with pytest.raises(ValueError, match="^penumbral shadow basis must be finite$"):
        kn.penumbral_envelope_candidates(with_values({9: NAN}), bad_axis, bad_point)


def test_axis_within_the_unit_tolerance_is_accepted():
    row = with_values({3: 1.0 + 4e-13})  # |D|^2 - 1 = 8e-13
    assert kn.penumbral_lawful_azimuth_interval(row)[2] == 1.0


@pytest.mark.parametrize("call", [
    lambda: kn.penumbral_lawful_azimuth_interval(cylinder()[:14]),
    lambda: kn.penumbral_envelope_candidates(cylinder(), cylinder()[:7], cylinder()[:8]),
    lambda: kn.penumbral_envelope_candidates(cylinder(), cylinder()[:8], cylinder()[:9]),
    lambda: kn.PenumbralClearanceScanner([0.0, 1.0, 2.0], [cylinder()[:8]] * 2 + [cylinder()[:9]]),
    lambda: kn.PenumbralClearanceScanner([0.0, 1.0, 2.0], [cylinder()[:8]] * 3).scan([0.0, 0.0], 1.0, cylinder()[:8]),
])
def test_wrong_row_lengths_do_not_match(call):
    with pytest.raises(TypeError):
        call()


# --- The clearance scanner ----------------------------------------------------

def site_cone(k1):
    """A cone around the origin whose clearance there is k1."""
    return [0.0, 0.0, 0.0, 1.0, 0.0, 0.0, k1, 0.0]


EPOCHS3 = [10.0, 11.0, 12.0]
GOOD3 = [site_cone(1.0)] * 3


@pytest.mark.parametrize("epochs,rows,message", [
    ([10.0, 11.0], [site_cone(1.0)] * 2, "penumbral clearance scanner requires at least three paired epochs and shadows"),
    (EPOCHS3, [site_cone(1.0)] * 2, "penumbral clearance scanner requires at least three paired epochs and shadows"),
    ([], [], "penumbral clearance scanner requires at least three paired epochs and shadows"),
    ([NAN, 11.0, 12.0], GOOD3, "penumbral clearance epochs must be finite"),
    ([10.0, 11.0, INF], GOOD3, "penumbral clearance epochs must be finite"),
    ([10.0, 11.0, 11.0], GOOD3, "penumbral clearance epochs must be strictly increasing"),
    ([10.0, 9.0, 12.0], GOOD3, "penumbral clearance epochs must be strictly increasing"),
    # Each row is checked before the epoch that follows it.
    ([10.0, NAN, 12.0], [with_values({3: 2.0})[:8]] + GOOD3[1:], "penumbral shadow axis must be unit length"),
    ([10.0, 11.0, NAN], GOOD3[:1] + [with_values({6: NAN})[:8]] + GOOD3[2:], "penumbral shadow cone terms must be finite"),
])
def test_scanner_construction_errors(epochs, rows, message):
    with pytest.raises(ValueError, match=f"^{message}$"):
        kn.PenumbralClearanceScanner(epochs, rows)


@pytest.mark.parametrize("site,witness,row,message", [
    ([NAN, 0.0, 0.0], NAN, site_cone(1.0), "penumbral clearance site must be finite"),
    ([0.0, 0.0, INF], 11.0, site_cone(1.0), "penumbral clearance site must be finite"),
    ([0.0, 0.0, 0.0], NAN, site_cone(NAN), "penumbral clearance witness epoch must be finite"),
    ([0.0, 0.0, 0.0], -INF, site_cone(1.0), "penumbral clearance witness epoch must be finite"),
    ([0.0, 0.0, 0.0], 9.999, site_cone(1.0), "penumbral clearance witness epoch must lie inside the scanner interval"),
    ([0.0, 0.0, 0.0], 12.001, site_cone(NAN), "penumbral clearance witness epoch must lie inside the scanner interval"),
    ([0.0, 0.0, 0.0], 11.0, site_cone(NAN), "penumbral shadow cone terms must be finite"),
])
def test_scan_errors(site, witness, row, message):
    scanner = kn.PenumbralClearanceScanner(EPOCHS3, GOOD3)
    with pytest.raises(ValueError, match=f"^{message}$"):
        scanner.scan(site, witness, row)


@pytest.mark.parametrize("clearances,witness,witness_clearance,maximum,brackets", [
    # The test for a local maximum is not strict; the witness row is ignored at a stored epoch.
    ([1.0, 2.0, 2.0], 10.0, 100.0, 2.0, [(10.0, 11.0, 12.0)]),
    ([1.0, 2.0, 2.0], 12.0, 100.0, 2.0, [(10.0, 11.0, 12.0)]),
    ([1.0, 2.0, 2.0], 11.5, 5.0, 5.0, [(11.0, 11.5, 12.0)]),
    ([1.0, 2.0, 2.0], 11.5, 0.0, 2.0, [(10.0, 11.0, 11.5)]),
    ([3.0, 2.0, 1.0], 10.5, 2.5, 3.0, []),
    ([1.0, 1.0, 1.0], 11.0, 7.0, 1.0, [(10.0, 11.0, 12.0)]),
    ([-5.0, -1.0, -3.0], 10.25, -2.0, -1.0, [(10.25, 11.0, 12.0)]),
])
def test_scan_samples_maximum_and_brackets(clearances, witness, witness_clearance, maximum, brackets):
    scanner = kn.PenumbralClearanceScanner(EPOCHS3, [site_cone(k) for k in clearances])
    assert scanner.size == 3
    scan = scanner.scan([0.0, 0.0, 0.0], witness, site_cone(witness_clearance))
    assert scan.sampled_maximum == maximum
    assert scan.local_maximum_brackets == brackets


def test_scanner_keeps_copies_of_its_inputs():
    epochs, rows = list(EPOCHS3), [site_cone(k) for k in (1.0, 2.0, 1.0)]
    scanner = kn.PenumbralClearanceScanner(epochs, rows)
    epochs[1], rows[1][6] = 99.0, 50.0
    scan = scanner.scan((0.0, 0.0, 0.0), 10.0, site_cone(1.0))
    assert (scan.sampled_maximum, scan.local_maximum_brackets) == (2.0, [(10.0, 11.0, 12.0)])


def test_huge_sites_do_not_break_the_scan():
    scanner = kn.PenumbralClearanceScanner(EPOCHS3, GOOD3)
    scan = scanner.scan([1e300, 1e300, 1e300], 11.0, site_cone(1.0))
    assert scan.sampled_maximum == -INF


def test_records_have_no_constructor():
    for cls in (kn.PenumbralClearanceScan, kn.PenumbralEnvelopeCandidate):
        with pytest.raises(TypeError):
            cls()
