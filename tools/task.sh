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
  local generator=() pybind11_dir
  command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
  # pybind11 installed with pip keeps its CMake files inside the Python package.
  pybind11_dir=$("$python" -m pybind11 --cmakedir 2>/dev/null || true)
  # ccache, where present, lets checkouts at other paths reuse each other's objects.
  local launcher=()
  if command -v ccache >/dev/null 2>&1; then
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S . -B "$build_dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DPython_EXECUTABLE="$python" \
    "${launcher[@]}" ${pybind11_dir:+-Dpybind11_DIR="$pybind11_dir"} >/dev/null
  # Progress lines go to standard error, away from the output of the task.
  cmake --build "$build_dir" --parallel >&2
}

task=${1:-test}; shift || true
build
export PYTHONPATH="$PWD/$build_dir:$PWD/src${PYTHONPATH:+:$PYTHONPATH}"
case "$task" in
  build) ;;
  test) exec "$python" -m pytest "$@" ;;
  demo) exec "$python" examples/demo.py "$@" ;;
  bench) exec "$python" bench/run.py "$@" ;;
  stubs) exec "$python" tools/stubs.py "$@" ;;
  python) exec "$python" "$@" ;;
  *) say "unknown task: $task (build, test, demo, bench, stubs, python)"; exit 2 ;;
esac
