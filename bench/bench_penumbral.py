"""Penumbral shadow geometry against the same computations written with numpy and scipy."""

import math

import numpy as np
from scipy import optimize

import _kelda_native as kn
from timing import best_time, report

A2, B2 = 40680631.59076899, 40408299.98466144
DEG = math.pi / 180.0
# A penumbral-sized cone along +x, off the Earth's centre so that part of it misses.
ROW = [0.0, -4000.0, 1500.0, 1.0, 0.0, 0.0, 3600.0, 0.0047, -380000.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0]
BEFORE = ROW[:1] + [ROW[1] - 30.0] + ROW[2:8]
AFTER = ROW[:1] + [ROW[1] + 30.0] + ROW[2:8]


def generators(row, theta):
    theta = np.atleast_1d(theta)
    p, d, e1, e2 = (np.array(row[i:i + 3]) for i in (0, 3, 9, 12))
    u = np.cos(theta)[:, None] * e1 + np.sin(theta)[:, None] * e2
    return p + row[6] * u, d + row[7] * u


def chord(q, g):
    m = (g[:, 0] ** 2 + g[:, 1] ** 2) / A2 + g[:, 2] ** 2 / B2
    v = (q[:, 0] * g[:, 0] + q[:, 1] * g[:, 1]) / A2 + q[:, 2] * g[:, 2] / B2
    qq = (q[:, 0] ** 2 + q[:, 1] ** 2) / A2 + q[:, 2] ** 2 / B2
    return m, v, (v * v - m * (qq - 1.0)) / (m * m)


def half_chord_sq(row, theta):
    q, g = generators(row, theta)
    return np.einsum("ij,ij->i", g, g) * chord(q, g)[2]


def lawful_interval(row):
    grid = np.arange(360) * DEG
    s = half_chord_sq(row, grid)

    def refine(sign):
        i = int(np.argmax(sign * s))
        res = optimize.minimize_scalar(lambda t: -sign * half_chord_sq(row, t)[0], bounds=((i - 1) * DEG, (i + 1) * DEG),
                                       method="bounded", options={"xatol": 1e-12})
        return res.x, -sign * res.fun

    t_max, _ = refine(1.0)
    _, s_min = refine(-1.0)
    if s_min >= 0.0:
        return t_max, t_max + 2 * math.pi

    def limb(direction):
        k = next(k for k in range(1, 361) if half_chord_sq(row, t_max + direction * k * DEG)[0] <= 0.0)
        a, b = sorted((t_max + direction * (k - 1) * DEG, t_max + direction * k * DEG))
        return optimize.brentq(lambda t: half_chord_sq(row, t)[0], a, b, xtol=1e-15)

    return limb(-1.0), limb(1.0)


def clearance(cone, x):
    p, d = np.array(cone[0:3]), np.array(cone[3:6])
    t = (x - p) @ d
    return cone[6] + cone[7] * t - np.linalg.norm(x - p - t[:, None] * d, axis=1)


def envelope_objective(row, before, after, theta):
    q, g = generators(row, theta)
    m, v, w = chord(q, g)
    s = -v / m - np.sqrt(np.maximum(w, 0.0))
    x = q + s[:, None] * g
    return clearance(after, x) - clearance(before, x)


def envelope(row, before, after):
    lo, hi = lawful_interval(row)
    grid = np.linspace(lo, hi, int(math.ceil((hi - lo) / DEG)) + 1)
    f = envelope_objective(row, before, after, grid)
    return sorted(optimize.brentq(lambda t: envelope_objective(row, before, after, t)[0], grid[j], grid[j + 1],
                                  xtol=1e-15) % (2 * math.pi)
                  for j in np.nonzero(f[:-1] * f[1:] < 0.0)[0])


def scan(e, points, site, witness_epoch, witness_cone):
    rel = site - points[:, 0:3]
    t = np.einsum("ij,ij->i", rel, points[:, 3:6])
    c = points[:, 6] + points[:, 7] * t - np.linalg.norm(rel - t[:, None] * points[:, 3:6], axis=1)
    j = int(np.searchsorted(e, witness_epoch))
    if e[j] != witness_epoch:
        e = np.insert(e, j, witness_epoch)
        c = np.insert(c, j, clearance(witness_cone, site[None, :])[0])
    peaks = np.nonzero((c[1:-1] >= c[:-2]) & (c[1:-1] >= c[2:]))[0] + 1
    return c.max(), [(e[k - 1], e[k], e[k + 1]) for k in peaks]


def run():
    ours = kn.penumbral_lawful_azimuth_interval(ROW)
    theirs = lawful_interval(ROW)
    assert abs(ours[0] - theirs[0]) < 1e-9 and abs(ours[1] - theirs[1]) < 1e-9
    report("penumbral_lawful_azimuth_interval", best_time(lambda: kn.penumbral_lawful_azimuth_interval(ROW), number=20),
           best_time(lambda: lawful_interval(ROW)), "numpy+scipy")

    ours = [c.azimuth_rad for c in kn.penumbral_envelope_candidates(ROW, BEFORE, AFTER)]
    theirs = envelope(ROW, BEFORE, AFTER)
    assert len(ours) == len(theirs) and all(abs(a - b) < 1e-9 for a, b in zip(ours, theirs))
    report("penumbral_envelope_candidates",
           best_time(lambda: kn.penumbral_envelope_candidates(ROW, BEFORE, AFTER), number=20),
           best_time(lambda: envelope(ROW, BEFORE, AFTER)), "numpy+scipy")

    n = 2000
    epochs = [2460409.0 + i / 1440.0 for i in range(n)]
    cones = [[0.0, -4000.0 + 8000.0 * i / n, 1500.0] + ROW[3:8] for i in range(n)]
    site = np.array([-6000.0, 0.0, 2000.0])
    scanner = kn.PenumbralClearanceScanner(epochs, cones)
    witness = 0.5 * (epochs[700] + epochs[701])
    ours = scanner.scan(site.tolist(), witness, cones[700])
    e, points = np.asarray(epochs), np.asarray(cones)
    theirs = scan(e, points, site, witness, cones[700])
    assert abs(ours.sampled_maximum - theirs[0]) < 1e-9 and len(ours.local_maximum_brackets) == len(theirs[1])
    report(f"PenumbralClearanceScanner.scan ({n} epochs)",
           best_time(lambda: scanner.scan(site.tolist(), witness, cones[700]), number=20),
           best_time(lambda: scan(e, points, site, witness, cones[700]), number=20), "numpy")
