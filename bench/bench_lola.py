"""Lunar-limb point cloud: filters, projections and bulk helpers on a million
points against the same computations written with numpy."""

import numpy as np

import _kelda_native as kn
from timing import best_time, report

N = 1_000_000
R_MOON = 1737.4
D_MOON = 384400.0
RAD = 57.29577951308232


def lunar_shell(n):
    rng = np.random.default_rng(1)
    p = rng.normal(size=(n, 3))
    p *= ((R_MOON + rng.normal(scale=2.0, size=n)) / np.linalg.norm(p, axis=1))[:, None]
    return p[:, 0].copy(), p[:, 1].copy(), p[:, 2].copy()


def sky_basis():
    q, r = np.linalg.qr(np.random.default_rng(2).normal(size=(3, 3)))
    q = q * np.sign(np.diag(r))
    return q[:, 0], q[:, 1], q[:, 2]


def run():
    x, y, z = lunar_shell(N)
    d, e, n = sky_basis()
    X, Y, Z = x.tolist(), y.tolist(), z.tolist()
    cloud = kn.LolaPointCloud(X, Y, Z)
    vd, ve, vn = (kn.Vec3(*map(float, v)) for v in (d, e, n))
    pa, half_width, r_min = 250.0, 30.0, 1700.0

    def along(v):
        return x * v[0] + y * v[1] + z * v[2]

    def pa_offset(se, sn):
        a = np.mod(np.degrees(np.arctan2(se, sn)), 360.0)
        delta = np.abs(a - pa)
        return np.minimum(delta, 360.0 - delta)

    def select(mask):
        return x[mask], y[mask], z[mask]

    def np_visibility():
        return select(along(d) > 0)

    def np_position_angle():
        se, sn = along(e), along(n)
        on_axis = (np.abs(se) < 1e-15) & (np.abs(sn) < 1e-15)
        return select((pa_offset(se, sn) <= half_width) & ~on_axis)

    def np_radius():
        se, sn = along(e), along(n)
        return select(se * se + sn * sn >= r_min * r_min)

    def np_combined():
        se, sn = along(e), along(n)
        rho = np.hypot(se, sn)
        keep = (along(d) > 0) & (rho >= r_min) & (rho >= 1e-15) & (pa_offset(se, sn) <= half_width)
        return select(keep)

    def np_spherical():
        r = np.sqrt(x * x + y * y + z * z)
        return np.degrees(np.arctan2(y, x)), np.degrees(np.arcsin(np.clip(z / r, -1.0, 1.0))), r

    def np_projection(distance):
        east, north, h = along(e), along(n), along(d)
        rho = np.hypot(east, north)
        radius = rho * distance / np.hypot(distance - h, rho)
        return east, north, radius, np.mod(np.degrees(np.arctan2(east, north)), 360.0)

    def np_bin_maxima(lower, width, count, distance):
        east, north, radius, pa_deg = np_projection(distance)
        k = np.floor(np.mod(pa_deg - np.mod(lower, 360.0), 360.0) / width).astype(np.int64)
        admitted = np.flatnonzero((k < count) & (np.hypot(east, north) != 0))
        k, r = k[admitted], radius[admitted]
        best = np.full(count, -np.inf)
        np.maximum.at(best, k, r)
        winners = admitted[r == best[k]]
        bins, first = np.unique(k[r == best[k]], return_index=True)
        return bins, best[bins], winners[first]

    cases = [
        ("filter_by_visibility", lambda: cloud.filter_by_visibility(vd), np_visibility),
        ("filter_by_position_angle", lambda: cloud.filter_by_position_angle(ve, vn, pa, half_width),
         np_position_angle),
        ("filter_by_radius", lambda: cloud.filter_by_radius(ve, vn, r_min), np_radius),
        ("filter_combined", lambda: cloud.filter_combined(vd, ve, vn, pa, half_width, r_min), np_combined),
        ("to_spherical", cloud.to_spherical, np_spherical),
        ("project_to_sky_plane", lambda: cloud.project_to_sky_plane(vd, ve, vn, D_MOON),
         lambda: np_projection(D_MOON)),
        ("project_max_radius_per_pa_bin (3600 bins)",
         lambda: cloud.project_max_radius_per_pa_bin(vd, ve, vn, 0.0, 360.0, 0.1, D_MOON),
         lambda: np_bin_maxima(0.0, 0.1, 3600, D_MOON)),
        ("project_max_radius_per_pa_bin (262144 bins)",
         lambda: cloud.project_max_radius_per_pa_bin(vd, ve, vn, 0.0, 360.0, 360.0 / 262144, D_MOON),
         lambda: np_bin_maxima(0.0, 360.0 / 262144, 262144, D_MOON)),
    ]
    label = f"{N:,} points"
    goals = {"to_spherical": 1.0, "cartesian_to_spherical_bulk": 1.0}
    for name, ours, yardstick in cases:
        report(f"{name}, {label}", best_time(ours), best_time(yardstick), "numpy", goal=goals.get(name))

    # The module functions take and return lists; the numpy equivalent converts the same way.
    ref = kn.Vec3(*map(float, d))
    lon = np.mod(np.degrees(np.arctan2(y, x)) + 540.0, 720.0) - 360.0
    LON = lon.tolist()

    def np_dot():
        return (np.asarray(X) * d[0] + np.asarray(Y) * d[1] + np.asarray(Z) * d[2]).tolist()

    def np_cartesian_to_spherical():
        return tuple(a.tolist() for a in np_spherical_of(np.asarray(X), np.asarray(Y), np.asarray(Z)))

    def np_spherical_of(a, b, c):
        r = np.sqrt(a * a + b * b + c * c)
        return np.degrees(np.arctan2(b, a)), np.degrees(np.arcsin(np.clip(c / r, -1.0, 1.0))), r

    def np_normalize_longitude():
        return (np.mod(np.asarray(LON) + 180.0, 360.0) - 180.0).tolist()

    bulk = [
        ("dot_product_bulk", lambda: kn.dot_product_bulk(X, Y, Z, ref), np_dot),
        ("cartesian_to_spherical_bulk", lambda: kn.cartesian_to_spherical_bulk(X, Y, Z), np_cartesian_to_spherical),
        ("normalize_longitude_bulk", lambda: kn.normalize_longitude_bulk(LON), np_normalize_longitude),
    ]
    for name, ours, yardstick in bulk:
        report(f"{name}, {label}, lists in and out", best_time(ours, repeat=3), best_time(yardstick, repeat=3),
               "numpy", goal=goals.get(name))

    # The hull of a projected limb: scipy's Qhull on the same sky-plane points.
    try:
        from scipy.spatial import ConvexHull
    except ImportError:
        return
    proj = cloud.project_to_sky_plane(vd, ve, vn)
    east, north = np.array(proj.east_km[:100_000]), np.array(proj.north_km[:100_000])
    points = [kn.Point2D(a, b) for a, b in zip(east.tolist(), north.tolist())]
    stacked = np.column_stack([east, north])
    report("convex_hull_2d, 100,000 points", best_time(lambda: kn.convex_hull_2d(points), repeat=3),
           best_time(lambda: ConvexHull(stacked), repeat=3), "scipy")
