"""House cusps and the local angles for a moment and a place.

    >>> from datetime import datetime, timezone
    >>> from kelda_native import houses
    >>> h = houses(datetime(2024, 4, 8, 12, tzinfo=timezone.utc), 51.5, -0.13, "placidus")
    >>> h.cusps[0] == h.ascendant
    True

The sidereal time is apparent (IAU 2006 precession, IAU 2000A nutation) at
UT1; the ecliptic is the true ecliptic of date.
"""

from __future__ import annotations

import math
from typing import Any, NamedTuple

import _kelda_native as _kn

from ._data import ensure_ready
from .almanac import check_latitude_longitude
from .timescales import jd_tt as _jd_tt
from .timescales import jd_ut1 as _jd_ut1

__all__ = ["Houses", "houses", "HOUSE_SYSTEMS"]

# Full name -> the engine's one-letter code. The engine reads only the first
# character of its code, so "Porphyry" handed to it unchanged would select
# Placidus: names are translated here and never passed through.
HOUSE_SYSTEMS: dict[str, str] = {
    "placidus": "P",
    "koch": "K",
    "porphyry": "O",
    "regiomontanus": "R",
    "campanus": "C",
    "equal": "E",
    "whole sign": "W",
}
_NAMES = {code: name for name, code in HOUSE_SYSTEMS.items()}
# The systems built on the semi-arcs of ecliptic degrees, which the polar
# circles take away.
_POLAR_UNDEFINED = ("P", "K")


class Houses(NamedTuple):
    """Twelve cusps and the local angles, ecliptic longitudes of date in degrees."""

    system: str  # the house system's full name
    cusps: tuple[float, ...]  # cusps 1 to 12; cusps[0] is the first house
    ascendant: float
    midheaven: float
    armc: float  # right ascension of the meridian
    vertex: float
    east_point: float
    obliquity: float  # true obliquity of date


def _system_code(system: str) -> str:
    if not isinstance(system, str):
        raise TypeError(f"house system must be a string, not {type(system).__name__}")
    key = " ".join(system.replace("_", " ").replace("-", " ").split()).lower()
    if key in HOUSE_SYSTEMS:
        return HOUSE_SYSTEMS[key]
    if len(key) == 1 and key.upper() in _NAMES:
        return key.upper()
    choices = ", ".join(f"{name!r} ({code})" for name, code in HOUSE_SYSTEMS.items())
    raise ValueError(f"unknown house system {system!r}: choose one of {choices}")


def houses(when: Any, lat: float, lon: float, system: str = "placidus", *, scale: str | None = None) -> Houses:
    """House cusps for ``when`` at geographic latitude ``lat`` and east longitude ``lon`` (degrees).

    ``when`` is a timezone-aware datetime or a Julian day with its ``scale``.
    ``system`` is named in full ("placidus", "koch", "porphyry",
    "regiomontanus", "campanus", "equal", "whole sign"; case ignored) or by
    its code ("P", "K", "O", "R", "C", "E", "W"). Inside the polar circles
    (latitudes beyond 90 degrees less the obliquity, about 66.56) some
    ecliptic degrees never rise or set: Koch is undefined there and raises
    ValueError; Placidus raises wherever the degree of a cusp has no
    semi-arc, at some sidereal times just inside the circles and at all of
    them from about 70 degrees. The error carries a note naming the systems
    that work there: Porphyry, equal and whole sign (Regiomontanus and
    Campanus too, counted from the Midheaven above the horizon, except that
    Regiomontanus raises ValueError at the poles themselves, where every
    house circle is the horizon). A non-finite instant raises ValueError.
    """
    code = _system_code(system)
    lat, lon = float(lat), float(lon)
    # Any finite longitude is a meridian; the check refuses what is not finite.
    check_latitude_longitude(lat, math.remainder(lon, 360.0) if math.isfinite(lon) else lon)
    ensure_ready()
    jd_ut = float(_jd_ut1(when, scale))  # refuses a non-finite instant
    jd_tt = float(_jd_tt(when, scale))
    armc, eps, _dpsi, mc, asc, vertex, east = _kn.reduce_local_angles(jd_ut, jd_tt, lat, lon)
    try:
        cusps = _kn.calculate_houses_cusps(armc, eps, lat, asc, mc, code)
    except ValueError as exc:
        if code in _POLAR_UNDEFINED and abs(lat) > 90.0 - eps:
            exc.add_note(
                f"{_NAMES[code].capitalize()} houses are undefined inside the polar circles "
                f"(beyond {90.0 - eps:.2f} degrees of latitude at this date): some ecliptic degrees "
                f"never rise or set there. Porphyry, equal or whole-sign houses work at {lat:g} degrees.")
        raise
    return Houses(_NAMES[code], tuple(cusps), asc, mc, armc, vertex, east, eps)
