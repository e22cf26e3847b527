"""The Moon's phases and the seasons of 2025, and civil twilight at Greenwich on the June solstice.

Usage: python moon_phases.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

from kelda_native import Ephemeris, Place, Twilight, lunations, seasons, twilights
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    start, end = datetime(2025, 1, 1, tzinfo=timezone.utc), datetime(2026, 1, 1, tzinfo=timezone.utc)
    print("The Moon's phases, first quarter of 2025 (apparent longitudes of date)")
    for phase in lunations(eph, start, datetime(2025, 4, 1, tzinfo=timezone.utc)):
        print(f"  {phase.utc:%Y-%m-%d %H:%M:%S} UTC  {phase.kind:<13} Moon at {phase.moon_longitude_deg:7.3f} deg"
              f" in {phase.sign}")
    print("Equinoxes and solstices, 2025")
    for season in seasons(eph, start, end):
        print(f"  {season.utc:%Y-%m-%d %H:%M:%S} UTC  {season.kind}")
    print("Civil twilight at Greenwich, 2025-06-21")
    greenwich = Place(51.4769, -0.0005)
    for t in twilights(eph, greenwich, datetime(2025, 6, 21, tzinfo=timezone.utc),
                       datetime(2025, 6, 22, tzinfo=timezone.utc), "civil"):
        if isinstance(t, Twilight):
            print(f"  {t.utc:%H:%M:%S} UTC  {t.kind}")


if __name__ == "__main__":
    main()
