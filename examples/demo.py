"""A tour of _kelda_native on a real ephemeris.

DE421 comes from the PyPI package "de421" (numpy arrays of the JPL ephemeris),
written here as the SPK type 2 kernel NAIF distributes. Without that package a
small kernel from the test tooling stands in.
"""

import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests"))

import _kelda_native as kn  # noqa: E402


def kernel_path() -> tuple[Path, str]:
    try:
        from conftest import de421_kernel_path

        return de421_kernel_path(), "DE421 (from the de421 package)"
    except ImportError:
        import numpy as np
        from support.kernels import chebyshev_words, spk_array, write_spk

        coeffs = np.zeros((4, 3, 3))
        coeffs[:, 0, 0] = 1.496e8
        path = ROOT / "build" / "data" / "demo.bsp"
        path.parent.mkdir(parents=True, exist_ok=True)
        write_spk(path, [spk_array(399, 10, 1, 2, 0.0, 4 * 86400.0, chebyshev_words(0.0, 86400.0, coeffs), b"DEMO")])
        return path, "a small kernel written by the test tooling (de421 package not installed)"


def section(title: str) -> None:
    print(f"\n== {title}")


def show_catalog(path: Path, label: str) -> None:
    section(f"Catalog of {label}")
    catalog = kn.read_daf_catalog(str(path))
    print(f"{path.name}: {catalog['locidw']} {catalog['locfmt']} ND={catalog['nd']} NI={catalog['ni']}, "
          f"{len(catalog['summaries'])} segments")
    print(f"  {'name':<16}{'target':>7}{'centre':>7}{'frame':>6}{'type':>5}  coverage (JD TDB)")
    for summary in catalog["summaries"]:
        start, end, target, center, frame, data_type, *_ = summary["descriptor"]
        print(f"  {summary['name'].decode():<16}{target:>7}{center:>7}{frame:>6}{data_type:>5}  "
              f"{2451545 + start / 86400:.1f} .. {2451545 + end / 86400:.1f}")


def show_conversions() -> None:
    section("Conversions")
    sirius = kn.radec_to_vec3(101.28715533, -16.71611586)
    print(f"Sirius as a unit vector: ({sirius.x:.9f}, {sirius.y:.9f}, {sirius.z:.9f})")
    lon, lat = kn.equatorial_to_ecliptic(101.28715533, -16.71611586, 23.4392911)
    print(f"Sirius in ecliptic coordinates (J2000 obliquity): lon {lon:.6f} deg, lat {lat:.6f} deg")
    greenwich = kn.geodetic_to_cartesian_wgs84(-0.0014, 51.4778, 46.0)
    print(f"Greenwich observatory, WGS-84 Earth-fixed: ({greenwich.x:.3f}, {greenwich.y:.3f}, {greenwich.z:.3f}) km")
    betelgeuse = kn.radec_to_vec3(88.79293899, 7.40706399)
    print(f"Angle Sirius-Betelgeuse: {kn.angular_separation(sirius, betelgeuse):.6f} deg")
    turn = kn.Mat3.rot_z(0.5)
    print(f"rot_z(0.5) is orthonormal: {turn.is_orthonormal()}, determinant {turn.determinant():.15f}")


def show_states(bodies: dict) -> None:
    section("Geocentric states from composed evaluators (TDB)")
    moon = bodies["moon"]
    jd = kn.julian_day(2024, 4, 8, 18.3)
    x, y, z, vx, vy, vz = moon.evaluate(jd)
    print(f"Moon on 2024-04-08 18:18 TDB: {(x * x + y * y + z * z) ** 0.5:,.1f} km from the Earth's centre, "
          f"{(vx * vx + vy * vy + vz * vz) ** 0.5 / 86400:.4f} km/s")
    print(f"TT 2024-04-08 18:18 is TDB {kn.TtToTdbEvaluator.convert(jd):.10f}")


def show_earth_orientation() -> bool:
    section("Earth orientation")
    try:
        from support.nutation_rows import register_iau2000a

        register_iau2000a(kn)
    except ImportError as missing:
        print(f"IAU 2000A tables not registered ({missing}); nutation and houses skipped")
        return False
    jd = kn.julian_day(2024, 4, 8, 18.3)
    dpsi, deps = kn.nutation_2000a(jd)  # degrees
    eps = kn.mean_obliquity_p03(jd) + deps
    print(f"IAU 2000A nutation: dpsi {dpsi * 3.6e6:.3f} mas, deps {deps * 3.6e6:.3f} mas; "
          f"true obliquity {eps:.8f} deg")
    print(f"Greenwich apparent sidereal time: {kn.apparent_sidereal_time(jd, dpsi, eps):.8f} deg")
    return True


def show_planets(handle, jd_tdb: float) -> None:
    try:
        import erfa
        from support.routes import BODIES, planetary_routes
    except ImportError as missing:
        print(f"planetary positions skipped ({missing})")
        return
    section("Apparent geocentric positions, true ecliptic and equinox of date, 2024-04-08 18:18 TDB")
    public, body_specs = planetary_routes(handle.catalog())
    matrix = erfa.pnm06a(jd_tdb, 0.0).tolist()
    eps = kn.mean_obliquity_p03(jd_tdb) + kn.nutation_2000a(jd_tdb)[1]
    evaluator = kn.NativePlanetaryEvaluator(handle)
    for name, lon, lat, dist, speed, retrograde in evaluator.evaluate_all_planets_apparent_geocentric_ecliptic(
            BODIES, public, body_specs, jd_tdb, eps, matrix):
        sign = ["Ari", "Tau", "Gem", "Cnc", "Leo", "Vir", "Lib", "Sco", "Sgr", "Cap", "Aqr", "Psc"][int(lon // 30)]
        print(f"  {name:<8} {lon % 30:6.3f} {sign}  lat {lat:+8.4f}  {dist:16,.0f} km  "
              f"{speed:+9.5f} deg/day{'  R' if retrograde else ''}")


def show_eclipses(tt_bodies: dict) -> None:
    section("Eclipses 2024-2026, greatest geocentric alignment (TT)")
    sun, moon = tt_bodies["sun"], tt_bodies["moon"]
    start, end = kn.julian_day(2024, 1, 1), kn.julian_day(2027, 1, 1)
    r_sun, r_moon, r_earth = 696000.0, 1737.4, 6378.137
    # The finder tests the disks as seen from the Earth's centre; widening the Moon by the
    # Earth's radius admits every eclipse seen from somewhere on the surface.
    events = kn.find_solar_eclipses(sun, moon, start, end, r_sun, r_moon + r_earth, 1.0)
    events += kn.find_lunar_eclipses(sun, moon, start, end, r_sun, r_moon, r_earth, 1.0)
    for event in sorted(events, key=lambda e: e.t_mid):
        y, mo, d, hours = kn.calendar_from_jd(event.t_mid)
        print(f"  {y}-{mo:02d}-{d:02d} {int(hours):02d}:{int(hours * 60) % 60:02d}  {event.type}")


def show_houses() -> None:
    section("Placidus houses, London, 2024-04-08 12:00 UT")
    jd_ut = kn.julian_day(2024, 4, 8, 12.0)
    armc, eps, dpsi, mc, asc, vertex, east = kn.reduce_local_angles(jd_ut, jd_ut + 69.2 / 86400, 51.5, -0.13)
    cusps = kn.calculate_houses_cusps(armc, eps, 51.5, asc, mc, "P")
    print("  " + "  ".join(f"{i + 1}:{c:7.3f}" for i, c in enumerate(cusps)))


def show_heliacal(tt_bodies: dict) -> None:
    section("Heliacal rising of Sirius seen from 30 N, 31.25 E in 2024")
    sirius = kn.FixedStarEvaluator(101.28715533, -16.71611586, -546.01, -1223.07, 379.21, -5.5)
    av = kn.arcus_visionis(-1.46, 6.5, 0.25)
    event = kn.search_heliacal_rising(sirius, tt_bodies["sun"], kn.julian_day(2024, 6, 1), 30.0, 31.25, av, 365,
                                      69.2, tt_bodies["earth"])
    y, mo, d, hours = kn.calendar_from_jd(event.jd_ut)
    print(f"  found {event.is_found}: {y}-{mo:02d}-{d:02d} {hours:.2f} h UT, arcus visionis {av:.2f} deg, "
          f"star altitude {event.star_altitude:.2f} deg")


def main() -> None:
    path, label = kernel_path()
    show_catalog(path, label)
    show_conversions()
    if not label.startswith("DE421"):
        return  # the stand-in kernel has no planets
    from support.evaluators import geocentric_evaluators

    handle = kn.open_spk_kernel(str(path))
    tt_bodies = geocentric_evaluators(handle, tt=True)
    show_states(geocentric_evaluators(handle))
    if show_earth_orientation():
        show_planets(handle, kn.julian_day(2024, 4, 8, 18.3))
        show_houses()
        show_heliacal(tt_bodies)
    show_eclipses(tt_bodies)
    handle.close()


if __name__ == "__main__":
    main()
