#!/usr/bin/env bash
# Runs inside the environment chosen by tools/env.sh: builds the extension
# into this checkout's build/dev (incremental, separate per checkout; the
# sanitizer builds into build/asan and build/tsan) and runs
# one task with it importable.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

build_dir=build/dev
python=$(command -v python3)
say() { printf '[kelda] %s\n' "$*" >&2; }

# build [directory [cmake arguments...]]: configures and builds incrementally.
build() {
  local dir=${1:-$build_dir}; shift || true
  say "building _kelda_native in $dir with $("$python" --version)"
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
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DPython_EXECUTABLE="$python" \
    "${launcher[@]}" ${pybind11_dir:+-Dpybind11_DIR="$pybind11_dir"} "$@" >/dev/null
  # Progress lines go to standard error, away from the output of the task.
  cmake --build "$dir" --parallel >&2
}

# Sanitizer builds: clang, every module and the core instrumented, linked
# against the shared sanitizer runtime that is preloaded into the interpreter
# (the interpreter itself is not instrumented, so the runtime must come first).
# OpenMP is LLVM's libomp, whose barriers ThreadSanitizer sees through Archer.
sanitizer_runtime() { clang++ -print-file-name="libclang_rt.$1-x86_64.so"; }

sanitizer_build() {
  local kind=$1 flags
  case "$kind" in
    asan) flags="-fsanitize=address,undefined -fno-sanitize-recover=all" ;;
    tsan) flags="-fsanitize=thread" ;;
  esac
  build "build/$kind" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" \
    -DCMAKE_SHARED_LINKER_FLAGS="$flags -shared-libsan" -DCMAKE_MODULE_LINKER_FLAGS="$flags -shared-libsan"
}

# The suite under AddressSanitizer and UndefinedBehaviorSanitizer, stopping at
# the first report. The interpreter allocates with malloc so that ASan sees
# every object. Leaks are looked for in a second run over the native-heavy
# test files only: the interpreter keeps much of its own memory until exit,
# which would drown a whole-suite report; tools/leak_report.py fails on the
# records whose allocation stack passes through the project's libraries.
asan_options="halt_on_error=1:abort_on_error=0:allocator_may_return_null=1:detect_stack_use_after_return=1"
asan_env=(env PYTHONPATH="$PWD/build/asan:$PWD/src" LD_PRELOAD="$(sanitizer_runtime asan 2>/dev/null || true)"
          PYTHONMALLOC=malloc UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/tools/ubsan.supp")
asan() {
  sanitizer_build asan
  if [ $# -gt 0 ]; then
    exec "${asan_env[@]}" ASAN_OPTIONS="$asan_options:detect_leaks=0" "$python" -m pytest --capture=sys -x "$@"
  fi
  say "AddressSanitizer + UndefinedBehaviorSanitizer: the whole suite"
  "${asan_env[@]}" ASAN_OPTIONS="$asan_options:detect_leaks=0" "$python" -m pytest --capture=sys -x -q -p no:cacheprovider
  say "LeakSanitizer: kernels, time scales, evaluators and houses"
  local reports=build/asan/leaks
  rm -rf "$reports"; mkdir -p "$reports"
  "${asan_env[@]}" ASAN_OPTIONS="$asan_options:detect_leaks=1" \
    LSAN_OPTIONS="exitcode=0:log_path=$PWD/$reports/report" \
    "$python" -m pytest --capture=sys -x -q -p no:cacheprovider "${leak_subset[@]}"
  shopt -s nullglob
  local files=("$reports"/report.*)
  [ ${#files[@]} -eq 0 ] || "$python" tools/leak_report.py "${files[@]}"
  # The rule must still see a leak of ours: one planted in the test-only probe module.
  rm -rf "$reports"; mkdir -p "$reports"
  "${asan_env[@]}" ASAN_OPTIONS="$asan_options:detect_leaks=1" LSAN_OPTIONS="exitcode=0:log_path=$PWD/$reports/report" \
    "$python" -c "import _kelda_native_probes as p; p.planted_leak()"
  if "$python" tools/leak_report.py "$reports"/report.* >/dev/null; then
    say "LeakSanitizer set-up: the leak planted in our code is not reported"; return 1
  fi
  say "LeakSanitizer set-up: the leak planted in our code is reported"
}
# The fuzz campaign with the ASan build: out-of-bounds reads that do not crash are caught too.
asan_fuzz() {
  sanitizer_build asan
  exec "${asan_env[@]}" ASAN_OPTIONS="$asan_options:detect_leaks=0" "$python" tools/fuzz.py "$@"
}
leak_subset=(tests/test_daf.py tests/test_kernels.py tests/test_time.py tests/test_evaluators.py tests/test_houses.py)

# The concurrency tests under ThreadSanitizer, OpenMP regions through Archer.
# A small program first shows that this set-up reports a race planted in an
# OpenMP region and stays quiet on a race-free one (tools/tsan_check.cpp): a
# suppression that hid too much, or Archer missing, would show there.
tsan() {
  sanitizer_build tsan
  local tsan_env=(env LD_PRELOAD="$(sanitizer_runtime tsan)" OMP_TOOL_LIBRARIES="$(clang++ -print-file-name=libarcher.so)"
                  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$PWD/tools/tsan.supp")
  clang++ -O1 -g -fsanitize=thread -shared-libsan -fopenmp tools/tsan_check.cpp -o build/tsan/tsan_check
  local status=0
  "${tsan_env[@]}" OMP_NUM_THREADS=2 build/tsan/tsan_check >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then say "ThreadSanitizer set-up: a race-free OpenMP region is reported (status $status)"; exit 1; fi
  "${tsan_env[@]}" OMP_NUM_THREADS=2 build/tsan/tsan_check race >/dev/null 2>&1 || status=$?
  if [ "$status" -ne 66 ]; then say "ThreadSanitizer set-up: a planted race is not reported (status $status)"; exit 1; fi
  say "ThreadSanitizer set-up: the planted OpenMP race is reported, the race-free region is clean"
  say "ThreadSanitizer: the concurrency tests"
  exec "${tsan_env[@]}" PYTHONPATH="$PWD/build/tsan:$PWD/src" \
    "$python" -m pytest --capture=sys -x -q -p no:cacheprovider -m concurrency "$@"
}

task=${1:-test}; shift || true
case "$task" in
  asan) asan "$@"; exit ;;
  asan-fuzz) asan_fuzz "$@"; exit ;;
  tsan) tsan "$@"; exit ;;
  wheel) exec tools/wheel.sh "$@" ;;
esac
build
export PYTHONPATH="$PWD/$build_dir:$PWD/src${PYTHONPATH:+:$PYTHONPATH}"
case "$task" in
  build) ;;
  test) exec "$python" -m pytest "$@" ;;
  demo) exec "$python" examples/demo.py "$@" ;;
  bench) exec "$python" bench/run.py "$@" ;;
  stubs) exec "$python" tools/stubs.py "$@" ;;
  python) exec "$python" "$@" ;;
  fuzz) exec "$python" tools/fuzz.py "$@" ;;
  *) say "unknown task: $task (build, test, demo, bench, stubs, python, fuzz, asan, asan-fuzz, tsan, wheel)"; exit 2 ;;
esac
