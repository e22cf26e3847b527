"""Mercury's stations and the Sun's sign ingresses in 2024, on the apparent longitude of date.

Usage: python mercury_stations.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

from kelda_native import Ephemeris, ingresses, stations
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    start, end = datetime(2024, 1, 1, tzinfo=timezone.utc), datetime(2025, 1, 1, tzinfo=timezone.utc)
    print("Mercury's stations, 2024")
    for s in stations(eph, "mercury", start, end):
        print(f"  {s.utc:%Y-%m-%d %H:%M:%S} UTC  turns {s.kind:<10} at {s.longitude_deg:8.4f} deg")
    print("The Sun's ingresses, 2024")
    for i in ingresses(eph, "sun", start, end):
        print(f"  {i.utc:%Y-%m-%d %H:%M:%S} UTC  enters {i.sign}")


if __name__ == "__main__":
    main()
