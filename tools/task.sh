#!/usr/bin/env bash
# Runs inside the environment chosen by tools/env.sh: builds the extension
# into this checkout's build/dev (incremental, separate per checkout) and runs
# one task with it importable.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir=build/dev
python=$(command -v python3)
say() { printf '[kelda] %s\n' "$*" >&2; }

build() {
  say "building _kelda_native with $("$python" --version)"
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPython_EXECUTABLE="$python" >/dev/null
  cmake --build "$build_dir"
}

task=${1:-test}; shift || true
build
export PYTHONPATH="$PWD/$build_dir${PYTHONPATH:+:$PYTHONPATH}"
case "$task" in
  build) ;;
  test) exec "$python" -m pytest "$@" ;;
  demo) exec "$python" examples/demo.py "$@" ;;
  bench) exec "$python" bench/run.py "$@" ;;
  python) exec "$python" "$@" ;;
  *) say "unknown task: $task (build, test, demo, bench, python)"; exit 2 ;;
esac
