import math

import numpy as np
import pytest

import _kelda_native as kn

RAD = 57.29577951308232
R_MOON = 1737.4
D_MOON = 384400.0


def rotation(seed):
    q, r = np.linalg.qr(np.random.default_rng(seed).normal(size=(3, 3)))
    return q * np.sign(np.diag(r))


@pytest.fixture(scope="module")
def basis():
    """A random orthonormal sky basis: toward the observer, east, north."""
    m = rotation(11)
    return tuple(m[:, i] for i in range(3))


@pytest.fixture(scope="module")
def xyz():
    """A rough lunar shell with interior points and the centre itself."""
    rng = np.random.default_rng(7)
    p = rng.normal(size=(20000, 3))
    p *= ((R_MOON + rng.normal(scale=300.0, size=20000)) / np.linalg.norm(p, axis=1))[:, None]
    p[:50] = 0.0
    return p[:, 0].copy(), p[:, 1].copy(), p[:, 2].copy()


def V(v):
    return kn.Vec3(*map(float, v))


def cloud_of(x, y, z):
    return kn.LolaPointCloud(list(x), list(y), list(z))


def coords(cloud):
    return np.array([cloud.get_x(), cloud.get_y(), cloud.get_z()])


def along(e, x, y, z):
    return x * e[0] + y * e[1] + z * e[2]


def np_pa(east, north):
    a = np.arctan2(east, north) * RAD
    return np.where(a < 0, a + 360.0, a)


def np_pa_offset(east, north, pa):
    d = np.abs(np_pa(east, north) - pa)
    return np.where(d > 180.0, 360.0 - d, d)


# --- The point cloud against numpy --------------------------------------------

def mask_visibility(x, y, z, t, e, n):
    return (y * t[1] + t[0] * x) + z * t[2] > 0


def mask_position_angle(x, y, z, t, e, n):
    se, sn = along(e, x, y, z), along(n, x, y, z)
    on_axis = (np.abs(se) < 1e-15) & (np.abs(sn) < 1e-15)
    return ~on_axis & (40.0 >= np_pa_offset(se, sn, 340.0))


def mask_radius(x, y, z, t, e, n):
    se, sn = along(e, x, y, z), along(n, x, y, z)
    return 1600.0 <= np.sqrt(se * se + sn * sn)


def mask_combined(x, y, z, t, e, n):
    se, sn = along(e, x, y, z), along(n, x, y, z)
    rho = np.sqrt(se * se + sn * sn)
    visible = (t[0] * x + t[1] * y) + t[2] * z > 0
    return visible & ~((1600.0 > rho) | (rho < 1e-15)) & (40.0 >= np_pa_offset(se, sn, 340.0))


@pytest.mark.parametrize("call, mask", [
    (lambda c, t, e, n: c.filter_by_visibility(t), mask_visibility),
    (lambda c, t, e, n: c.filter_by_position_angle(e, n, 340.0, 40.0), mask_position_angle),
    (lambda c, t, e, n: c.filter_by_radius(e, n, 1600.0), mask_radius),
    (lambda c, t, e, n: c.filter_combined(t, e, n, 340.0, 40.0, 1600.0), mask_combined),
], ids=["visibility", "position_angle", "radius", "combined"])
def test_filters_match_numpy_masks(xyz, basis, call, mask):
    t, e, n = basis
    kept = call(cloud_of(*xyz), V(t), V(e), V(n))
    m = mask(*xyz, t, e, n)
    assert 0 < m.sum() < len(m)
    assert kept.size() == m.sum()
    np.testing.assert_array_equal(coords(kept), np.array(xyz)[:, m])


def test_to_spherical_and_bulk_conversions_match_numpy(xyz):
    x, y, z = xyz
    r = np.sqrt(x * x + y * y + z * z)
    safe = np.where(r < 1e-15, 1.0, r)
    lon = np.where(r < 1e-15, 0.0, np.arctan2(y, x) * RAD)
    lat = np.where(r < 1e-15, 0.0, np.arcsin(np.clip(z / safe, -1, 1)) * RAD)
    s = cloud_of(*xyz).to_spherical()
    bulk = kn.cartesian_to_spherical_bulk(list(x), list(y), list(z))
    for got in ((s.lon_deg, s.lat_deg, s.radius_km), bulk):
        np.testing.assert_allclose(got[0], lon, rtol=0, atol=1e-12)
        np.testing.assert_allclose(got[1], lat, rtol=0, atol=1e-12)
        np.testing.assert_array_equal(got[2], r)
    # And back: the round trip restores the points.
    back = kn.spherical_to_cartesian_bulk(s.lon_deg, s.lat_deg, s.radius_km)
    np.testing.assert_allclose(back, np.array(xyz), rtol=0, atol=1e-11)


def c_library_spherical(x, y, z):
    """The spherical conversion written with the C library's atan2 and asin (through math), point by point."""
    r = math.sqrt(x * x + y * y + z * z)
    if r < 1e-15:
        return 0.0, 0.0, r
    return math.atan2(y, x) * RAD, math.asin(min(max(z / r, -1.0), 1.0)) * RAD, r


def ulps_apart(a, b):
    """Units in the last place between float arrays, on the ordered integer line (+0 and -0 are 0 apart)."""
    def ordered(v):
        i = np.asarray(v, dtype=float).view(np.int64)
        return np.where(i < 0, np.int64(-(2**63)) - i, i)
    return np.abs(ordered(a) - ordered(b))


def test_spherical_angles_within_two_ulp_of_the_c_library():
    rng = np.random.default_rng(21)
    quarter = 250_000
    p = rng.normal(size=(4 * quarter, 3))
    p[:quarter] *= np.exp(rng.uniform(-30, 30, size=(quarter, 1)))  # any scale
    p[np.arange(quarter, 2 * quarter), rng.integers(0, 2, quarter)] *= 1e-9  # next to the x or y axis
    p[2 * quarter:3 * quarter, :2] *= 1e-7  # next to a pole
    p[3 * quarter:] *= R_MOON / np.linalg.norm(p[3 * quarter:], axis=1)[:, None]
    x, y, z = (list(c) for c in p.T)
    expected = np.array([c_library_spherical(*q) for q in zip(x, y, z)]).T
    for got in (cloud_of(x, y, z).to_spherical(), kn.cartesian_to_spherical_bulk(x, y, z)):
        lon, lat, radius = (got.lon_deg, got.lat_deg, got.radius_km) if hasattr(got, "lon_deg") else got
        assert ulps_apart(lon, expected[0]).max() <= 2
        assert ulps_apart(lat, expected[1]).max() <= 2
        assert radius == list(expected[2])


def test_spherical_conventions_on_axes_zeros_and_non_finite_points():
    values = [0.0, -0.0, 1.0, -1.0, 2e-16, math.inf, -math.inf, math.nan]
    points = [(a, b, c) for a in values for b in values for c in values]
    x, y, z = (list(c) for c in zip(*points))
    for got in (cloud_of(x, y, z).to_spherical(), kn.cartesian_to_spherical_bulk(x, y, z)):
        lon, lat, radius = (got.lon_deg, got.lat_deg, got.radius_km) if hasattr(got, "lon_deg") else got
        for point, *ours in zip(points, lon, lat, radius):
            for a, b in zip(ours, c_library_spherical(*point)):
                assert math.isnan(a) == math.isnan(b), (point, ours)
                if math.isnan(b):
                    continue
                assert math.copysign(1, a) == math.copysign(1, b) and ulps_apart([a], [b])[0] <= 2, (point, ours)
                if abs(b) in (0.0, 90.0, 180.0):  # an axis: exactly
                    assert a == b, (point, ours)


def test_bulk_vector_functions_match_numpy(xyz):
    rng = np.random.default_rng(3)
    x, y, z = xyz
    p = np.array(xyz).T
    ref = rng.normal(size=3)
    X, Y, Z = list(x), list(y), list(z)

    np.testing.assert_allclose(kn.dot_product_bulk(X, Y, Z, V(ref)), p @ ref, rtol=1e-13, atol=1e-10)
    np.testing.assert_allclose(np.array(kn.cross_product_bulk(X, Y, Z, V(ref))).T, np.cross(p, ref),
                               rtol=1e-13, atol=1e-10)
    along_n = (p @ ref)[:, None]
    np.testing.assert_allclose(np.array(kn.project_onto_plane_bulk(X, Y, Z, V(ref))).T, p - along_n * ref,
                               rtol=1e-12, atol=1e-9)
    norm = np.linalg.norm(p, axis=1)[:, None]
    unit = np.where(norm < 1e-15, 0.0, p / np.where(norm < 1e-15, 1.0, norm))
    np.testing.assert_allclose(np.array(kn.normalize_vectors_bulk(X, Y, Z)).T, unit, rtol=1e-15, atol=1e-15)

    lon, lat, r = rng.uniform(-720, 720, 5000), rng.uniform(-90, 90, 5000), rng.uniform(0, 2000, 5000)
    lam, phi = np.radians(lon), np.radians(lat)
    expected = np.array([np.cos(phi) * np.cos(lam), np.cos(phi) * np.sin(lam), np.sin(phi)]) * r
    np.testing.assert_allclose(kn.spherical_to_cartesian_bulk(list(lon), list(lat), list(r)), expected,
                               rtol=0, atol=1e-11)
    np.testing.assert_allclose(kn.normalize_longitude_bulk(list(lon)), np.mod(lon + 180.0, 360.0) - 180.0,
                               rtol=0, atol=1e-12)


def test_bin_by_position_angle_matches_numpy():
    rng = np.random.default_rng(5)
    pa = rng.uniform(-1000, 1000, 20000)
    for target, width in [(350.0, 10.0), (17.3, 0.25), (-400.0, 3.0)]:
        d = np.mod(pa - target + 180.0, 360.0) - 180.0  # [-180, 180)
        d = np.where(d == -180.0, 180.0, d)              # (-180, 180]
        q = d / width
        expected = np.sign(q) * np.floor(np.abs(q) + 0.5)
        np.testing.assert_array_equal(kn.bin_by_position_angle(list(pa), target, width), expected)


def test_lexsort_and_max_per_bin_match_numpy():
    rng = np.random.default_rng(9)
    bins = rng.integers(-20, 20, 5000)
    radius = np.round(rng.uniform(1700, 1760, 5000), 1)  # many ties within a bin
    order = kn.lexsort_by_bin_and_radius(list(map(int, bins)), list(radius))
    np.testing.assert_array_equal(order, np.lexsort((radius, bins)))

    best = kn.select_max_radius_per_bin(list(map(int, bins)), list(radius))
    # Earliest position of the largest radius in each bin.
    ranked = np.lexsort((np.arange(len(bins)), -radius, bins))
    first = ranked[np.r_[True, np.diff(bins[ranked]) != 0]]
    assert best.bins == sorted(best.bins)
    np.testing.assert_array_equal(best.bins, bins[first])
    np.testing.assert_array_equal(best.radii_km, radius[first])
    np.testing.assert_array_equal(best.point_indices, first)


# --- Sky-plane projection against numpy and a sphere --------------------------

def np_perspective(rho, h, distance):
    if math.isinf(distance):
        return rho
    return rho * distance / np.hypot(distance - h, rho)


@pytest.mark.parametrize("distance", [math.inf, D_MOON, 5000.0])
def test_projection_matches_numpy(xyz, basis, distance):
    d, e, n = basis
    x, y, z = xyz
    p = cloud_of(*xyz).project_to_sky_plane(V(d), V(e), V(n), distance)
    east, north = along(e, x, y, z), along(n, x, y, z)
    h = z * d[2] + (x * d[0] + y * d[1])
    np.testing.assert_array_equal(p.east_km, east)
    np.testing.assert_array_equal(p.north_km, north)
    np.testing.assert_allclose(p.radius_km, np_perspective(np.hypot(east, north), h, distance), rtol=1e-14)
    np.testing.assert_allclose(p.pa_deg, np_pa(east, north), rtol=0, atol=1e-12)


def np_bin_maxima(xyz, basis, lower, upper, width, distance):
    d, e, n = basis
    x, y, z = xyz
    east, north = along(e, x, y, z), along(n, x, y, z)
    rho = np.hypot(east, north)
    a = np.mod(np.arctan2(east, north) * RAD, 360.0)
    m = np.mod(a - np.mod(lower, 360.0), 360.0) + lower
    k = np.floor((m - lower) / width)
    count = round((upper - lower) / width)
    ok = (rho != 0) & (m >= lower) & (m < upper) & (k < count)
    r = np_perspective(rho, z * d[2] + (x * d[0] + y * d[1]), distance)
    idx = np.flatnonzero(ok)
    ranked = idx[np.lexsort((idx, -r[idx], k[idx]))]
    first = ranked[np.r_[True, np.diff(k[ranked]) != 0]] if len(ranked) else ranked
    return k[first].astype(int), r[first], first, count, len(idx)


@pytest.mark.parametrize("lower, upper, width, distance", [
    (0.0, 360.0, 1.0, math.inf),
    (300.0, 420.0, 0.5, D_MOON),    # crosses north
    (-725.0, -605.0, 7.5, 4000.0),  # far below zero, observer close
])
def test_bin_maxima_match_numpy(xyz, basis, lower, upper, width, distance):
    d, e, n = basis
    got = cloud_of(*xyz).project_max_radius_per_pa_bin(V(d), V(e), V(n), lower, upper, width, distance)
    k, r, first, count, admitted = np_bin_maxima(xyz, basis, lower, upper, width, distance)
    assert (got.bin_count, got.admitted_source_point_count) == (count, admitted)
    np.testing.assert_array_equal(got.bin_indices, k)
    np.testing.assert_allclose(got.radii_km, r, rtol=1e-14)
    np.testing.assert_array_equal(got.point_indices, first)
    np.testing.assert_allclose(got.bin_centers_unwrapped_deg, (k + 0.5) * width + lower, rtol=1e-15)


@pytest.mark.parametrize("distance", [math.inf, D_MOON, 3.0 * R_MOON])
def test_sphere_limb_has_the_sphere_radius_in_every_bin(basis, distance):
    """On a sphere of radius R the limb's perspective-equivalent radius is R itself."""
    d, e, n = basis
    rng = np.random.default_rng(1)
    surface = rng.normal(size=(30000, 3))
    surface *= R_MOON / np.linalg.norm(surface, axis=1)[:, None]
    # The limb: the circle of tangency seen from the observer, sampled in every bin.
    lower, width, bins = 100.0, 0.5, 720
    h = 0.0 if math.isinf(distance) else R_MOON**2 / distance
    rho = math.sqrt(R_MOON**2 - h * h)
    pa = np.radians(lower + (np.arange(bins) + rng.uniform(0.05, 0.95, bins)) * width)
    limb = h * d + rho * (np.sin(pa)[:, None] * e + np.cos(pa)[:, None] * n)
    pts = np.vstack([surface, limb])
    cloud = cloud_of(*pts.T)
    tdn = V(d), V(e), V(n)

    got = cloud.project_max_radius_per_pa_bin(*tdn, lower, lower + 360.0, width, distance, R_MOON - 1e-9,
                                              R_MOON + 1e-9)
    assert got.bin_indices == list(range(bins))
    assert got.admitted_source_point_count == len(pts)
    np.testing.assert_allclose(got.radii_km, R_MOON, rtol=1e-13)
    assert min(got.point_indices) >= len(surface)

    radius = np.array(cloud.project_to_sky_plane(*tdn, distance).radius_km)
    assert radius[: len(surface)].max() <= R_MOON * (1 + 1e-13)
    np.testing.assert_allclose(radius[len(surface):], R_MOON, rtol=1e-13)


# --- Convex hull against scipy --------------------------------------------------

def hull_xy(points):
    return [(p.x, p.y) for p in kn.convex_hull_2d([kn.Point2D(*map(float, p)) for p in points])]


@pytest.mark.parametrize("shape", ["gaussian", "disc", "square-grid"])
def test_convex_hull_matches_scipy(shape):
    spatial = pytest.importorskip("scipy.spatial")
    rng = np.random.default_rng(2)
    if shape == "gaussian":
        pts = rng.normal(size=(5000, 2)) * [3.0, 1.0]
    elif shape == "disc":
        pts = rng.uniform(-1, 1, size=(20000, 2))
        pts = pts[np.hypot(*pts.T) <= 1] * R_MOON
    else:  # collinear points along the edges, duplicates inside
        g = np.arange(11.0)
        pts = np.array([(a, b) for a in g for b in g] * 2)
        rng.shuffle(pts)
    ref = spatial.ConvexHull(pts)
    ccw = pts[ref.vertices]  # counter-clockwise for two dimensions
    start = min(range(len(ccw)), key=lambda i: (ccw[i, 0], ccw[i, 1]))
    expected = [tuple(v) for v in np.roll(ccw, -start, axis=0)]
    assert hull_xy(pts) == expected


def test_ray_hull_intersection_matches_support_distance():
    """For a convex polygon around the origin, the ray leaves through the edge
    minimising h_i / (n_i . u), with n_i the outward normal and h_i its offset."""
    rng = np.random.default_rng(4)
    pts = rng.normal(size=(400, 2)) * [900.0, 1700.0]
    hull = kn.convex_hull_2d([kn.Point2D(*map(float, p)) for p in pts])
    v = np.array([(p.x, p.y) for p in hull])
    edge = np.roll(v, -1, axis=0) - v
    normal = np.stack([edge[:, 1], -edge[:, 0]], axis=1)  # outward for a counter-clockwise polygon
    offset = np.einsum("ij,ij->i", normal, v)
    for pa in rng.uniform(0, 360, 200):
        u = np.array([math.sin(math.radians(pa)), math.cos(math.radians(pa))])
        proj = normal @ u
        expected = np.min(offset[proj > 0] / proj[proj > 0])
        assert kn.ray_hull_intersection(hull, pa, -1.0) == pytest.approx(expected, rel=1e-12)


# --- Errors ---------------------------------------------------------------------

E3, N3, D3 = (0, 1, 0), (0, 0, 1), (1, 0, 0)
unit_cloud = kn.LolaPointCloud([0.0, 1.0], [1.0, 0.0], [1.0, 1.0])


def sky(d=D3, e=E3, n=N3, distance=math.inf, points=unit_cloud):
    return points.project_to_sky_plane(V(d), V(e), V(n), distance)


def bins(lower=0.0, upper=360.0, width=1.0, d=D3, distance=math.inf, points=unit_cloud, **shell):
    return points.project_max_radius_per_pa_bin(V(d), V(E3), V(N3), lower, upper, width, distance, **shell)


long = 1 + 2e-12
P = "project_max_radius_per_pa_bin: "


@pytest.mark.parametrize("call, message", [
    (lambda: kn.LolaPointCloud([1.0, 2, 3], [1.0, 2, 3], [1.0, 2]),
     "LolaPointCloud: coordinate vectors must have the same size"),
    (lambda: sky(e=(0, math.nan, 1)), "project_to_sky_plane: sky-basis vectors must be finite"),
    (lambda: sky(e=(0, 0, 0)), "project_to_sky_plane: sky-basis vectors must be nonzero"),
    (lambda: sky(n=(0, 0, 0)), "project_to_sky_plane: sky-basis vectors must be nonzero"),
    (lambda: sky(d=(long, 0, 0), e=(0, long, 0), n=(0, 0, long)),
     "project_to_sky_plane: sky-basis vectors must be orthonormal"),
    (lambda: sky(n=(0, 1e-11, 1)), "project_to_sky_plane: sky-basis vectors must be orthonormal"),
    (lambda: sky(distance=0.0), "project_to_sky_plane: observer distance must be positive or infinity"),
    (lambda: sky(distance=math.nan), "project_to_sky_plane: observer distance must be positive or infinity"),
    (lambda: sky(distance=-math.inf), "project_to_sky_plane: observer distance must be positive or infinity"),
    (lambda: sky(distance=100.0, points=kn.LolaPointCloud([100.0], [0.0], [1.0])),
     "project_to_sky_plane: point reaches or passes the observer"),
    (lambda: sky(points=kn.LolaPointCloud([0.0], [math.inf], [1.0])),
     "project_to_sky_plane: projected point coordinates must be finite"),
    (lambda: sky(points=kn.LolaPointCloud([math.nan], [0.0], [1.0])),
     "project_to_sky_plane: projected point coordinates must be finite"),
    (lambda: bins(d=(0, 0, 0)), P + "sky-basis vectors must be nonzero"),
    (lambda: bins(distance=math.nan), P + "observer distance must be positive or infinity"),
    (lambda: bins(upper=math.inf), P + "PA bounds and bin width must be finite"),
    (lambda: bins(width=math.nan), P + "PA bounds and bin width must be finite"),
    (lambda: bins(lower=10.0, upper=10.0), P + "unwrapped PA interval must have width in (0, 360]"),
    (lambda: bins(upper=360.001), P + "unwrapped PA interval must have width in (0, 360]"),
    (lambda: bins(lower=-1e308, upper=1e308), P + "unwrapped PA interval must have width in (0, 360]"),
    (lambda: bins(width=0.0), P + "bin width must be positive and no wider than the PA interval"),
    (lambda: bins(upper=10.0, width=10.5), P + "bin width must be positive and no wider than the PA interval"),
    (lambda: bins(width=1e-3), P + "PA interval must contain an integer number of bins no greater than 262144"),
    (lambda: bins(upper=10.0, width=3.0),
     P + "PA interval must contain an integer number of bins no greater than 262144"),
    (lambda: bins(width=5e-324), P + "PA interval must contain an integer number of bins no greater than 262144"),
    (lambda: bins(raw_radius_min_km=1.0), P + "raw radial shell requires both minimum and maximum bounds"),
    (lambda: bins(raw_radius_max_km=1.0), P + "raw radial shell requires both minimum and maximum bounds"),
    (lambda: bins(raw_radius_min_km=2.0, raw_radius_max_km=1.0),
     P + "raw radial shell must be finite, nonnegative, and ordered"),
    (lambda: bins(raw_radius_min_km=-1.0, raw_radius_max_km=1.0),
     P + "raw radial shell must be finite, nonnegative, and ordered"),
    (lambda: bins(raw_radius_min_km=0.0, raw_radius_max_km=math.inf),
     P + "raw radial shell must be finite, nonnegative, and ordered"),
    (lambda: bins(points=kn.LolaPointCloud([0.0, 1.0], [1.0, 0.0], [1.0, math.nan])),
     P + "point coordinates must be finite"),
    # The shell applies to every point, also one outside the PA interval.
    (lambda: bins(lower=0.0, upper=10.0, raw_radius_min_km=1737.0, raw_radius_max_km=1740.0,
                  points=kn.LolaPointCloud([0.0, 0.0], [0.0, -1736.0], [1738.0, 0.0])),
     P + "point lies outside the admitted raw radial shell"),
    (lambda: bins(distance=1.0), P + "point reaches or passes the observer"),
    (lambda: kn.dot_product_bulk([1.0, 2.0], [1.0, 2.0], [1.0, 2.0, 3.0], V((1, 0, 0))),
     "LOLA: Coordinate vectors must have the same size"),
    (lambda: kn.cross_product_bulk([1.0], [], [1.0], V((1, 0, 0))), "LOLA: Coordinate vectors must have the same size"),
    (lambda: kn.project_onto_plane_bulk([], [], [1.0], V((1, 0, 0))),
     "LOLA: Coordinate vectors must have the same size"),
    (lambda: kn.normalize_vectors_bulk([1.0], [1.0], []), "LOLA: Coordinate vectors must have the same size"),
    (lambda: kn.cartesian_to_spherical_bulk([1.0], [], []), "LOLA: Coordinate vectors must have the same size"),
    (lambda: kn.spherical_to_cartesian_bulk([1.0], [1.0], [1.0, 2.0]),
     "LOLA: Coordinate vectors must have the same size"),
    (lambda: kn.lexsort_by_bin_and_radius([1, 2], [1.0]), "LOLA: bin_indices and radius_km must have the same size"),
    (lambda: kn.select_max_radius_per_bin([1], [1.0, 2.0]),
     "LOLA: bin_indices and radius_km must have the same size"),
    (lambda: kn.bin_by_position_angle([1.0], 0.0, 0.0), "LOLA: bin_width_deg must be finite and nonzero"),
    (lambda: kn.bin_by_position_angle([1.0], 0.0, math.nan), "LOLA: bin_width_deg must be finite and nonzero"),
    (lambda: kn.bin_by_position_angle([1.0], 0.0, math.inf), "LOLA: bin_width_deg must be finite and nonzero"),
    (lambda: kn.bin_by_position_angle([1.0, math.nan], 0.0, 1.0), "LOLA: pa_deg and target_pa_deg must be finite"),
    (lambda: kn.bin_by_position_angle([-math.inf], 0.0, 1.0), "LOLA: pa_deg and target_pa_deg must be finite"),
    (lambda: kn.bin_by_position_angle([], math.nan, 1.0), "LOLA: pa_deg and target_pa_deg must be finite"),
    (lambda: kn.bin_by_position_angle([179.0], 0.0, 1e-8),
     "LOLA: position-angle bin index does not fit a 32-bit integer"),
    (lambda: kn.bin_by_position_angle([1.0], 0.0, 5e-324),
     "LOLA: position-angle bin index does not fit a 32-bit integer"),
    (lambda: unit_cloud.filter_by_position_angle(V(E3), V(N3), math.inf, 10.0),
     "filter_by_position_angle: pa_deg must be finite (any finite angle in degrees is taken, reduced to [0, 360)); "
     "got inf"),
    (lambda: unit_cloud.filter_combined(V(D3), V(E3), V(N3), math.nan, 10.0, 0.0),
     "filter_combined: pa_deg must be finite (any finite angle in degrees is taken, reduced to [0, 360)); got nan"),
    (lambda: kn.convex_hull_2d([kn.Point2D(math.nan, 1.0)]), "convex_hull_2d: point 0 is (nan, 1); "
     "coordinates must be finite"),
    (lambda: kn.ray_hull_intersection([kn.Point2D(1.0, 0.0), kn.Point2D(0.0, 1.0), kn.Point2D(-1.0, -math.inf)], 0.0,
                                      7.0), "ray_hull_intersection: hull vertex 2 is (-1, -inf); coordinates must be finite"),
    (lambda: kn.ray_hull_intersection([kn.Point2D(1.0, 0.0)] * 3, -math.inf, 7.0),
     "ray_hull_intersection: position_angle_deg must be finite; got -inf"),
])
def test_errors(call, message):
    with pytest.raises(ValueError) as info:
        call()
    assert str(info.value) == message


@pytest.mark.parametrize("call", [
    lambda: kn.select_max_radius_per_bin([1.5], [1.0]),
    lambda: kn.lexsort_by_bin_and_radius([2**31], [1.0]),
    lambda: kn.LolaPointCloud([1.0], [1.0], ["a"]),
    lambda: kn.convex_hull_2d([(0.0, 1.0)]),
    lambda: unit_cloud.filter_by_visibility((1.0, 0.0, 0.0)),
    lambda: unit_cloud.filter_by_radius(V(E3), V(N3), min_radius=1.0),  # no such keyword
    lambda: kn.SphericalCoords(),
])
def test_wrong_types_are_type_errors(call):
    with pytest.raises(TypeError):
        call()


# --- Edge cases -----------------------------------------------------------------

def test_cloud_basics():
    empty = kn.LolaPointCloud()
    assert (empty.size(), empty.get_x(), empty.to_spherical().lon_deg) == (0, [], [])
    a = kn.LolaPointCloud([1.0, 2.0], [3.0, 4.0], [5.0, 6.0])
    b = kn.LolaPointCloud(a.get_x(), a.get_y(), a.get_z())
    assert a.x_data() != b.x_data() and a.x_data() != a.y_data()
    assert (b.get_x(), b.get_y(), b.get_z()) == ([1.0, 2.0], [3.0, 4.0], [5.0, 6.0])
    # The address is that of the first element: numpy can view the array in place.
    view = np.ctypeslib.as_array((np.ctypeslib.ctypes.c_double * 2).from_address(a.z_data()))
    assert list(view) == [5.0, 6.0]

    s = kn.LolaPointCloud([0.0, 0.0], [-1.0, 0.0], [0.0, 0.0]).to_spherical()
    assert (s.lon_deg, s.lat_deg, s.radius_km) == ([-90.0, 0.0], [0.0, 0.0], [1.0, 0.0])
    s.lon_deg.append(5.0)  # reading gives a copy
    assert s.lon_deg == [-90.0, 0.0]
    s.lon_deg = [1.0]
    assert s.lon_deg == [1.0]


def test_filter_examples():
    four = kn.LolaPointCloud([1.0, -1.0, 0.0, 0.0], [0.0, 0.0, 1.0, 0.0], [0.0, 0.0, 0.0, 0.0])
    assert coords(four.filter_by_visibility(V((1, 0, 0)))).T.tolist() == [[1.0, 0.0, 0.0]]
    e, n = V((1, 0, 0)), V((0, 1, 0))
    pts = kn.LolaPointCloud([1.0, 0.0], [0.0, 0.0], [5.0, 5.0])  # PA 90 at sky radius 1; on the axis
    for pa, half_width in [(90.0, 0.0), (271.0, 179.0)]:
        assert pts.filter_by_position_angle(e, n, pa, half_width).get_x() == [1.0]
        assert pts.filter_combined(V((0, 0, 1)), e, n, pa, half_width, 0.0).get_x() == [1.0]
    assert pts.filter_by_position_angle(e, n, 0.0, 180.0).get_x() == [1.0]
    assert pts.filter_by_radius(e, n, 1.0).get_x() == [1.0]
    assert pts.filter_by_radius(e, n, 0.0).size() == 2


def test_projection_examples():
    p = kn.LolaPointCloud([0.0], [0.0], [10.0]).project_to_sky_plane(V(D3), V(E3), V(N3), 100.0)
    assert p.radius_km == [pytest.approx(9.950371902099892, rel=1e-15)]
    assert p.pa_deg == [0.0]
    # Far beyond any real distance the lengths are rescaled rather than overflowing.
    huge = kn.LolaPointCloud([-1e308], [1e308], [0.0]).project_to_sky_plane(V(D3), V(E3), V(N3), 1.5e308)
    assert huge.radius_km[0] == pytest.approx(1.5e308 / math.hypot(2.5, 1.0), rel=1e-14)
    # A position angle a hair below 0 is reported as 0, not 360.
    tiny = kn.LolaPointCloud([0.0], [-1e-300], [1.0]).project_to_sky_plane(V(D3), V(E3), V(N3))
    assert tiny.pa_deg == [0.0]


def test_bin_maxima_examples():
    def at(pa_deg, r=1.0):
        return [0.0, r * math.sin(math.radians(pa_deg)), r * math.cos(math.radians(pa_deg))]

    # PA 5 falls into the second bin (unwrapped 365), PA 340 and the point on the axis are skipped.
    pts = np.array([at(5.0), at(340.0), at(355.0, 2.0), [7.0, 0.0, 0.0]])
    got = bins(350.0, 370.0, 10.0, points=cloud_of(*pts.T))
    assert (got.bin_indices, got.bin_centers_unwrapped_deg, got.point_indices) == ([0, 1], [355.0, 365.0], [2, 0])
    assert got.radii_km == pytest.approx([2.0, 1.0], rel=1e-15)
    assert (got.bin_count, got.admitted_source_point_count) == (2, 2)

    # Equal radii keep the earliest point; a strictly larger later one wins.
    ties = kn.LolaPointCloud([0.0, 0.0, 0.0], [3.0, 4.0, 1.0], [4.0, 3.0, 1.0])
    assert (bins(0.0, 360.0, 90.0, points=ties).point_indices, bins(0.0, 360.0, 90.0, points=ties).radii_km) == \
        ([0], [5.0])
    grows = kn.LolaPointCloud([0.0, 0.0], [1.0, 4.0], [1.0, 3.0])
    assert bins(0.0, 360.0, 90.0, points=grows).point_indices == [1]

    empty = bins(0.0, 360.0, 0.5, points=kn.LolaPointCloud())
    assert (empty.bin_indices, empty.radii_km, empty.bin_count, empty.admitted_source_point_count) == ([], [], 720, 0)
    assert bins(width=360.0 / 262144).bin_count == 262144


def test_bulk_examples():
    assert kn.dot_product_bulk([], [], [], V((1, 2, 3))) == []
    assert kn.cross_product_bulk([1.0], [0.0], [0.0], V((0, 1, 0))) == ([0.0], [0.0], [1.0])
    assert kn.normalize_vectors_bulk([0.0, 3.0], [1e-16, 4.0], [0.0, 0.0]) == ([0.0, 0.6], [0.0, 0.8], [0.0, 0.0])
    assert kn.normalize_longitude_bulk([180.0, -180.0, 190.0, 540.0]) == [-180.0, -180.0, -170.0, -180.0]
    # Just below -180 the wrapped value rounds to the top of the range, which is -180, not +180.
    assert kn.normalize_longitude_bulk([math.nextafter(-180.0, -math.inf)]) == [-180.0]
    assert kn.bin_by_position_angle([5.0, 345.0, 170.0, 171.0], 350.0, 10.0) == [2, -1, 18, -18]
    assert kn.lexsort_by_bin_and_radius([1, 0, 1], [5.0, 9.0, 3.0]) == [1, 2, 0]
    best = kn.select_max_radius_per_bin([2, 2, 7], [1.0, 1.0, 4.0])
    assert (best.bins, best.radii_km, best.point_indices) == ([2, 7], [1.0, 4.0], [0, 2])


def test_bin_by_position_angle_reduces_huge_angles_exactly():
    turns = 360.0 * 2.0**40
    assert kn.bin_by_position_angle([turns + 5.0, -turns - 5.0], 350.0, 10.0) == [2, 1]
    assert kn.bin_by_position_angle([1e300, -1e300], 0.0, 10.0) == \
        kn.bin_by_position_angle([math.fmod(1e300, 360.0), math.fmod(-1e300, 360.0)], 0.0, 10.0)
    # Angles whose difference overflows are reduced separately.
    assert kn.bin_by_position_angle([1.7e308], -1.7e308, 1.0) == \
        kn.bin_by_position_angle([math.fmod(1.7e308, 360.0)], -math.fmod(1.7e308, 360.0), 1.0)


def test_hull_and_ray_examples():
    assert hull_xy([(0, 0), (1, 1), (1, 0), (0, 1), (0.5, 0.5)]) == [(0, 0), (1, 0), (1, 1), (0, 1)]
    assert hull_xy([(2, 3)]) == [(2, 3)]
    assert hull_xy([(2, 3), (2, 3)]) == [(2, 3)]
    assert hull_xy([(2, 3), (1, 3), (2, 3)]) == [(1, 3), (2, 3)]
    assert hull_xy([(0, 0), (2, 2), (1, 1), (3, 3)]) == [(0, 0), (3, 3)]
    assert kn.convex_hull_2d([]) == []

    square = [kn.Point2D(*p) for p in [(-1.0, -1.0), (1.0, -1.0), (1.0, 1.0), (-1.0, 1.0)]]
    assert kn.ray_hull_intersection(square, 0.0, 9.0) == 1.0
    assert kn.ray_hull_intersection(square, 45.0, 9.0) == pytest.approx(math.sqrt(2), rel=1e-15)
    assert kn.ray_hull_intersection([], 0.0, 9.0) == 9.0
    south = [kn.Point2D(*p) for p in [(-1.0, -2.0), (1.0, -2.0), (0.0, -1.0)]]
    assert kn.ray_hull_intersection(south, 0.0, 9.0) == 9.0
    p = kn.Point2D(1.0, 2.0)
    p.x = 3.0
    assert (p.x, p.y) == (3.0, 2.0)


# --- NaN never crashes ----------------------------------------------------------

def test_nan_points_are_dropped_by_every_filter():
    nan = math.nan
    c = kn.LolaPointCloud([nan, 1.0, 1.0, 0.0], [0.0, nan, 1.0, 1.0], [0.0, 0.0, nan, 1.0])
    t, e, n = V((1, 1, 1)), V(E3), V(N3)
    for kept in (c.filter_by_visibility(t), c.filter_by_position_angle(e, n, 45.0, 90.0),
                 c.filter_by_radius(e, n, 0.0), c.filter_combined(t, e, n, 45.0, 90.0, 0.0)):
        assert coords(kept).T.tolist() == [[0.0, 1.0, 1.0]]
    s = c.to_spherical()
    assert np.isnan(s.radius_km[:3]).all() and s.radius_km[3] == math.sqrt(2)


def test_sorting_with_nan_keeps_finite_results():
    rng = np.random.default_rng(8)
    bins = rng.integers(0, 5, 20000)
    radius = rng.uniform(0, 1, 20000)
    radius[rng.random(20000) < 0.3] = math.nan
    order = np.array(kn.lexsort_by_bin_and_radius(list(map(int, bins)), list(radius)))
    assert sorted(order) == list(range(20000))
    # Within each bin: numbers ascending, then the NaNs in input order.
    np.testing.assert_array_equal(order, np.lexsort((radius, bins)))


# --- Angles outside one turn and non-finite points --------------------------------

@pytest.mark.parametrize("pa", [450.0, -270.0, 3.6e8 + 90.0, 360.0 * 2.0**40 + 340.0, 1e20, -1e300, 720.0,
                                -1e-300, -0.0, 359.99999999999994])
def test_position_angle_filters_take_the_one_turn_residue_exactly(xyz, basis, pa):
    # The same points, in the same order, as at math.fmod's exact residue in [0, 360).
    t, e, n = map(V, basis)
    residue = math.fmod(pa, 360.0)
    residue = residue + 360.0 if residue < 0 else residue
    residue = 0.0 if residue >= 360.0 else residue
    cloud = cloud_of(*xyz)
    by_pa, at_residue = cloud.filter_by_position_angle(e, n, pa, 40.0), cloud.filter_by_position_angle(e, n, residue, 40.0)
    assert by_pa.size() > 0 and (coords(by_pa) == coords(at_residue)).all()
    both, both_at_residue = (cloud.filter_combined(t, e, n, a, 40.0, 1600.0) for a in (pa, residue))
    assert both.size() > 0 and (coords(both) == coords(both_at_residue)).all()


def test_position_angle_filters_keep_one_of_four_compass_points_at_any_turn():
    compass = kn.LolaPointCloud([0.0, 1.0, 0.0, -1.0], [1.0, 0.0, -1.0, 0.0], [1.0] * 4)  # PA 0, 90, 180, 270
    e, n = V((1, 0, 0)), V((0, 1, 0))
    for pa in (90.0, 450.0, -270.0, 3.6e8 + 90.0):
        for kept in (compass.filter_by_position_angle(e, n, pa, 10.0),
                     compass.filter_combined(V((0, 0, 1)), e, n, pa, 10.0, 0.5)):
            assert list(zip(kept.get_x(), kept.get_y())) == [(1.0, 0.0)], pa


def test_hull_refuses_non_finite_points_where_they_would_change_it():
    # One (0.3, NaN) among 200 points turned a 12-vertex hull into 24 vertices
    # and moved the ray's distance at PA 0 from 0.98335 to 0.94369.
    rng = np.random.default_rng(3)
    pts = [kn.Point2D(*map(float, p)) for p in rng.normal(size=(200, 2))]
    hull = kn.convex_hull_2d(pts)
    reference = kn.ray_hull_intersection(hull, 0.0, -1.0)
    spatial = pytest.importorskip("scipy.spatial")
    assert len(hull) == len(spatial.ConvexHull([(p.x, p.y) for p in pts]).vertices)
    for index, bad, shown in [(200, (0.3, math.nan), "(0.3, nan)"), (0, (math.inf, 0.0), "(inf, 0)"),
                              (57, (-1.5, -math.inf), "(-1.5, -inf)"), (199, (math.nan, math.nan), "(nan, nan)")]:
        points = list(pts)
        points.insert(index, kn.Point2D(*bad))
        with pytest.raises(ValueError) as info:
            kn.convex_hull_2d(points)
        assert str(info.value) == f"convex_hull_2d: point {index} is {shown}; coordinates must be finite"
    assert kn.ray_hull_intersection(kn.convex_hull_2d(pts), 0.0, -1.0) == reference
