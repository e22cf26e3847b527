"""Runs every bench/bench_*.py module's run() in one process, in name order."""

import importlib
import pathlib
import sys

here = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(here))
for path in sorted(here.glob("bench_*.py")):
    print(f"# {path.stem}")
    importlib.import_module(path.stem).run()
