"""The portable wheel's build against the source build, measurement by measurement.

Both builds cannot live in one interpreter (the modules and the core library
have the same names), so the measurements of a few other areas run in child
interpreters, by turns: one with the wheel from dist/ unpacked as
site-packages would hold it, one with this checkout's build (build/dev and
src). Each row is the best time of the rounds; "ours" is the wheel's build,
the yardstick the source build, so a ratio below 1 means the wheel is slower.
The child also reports which vector path each build chose on this processor.

Skipped when dist/ holds no wheel (./dev wheel makes one). The areas compared
are those of KELDA_NATIVE_BENCH_AREAS (default below), rounds
KELDA_NATIVE_BENCH_ROUNDS (default 2).
"""

import json
import os
import shutil
import subprocess
import sys
import zipfile
from pathlib import Path

import timing

ROOT = Path(__file__).resolve().parents[1]
AREAS = os.environ.get("KELDA_NATIVE_BENCH_AREAS", "kernels time spline harmonics package").split()
ROUNDS = int(os.environ.get("KELDA_NATIVE_BENCH_ROUNDS", "2"))

CHILD = r"""
import contextlib, importlib, io, json, sys
sys.path.insert(0, sys.argv[1])           # bench/, for timing and the areas
sys.path.insert(1, sys.argv[2])           # tests/, which some areas borrow helpers from
import timing
import _kelda_native as kn
rows = []
for area in sys.argv[3].split():
    timing.set_area(area)
    with contextlib.redirect_stdout(io.StringIO()):
        try:
            importlib.import_module("bench_" + area).run()
        except ImportError:
            continue
rows = [[r.area, r.name, r.ours_s] for r in timing.ROWS]
print(json.dumps({"module": kn.__file__, "avx2": bool(kn._runtime_avx2_available()), "rows": rows}))
"""


def unpack_wheel(wheel: Path) -> Path:
    site = ROOT / "build" / "wheel" / "bench-site"
    stamp = site / ".from"
    if not (stamp.exists() and stamp.read_text() == f"{wheel.name} {wheel.stat().st_mtime_ns}"):
        shutil.rmtree(site, ignore_errors=True)
        with zipfile.ZipFile(wheel) as z:
            z.extractall(site)
        for so in site.rglob("*.so*"):
            so.chmod(0o755)
        stamp.write_text(f"{wheel.name} {wheel.stat().st_mtime_ns}")
    return site


def measure(paths: list[Path]) -> dict:
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(map(str, paths)))
    out = subprocess.run([sys.executable, "-c", CHILD, str(ROOT / "bench"), str(ROOT / "tests"), " ".join(AREAS)],
                         env=env, capture_output=True, text=True, check=True, cwd=ROOT / "build").stdout
    return json.loads(out.strip().splitlines()[-1])


def run() -> None:
    wheels = sorted((ROOT / "dist").glob("kelda_native-*.whl"), key=lambda p: p.stat().st_mtime)
    if not wheels:
        raise ImportError("no wheel in dist/ (./dev wheel builds one)")
    builds = {"wheel": [unpack_wheel(wheels[-1])], "source build": [ROOT / "build" / "dev", ROOT / "src"]}
    best: dict[str, dict[tuple[str, str], float]] = {name: {} for name in builds}
    for _ in range(ROUNDS):
        for name, paths in builds.items():
            result = measure(paths)
            print(f"{name}: {result['module']} (AVX2 path: {'yes' if result['avx2'] else 'no'})", flush=True)
            for area, row, seconds in result["rows"]:
                key = (area, row)
                best[name][key] = min(seconds, best[name].get(key, float("inf")))
    for key, wheel_s in best["wheel"].items():
        if key in best["source build"]:
            timing.report(f"{key[0]}: {key[1]}", wheel_s, best["source build"][key], "source build")
