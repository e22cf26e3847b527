"""Ctrl-C during long native calls: each is run in a child interpreter that is sent
SIGINT while the call is under way. The call must stop with KeyboardInterrupt long
before it would have ended, and the module must work normally afterwards."""

import os
import signal
import subprocess
import sys
import textwrap
import time
from pathlib import Path

import pytest

TESTS = Path(__file__).resolve().parent

# Time allowed between the signal and the child's KeyboardInterrupt. The goal is
# half a second; the margin is for a loaded machine. Every call below runs for
# many times longer when it is not interrupted.
MARGIN_S = 5.0

PRELUDE = """
import signal, sys, time
signal.signal(signal.SIGINT, signal.default_int_handler)
sys.path.insert(0, {tests!r})
import _kelda_native as kn
"""

DE421 = """
from support.evaluators import geocentric_evaluators
handle = kn.open_spk_kernel({kernel!r})
ev = geocentric_evaluators(handle, tt=True)
J2024_03_01 = 2460370.5

def solar(years, dt):
    return [e.t_mid for e in kn.find_solar_eclipses(ev["sun"], ev["moon"], 2436934.5, 2436934.5 + 365.25 * years,
                                                       696000.0, 1737.4, dt)]
"""

# Each case: extra setup, the long call, and a short call with its check, run after
# the interruption in the same process.
CASES = {
    # 150 years of solar eclipses from 1960, sampled every 0.001 day: some 10 s.
    "eclipse-scan": (
        DE421,
        "solar(150.0, 0.001)",
        """
found = kn.find_solar_eclipses(ev["sun"], ev["moon"], J2024_03_01, J2024_03_01 + 60.0, 696000.0, 1737.4, 0.05)
assert len(found) == 1 and abs(found[0].t_mid - 2460409.26) < 0.01, [e.t_mid for e in found]
""",
    ),
    # The same sixty years as one occultation task of a search pool.
    "search-pool": (
        DE421 + """
origin = kn.Type13Evaluator([-1e8, 1e8], [0.0] * 12, 2)
pool = kn.SearchPool()
pool.add_occultation_task(ev["sun"], 696000.0, ev["moon"], 1737.4, origin)
""",
        "pool.run(2436934.5, 2436934.5 + 365.25 * 60.0, 0.001)",
        """
found = pool.run(2460310.5, 2460676.5, 1.0)
assert [round(r.jd - 0.5) for r in found] == [2460409, 2460586], [r.jd for r in found]
""",
    ),
    # A 2,500-point arc matrix on the OpenMP team: 6.25 million pairs, a few seconds
    # (its size is kept to what the machine can hold as a list of tuples). On an idle
    # machine it may end within the margin, so it must also stop before half of it
    # would have been done, as timed by a quarter of it.
    "arc-matrix": (
        """
points = [kn.NativeSpeculumPoint("p", 0.0, 0.0, (i * 7.3) % 360.0, (i * 3.1) % 40.0 - 20.0,
                                 (i * 11.0) % 360.0 - 180.0, 100.0, 80.0, True, 0.3, True) for i in range(2500)]
quarter = time.monotonic()
kn.compute_under_pole_arcs_matrix(points[:1250], 45.0, "R")
quarter = time.monotonic() - quarter
""",
        'kn.compute_under_pole_arcs_matrix(points, 45.0, "R")',
        """
assert stopped - started < 2.0 * quarter, (stopped - started, quarter)
few = points[:6]
matrix = kn.compute_under_pole_arcs_matrix(few, 45.0, "R")
assert matrix[1][4] == kn.compute_under_pole_pair_arcs(few[1], few[4], 45.0, "R")
""",
    ),
    # A star that never clears the horizon at 60 N, searched for 80,000 days
    # (a third of a millisecond each, with a full nutation series per day).
    "heliacal-search": (
        """
from support.nutation_rows import register_iau2000a
register_iau2000a(kn)
sun = kn.FixedStarEvaluator(0.0, 0.0, 0.0, 0.0, 0.0, 0.0)
star = kn.FixedStarEvaluator(0.0, -80.0, 0.0, 0.0, 0.0, 0.0)
""",
        "kn.search_heliacal_rising(star, sun, 2451545.0, 60.0, 0.0, 10.0, 80000)",
        """
assert not kn.search_heliacal_rising(star, sun, 2451545.0, 60.0, 0.0, 10.0, 10).is_found
""",
    ),
}


def run_child(code, *, signal_after_s):
    """Runs code in a child interpreter; once it prints "ready", waits, sends SIGINT, and
    returns (the child's output lines after "ready", the monotonic time of the signal)."""
    child = subprocess.Popen([sys.executable, "-c", code], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             text=True, env=os.environ.copy())
    try:
        assert child.stdout.readline().strip() == "ready", child.communicate(timeout=60)
        time.sleep(signal_after_s)
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=120)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 0, err
    return out.split(), sent


@pytest.mark.parametrize("case", CASES)
def test_ctrl_c_stops_a_long_call(case, de421_path):
    setup, long_call, after = CASES[case]
    code = (PRELUDE.format(tests=str(TESTS)) + setup.format(kernel=str(de421_path)) + textwrap.dedent(f"""
        print("ready", flush=True)
        started = time.monotonic()
        try:
            {long_call}
        except KeyboardInterrupt:
            stopped = time.monotonic()
            print("interrupted", repr(stopped), flush=True)
        else:
            print("finished", repr(time.monotonic() - started), flush=True)
            sys.exit(0)
        """) + after + '\nprint("usable")\n')
    out, sent = run_child(code, signal_after_s=0.5)
    assert out[0] == "interrupted", f"the call ran to its end ({out[1]} s) instead"
    assert float(out[1]) - sent < MARGIN_S
    assert out[2] == "usable"


def test_calls_on_other_threads_run_to_their_end(de421_path):
    """Only the main thread takes Ctrl-C: a scan on a worker thread finishes with the
    same events as an uninterrupted one while the main thread is interrupted."""
    code = PRELUDE.format(tests=str(TESTS)) + DE421.format(kernel=str(de421_path)) + textwrap.dedent("""
        import threading
        result = []
        worker = threading.Thread(target=lambda: result.append(solar(60.0, 0.002)))  # some 2 s
        print("ready", flush=True)
        worker.start()
        try:
            worker.join()
            print("joined-without-interrupt")
        except KeyboardInterrupt:
            print("main-interrupted")
            worker.join()
        assert result == [solar(60.0, 0.002)], result
        print("same-events", len(result[0]))
        """)
    out, _ = run_child(code, signal_after_s=0.5)
    assert out[0] == "main-interrupted"
    assert out[1] == "same-events" and int(out[2]) > 5
