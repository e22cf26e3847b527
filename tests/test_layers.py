"""The core's folders include only downwards, along the layer table of DEVELOPERS.md."""

import re
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
TABLE_START = "<!-- layers: the test reads the rows of this table -->"
TABLE_END = "<!-- end of layers -->"
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.MULTILINE)
# What the core may never reach: the interpreter and the layers above it.
FORBIDDEN_PREFIXES = ("Python.h", "pybind11/", "bindings/", "extension/")


def read_layers(developers_md: Path) -> dict[str, int]:
    """Folder of src/native -> its row in the table (0 the lowest)."""
    text = developers_md.read_text(encoding="utf-8")
    body = text[text.index(TABLE_START) : text.index(TABLE_END)]
    rows = [line for line in body.splitlines() if line.startswith("|")][2:]  # past header and rule
    layers: dict[str, int] = {}
    for rank, row in enumerate(rows):
        folders_cell = row.split("|")[2]
        for folder in re.findall(r"`([^`]+)`", folders_cell):
            assert folder not in layers, f"{folder} is in two rows of the layer table"
            layers[folder] = rank
    return layers


def layer_violations(src: Path, layers: dict[str, int]) -> list[str]:
    """Every include of a core file that points up or across the table, as 'file:line: reason'."""
    problems: list[str] = []
    native = src / "native"
    for path in sorted(native.rglob("*")):
        if path.suffix not in (".hpp", ".cpp", ".h", ".cc") or not path.is_file():
            continue
        folder = path.relative_to(native).parts[0]
        where = path.relative_to(src)
        if folder not in layers:
            problems.append(f"{where}: folder {folder!r} has no row in the layer table")
            continue
        text = path.read_text(encoding="utf-8")
        for match in INCLUDE.finditer(text):
            line = text.count("\n", 0, match.start()) + 1
            target = match.group(2)
            if target.startswith(FORBIDDEN_PREFIXES):
                problems.append(f"{where}:{line}: includes {target}, which is above the core")
                continue
            parts = target.split("/")
            if match.group(1) != '"' or parts[0] != "native" or len(parts) < 3:
                continue
            other = parts[1]
            if other == folder:
                continue
            if other not in layers:
                problems.append(f"{where}:{line}: includes {target}, whose folder has no row in the layer table")
            elif layers[other] >= layers[folder]:
                direction = "across its row" if layers[other] == layers[folder] else "up"
                problems.append(f"{where}:{line}: includes {target}, {direction} the layer table")
    return problems


@pytest.fixture(scope="module")
def layers() -> dict[str, int]:
    return read_layers(ROOT / "DEVELOPERS.md")


def test_table_names_every_folder_of_the_core(layers):
    folders = {p.name for p in (ROOT / "src" / "native").iterdir() if p.is_dir()}
    assert folders == set(layers)


def test_core_includes_point_down_the_table(layers):
    assert layer_violations(ROOT / "src", layers) == []


@pytest.mark.parametrize(
    ("folder", "include", "reason"),
    [
        ("math", '"native/ephemeris/evaluator.hpp"', "up the layer table"),
        ("naif", '"native/ephemeris/evaluator.hpp"', "up the layer table"),
        ("houses", '"native/visibility/heliacal.hpp"', "across its row"),
        ("time", "<pybind11/pybind11.h>", "above the core"),
        ("events", '"bindings/registration.hpp"', "above the core"),
        ("geometry", '"native/nowhere/x.hpp"', "no row in the layer table"),
        ("unlisted", '"native/math/roots.hpp"', "has no row in the layer table"),
    ],
)
def test_planted_include_is_caught(tmp_path, layers, folder, include, reason):
    planted = tmp_path / "native" / folder / "planted.hpp"
    planted.parent.mkdir(parents=True)
    planted.write_text(f'#pragma once\n\n#include "native/{folder}/planted.hpp"\n#include {include}\n')
    (problems,) = layer_violations(tmp_path, layers)
    assert problems.startswith(f"native/{folder}/planted.hpp")
    assert reason in problems


def test_the_back_include_this_layout_removed_is_caught_again(tmp_path, layers):
    import shutil

    shutil.copytree(ROOT / "src" / "native", tmp_path / "native")
    segment = tmp_path / "native" / "naif" / "spk_segment.hpp"
    text = segment.read_text().replace("#pragma once\n", '#pragma once\n#include "native/ephemeris/evaluator.hpp"\n', 1)
    segment.write_text(text)
    line = text.splitlines().index('#include "native/ephemeris/evaluator.hpp"') + 1
    assert layer_violations(tmp_path, layers) == [
        f"native/naif/spk_segment.hpp:{line}: includes native/ephemeris/evaluator.hpp, up the layer table"
    ]
