"""Time each area of _kelda_native against its yardstick, in one run.

Every bench/bench_<area>.py exposes run(), which reports one row per
measurement through timing.report(): "name: ours X us, yardstick Y us, ratio
Z", with the goal when the row has one. At the end the rows are printed again
as one Markdown table with the machine's load. Pass area names to run only
those (for example: ./dev bench time kernels), and --table FILE to also write
the table to a file. `./dev bench portable` compares the portable wheel's
build with the source build (run only when named).
"""

import importlib
import os
import platform
import sys
import time
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(HERE.parent / "tests"))

import timing  # noqa: E402

ON_REQUEST = {"bench_portable"}


def load() -> str:
    one, five, fifteen = os.getloadavg()
    return f"load average {one:.2f}, {five:.2f}, {fifteen:.2f} on {os.cpu_count()} cores"


def main(argv: list[str]) -> None:
    table_file = None
    if "--table" in argv:
        at = argv.index("--table")
        table_file = Path(argv[at + 1])
        argv = argv[:at] + argv[at + 2:]
    modules = sorted(p.stem for p in HERE.glob("bench_*.py"))
    if argv:
        modules = [m for m in modules if m.removeprefix("bench_") in argv]
    else:  # areas that rerun others, such as portable, run only when named
        modules = [m for m in modules if m not in ON_REQUEST]
    load_before = load()
    started = time.time()
    for name in modules:
        area = name.removeprefix("bench_")
        print(f"== {area}", flush=True)
        timing.set_area(area)
        try:
            importlib.import_module(name).run()
        except ImportError as missing:
            print(f"skipped: {missing}")
    goals = [r for r in timing.ROWS if r.goal is not None]
    summary = [
        f"Run of {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime(started))}, {platform.machine()}, "
        f"{time.time() - started:.0f} s; {load_before} at the start, {load()} at the end.",
        f"Goals met: {sum(r.met for r in goals)} of {len(goals)}.",
    ]
    text = "\n".join(summary) + "\n\n" + timing.table() + "\n"
    print("\n" + text)
    if table_file is not None:
        table_file.write_text(text)


if __name__ == "__main__":
    main(sys.argv[1:])
