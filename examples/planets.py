"""The Sun, the Moon and the planets for a date: apparent ecliptic longitude and latitude of date.

Usage: python planets.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import math
import sys
from datetime import datetime, timezone

from kelda_native import SIGNS, Ephemeris, apparent_evaluator, jd_tt
from kelda_native.samples import de421_kernel

BODIES = ["sun", "moon", "mercury", "venus", "mars", "jupiter barycenter", "saturn barycenter",
          "uranus barycenter", "neptune barycenter", "pluto barycenter"]


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    when = datetime(2024, 4, 8, 18, 17, tzinfo=timezone.utc)
    print(f"Apparent geocentric places, true ecliptic and equinox of date, {when:%Y-%m-%d %H:%M} UTC")
    for body in BODIES:
        # km and km/day in the ecliptic of date: atan2(y, x) is the longitude users mean.
        x, y, z, vx, vy, _ = apparent_evaluator(eph, body).evaluate(float(jd_tt(when)))
        lon = math.degrees(math.atan2(y, x)) % 360.0
        lat = math.degrees(math.atan2(z, math.hypot(x, y)))
        speed = math.degrees((x * vy - y * vx) / (x * x + y * y))
        print(f"  {body.split()[0]:<8} {lon % 30:7.3f} {SIGNS[int(lon // 30)]:<11} lat {lat:+8.4f}  "
              f"{speed:+8.4f} deg/day{'  retrograde' if speed < 0 else ''}")


if __name__ == "__main__":
    main()
