#!/usr/bin/env python3
"""Fuzz campaign over the kernel readers: ./dev fuzz [options].

Mutated DAF/SPK/PCK kernels and NAIF leap-second kernels (tests/support/fuzzing.py
draws them from a seed) are fed to every reader in a child process that runs
under an address-space limit; each input has a time limit. A crash (the child
dies), a hang (no answer in time), an oversized allocation (MemoryError under
the limit) or an exception of an undocumented type is a failure: its recipe
(seed, index, base image, mutation list) and the input file are written to the
output directory, and `./dev fuzz --replay FILE.json` reproduces it.

  ./dev fuzz --seconds 60                  the short campaign of CI
  ./dev fuzz --kernels 100000 --lsk 30000  a long one (nice it on a shared machine)

Exit status: 0 when nothing failed, 1 otherwise.
"""

from __future__ import annotations

import argparse
import json
import os
import resource
import select
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests"))

from support import fuzzing  # noqa: E402  (after the path is set)


# ---------------------------------------------------------------------------
# The child: reads recipes (one JSON object a line) and answers one line each.

def worker(image_dir: str) -> None:
    import faulthandler

    import _kelda_native as kn

    faulthandler.enable()  # a crash leaves the Python stack of the failing call in the log

    images = {p.stem: p.read_bytes() for p in Path(image_dir).glob("*.img")}
    fallback = {name: fuzzing.base_descriptors(data) for name, data in images.items()}
    scratch = Path(image_dir) / f"input-{os.getpid()}"
    out = sys.stdout
    for line in sys.stdin:
        recipe = json.loads(line)
        scratch.write_bytes(fuzzing.apply_recipe(recipe, images))
        if "plant" in recipe:
            calls = fuzzing.Calls()
            calls("planted", planted(recipe["plant"]))
        elif recipe["target"] == "kernel":
            calls = fuzzing.exercise_kernel(kn, str(scratch), fallback[recipe["base"]])
        else:
            calls = fuzzing.exercise_lsk(kn, str(scratch))
        rss_kib = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        out.write(json.dumps({"calls": calls.count, "problems": calls.problems, "raised": calls.raised,
                              "rss_kib": rss_kib}) + "\n")
        out.flush()


def planted(fault: str):
    """Faults planted on purpose (--plant), to show that the harness reports each kind."""
    def crash():
        import ctypes
        ctypes.string_at(0)

    def undocumented():
        raise TypeError("planted")

    return {"crash": crash, "hang": lambda: time.sleep(3600), "memory": lambda: bytearray(2**40),
            "type": undocumented}[fault]


class Child:
    """One worker process with an address-space limit, restarted after a failure."""

    def __init__(self, image_dir: str, limit_mib: int, log: Path):
        self.image_dir, self.limit, self.log = image_dir, limit_mib * 2**20, log
        self.proc = None

    def start(self):
        env = dict(os.environ)
        # AddressSanitizer reserves terabytes of address space for its shadow,
        # so under it the limit is its own cap on one allocation instead.
        asan = "libclang_rt.asan" in env.get("LD_PRELOAD", "")
        if asan:
            mib = self.limit // 2**20
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + f":allocator_may_return_null=1:max_allocation_size_mb={mib}"

        def limits():
            if not asan:
                resource.setrlimit(resource.RLIMIT_AS, (self.limit, self.limit))
            resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

        self.stderr = open(self.log, "ab")
        self.proc = subprocess.Popen([sys.executable, __file__, "--worker", self.image_dir], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=self.stderr, preexec_fn=limits, env=env)

    def ask(self, recipe: dict, timeout: float):
        """The worker's answer, or ("crash", detail) / ("hang", detail)."""
        if self.proc is None:
            self.start()
        try:
            self.proc.stdin.write((json.dumps(recipe) + "\n").encode())
            self.proc.stdin.flush()
        except BrokenPipeError:
            return "crash", self.reap()
        ready, _, _ = select.select([self.proc.stdout], [], [], timeout)
        if not ready:
            self.proc.kill()
            self.reap()
            return "hang", f"no answer within {timeout:g} s"
        line = self.proc.stdout.readline()
        if not line:
            return "crash", self.reap()
        return "answer", json.loads(line)

    def reap(self) -> str:
        self.proc.kill() if self.proc.poll() is None else None
        code = self.proc.wait()
        self.stderr.close()
        self.proc = None
        if code < 0:
            return f"killed by {signal.Signals(-code).name}"
        return f"exited with status {code}"

    def stop(self):
        if self.proc is not None:
            self.proc.stdin.close()
            self.proc.wait()
            self.stderr.close()
            self.proc = None


def stderr_tail(log: Path, start: int, limit: int = 4000) -> str:
    with open(log, "rb") as f:
        f.seek(start)
        text = f.read().decode("utf-8", "backslashreplace")
    return text[-limit:]


def record_failure(out_dir: Path, recipe: dict, kind: str, detail, images) -> Path:
    out_dir.mkdir(parents=True, exist_ok=True)
    stem = f"{recipe['target']}-{recipe['seed']}-{recipe['index']}"
    (out_dir / (stem + ".bin")).write_bytes(fuzzing.apply_recipe(recipe, images))
    path = out_dir / (stem + ".json")
    path.write_text(json.dumps({**recipe, "failure": kind, "detail": detail}, indent=1) + "\n")
    return path


def run_campaign(args) -> int:
    images = fuzzing.build_base_images()
    places = {name: fuzzing.describe_image(data) for name, data in images.items()}
    out_dir = Path(args.out)
    failures_dir = out_dir / "failures"
    work = tempfile.mkdtemp(prefix="kelda-fuzz-")
    for name, data in images.items():
        Path(work, name + ".img").write_bytes(data)
    log = out_dir / "worker-stderr.log"
    out_dir.mkdir(parents=True, exist_ok=True)
    log.write_bytes(b"")
    child = Child(work, args.memory_mib, log)

    # Kernels and leap-second kernels interleaved in proportion to their counts.
    plants = [p for p in args.plant.split(",") if p]
    plan = sorted([(i / max(args.kernels, 1), "kernel", i) for i in range(args.kernels)] +
                  [(i / max(args.lsk, 1), "lsk", i) for i in range(args.lsk)])
    stats = {"kernel": 0, "lsk": 0, "calls": 0, "rss_kib": 0, "raised": {}}
    failures = []
    started = time.monotonic()
    last_report = started
    print(f"[fuzz] seed {args.seed}: up to {args.kernels} kernels and {args.lsk} leap-second kernels"
          + (f", at most {args.seconds:g} s" if args.seconds else "")
          + f"; limits {args.memory_mib} MiB of address space (the largest allocation under ASan), "
          f"{args.timeout:g} s per input", flush=True)
    try:
        for _, target, index in plan:
            if args.seconds and time.monotonic() - started > args.seconds:
                break
            recipe = fuzzing.draw_recipe(target, args.seed, index, images, places)
            if target == "kernel" and 0 < index <= len(plants):
                recipe["plant"] = plants[index - 1]
            log_start = log.stat().st_size
            status, answer = child.ask(recipe, args.timeout)
            stats[target] += 1
            if status == "answer":
                stats["calls"] += answer["calls"]
                stats["rss_kib"] = max(stats["rss_kib"], answer["rss_kib"])
                for k, v in answer["raised"].items():
                    stats["raised"][k] = stats["raised"].get(k, 0) + v
                if answer["problems"]:
                    status = ("oversized allocation" if any("MemoryError" in p for p in answer["problems"])
                              else "undocumented exception")
                    failures.append(record_failure(failures_dir, recipe, status, answer["problems"], images))
            else:
                detail = answer + "\n" + stderr_tail(log, log_start)
                failures.append(record_failure(failures_dir, recipe, status, detail, images))
            if failures and failures[-1].stem == f"{target}-{args.seed}-{index}":
                print(f"[fuzz] FAILURE {status}: {failures[-1]}", flush=True)
                if args.max_failures and len(failures) >= args.max_failures:
                    break
            if time.monotonic() - last_report > args.report_every:
                last_report = time.monotonic()
                print(f"[fuzz] {stats['kernel']} kernels, {stats['lsk']} leap-second kernels, "
                      f"{stats['calls']} calls, {time.monotonic() - started:.0f} s", flush=True)
    finally:
        child.stop()
    elapsed = time.monotonic() - started
    print(f"[fuzz] done in {elapsed:.0f} s: {stats['kernel']} kernels and {stats['lsk']} leap-second kernels "
          f"(seed {args.seed}), {stats['calls']} reader calls, documented errors {stats['raised']}, "
          f"peak worker RSS {stats['rss_kib'] / 1024:.0f} MiB, {len(failures)} failures", flush=True)
    for f in failures:
        print(f"[fuzz]   {f}  (reproduce: ./dev fuzz --replay {f})")
    return 1 if failures else 0


def replay(args) -> int:
    """Runs one recorded recipe in a child under the same limits and says what happened."""
    recipe = json.loads(Path(args.replay).read_text())
    images = fuzzing.build_base_images()
    work = tempfile.mkdtemp(prefix="kelda-fuzz-")
    for name, data in images.items():
        Path(work, name + ".img").write_bytes(data)
    log = Path(work, "stderr.log")
    child = Child(work, args.memory_mib, log)
    keys = ("target", "seed", "index", "base", "mutations", "plant")
    status, answer = child.ask({k: recipe[k] for k in keys if k in recipe}, args.timeout)
    if status == "answer":
        child.stop()
        print(json.dumps(answer, indent=1))
        return 1 if answer["problems"] else 0
    print(f"{status}: {answer}\n{stderr_tail(log, 0)}")
    return 1


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--kernels", type=int, default=100_000, help="mutated kernels (default 100000)")
    parser.add_argument("--lsk", type=int, default=30_000, help="mutated leap-second kernels (default 30000)")
    parser.add_argument("--seconds", type=float, default=0, help="stop after this long (0: run every input)")
    parser.add_argument("--seed", type=int, default=1, help="campaign seed (default 1)")
    parser.add_argument("--timeout", type=float, default=30.0, help="seconds allowed per input (default 30)")
    parser.add_argument("--memory-mib", type=int, default=1024, help="child address-space limit (default 1024)")
    parser.add_argument("--out", default=str(ROOT / "build" / "fuzz"), help="output directory (default build/fuzz)")
    parser.add_argument("--max-failures", type=int, default=20, help="stop after this many failures (0: never)")
    parser.add_argument("--report-every", type=float, default=60.0, help="progress line interval, seconds")
    parser.add_argument("--replay", help="a failure's .json recipe to run again")
    parser.add_argument("--plant", default="", help="comma-separated faults to plant (crash, hang, memory, type) "
                        "in the first kernels, to check the harness itself")
    parser.add_argument("--worker", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.worker:
        worker(args.worker)
        return 0
    return replay(args) if args.replay else run_campaign(args)


if __name__ == "__main__":
    sys.exit(main())
