"""Brightness, phase and elongation of the planets for a date, and the Moon's phase in lunations.

Usage: python planet_phenomena.py [kernel.bsp]   (without a path: DE421 from the de421 package)
"""

import sys
from datetime import datetime, timezone

from kelda_native import Ephemeris, phenomena
from kelda_native.samples import de421_kernel


def main() -> None:
    eph = Ephemeris(sys.argv[1] if len(sys.argv) > 1 else de421_kernel())
    when = datetime(2025, 3, 1, tzinfo=timezone.utc)
    print(f"Seen from the Earth's centre, {when:%Y-%m-%d %H:%M} UTC")
    for body in ("Mercury", "Venus", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune"):
        p = phenomena(eph, body, when)
        print(f"  {p.body:<8} mag {p.magnitude:+6.2f}  lit {p.illuminated_fraction:6.1%}  "
              f"elongation {p.elongation_deg:6.2f} deg  phase angle {p.phase_angle_deg:6.2f} deg  "
              f"diameter {p.apparent_diameter_arcsec:6.2f}\"")
    moon = phenomena(eph, "Moon", when)
    print(f"  Moon     {moon.lunation:.3f} of a lunation, {moon.illuminated_fraction:.1%} lit")


if __name__ == "__main__":
    main()
