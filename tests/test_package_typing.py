"""mypy refuses what the package's signatures exclude: a date string or a path where the ephemeris goes,
a date string where an instant goes."""

import os
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]

MISTAKES = [
    ('search.stations("2024-01-01", "mercury", 2460310.5, 2460400.5)', '"Ephemeris"'),
    ('search.lunar_eclipses(Path("de421.bsp"), 2460310.5, 2460400.5)', '"Ephemeris"'),
    ('heliacal.heliacal_rising("de421", star, 2460310.5, 60.0, 25.0)', '"Ephemeris"'),
    ('search.stations(eph, "mercury", "2024-01-01", 2460400.5)', '"datetime | float"'),
    ('heliacal.heliacal_rising(eph, star, "2024-01-01", 60.0, 25.0)', '"datetime | float"'),
]


@pytest.mark.parametrize(("call", "expected"), MISTAKES)
def test_mypy_refuses_a_wrong_ephemeris_or_instant(call, expected, tmp_path):
    pytest.importorskip("mypy")
    script = tmp_path / "mistake.py"
    script.write_text("from pathlib import Path\n\nfrom kelda_native import Ephemeris, heliacal, search\n\n"
                      "star = heliacal.Star('Sirius', 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.4)\n"
                      "eph = Ephemeris.__new__(Ephemeris)\n" + call + "\n")
    env = dict(os.environ, MYPYPATH=os.pathsep.join([str(ROOT / "src" / "stubs"), str(ROOT / "src")]))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"), "--no-error-summary",
         str(script)], capture_output=True, text=True, env=env, timeout=600)
    assert result.returncode == 1, result.stdout + result.stderr
    assert expected in result.stdout and "arg-type" in result.stdout
