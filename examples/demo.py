"""A tour of kelda_native on a real ephemeris: the sky of 2024 April 8, its events and houses.

Usage: python demo.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

import kelda_native as kel
from kelda_native.samples import de421_kernel

UTC = timezone.utc
WHEN = datetime(2024, 4, 8, 18, 17, tzinfo=UTC)  # greatest eclipse over Texas and Mexico


def section(title: str) -> None:
    print(f"\n== {title}")


def show_kernel(eph: kel.Ephemeris) -> None:
    section(f"Kernel {eph.path}")
    print("  bodies: " + ", ".join(f"{name} ({code})" for code, name in sorted(eph.bodies.items())))


def show_sky(eph: kel.Ephemeris) -> None:
    section(f"Apparent places of {WHEN:%Y-%m-%d %H:%M} UTC, true ecliptic of date")
    print(f"  TT Julian day {float(kel.jd_tt(WHEN)):.6f}, Delta T {float(kel.delta_t(WHEN)):.2f} s")
    for row in eph.apparent(when=WHEN):
        lon = float(row["lon_deg"])
        print(f"  {row['name']:<8} {lon % 30:6.2f} {kel.SIGNS[int(lon // 30)]:<11} "
              f"{row['lon_speed_deg_per_day']:+8.4f} deg/day")


def show_events(eph: kel.Ephemeris) -> None:
    start, end = datetime(2024, 1, 1, tzinfo=UTC), datetime(2027, 1, 1, tzinfo=UTC)
    section("Mercury's stations in 2024")
    for s in kel.stations(eph, "mercury", start, datetime(2025, 1, 1, tzinfo=UTC)):
        print(f"  {s.utc:%Y-%m-%d %H:%M} UTC  {s.kind}")
    section("Eclipses 2024-2026")
    events = [(e.utc, f"lunar, {e.kind}") for e in kel.lunar_eclipses(eph, start, end)]
    events += [(e.utc, f"solar, {e.kind}") for e in kel.solar_eclipses(eph, start, end)]
    for when, what in sorted(events):
        print(f"  {when:%Y-%m-%d %H:%M} UTC  {what}")
    section("Jupiter and Saturn, the great conjunction of 2020")
    for a in kel.conjunctions(eph, "jupiter barycenter", "saturn barycenter", datetime(2020, 1, 1, tzinfo=UTC),
                              datetime(2021, 1, 1, tzinfo=UTC)):
        print(f"  {a.utc:%Y-%m-%d %H:%M} UTC")


def show_houses() -> None:
    section(f"Houses at Dallas, {WHEN:%Y-%m-%d %H:%M} UTC")
    for system in ("placidus", "koch", "whole sign"):
        h = kel.houses(WHEN, 32.78, -96.80, system)
        print(f"  {system:<11} ASC {h.ascendant:7.3f}  MC {h.midheaven:7.3f}  "
              + " ".join(f"{c:6.1f}" for c in h.cusps))


def show_heliacal(eph: kel.Ephemeris) -> None:
    section("Heliacal rising of Sirius at Memphis, Egypt")
    event = kel.heliacal_rising(eph, kel.STARS["sirius"], datetime(2024, 6, 1, tzinfo=UTC), 29.85, 31.25)
    print(f"  {event.utc:%Y-%m-%d %H:%M} UTC" if event else "  none within a year")


def main() -> None:
    with kel.Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel()) as eph:
        show_kernel(eph)
        show_sky(eph)
        show_events(eph)
        show_houses()
        show_heliacal(eph)


if __name__ == "__main__":
    main()
