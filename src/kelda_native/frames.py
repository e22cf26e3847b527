"""Frames of date from the engine's own models.

The IAU 2006 bias-precession (a long-term model beyond 50 centuries from
J2000), the IAU 2000A nutation from the shipped series, and the obliquities of
the ecliptic. The matrices rotate GCRS (ICRF) coordinates into the frame of
date: ``x_date = M @ x_gcrs``.

Each function takes ``when`` as the time-scale functions do (an aware
datetime, a Julian day with ``scale``, or an array of Julian days with
``scale``) and returns a float or (3, 3) array for one instant, or arrays with
the input's shape in front.

>>> from datetime import datetime, timezone
>>> m = true_equator_matrix(datetime(2024, 1, 1, tzinfo=timezone.utc))   # doctest: +SKIP
>>> true_obliquity(2451545.0, scale="tt")                               # doctest: +ELLIPSIS
23.437...
"""

from __future__ import annotations

import numpy as np

import _kelda_native_ext

from ._data import ensure_ready
from .timescales import jd_tt

__all__ = [
    "bias_precession_matrix", "nutation_matrix", "true_equator_matrix", "mean_obliquity", "true_obliquity",
    "nutation", "ecliptic_of_date_matrix",
]


def _tt(when, scale):
    ensure_ready()
    jd = jd_tt(when, scale)
    return np.asarray(jd, dtype=float), np.ndim(jd) == 0


def bias_precession_matrix(when, scale: str | None = None) -> np.ndarray:
    """GCRS to the mean equator and equinox of date (IAU 2006 bias-precession)."""
    jd, _ = _tt(when, scale)
    return _kelda_native_ext.bias_precession_matrices(jd)


def nutation(when, scale: str | None = None):
    """IAU 2000A nutation in longitude and obliquity (Δψ, Δε) in degrees."""
    jd, single = _tt(when, scale)
    values = _kelda_native_ext.nutation_and_obliquity(jd)
    if single:
        return float(values[1]), float(values[2])
    return values[..., 1], values[..., 2]


def mean_obliquity(when, scale: str | None = None):
    """IAU 2006 mean obliquity of the ecliptic of date, degrees."""
    jd, single = _tt(when, scale)
    values = _kelda_native_ext.mean_obliquities(jd)
    return float(values) if single else values


def true_obliquity(when, scale: str | None = None):
    """True obliquity of date (mean obliquity plus nutation in obliquity), degrees."""
    jd, single = _tt(when, scale)
    _, obliquity = _kelda_native_ext.true_frames(jd)
    return float(obliquity) if single else obliquity


def nutation_matrix(when, scale: str | None = None) -> np.ndarray:
    """Mean to true equator and equinox of date: R1(−ε) R3(−Δψ) R1(ε_A)."""
    jd, _ = _tt(when, scale)
    return _kelda_native_ext.nutation_matrices(jd)


def true_equator_matrix(when, scale: str | None = None) -> np.ndarray:
    """GCRS to the true equator and equinox of date: nutation times bias-precession."""
    jd, _ = _tt(when, scale)
    matrices, _ = _kelda_native_ext.true_frames(jd)
    return matrices


def ecliptic_of_date_matrix(when, scale: str | None = None) -> np.ndarray:
    """GCRS to the true ecliptic and equinox of date: R1(ε) times the true-equator matrix."""
    jd, _ = _tt(when, scale)
    matrices, obliquity = _kelda_native_ext.true_frames(jd)
    e = np.radians(obliquity)
    c, s = np.cos(e), np.sin(e)
    r1 = np.zeros(np.shape(e) + (3, 3))
    r1[..., 0, 0] = 1.0
    r1[..., 1, 1] = c
    r1[..., 1, 2] = s
    r1[..., 2, 1] = -s
    r1[..., 2, 2] = c
    return r1 @ matrices
