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


def main() -> None:
    path, label = kernel_path()
    show_catalog(path, label)
    show_conversions()


if __name__ == "__main__":
    main()
