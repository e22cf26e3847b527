"""ΔT = TT − UT1 as a model, in seconds, for dates without a leap-second table.

Before 1972 the model is the set of polynomials of Espenak and Meeus (Five
Millennium Canon of Solar Eclipses, NASA/TP-2006-214141, section 2.6), fitted
to the values of Morrison and Stephenson (2004) and to the observed ΔT of the
telescopic era. From 1972 to 2050 it is TT − UTC from the shipped leap
seconds, that is UT1 taken equal to UTC. From 2050 on it rises to the long-term
parabola −20 + 32 u² of Morrison and Stephenson, joined continuously in the
way Espenak and Meeus join their 2050–2150 expression.

Stated accuracy: the largest difference expected between the model and the
true ΔT, taken as the newer reconstruction of Stephenson, Morrison and
Hohenkerk (2016, with its 2020 addendum), which revised the medieval values of
Morrison and Stephenson (2004) that the polynomials follow by up to 190 s:

* before 1600: 0.8 u² + 100 s, u = (year − 1820)/100 (0.8 u² is the standard
  error that Morrison and Stephenson give), and at least 250 s;
* 1600 to 1700: 20 s; 1700 to 1900: 6 s; 1900 to 1972: 1.5 s;
* 1972 to the last leap second published: 0.9 s, the bound UTC keeps on
  |UT1 − UTC|;
* later: a forecast, uncertain by seconds within a decade and by minutes
  after a century (0.8 u², at least 2 s).
"""

from __future__ import annotations

from collections.abc import Callable, Sequence
from typing import overload

import numpy as np
import numpy.typing as npt

from .constants import DAYS_PER_JULIAN_YEAR
from .constants import J2000_JD as JD_J2000

__all__ = ["delta_t_model", "decimal_year", "stated_accuracy"]


# Years, or seconds, one per epoch.
FloatArray = npt.NDArray[np.float64]


def decimal_year(jd: npt.ArrayLike) -> FloatArray:
    """The year, with its fraction, of a Julian day (Julian years from J2000.0)."""
    return 2000.0 + (np.asarray(jd, dtype=float) - JD_J2000) / DAYS_PER_JULIAN_YEAR


def _poly(t: FloatArray, coefficients: Sequence[float]) -> FloatArray:
    """c0 + c1 t + c2 t² + ... by Horner's rule."""
    result = np.zeros_like(t)
    for c in reversed(coefficients):
        result = result * t + c
    return result


@overload
def _long_term(y: float) -> float: ...
@overload
def _long_term(y: FloatArray) -> FloatArray: ...
def _long_term(y: float | FloatArray) -> float | FloatArray:
    u = (y - 1820.0) / 100.0
    return -20.0 + 32.0 * u * u


# (first year of the piece, origin of t, scale of t, coefficients of t^0, t^1, ...)
_PIECES: list[tuple[float, float, float, list[float]]] = [
    (-500.0, 0.0, 100.0, [10583.6, -1014.41, 33.78311, -5.952053, -0.1798452, 0.022174192, 0.0090316521]),
    (500.0, 1000.0, 100.0, [1574.2, -556.01, 71.23472, 0.319781, -0.8503463, -0.005050998, 0.0083572073]),
    (1600.0, 1600.0, 1.0, [120.0, -0.9808, -0.01532, 1.0 / 7129.0]),
    (1700.0, 1700.0, 1.0, [8.83, 0.1603, -0.0059285, 0.00013336, -1.0 / 1174000.0]),
    (1800.0, 1800.0, 1.0, [13.72, -0.332447, 0.0068612, 0.0041116, -0.00037436, 0.0000121272,
                           -0.0000001699, 0.000000000875]),
    (1860.0, 1860.0, 1.0, [7.62, 0.5737, -0.251754, 0.01680668, -0.0004473624, 1.0 / 233174.0]),
    (1900.0, 1900.0, 1.0, [-2.79, 1.494119, -0.0598939, 0.0061966, -0.000197]),
    (1920.0, 1920.0, 1.0, [21.20, 0.84493, -0.076100, 0.0020936]),
    (1941.0, 1950.0, 1.0, [29.07, 0.407, -1.0 / 233.0, 1.0 / 2547.0]),
    (1961.0, 1975.0, 1.0, [45.45, 1.067, -1.0 / 260.0, -1.0 / 718.0]),
    (1986.0, 2000.0, 1.0, [63.86, 0.3345, -0.060374, 0.0017275, 0.000651814, 0.00002373599]),
    (2005.0, 2000.0, 1.0, [62.92, 0.32217, 0.005589]),
]


def espenak_meeus(y: npt.ArrayLike) -> FloatArray:
    """ΔT in seconds of the Espenak–Meeus polynomials at decimal year y (array or float)."""
    y = np.asarray(y, dtype=float)
    result = _long_term(y)  # before -500 and after 2150
    for k, (start, origin, scale, coefficients) in enumerate(_PIECES):
        end = _PIECES[k + 1][0] if k + 1 < len(_PIECES) else 2050.0
        inside = (y >= start) & (y < end)
        if inside.any():
            result = np.where(inside, _poly((y - origin) / scale, coefficients), result)
    late = (y >= 2050.0) & (y < 2150.0)
    return np.where(late, _long_term(y) - 0.5628 * (2150.0 - y), result)


def delta_t_model(y: npt.ArrayLike, leap_era_delta_t: Callable[[FloatArray], FloatArray],
                  leap_era_start: float = 1972.0, join_year: float = 2050.0,
                  join_value: float | None = None) -> FloatArray:
    """ΔT (s) at decimal years y.

    ``leap_era_delta_t`` gives TT − UTC for the years from ``leap_era_start``
    to ``join_year``; before, the Espenak–Meeus polynomials; after, the
    long-term parabola joined continuously at ``join_value`` (TT − UTC at the
    join).
    """
    y = np.asarray(y, dtype=float)
    early = espenak_meeus(y)
    if join_value is None:
        join_value = float(leap_era_delta_t(np.asarray(join_year)))
    # Espenak and Meeus join the parabola to their 2050 value by a term that
    # vanishes in 2150; the same form joins it to ours.
    offset = (_long_term(join_year) - join_value) / (2150.0 - join_year)
    late = np.where(y < 2150.0, _long_term(y) - offset * (2150.0 - y), _long_term(y))
    middle = leap_era_delta_t(np.clip(y, leap_era_start, join_year))
    return np.where(y < leap_era_start, early, np.where(y <= join_year, middle, late))


def stated_accuracy(y: npt.ArrayLike) -> FloatArray:
    """The stated accuracy (s) of the model at decimal years y (see the module docstring)."""
    y = np.asarray(y, dtype=float)
    u = (y - 1820.0) / 100.0
    return np.select([y < 1600.0, y < 1700.0, y < 1900.0, y < 1972.0, y <= 2027.0],
                     [np.maximum(0.8 * u * u + 100.0, 250.0), 20.0, 6.0, 1.5, 0.9],
                     default=np.maximum(2.0, 0.8 * u * u))
