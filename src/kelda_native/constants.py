"""The numbers the package shares with the engine, read from the engine itself.

Every value here comes from the core's one table of constants (through
``_kelda_native_ext``), so Python and C++ can never disagree on, say, the
astronomical unit.

J2000_JD
    Julian day of J2000.0, 2000 January 1 12h (TT or TDB as the context says).
SECONDS_PER_DAY, DAYS_PER_JULIAN_YEAR, DAYS_PER_JULIAN_CENTURY
    86400 s; 365.25 and 36525 days.
TT_MINUS_TAI_S
    TT − TAI, 32.184 s exactly.
AU_KM
    The astronomical unit, 149,597,870.7 km (IAU 2012, exact).
LIGHT_KM_PER_DAY
    The speed of light, 299,792.458 km/s, in km per day.
SUN_RADIUS_KM
    695,700 km: the IAU 2015 (Resolution B3) nominal solar radius, the
    photosphere's. The older 696,000 km and the helioseismic 696,340 km
    differ by under 0.1 %; a nominal value keeps eclipse contacts
    reproducible against references that use it.
MOON_RADIUS_KM
    1737.4 km, the Moon's mean radius used for eclipse contacts.
EARTH_RADIUS_KM, EARTH_POLAR_RADIUS_KM
    The WGS-84 equatorial (6378.137 km) and polar (6356.752 km) radii.
SUN_DEFLECTION_KM, JUPITER_DEFLECTION_KM, SATURN_DEFLECTION_KM
    2GM/c² in km: the light-deflection coefficients of the apparent places.
"""

from __future__ import annotations

from typing import Final

import _kelda_native_ext as _ext

__all__ = [
    "J2000_JD", "SECONDS_PER_DAY", "DAYS_PER_JULIAN_YEAR", "DAYS_PER_JULIAN_CENTURY", "TT_MINUS_TAI_S",
    "AU_KM", "LIGHT_KM_PER_DAY", "SUN_RADIUS_KM", "MOON_RADIUS_KM", "EARTH_RADIUS_KM", "EARTH_POLAR_RADIUS_KM",
    "SUN_DEFLECTION_KM", "JUPITER_DEFLECTION_KM", "SATURN_DEFLECTION_KM",
]

J2000_JD: Final[float] = _ext.J2000_JD
SECONDS_PER_DAY: Final[float] = _ext.SECONDS_PER_DAY
DAYS_PER_JULIAN_YEAR: Final[float] = _ext.DAYS_PER_JULIAN_YEAR
DAYS_PER_JULIAN_CENTURY: Final[float] = _ext.DAYS_PER_JULIAN_CENTURY
TT_MINUS_TAI_S: Final[float] = _ext.TT_MINUS_TAI_S
AU_KM: Final[float] = _ext.AU_KM
LIGHT_KM_PER_DAY: Final[float] = _ext.LIGHT_KM_PER_DAY
SUN_RADIUS_KM: Final[float] = _ext.SUN_RADIUS_KM
MOON_RADIUS_KM: Final[float] = _ext.MOON_RADIUS_KM
EARTH_RADIUS_KM: Final[float] = _ext.EARTH_RADIUS_KM
EARTH_POLAR_RADIUS_KM: Final[float] = _ext.EARTH_POLAR_RADIUS_KM
SUN_DEFLECTION_KM: Final[float] = _ext.SUN_DEFLECTION_KM
JUPITER_DEFLECTION_KM: Final[float] = _ext.JUPITER_DEFLECTION_KM
SATURN_DEFLECTION_KM: Final[float] = _ext.SATURN_DEFLECTION_KM
