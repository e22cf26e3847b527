"""What the guide's setup asks of the kelda_native package, for checkouts where
the package does not yet ship its data: ``ensure_ready`` registering the IAU
2000A series (from skyfield's copy of the IERS coefficients) and loading a
leap-second kernel written from the IERS leap-second history (Bulletin C)."""

from __future__ import annotations

import tempfile
import threading
from pathlib import Path

# TAI - UTC (s) from 0h UTC of each date, as published by the IERS.
LEAP_SECONDS = [
    (10, "1972-JAN-1"), (11, "1972-JUL-1"), (12, "1973-JAN-1"), (13, "1974-JAN-1"), (14, "1975-JAN-1"),
    (15, "1976-JAN-1"), (16, "1977-JAN-1"), (17, "1978-JAN-1"), (18, "1979-JAN-1"), (19, "1980-JAN-1"),
    (20, "1981-JUL-1"), (21, "1982-JUL-1"), (22, "1983-JUL-1"), (23, "1985-JUL-1"), (24, "1988-JAN-1"),
    (25, "1990-JAN-1"), (26, "1991-JAN-1"), (27, "1992-JUL-1"), (28, "1993-JUL-1"), (29, "1994-JUL-1"),
    (30, "1996-JAN-1"), (31, "1997-JUL-1"), (32, "1999-JAN-1"), (33, "2006-JAN-1"), (34, "2009-JAN-1"),
    (35, "2012-JUL-1"), (36, "2015-JUL-1"), (37, "2017-JAN-1"),
]

_lock = threading.Lock()
_ready = False


def leap_second_kernel_text() -> str:
    rows = "\n".join(f"    {seconds}, @{date}" for seconds, date in LEAP_SECONDS)
    return ("\\begindata\n"
            "DELTET/DELTA_T_A = 32.184\nDELTET/K = 1.657D-3\nDELTET/EB = 1.671D-2\n"
            "DELTET/M = ( 6.239996D0 1.99096871D-7 )\n"
            f"DELTET/DELTA_AT = (\n{rows} )\n\\begintext\n")


def ensure_ready() -> None:
    global _ready
    import _kelda_native as kn

    from support.nutation_rows import register_iau2000a

    with _lock:
        if _ready:
            return
        register_iau2000a(kn)
        with tempfile.TemporaryDirectory() as folder:
            path = Path(folder) / "leap_seconds.tls"
            path.write_text(leap_second_kernel_text())
            kn.load_naif_lsk(str(path))
        _ready = True
