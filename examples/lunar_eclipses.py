"""The lunar eclipses of 2024-2026.

Usage: python lunar_eclipses.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

from kelda_native import Ephemeris, lunar_eclipses
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    start, end = datetime(2024, 1, 1, tzinfo=timezone.utc), datetime(2027, 1, 1, tzinfo=timezone.utc)
    for e in lunar_eclipses(eph, start, end):
        print(f"{e.utc:%Y-%m-%d %H:%M} UTC  {e.kind:<9}  umbral magnitude {e.umbral_magnitude:+.3f}  "
              f"({e.start_utc:%H:%M}-{e.end_utc:%H:%M} in the penumbra)")


if __name__ == "__main__":
    main()
