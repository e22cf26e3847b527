"""The user guide's examples run as written, top to bottom, in a fresh
interpreter (they register tables and load kernels for the whole process)."""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
GUIDE = ROOT / "docs" / "guide.md"

# A ```python block, optionally preceded by an HTML comment naming what it needs.
BLOCK = re.compile(r"(?:<!-- needs: (?P<needs>[\w ,]+) -->\n)?```python\n(?P<code>.*?)^```", re.S | re.M)

RUNNER = """
import json, sys
import kelda_native
if not hasattr(kelda_native, "ensure_ready"):  # the package's data not in this checkout yet
    from support.guide_setup import ensure_ready
    kelda_native.ensure_ready = ensure_ready
path, blocks = json.loads(sys.stdin.read())
namespace = {"__name__": "__guide__"}
for line, code in blocks:
    # Padded so that tracebacks point at the guide's own line numbers.
    exec(compile("\\n" * (line - 1) + code, path, "exec"), namespace)
"""


def guide_blocks():
    """(first line, needs, code) of every python block of the guide."""
    text = GUIDE.read_text(encoding="utf-8")
    for match in BLOCK.finditer(text):
        needs = set((match.group("needs") or "").replace(",", " ").split())
        yield text.count("\n", 0, match.start("code")) + 1, needs, match.group("code")


def run_guide(blocks, extra_env=None):
    env = dict(os.environ, **(extra_env or {}))
    env["PYTHONPATH"] = os.pathsep.join([str(ROOT / "tests"), *sys.path])
    return subprocess.run([sys.executable, "-c", RUNNER], input=json.dumps([str(GUIDE), blocks]),
                          capture_output=True, text=True, env=env, timeout=600)


def test_blocks_are_found_and_marked():
    blocks = list(guide_blocks())
    assert any(not needs for _, needs, _ in blocks) and any(needs for _, needs, _ in blocks)
    assert all(needs <= {"de421"} for _, needs, _ in blocks)
    # A block that is never run is one that can rot: each ```python fence is matched.
    assert GUIDE.read_text(encoding="utf-8").count("```python") == len(blocks)


@pytest.mark.parametrize("with_de421", [False, True], ids=["without-kernel", "with-de421"])
def test_guide_examples_run(with_de421, request):
    if not with_de421 and not hasattr(__import__("kelda_native"), "ensure_ready"):
        pytest.importorskip("skyfield")  # the stand-in setup builds the nutation series from it
    env = {}
    if with_de421:
        env["KELDA_DE421"] = str(request.getfixturevalue("de421_path"))  # skips without de421
        pytest.importorskip("skyfield")
    blocks = [(line, code) for line, needs, code in guide_blocks() if with_de421 or not needs]
    result = run_guide(blocks, env)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip()
