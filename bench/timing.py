"""Shared timing helpers for the benchmarks."""

import time


def best_time(fn, repeat: int = 5, number: int = 1) -> float:
    """Best wall time of `number` calls, over `repeat` trials, in seconds per call."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        for _ in range(number):
            fn()
        best = min(best, (time.perf_counter() - start) / number)
    return best


def report(name: str, ours_s: float, yardstick_s: float, yardstick: str = "yardstick",
           goal: float | None = None) -> None:
    """One line: our time, the yardstick's, how many times faster we are, and
    the goal (the ratio the row must reach) when it has one."""
    ratio = yardstick_s / ours_s
    line = f"{name}: ours {ours_s * 1e6:.3f} us, {yardstick} {yardstick_s * 1e6:.3f} us, ratio {ratio:.1f}x faster"
    if goal is not None:
        line += f" (goal >= {goal:g}x: {'met' if ratio >= goal else 'NOT met'})"
    print(line, flush=True)
