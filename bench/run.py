"""Time each area of _kelda_native against its yardstick, in one run.

Every bench/bench_<area>.py exposes run(), which prints one line per
measurement: "name: ours X us, yardstick Y us, ratio Z". Pass area names to
run only those (for example: ./dev bench time kernels).
"""

import importlib
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))


def main(areas: list[str]) -> None:
    modules = sorted(p.stem for p in HERE.glob("bench_*.py"))
    if areas:
        modules = [m for m in modules if m.removeprefix("bench_") in areas]
    for name in modules:
        print(f"== {name.removeprefix('bench_')}")
        try:
            importlib.import_module(name).run()
        except ImportError as missing:
            print(f"skipped: {missing}")


if __name__ == "__main__":
    main(sys.argv[1:])
