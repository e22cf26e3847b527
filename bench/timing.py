"""Shared timing helpers for the benchmarks, and the table of one run.

An area's bench file times a measurement of ours and of its yardstick with
best_time() and hands both to report(), optionally with a goal: the ratio
(yardstick time / ours) the measurement must reach. bench/run.py prints every
reported row again at the end of the run as one table, with the goal and
whether it is met. Goals that belong to existing rows are kept in GOALS below,
matched by the start of the row's name and the yardstick's name, so that an
area's file needs no change to carry one.
"""

import time
from dataclasses import dataclass


@dataclass(frozen=True)
class Row:
    area: str
    name: str
    ours_s: float
    yardstick_s: float
    yardstick: str
    goal: float | None

    @property
    def ratio(self) -> float:
        return self.yardstick_s / self.ours_s

    @property
    def met(self) -> bool | None:
        return None if self.goal is None else self.ratio >= self.goal


# (start of the row name, yardstick or None for any, minimum ratio).
GOALS = [
    ("nutation_2000a cache miss vs erfa.nut00a", None, 3.0),
    ("ecliptic_longitude_batch, per epoch (ERFA vectorised)", None, 3.0),
    ("find_lunar_eclipses 1900-2050 in TT", "skyfield eclipselib", 20.0),
    ("harmogram_trace_batch (", "numpy pairwise", 10.0),
    ("to_spherical, 1,000,000 points", "numpy", 1.0),
    ("cartesian_to_spherical_bulk, 1,000,000 points", "numpy", 1.0),
]

ROWS: list[Row] = []
_area = ""


def set_area(area: str) -> None:
    """Name the area whose rows follow (bench/run.py calls it before each file)."""
    global _area
    _area = area


def goal_for(name: str, yardstick: str) -> float | None:
    for prefix, stick, goal in GOALS:
        if name.startswith(prefix) and stick in (None, yardstick):
            return goal
    return None


def best_time(fn, repeat: int = 5, number: int = 1) -> float:
    """Best wall time of `number` calls, over `repeat` trials, in seconds per call."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        for _ in range(number):
            fn()
        best = min(best, (time.perf_counter() - start) / number)
    return best


def best_times(ours, yardstick, repeat: int = 5, number: int = 1) -> tuple[float, float]:
    """Best wall times of ours and of the yardstick, their trials taken in turn,
    so that both meet the same moments of a shared machine's load."""
    best_ours = best_yardstick = float("inf")
    for _ in range(repeat):
        best_ours = min(best_ours, best_time(ours, repeat=1, number=number))
        best_yardstick = min(best_yardstick, best_time(yardstick, repeat=1, number=number))
    return best_ours, best_yardstick


def report(name: str, ours_s: float, yardstick_s: float, yardstick: str = "yardstick",
           goal: float | None = None) -> Row:
    """Print one line (our time, the yardstick's, how many times faster we are,
    and the goal when there is one) and keep the row for the run's table."""
    row = Row(_area, name, ours_s, yardstick_s, yardstick, goal if goal is not None else goal_for(name, yardstick))
    ROWS.append(row)
    line = (f"{name}: ours {ours_s * 1e6:.3f} us, {yardstick} {yardstick_s * 1e6:.3f} us, "
            f"ratio {row.ratio:.1f}x faster")
    if row.goal is not None:
        line += f" (goal >= {row.goal:g}x: {'met' if row.met else 'NOT met'})"
    print(line, flush=True)
    return row


def _seconds(s: float) -> str:
    if s >= 1.0:
        return f"{s:.3f} s"
    if s >= 1e-3:
        return f"{s * 1e3:.3f} ms"
    if s >= 1e-6:
        return f"{s * 1e6:.3f} us"
    return f"{s * 1e9:.1f} ns"


def table(rows: list[Row] | None = None) -> str:
    """The rows as a Markdown table."""
    rows = ROWS if rows is None else rows
    lines = ["| Area | Measurement | Ours | Yardstick | Yardstick time | Ratio | Goal | Met |",
             "|---|---|---:|---|---:|---:|---:|---|"]
    for r in rows:
        goal = "" if r.goal is None else f"≥ {r.goal:g}×"
        met = "" if r.met is None else ("yes" if r.met else "**no**")
        lines.append(f"| {r.area} | {r.name} | {_seconds(r.ours_s)} | {r.yardstick} | {_seconds(r.yardstick_s)} "
                     f"| {r.ratio:.1f}× | {goal} | {met} |")
    return "\n".join(lines)
