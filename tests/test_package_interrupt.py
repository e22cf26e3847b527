"""Ctrl-C during a long package search: KeyboardInterrupt promptly, no thread left behind."""

import os
import signal
import subprocess
import sys
import textwrap
import time

import pytest

CHILD = textwrap.dedent("""
    import signal, sys, threading, time
    from kelda_native import Ephemeris, stations

    # A parent that ignores SIGINT (a shell's background job) passes that on: restore Ctrl-C.
    signal.signal(signal.SIGINT, signal.default_int_handler)

    eph = Ephemeris(sys.argv[1])
    progress = (lambda done, total: None) if sys.argv[2] == "progress" else None
    stations(eph, "mercury", 2460310.5, 2460320.5, scale="tt")  # loads the segments and tables
    print("ready", flush=True)
    try:
        # About two minutes of work: Mercury over 1900-2050 sampled every 0.05 day.
        stations(eph, "mercury", 2415020.5, 2469807.5, scale="tt", step=0.05, progress=progress)
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", threading.active_count(), flush=True)
""")


@pytest.mark.parametrize("mode", ["single call", "progress"])
def test_ctrl_c_stops_a_long_search_promptly(de421_path, mode):
    if not hasattr(signal, "SIGINT") or os.name != "posix":
        pytest.skip("needs POSIX signals")
    child = subprocess.Popen([sys.executable, "-c", CHILD, str(de421_path), mode.split()[0]],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "ready", child.stderr.read()
        time.sleep(1.0)  # well inside the search
        sent = time.monotonic()
        child.send_signal(signal.SIGINT)
        line = child.stdout.readline().split()
        waited = time.monotonic() - sent
        assert child.wait(timeout=30) == 0
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    # The engine checks for Ctrl-C every 50 ms; the goal is half a second, and the
    # bound leaves room for a machine loaded by other work.
    assert line == ["interrupted", "1"]
    assert waited < 2.0
