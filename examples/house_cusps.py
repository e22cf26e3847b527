"""House cusps for a UTC moment and a place, in all seven systems.

Usage: python house_cusps.py   (needs no ephemeris)
"""

from datetime import datetime, timezone

from kelda_native import HOUSE_SYSTEMS, houses


def main() -> None:
    when = datetime(2024, 4, 8, 12, tzinfo=timezone.utc)
    lat, lon = 51.5, -0.13  # London
    print(f"House cusps for {when:%Y-%m-%d %H:%M} UTC at {lat} N, {-lon} W (degrees of ecliptic longitude)")
    for system in HOUSE_SYSTEMS:
        h = houses(when, lat, lon, system)
        print(f"  {system:<13} " + " ".join(f"{c:6.2f}" for c in h.cusps))


if __name__ == "__main__":
    main()
