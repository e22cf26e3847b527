"""Heliacal rising of a star: its first visible morning rise after its time hidden in the Sun's glare.

    >>> from datetime import datetime, timezone
    >>> from kelda_native import Ephemeris, heliacal_rising, STARS
    >>> eph = Ephemeris("de421.bsp")                                        # doctest: +SKIP
    >>> heliacal_rising(eph, STARS["sirius"], datetime(2024, 6, 1, tzinfo=timezone.utc),
    ...                 lat=30.0, lon=31.25)                                # doctest: +SKIP

The rule, day by local day (mean days at the given longitude):

* the star must lie west of the Sun: its apparent ecliptic longitude of date
  minus the Sun's, taken at local noon, is negative;
* the morning instant is that at which the Sun's altitude (geometric, without
  refraction) is minus the arcus visionis, between local midnight and noon;
  a day on which the Sun does not reach that depth has no morning;
* the star is seen when its geometric altitude (without refraction) exceeds
  −0.5667° at that instant, that is when it has risen above the apparent
  horizon (the standard 34′ of refraction at the horizon);
* the heliacal rising is the first morning on which the star is seen that
  follows a morning on which it was not (the day before the start counts), so
  a star seen every morning of the span has no heliacal rising in it.
"""

from __future__ import annotations

from datetime import datetime
from typing import TYPE_CHECKING, Any, NamedTuple

import _kelda_native as _kn

from ._data import ensure_ready
from .timescales import delta_t as _delta_t
from .timescales import jd_ut1 as _jd_ut1
from .timescales import utc_datetime as _utc_datetime

if TYPE_CHECKING:
    from .ephemeris import Ephemeris

__all__ = ["Star", "STARS", "HeliacalRising", "heliacal_rising"]


class Star(NamedTuple):
    """A catalogue star: ICRS place at J2000 (epoch J2000.0) and its motion."""

    name: str
    ra_deg: float
    dec_deg: float
    pmra_mas_per_year: float  # proper motion in right ascension, times cos(dec)
    pmdec_mas_per_year: float
    parallax_mas: float
    radial_velocity_km_s: float
    magnitude: float  # visual (the catalogue's Hipparcos magnitude Hp for kelda_native.star())
    hip: int = 0  # Hipparcos number; 0 for a star given by hand


# Place, proper motion and parallax: Hipparcos, the new reduction (van
# Leeuwen 2007, A&A 474, 653); radial velocity: the Pulkovo compilation
# (Gontcharov 2006); V magnitude as SIMBAD lists it.
STARS: dict[str, Star] = {
    "sirius": Star("Sirius", 101.28715533, -16.71611586, -546.01, -1223.07, 379.21, -5.5, -1.46),
}


class HeliacalRising(NamedTuple):
    """A star's heliacal rising: the morning instant of its first sight (see :func:`heliacal_rising`)."""

    star: str
    jd_ut: float  # UT1: the Sun stands the arcus visionis below the horizon
    utc: datetime
    arcus_visionis_deg: float
    elongation_deg: float  # star minus Sun in apparent ecliptic longitude of date, at local noon
    star_altitude_deg: float  # geometric altitude of the star at jd_ut


def heliacal_rising(ephem: Ephemeris, star: Star, start: datetime | float, lat: float, lon: float, *, scale: str | None = None,
                    days: int = 366, arcus_visionis: float | None = None, limiting_magnitude: float = 6.5,
                    extinction: float = 0.25) -> HeliacalRising | None:
    """The first heliacal rising of ``star`` seen from ``lat``, ``lon`` (degrees, east positive) on or after ``start``.

    ``start`` is a timezone-aware datetime or a Julian day with its
    ``scale``; ``days`` local days are searched. The arcus visionis (the
    Sun's depth below the horizon at which the star becomes visible, degrees)
    is estimated from the star's magnitude, the sky's limiting magnitude and
    the extinction coefficient unless given. Returns None when the star does
    not rise heliacally within the span (a star that never rises there, or
    too short a span).

    The rule: on each local day the star must lie west of the Sun (its
    apparent ecliptic longitude of date minus the Sun's, at local noon, is
    negative); at the morning instant when the Sun's geometric altitude is
    minus the arcus visionis, the star's geometric altitude (no refraction)
    must exceed −0.5667°, the apparent horizon; the rising is the first such
    morning that follows a morning without (the day before ``start``
    counts). The result's ``jd_ut`` is that morning instant, ``elongation_deg``
    the noon elongation and ``star_altitude_deg`` the star's geometric altitude
    then.
    """
    if not isinstance(star, Star):
        raise TypeError("star must be a kelda_native.Star (see kelda_native.STARS)")
    if isinstance(days, bool) or not isinstance(days, int) or days < 1:
        raise ValueError("days must be a positive integer")
    ensure_ready()
    jd_start = float(_jd_ut1(start, scale))
    if arcus_visionis is None:
        arcus_visionis = _kn.arcus_visionis(star.magnitude, limiting_magnitude, extinction)
    # Delta T drifts by under a second a year: the engine takes it as linear over the span.
    dt0 = float(_delta_t(jd_start, "ut1"))
    rate = (float(_delta_t(jd_start + days, "ut1")) - dt0) / days
    star_eval = _kn.FixedStarEvaluator(star.ra_deg, star.dec_deg, star.pmra_mas_per_year, star.pmdec_mas_per_year,
                                       star.parallax_mas, star.radial_velocity_km_s)
    sun = ephem.evaluator("sun", center="earth", scale="tt")
    earth = ephem.evaluator("earth", center="ssb", scale="tt")
    event = _kn.search_heliacal_rising(star_eval, sun, jd_start, float(lat), float(lon), float(arcus_visionis), days,
                                       dt0, earth, rate, _kn.NutationEpochCache())
    if not event.is_found:
        return None
    return HeliacalRising(star.name, event.jd_ut, _utc_datetime(event.jd_ut, "ut1"), event.arcus_visionis,
                          event.elongation, event.star_altitude)

