"""The Sun, the Moon and the planets for a date: apparent ecliptic longitude and latitude of date.

Usage: python planets.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

from kelda_native import SIGNS, Ephemeris
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    when = datetime(2024, 4, 8, 18, 17, tzinfo=timezone.utc)
    print(f"Apparent geocentric places, true ecliptic and equinox of date, {when:%Y-%m-%d %H:%M} UTC")
    for row in eph.apparent(when=when):
        lon = float(row["lon_deg"])
        print(f"  {row['name']:<8} {lon % 30:7.3f} {SIGNS[int(lon // 30)]:<11} lat {row['lat_deg']:+8.4f}  "
              f"{row['dist_au']:8.4f} au  {row['lon_speed_deg_per_day']:+8.4f} deg/day"
              f"{'  retrograde' if row['retrograde'] else ''}")


if __name__ == "__main__":
    main()
