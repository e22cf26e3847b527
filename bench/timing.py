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


def report(name: str, ours_s: float, yardstick_s: float, yardstick: str = "yardstick") -> None:
    """One line: our time, the yardstick's, and how many times faster we are."""
    print(f"{name}: ours {ours_s * 1e6:.3f} us, {yardstick} {yardstick_s * 1e6:.3f} us, "
          f"ratio {yardstick_s / ours_s:.1f}x faster")
