"""IAU 2000A nutation tables in the row form of ``set_nutation_2000a_tables``.

The module ships no nutation coefficients, so tests, benchmarks and demos
register them from an independent copy: the MHB2000 series that skyfield
bundles (``skyfield/data/nutation.npz``, coefficients in units of 0.1
microarcsecond). A row is ``[sin_coefficient, cos_coefficient, multiplier...]``
in microarcseconds; the multipliers follow the order l, l', F, D, Omega (the
678 luni-solar terms) and then Mercury ... Neptune and the general precession
(the 687 planetary terms, 14 multipliers). Each table lists its constant terms
first and then the terms multiplied by T (the luni-solar rates).

Usage::

    from support.nutation_rows import register_iau2000a
    register_iau2000a(_kelda_native)
"""

from __future__ import annotations

import functools
from importlib import resources


@functools.cache
def iau2000a_rows():
    """Return ``(longitude_rows, obliquity_rows, longitude_j0, obliquity_j0)``."""
    import numpy as np

    with resources.files("skyfield.data").joinpath("nutation.npz").open("rb") as f:
        data = dict(np.load(f))
    to_uas = 0.1  # the file's unit is 0.1 microarcsecond
    ls_mult = data["nals_t"].astype(int).tolist()
    pl_mult = data["napl_t"].astype(int).tolist()
    # luni-solar: longitude (sin, t*sin, cos), obliquity (cos, t*cos, sin)
    ls_lon = (data["lunisolar_longitude_coefficients"] * to_uas).tolist()
    ls_obl = (data["lunisolar_obliquity_coefficients"] * to_uas).tolist()
    # planetary: longitude (sin, cos), obliquity (sin, cos)
    pl_lon = (data["nutation_coefficients_longitude"] * to_uas).tolist()
    pl_obl = (data["nutation_coefficients_obliquity"] * to_uas).tolist()

    def keep(rows):
        return [r for r in rows if r[0] != 0.0 or r[1] != 0.0]

    lon_j0 = keep([[s, c, *m] for (s, _, c), m in zip(ls_lon, ls_mult)]
                  + [[s, c, *m] for (s, c), m in zip(pl_lon, pl_mult)])
    lon_t = keep([[st, 0.0, *m] for (_, st, _), m in zip(ls_lon, ls_mult)])
    obl_j0 = keep([[s, c, *m] for (c, _, s), m in zip(ls_obl, ls_mult)]
                  + [[s, c, *m] for (s, c), m in zip(pl_obl, pl_mult)])
    obl_t = keep([[0.0, ct, *m] for (_, ct, _), m in zip(ls_obl, ls_mult)])
    return lon_j0 + lon_t, obl_j0 + obl_t, len(lon_j0), len(obl_j0)


def register_iau2000a(module) -> None:
    """Register the IAU 2000A tables with ``module`` (the ``_kelda_native`` module)."""
    lon, obl, lon_j0, obl_j0 = iau2000a_rows()
    module.set_nutation_2000a_tables(lon, obl, lon_j0, obl_j0)
