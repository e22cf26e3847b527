"""The reference data shipped with kelda_native and their registration with the engine."""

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
    monkeypatch.chdir(PACKAGE.parents[1])
    shipped = {p.name for p in processor.each_unignored_file(Path("src/kelda_native"), mode="default")}
    assert set(DATA_FILES) <= shipped
    sources = (PACKAGE / "data" / "SOURCES.md").read_text()
    assert all(name in sources for name in DATA_FILES[:2]) and "Espenak" in sources
