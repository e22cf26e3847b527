"""Kelda's astronomy engine, ready to use: shipped reference data, bodies by
name, frames of date and event searches on top of the ``_kelda_native`` engine.

>>> from datetime import datetime, timezone
>>> import kelda_native as kel
>>> eph = kel.Ephemeris("de421.bsp")                                   # doctest: +SKIP
>>> eph.apparent(when=datetime(2024, 4, 8, 18, tzinfo=timezone.utc))   # doctest: +SKIP
"""

from ._data import ensure_ready
from .ephemeris import Ephemeris, naif_id
from .timescales import delta_t, jd_tdb, jd_tt, jd_ut1, jd_utc, utc_datetime

__all__ = [
    "ensure_ready", "Ephemeris", "naif_id",
    "jd_tt", "jd_tdb", "jd_ut1", "jd_utc", "delta_t", "utc_datetime",
]
