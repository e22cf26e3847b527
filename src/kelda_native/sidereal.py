"""Sidereal zodiacs: ayanamsas, and the ``zodiac=`` argument of the longitude functions.

    >>> from datetime import datetime, timezone
    >>> import kelda_native as kel
    >>> kel.ayanamsa(datetime(2024, 1, 1, tzinfo=timezone.utc), "lahiri")      # doctest: +ELLIPSIS
    24.1...
    >>> mine = kel.Ayanamsa("mine", value_deg=24.0, jd_tt=2451545.0)
    >>> kel.ayanamsa(2451545.0, mine, scale="tt", nutation=False)
    24.0

An ayanamsa is the longitude, counted from the equinox of date along the
ecliptic of date, of a sidereal zodiac's 0° Aries; a sidereal longitude is
the tropical longitude minus it. Every zodiac here is *defined* by one mean
value at one epoch: the zero point is the direction on the mean ecliptic of
that epoch at that longitude from its mean equinox, a direction fixed among
the stars. Its longitude at another instant is found by carrying that
direction with the IAU 2006 precession into the mean ecliptic and equinox of
date (rigorously, not by adding a precession rate: the zero point leaves the
moving ecliptic by up to 0.1″ a century). That is the *mean* ayanamsa; the
*true* one adds the nutation in longitude (up to 18.5″) so that it is
measured from the true equinox of date, the frame of
:meth:`Ephemeris.apparent`, the nodes and the apogees. ``zodiac=`` always
subtracts the true one, so sidereal longitudes carry no nutation.

A zodiac is never process-wide state: every function takes it as an
argument, so threads may use different zodiacs at once.
"""

from __future__ import annotations

import math
from collections.abc import Mapping
from dataclasses import dataclass
from typing import overload

import datetime as _dt

import numpy as np
import numpy.typing as npt

import _kelda_native_ext as _ext

from ._data import ensure_ready
from .frames import mean_ecliptic_of_date_matrix
from .timescales import FloatArray, When, jd_tt

__all__ = ["Ayanamsa", "AYANAMSAS", "ayanamsa", "Zodiac"]


@dataclass(frozen=True)
class Ayanamsa:
    """A sidereal zodiac defined by its mean ayanamsa at one epoch.

    ``name``: how it is called; ``value_deg``: the mean ayanamsa (degrees,
    from the mean equinox of date along the mean ecliptic of date) at
    ``jd_tt`` (a Julian day of TT); ``definition``: where the value comes
    from. Pass one anywhere a zodiac is taken to use a zodiac of your own.
    """

    name: str
    value_deg: float
    jd_tt: float
    definition: str = "user-defined: a mean ayanamsa at a TT epoch"

    def __post_init__(self) -> None:
        if not isinstance(self.name, str) or not self.name:
            raise ValueError("an Ayanamsa needs a non-empty name")
        for field in ("value_deg", "jd_tt"):
            value = getattr(self, field)
            if isinstance(value, bool) or not isinstance(value, (int, float)) or not math.isfinite(value):
                raise ValueError(f"Ayanamsa {field} must be a finite number of "
                                 f"{'degrees' if field == 'value_deg' else 'days'}, not {value!r}")
            object.__setattr__(self, field, float(value))

    def zero_point_gcrs(self) -> FloatArray:
        """The unit vector (GCRS) of this zodiac's 0° Aries, fixed among the stars."""
        a = math.radians(self.value_deg)
        m = mean_ecliptic_of_date_matrix(self.jd_tt, scale="tt")
        return np.asarray(m.T @ np.array([math.cos(a), math.sin(a), 0.0]))


_B1950_TT = 2433282.4235  # Besselian 1950.0
_J1900_TT = 2415020.0

# The named zodiacs, each a mean value at an epoch (degrees, Julian day TT).
AYANAMSAS: Mapping[str, Ayanamsa] = {a.name: a for a in (
    Ayanamsa("fagan_bradley", 24.0 + 2.0 / 60 + 31.36 / 3600, _B1950_TT,
             "Fagan and Bradley's synetic vernal point: 5°57′28.64″ Pisces at B1950.0 (mean)."),
    Ayanamsa("lahiri", 23.0 + 15.0 / 60 + 0.658 / 3600 - 16.77791 / 3600, 2435553.5,
             "The Indian Calendar Reform Committee's: a true ayanamsa of 23°15′00.658″ on 1956 March 21 "
             "at 0h TT, less that day's nutation in longitude (IAU 2000A, 16.778″), the mean value."),
    Ayanamsa("krishnamurti", 22.0 + 21.0 / 60 + 49.17 / 3600, _J1900_TT,
             "K. S. Krishnamurti's, tabulated to the arcminute: the mean value 22°21′49.17″ at J1900.0 "
             "that astrological programs share."),
    Ayanamsa("raman", 21.0 + 0.0 / 60 + 51.16 / 3600, _J1900_TT,
             "B. V. Raman's: the mean value 21°00′51.16″ at J1900.0 that astrological programs share."),
    Ayanamsa("yukteshwar", 21.0 + 4.0 / 60 + 56.00 / 3600, _J1900_TT,
             "Sri Yukteshwar's: the mean value 21°04′56.00″ at J1900.0 that astrological programs share."),
    Ayanamsa("j2000", 0.0, 2451545.0, "The mean equinox of J2000.0 as the zodiac's 0° Aries."),
)}

# A zodiac argument: "tropical", a name of AYANAMSAS, or an Ayanamsa.
Zodiac = str | Ayanamsa

_RATE_STEP_DAYS = 0.5


def _resolve(name: Zodiac) -> Ayanamsa:
    if isinstance(name, Ayanamsa):
        return name
    if isinstance(name, str):
        key = name.strip().lower().replace("-", "_").replace(" ", "_").replace("/", "_")
        found = AYANAMSAS.get(key)
        if found is not None:
            return found
        raise ValueError(f"unknown ayanamsa {name!r}: choose one of {', '.join(AYANAMSAS)}, or pass an Ayanamsa")
    raise TypeError(f"an ayanamsa is a name or a kelda_native.Ayanamsa, not {type(name).__name__}")


def _mean_ayanamsa(definition: Ayanamsa, tt: FloatArray) -> FloatArray:
    zero = definition.zero_point_gcrs()
    x = mean_ecliptic_of_date_matrix(tt, scale="tt") @ zero
    # Within a few degrees of the defining value for millennia: unwrapped around it.
    lon = np.degrees(np.arctan2(x[..., 1], x[..., 0]))
    return definition.value_deg + (np.mod(lon - definition.value_deg + 180.0, 360.0) - 180.0)


@overload
def ayanamsa(when: _dt.datetime | float, name: Zodiac = "lahiri", *, scale: str | None = None,
             nutation: bool = True) -> float: ...
@overload
def ayanamsa(when: npt.ArrayLike, name: Zodiac = "lahiri", *, scale: str | None = None,
             nutation: bool = True) -> float | FloatArray: ...
def ayanamsa(when: When, name: Zodiac = "lahiri", *, scale: str | None = None,
             nutation: bool = True) -> float | FloatArray:
    """The ayanamsa of the zodiac ``name`` at ``when``, degrees.

    ``when``: a timezone-aware datetime, or a Julian day or array of them
    with their ``scale``. ``name``: one of :data:`AYANAMSAS` ("lahiri",
    "fagan_bradley", "krishnamurti", "raman", "yukteshwar", "j2000"; case,
    spaces and hyphens ignored) or an :class:`Ayanamsa` of your own.
    ``nutation``: True (default) for the true ayanamsa, from the true equinox
    of date: what a sidereal longitude subtracts from an apparent longitude
    of date; False for the mean ayanamsa, from the mean equinox of date.

    Returns a float for one instant, an array of ``when``'s shape for an array.
    """
    definition = _resolve(name)
    ensure_ready()
    tt = np.asarray(jd_tt(when, scale), dtype=float)
    value = _mean_ayanamsa(definition, tt)
    if nutation:
        value = value + _ext.nutation_and_obliquity(tt)[..., 1]
    return float(value) if tt.ndim == 0 else value


def sidereal_offset(zodiac: Zodiac, tt: FloatArray, dpsi: FloatArray | None = None,
                    dpsi_rate: FloatArray | None = None) -> tuple[FloatArray, FloatArray]:
    """What ``zodiac`` subtracts from longitudes of date at TT epochs, and from their speeds.

    Returns (the true ayanamsa, degrees; its rate, degrees per day); zeros for
    "tropical". ``dpsi`` and ``dpsi_rate`` (degrees, degrees per day) may be
    given when the caller already has the nutation.
    """
    if isinstance(zodiac, str) and zodiac.strip().lower() == "tropical":
        zero = np.zeros(np.shape(tt))
        return zero, zero
    definition = _resolve(zodiac)
    tt = np.asarray(tt, dtype=float)
    if dpsi is None or dpsi_rate is None:
        values = _ext.nutation_with_rates(tt)
        dpsi, dpsi_rate = values[..., 0], values[..., 2]
    stacked = _mean_ayanamsa(definition, np.stack([tt, tt - _RATE_STEP_DAYS, tt + _RATE_STEP_DAYS]))
    # The mean ayanamsa is a slow quadratic at most: a half-day difference is exact to 1e-15 degree per day.
    rate = (stacked[2] - stacked[1]) / (2.0 * _RATE_STEP_DAYS)
    return stacked[0] + dpsi, rate + dpsi_rate
