"""Regenerate the stubs src/stubs/_kelda_native.pyi and _kelda_native_ext.pyi from the built modules.

    ./dev stubs            # writes the stubs
    ./dev stubs --check    # exits 1 when a committed stub is out of date

pybind11-stubgen reads the module's signatures and docstrings; the pass below
makes the result clean under `mypy --strict` without hiding anything:

- a bare generic (`list`, `tuple`, `dict`, `Iterable`, `Sequence`, `Callable`,
  `numpy.dtype`)
  gets explicit `typing.Any` parameters, since the module takes or returns
  any items there;
- a parameter whose default is None gets `| None`, since None is accepted;
- `__hash__ = None` of the value records with writable fields is written the
  way typeshed writes it for list;
- a C++ name (`::`) in a signature is an error, never rewritten: the binding
  must name the Python type instead.

pybind11-stubgen comes from the interpreter when it has it, otherwise from a
private virtual environment under build/ (made once with pip).
"""

from __future__ import annotations

import argparse
import difflib
import os
import re
import subprocess
import sys
import tempfile
import venv
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
STUB_DIR = ROOT / "src" / "stubs"
# The engine and the package's own extension; the second derives from classes of the first.
MODULES = ("_kelda_native", "_kelda_native_ext")
STUB = STUB_DIR / "_kelda_native.pyi"
TOOLS_VENV = ROOT / "build" / "tools-venv"

BARE_GENERICS = {
    "list": "list[typing.Any]",
    "tuple": "tuple[typing.Any, ...]",
    "dict": "dict[typing.Any, typing.Any]",
    "collections.abc.Iterable": "collections.abc.Iterable[typing.Any]",
    "collections.abc.Sequence": "collections.abc.Sequence[typing.Any]",
    "collections.abc.Callable": "collections.abc.Callable[..., typing.Any]",
    "numpy.dtype": "numpy.dtype[typing.Any]",
}
BARE = re.compile(r"(?<![\w.])(" + "|".join(re.escape(k) for k in BARE_GENERICS) + r")(?![\w.\[])")
NONE_DEFAULT = re.compile(r"(\w+): ([\w.]+) = None\b")
HASH_NONE = "__hash__: typing.ClassVar[None] = None"


def stubgen_command() -> list[str]:
    try:
        import pybind11_stubgen  # noqa: F401

        return [sys.executable, "-m", "pybind11_stubgen"]
    except ImportError:
        pass
    python = TOOLS_VENV / "bin" / "python"
    if not python.exists():
        print("[stubs] making build/tools-venv with pybind11-stubgen", file=sys.stderr)
        venv.create(TOOLS_VENV, with_pip=True)
        subprocess.run([python, "-m", "pip", "install", "-q", "--disable-pip-version-check", "pybind11-stubgen"],
                       check=True, stdout=sys.stderr)
    return [str(python), "-m", "pybind11_stubgen"]


def clean(text: str) -> str:
    """The mypy-clean form of a stub produced by pybind11-stubgen."""
    out = []
    in_doc = False
    for line in text.splitlines():
        code = not in_doc
        if line.count('"""') % 2 == 1:
            in_doc = not in_doc
        if code and '"""' not in line:
            if "::" in line:
                raise SystemExit(f"[stubs] a C++ name leaks into the signature: {line.strip()}")
            if line.strip() == HASH_NONE:
                line = line.replace(HASH_NONE, "__hash__: typing.ClassVar[None]  # type: ignore[assignment]")
            else:
                line = BARE.sub(lambda m: BARE_GENERICS[m.group(1)], line)
                line = NONE_DEFAULT.sub(r"\1: \2 | None = None", line)
        out.append(line)
    return "\n".join(out) + "\n"


def stub_path(module: str) -> Path:
    return STUB_DIR / f"{module}.pyi"


def generate(module: str = "_kelda_native") -> str:
    """The cleaned stub of a module importable from this interpreter's path."""
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([*stubgen_command(), module, "-o", tmp], check=True, env=os.environ.copy(),
                       stdout=subprocess.DEVNULL)
        return clean((Path(tmp) / f"{module}.pyi").read_text())


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with the committed stub instead of writing")
    args = parser.parse_args()
    stale = 0
    for module in MODULES:
        path = stub_path(module)
        text = generate(module)
        if args.check:
            old = path.read_text() if path.exists() else ""
            if old != text:
                sys.stderr.writelines(difflib.unified_diff(old.splitlines(True), text.splitlines(True), str(path),
                                                           "built"))
                stale = 1
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
        (path.parent / "py.typed").touch()
        print(f"[stubs] wrote {path.relative_to(ROOT)}", file=sys.stderr)
    return stale


if __name__ == "__main__":
    sys.exit(main())
