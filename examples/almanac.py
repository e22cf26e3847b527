"""Sunrise, sunset, moonrise and meridian transits for a week of January 2025, and the
days of midnight sun at Tromsø in 2025, on the apparent topocentric place.

Usage: python almanac.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

import numpy as np

from kelda_native import STARS, Ephemeris, HorizonCrossing, Place, culminations, risings, risings_and_settings
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    greenwich = Place(51.4769, -0.0005)  # latitude, longitude (degrees east), elevation above WGS-84 (m)
    start, end = datetime(2025, 1, 1, tzinfo=timezone.utc), datetime(2025, 1, 8, tzinfo=timezone.utc)

    print("The Sun at Greenwich (upper limb, 34' of refraction)")
    for e in risings_and_settings(eph, "sun", greenwich, start, end):
        if isinstance(e, HorizonCrossing):  # else a DayWithoutCrossing: "always up" or "always down"
            print(f"  {e.utc:%Y-%m-%d %H:%M:%S} UTC  {e.kind:<8} azimuth {e.azimuth_deg:6.2f} deg")
    print("The Moon rises at Sydney")
    for e in risings(eph, "moon", (-33.87, 151.21), start, end):
        print(f"  {e.utc:%Y-%m-%d %H:%M:%S} UTC  {e.kind}")
    print("Sirius crosses the meridian at Greenwich")
    for c in culminations(eph, STARS["sirius"], greenwich, start, end, kinds="upper"):
        print(f"  {c.utc:%Y-%m-%d %H:%M:%S} UTC  altitude {c.altitude_deg:.3f} deg")

    # Many places in one native call: an array of (latitude, longitude) rows.
    year = (datetime(2025, 1, 1, tzinfo=timezone.utc), datetime(2026, 1, 1, tzinfo=timezone.utc))
    table = risings_and_settings(eph, "sun", np.array([[69.65, 18.96], [-69.0, 39.6]]), *year)
    for index, name in enumerate(["Tromsø", "Syowa station"]):
        rows = table[table["place"] == index]
        print(f"{name} in 2025: {np.count_nonzero(rows['kind'] == 'always up')} days of midnight sun, "
              f"{np.count_nonzero(rows['kind'] == 'always down')} days of polar night")


if __name__ == "__main__":
    main()
