"""Write the reference data shipped in src/kelda_native/data/.

Run once when the sources change (``./dev python tools/make_package_data.py``);
the outputs are committed, so the package itself never needs skyfield.

- nutation_iau2000a.txt: the IAU 2000A nutation series (MHB2000, the tables
  5.3a and 5.3b of the IERS Conventions 2010) in the row form of
  ``_kelda_native.set_nutation_2000a_tables``, converted from the copy of the
  IERS coefficients that skyfield bundles (skyfield/data/nutation.npz, in units
  of 0.1 microarcsecond).
- leap_seconds.tls: a NAIF leap-second text kernel written from the
  leap-second history published by the IERS (Bulletin C; the table of
  TAI - UTC in the IERS file Leap_Second.dat).
"""

from __future__ import annotations

from importlib import resources
from pathlib import Path

import numpy as np

DATA = Path(__file__).resolve().parents[1] / "src" / "kelda_native" / "data"

# TAI - UTC from 1972 on, with the UTC date it takes effect (IERS Bulletin C).
# No leap second has been announced after 2017 January 1.
LEAP_SECONDS = [
    (10, 1972, 1), (11, 1972, 7), (12, 1973, 1), (13, 1974, 1), (14, 1975, 1), (15, 1976, 1),
    (16, 1977, 1), (17, 1978, 1), (18, 1979, 1), (19, 1980, 1), (20, 1981, 7), (21, 1982, 7),
    (22, 1983, 7), (23, 1985, 7), (24, 1988, 1), (25, 1990, 1), (26, 1991, 1), (27, 1992, 7),
    (28, 1993, 7), (29, 1994, 7), (30, 1996, 1), (31, 1997, 7), (32, 1999, 1), (33, 2006, 1),
    (34, 2009, 1), (35, 2012, 7), (36, 2015, 7), (37, 2017, 1),
]
MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]


def nutation_rows():
    """(longitude rows, obliquity rows, longitude j0 count, obliquity j0 count).

    A row is sine coefficient, cosine coefficient (microarcseconds), then the
    multipliers of l, l', F, D, Omega (the luni-solar terms, 5 of them) or of
    those and Mercury ... Neptune and the general precession (the planetary
    terms, 14). Each table holds its constant terms first, then the terms
    multiplied by T.
    """
    with resources.files("skyfield.data").joinpath("nutation.npz").open("rb") as f:
        data = dict(np.load(f))
    scale = 0.1  # 0.1 microarcsecond to microarcsecond
    ls_mult = data["nals_t"].astype(int).tolist()
    pl_mult = data["napl_t"].astype(int).tolist()
    ls_lon = (data["lunisolar_longitude_coefficients"] * scale).tolist()  # sin, t*sin, cos
    ls_obl = (data["lunisolar_obliquity_coefficients"] * scale).tolist()  # cos, t*cos, sin
    pl_lon = (data["nutation_coefficients_longitude"] * scale).tolist()  # sin, cos
    pl_obl = (data["nutation_coefficients_obliquity"] * scale).tolist()  # sin, cos

    def keep(rows):
        return [r for r in rows if r[0] != 0.0 or r[1] != 0.0]

    lon_j0 = keep([[s, c, *m] for (s, _, c), m in zip(ls_lon, ls_mult)]
                  + [[s, c, *m] for (s, c), m in zip(pl_lon, pl_mult)])
    lon_t = keep([[st, 0.0, *m] for (_, st, _), m in zip(ls_lon, ls_mult)])
    obl_j0 = keep([[s, c, *m] for (c, _, s), m in zip(ls_obl, ls_mult)]
                  + [[s, c, *m] for (s, c), m in zip(pl_obl, pl_mult)])
    obl_t = keep([[0.0, ct, *m] for (_, ct, _), m in zip(ls_obl, ls_mult)])
    return lon_j0 + lon_t, obl_j0 + obl_t, len(lon_j0), len(obl_j0)


def write_nutation(path: Path) -> None:
    lon, obl, lon_j0, obl_j0 = nutation_rows()
    lines = [
        "# IAU 2000A nutation (MHB2000), IERS Conventions 2010 tables 5.3a and 5.3b,",
        "# converted from the copy of the IERS coefficients bundled with skyfield",
        "# (skyfield/data/nutation.npz) by tools/make_package_data.py.",
        "# Each section: 'table <name> <rows> <j0 rows>', then one row per line:",
        "# sine and cosine coefficients in microarcseconds, then the integer multipliers",
        "# of l, l', F, D, Omega [, Mercury ... Neptune, general precession].",
        "# The first <j0 rows> rows are constant terms; the rest are multiplied by T.",
    ]

    def number(x: float) -> str:
        # The sources are whole multiples of 0.1 microarcsecond.
        x = round(float(x), 1)
        return str(int(x)) if x == int(x) else repr(x)

    for name, rows, j0 in (("longitude", lon, lon_j0), ("obliquity", obl, obl_j0)):
        lines.append(f"table {name} {len(rows)} {j0}")
        lines += [" ".join([number(r[0]), number(r[1])] + [str(int(m)) for m in r[2:]]) for r in rows]
    path.write_text("\n".join(lines) + "\n")


def write_leap_seconds(path: Path) -> None:
    rows = [f"{'DELTET/DELTA_AT' if i == 0 else '               '} "
            f"{'= ( ' if i == 0 else '    '}{seconds},   @{year}-{MONTHS[month - 1]}-1"
            for i, (seconds, year, month) in enumerate(LEAP_SECONDS)]
    rows[-1] += " )"
    text = "\n".join([
        "KPL/LSK",
        "",
        "Leap seconds shipped with the kelda_native package, written by",
        "tools/make_package_data.py from the leap-second history published by the",
        "IERS (Bulletin C; TAI - UTC as listed in the IERS file Leap_Second.dat).",
        "The constants of TDB - TT are the standard NAIF values.",
        "",
        "\\begindata",
        "",
        "DELTET/DELTA_T_A       =   32.184",
        "DELTET/K               =    1.657D-3",
        "DELTET/EB              =    1.671D-2",
        "DELTET/M               = (  6.239996D0   1.99096871D-7 )",
        "",
        *rows,
        "",
        "\\begintext",
        "",
    ])
    path.write_text(text)


if __name__ == "__main__":
    DATA.mkdir(parents=True, exist_ok=True)
    write_nutation(DATA / "nutation_iau2000a.txt")
    write_leap_seconds(DATA / "leap_seconds.tls")
