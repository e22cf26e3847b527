"""The examples of the user guide and of the README run as written, top to
bottom, in a fresh interpreter (they register tables and load kernels for the
whole process), in a folder where "de421.bsp" is the DE421 kernel."""

import json
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
GUIDE = ROOT / "docs" / "guide.md"
README = ROOT / "README.md"

# A ```python block, optionally preceded by an HTML comment naming what it needs.
BLOCK = re.compile(r"(?:<!-- needs: (?P<needs>[\w ,]+) -->\n)?```python\n(?P<code>.*?)^```", re.S | re.M)

RUNNER = """
import json, sys
path, blocks = json.loads(sys.stdin.read())
namespace = {"__name__": "__guide__"}
for line, code in blocks:
    # Padded so that tracebacks point at the guide's own line numbers.
    exec(compile("\\n" * (line - 1) + code, path, "exec"), namespace)
"""


def guide_blocks(document=GUIDE):
    """(first line, needs, code) of every python block of a Markdown document."""
    text = document.read_text(encoding="utf-8")
    for match in BLOCK.finditer(text):
        needs = set((match.group("needs") or "").replace(",", " ").split())
        yield text.count("\n", 0, match.start("code")) + 1, needs, match.group("code")


def run_blocks(document, blocks, folder, **environment):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([str(ROOT / "tests"), *sys.path]), **environment)
    return subprocess.run([sys.executable, "-c", RUNNER], input=json.dumps([str(document), blocks]),
                          capture_output=True, text=True, env=env, cwd=folder, timeout=600)


def test_blocks_are_found_and_marked():
    blocks = list(guide_blocks())
    assert any(not needs for _, needs, _ in blocks) and any(needs for _, needs, _ in blocks)
    assert all(needs <= {"de421"} for _, needs, _ in blocks)
    # A block that is never run is one that can rot: each ```python fence is matched.
    assert GUIDE.read_text(encoding="utf-8").count("```python") == len(blocks)


@pytest.mark.parametrize("with_de421", [False, True], ids=["without-kernel", "with-de421"])
def test_guide_examples_run(with_de421, request, tmp_path):
    if with_de421:
        (tmp_path / "de421.bsp").symlink_to(request.getfixturevalue("de421_path"))  # skips without de421
    blocks = [(line, code) for line, needs, code in guide_blocks() if with_de421 or not needs]
    result = run_blocks(GUIDE, blocks, tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip()


def test_readme_example_runs_in_an_empty_folder(tmp_path):
    # The README's snippets use the sample kernel, written from the de421 package into the cache.
    pytest.importorskip("de421")
    blocks = [(line, code) for line, _, code in guide_blocks(README)]
    assert blocks
    folder = tmp_path / "empty"
    folder.mkdir()
    result = run_blocks(README, blocks, folder, XDG_CACHE_HOME=str(tmp_path / "cache"))
    assert result.returncode == 0, result.stderr
    assert "Lunar Eclipse" in result.stdout
