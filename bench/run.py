"""Run every benchmark module (bench/bench_*.py) in one process: ./dev bench [name...]."""

import importlib
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path[:0] = [str(here), str(here.parent / "tests")]


def main(selected):
    for path in sorted(here.glob("bench_*.py")):
        if selected and path.stem.removeprefix("bench_") not in selected:
            continue
        print(f"# {path.stem}", flush=True)
        importlib.import_module(path.stem).run()


if __name__ == "__main__":
    main(sys.argv[1:])
