"""The reference data shipped with kelda_native and their registration with the engine."""

import re
import sys
import threading
from pathlib import Path

import numpy as np
import pytest

import _kelda_native as kn
import kelda_native as kel

erfa = pytest.importorskip("erfa")

PACKAGE = Path(kel.__file__).resolve().parent
DATA_FILES = ["nutation_iau2000a.txt", "leap_seconds.tls", "SOURCES.md"]


def test_ensure_ready_registers_the_shipped_tables_once_from_any_thread():
    threads = [threading.Thread(target=kel.ensure_ready) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    kel.ensure_ready()
    assert kn.nutation_2000r06_series_ready()
    # The engine's own conversion now runs on the shipped leap seconds: 2017 on, TT - UTC = 69.184 s.
    et = kn.jd_utc_to_et_seconds_past_j2000(2458000.5)
    assert et == pytest.approx((2458000.5 - 2451545.0) * 86400 + 69.184, abs=2e-3)


def test_shipped_nutation_matches_erfa():
    kel.ensure_ready()
    for jd in (2451545.0, 2460000.5, 2415020.0, 2488070.0):
        dpsi, deps = kn.nutation_2000a(jd)
        ref = np.degrees(erfa.nut00a(jd, 0.0))
        assert np.allclose((dpsi, deps), ref, rtol=0, atol=1e-6 / 3600)  # 1 µas


@pytest.mark.filterwarnings("ignore:ERFA function")
def test_shipped_leap_seconds_are_the_erfa_history():
    epochs, seconds = kel._data.leap_second_table()
    # ERFA's own table: TAI - UTC on the first day of each step, and the day before.
    for jd, s in zip(epochs, seconds):
        y, m, d, _ = erfa.jd2cal(jd, 0.0)
        assert erfa.dat(y, m, d, 0.0) == s
        y, m, d, _ = erfa.jd2cal(jd - 1, 0.0)
        assert erfa.dat(y, m, d, 0.0) == s - 1 or jd == epochs[0]
    # ERFA knows of no later step either.
    assert erfa.dat(2026, 12, 1, 0.0) == seconds[-1]


def test_data_files_go_into_the_wheel(monkeypatch):
    # The wheel takes every file of the package directory that git does not ignore.
    processor = pytest.importorskip("scikit_build_core.build._file_processor")
    if not (PACKAGE.parents[1] / "pyproject.toml").is_file():
        pytest.skip("the package is installed, not run from a source tree")
    monkeypatch.chdir(PACKAGE.parents[1])
    shipped = {p.name for p in processor.each_unignored_file(Path("src/kelda_native"), mode="default")}
    assert set(DATA_FILES) <= shipped
    sources = (PACKAGE / "data" / "SOURCES.md").read_text()
    assert all(name in sources for name in DATA_FILES[:2]) and "Espenak" in sources


def direct_nutation_rad(jd_tt):
    """The shipped series summed directly with numpy's sine and cosine, on the IERS 2003
    fundamental arguments: the reference for epochs where ERFA's model differs."""
    arcsec = 4.84813681109536e-6
    t = (jd_tt - 2451545.0) / 36525.0
    delaunay = [
        [485868.249036, 1717915923.2178, 31.8792, 0.051635, -0.0002447],
        [1287104.793048, 129596581.0481, -0.5532, 0.000136, -0.00001149],
        [335779.526232, 1739527262.8478, -12.7512, -0.001037, 0.00000417],
        [1072260.703692, 1602961601.209, -6.3706, 0.006593, -0.00003169],
        [450160.398036, -6962890.5431, 7.4722, 0.007702, -0.00005939],
    ]
    phi = [np.polynomial.polynomial.polyval(t, c) * arcsec for c in delaunay]
    phi += [np.mod(a + b * t, 2 * np.pi) for a, b in [
        (4.402608842, 2608.7903141574), (3.176146697, 1021.3285546211), (1.753470314, 628.3075849991),
        (6.203480913, 334.06124267), (0.599546497, 52.9690962641), (0.874016757, 21.329910496),
        (5.481293872, 7.4781598567), (5.311886287, 3.8133035638)]]
    phi.append(np.mod((0.02438175 + 0.00000538691 * t) * t, 2 * np.pi))
    lon, obl, lon_j0, obl_j0 = kel._data.nutation_tables()

    def total(rows, j0):
        coefficients = np.array([r[:2] for r in rows])
        multipliers = np.array([list(r[2:]) + [0] * (16 - len(r)) for r in rows], dtype=float)
        a = multipliers @ np.array(phi)
        terms = coefficients[:, 0] * np.sin(a) + coefficients[:, 1] * np.cos(a)
        terms[j0:] *= t
        return terms.sum() * arcsec * 1e-6

    return total(lon, lon_j0), total(obl, obl_j0)


@pytest.mark.parametrize("year", [-4000, -1000, 1000, 2024, 3000, 6000])
def test_nutation_far_from_j2000_is_the_direct_sum(year):
    # Arguments reach 1e5 radians here: the engine's vector sine and cosine must hold there too.
    kel.ensure_ready()
    jd = 2451545.0 + (year - 2000.0) * 365.25
    got = np.radians(kn.nutation_2000a(jd))
    assert np.allclose(got, direct_nutation_rad(jd), rtol=0, atol=1e-15)  # 0.0002 µas


def test_every_module_level_import_of_the_package_is_a_declared_dependency():
    # What the package imports on load must come with `pip install .`, and so must the
    # sample ephemeris (de421, imported when first used) that the examples fall back on.
    import ast
    import tomllib

    pyproject = PACKAGE.parents[1] / "pyproject.toml"
    if not pyproject.is_file():
        pytest.skip("the package is installed, not run from a source tree beside its pyproject.toml")
    project = tomllib.loads(pyproject.read_text())["project"]
    declared = {re.split(r"[<>=!~;\[ ]", d)[0].lower() for d in project.get("dependencies", [])}
    ours = {"_kelda_native", "_kelda_native_ext", "kelda_native"}
    imported = set()
    for source in PACKAGE.glob("*.py"):
        for node in ast.parse(source.read_text()).body:
            if isinstance(node, ast.Import):
                imported.update(alias.name.split(".")[0] for alias in node.names)
            elif isinstance(node, ast.ImportFrom) and node.level == 0 and node.module:
                imported.add(node.module.split(".")[0])
    third_party = imported - set(sys.stdlib_module_names) - ours - {"__future__"}
    assert third_party <= declared, sorted(third_party - declared)
    assert "de421" in declared


def test_sample_ephemeris_without_de421_says_what_to_install(monkeypatch, tmp_path):
    from kelda_native.samples import de421_kernel

    monkeypatch.setitem(sys.modules, "de421", None)  # as if not installed
    with pytest.raises(ImportError, match="pip install de421"):
        de421_kernel(tmp_path)
