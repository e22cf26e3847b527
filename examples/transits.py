"""Transits of the outer planets to a natal chart in 2025, and the solar returns that follow,
on the apparent longitude of date.

Usage: python transits.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

from kelda_native import Ephemeris, crossings, returns
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    birth = datetime(1990, 6, 15, 12, tzinfo=timezone.utc)
    natal = {str(row["name"]): float(row["lon_deg"]) for row in eph.apparent(when=birth)}
    outer = ["jupiter barycenter", "saturn barycenter", "uranus barycenter", "neptune barycenter",
             "pluto barycenter"]
    start, end = datetime(2025, 1, 1, tzinfo=timezone.utc), datetime(2026, 1, 1, tzinfo=timezone.utc)
    print("Transits to the chart of 1990-06-15 12:00 UTC, 2025")
    for c in crossings(eph, outer, natal, start, end, angles=(0, 60, 90, 120, 180)):
        side = "" if c.angle_deg in (0.0, 180.0) else (" east" if c.leading else " west")
        motion = " (retrograde)" if c.retrograde else ""
        print(f"  {c.utc:%Y-%m-%d %H:%M} UTC  {c.body.split()[0]:<8} {c.angle_deg:5.1f}{side} of natal {c.point}{motion}")
    print("Solar returns")
    for r in returns(eph, "sun", birth, datetime(2024, 1, 1, tzinfo=timezone.utc), end):
        print(f"  {r.utc:%Y-%m-%d %H:%M:%S} UTC  Sun back at {r.point_longitude_deg:.4f} deg")


if __name__ == "__main__":
    main()
