"""The typed surface: the stubs agree with the modules and pass mypy --strict,
arguments have names, paths may be os.PathLike, and failures about a file or
an epoch carry a note saying which."""

import ast
import importlib.util
import math
import os
import re
import subprocess
import sys
from pathlib import Path

import pytest

import _kelda_native as kn
import _kelda_native_ext as ext

ROOT = Path(__file__).resolve().parents[1]
STUBS = ROOT / "src" / "stubs"
# The engine, and the package's own extension beside it.
MODULES = [kn, ext]


def load_stub_tool():
    spec = importlib.util.spec_from_file_location("kelda_stub_tool", ROOT / "tools" / "stubs.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


stubs = load_stub_tool()


# --- The stub against the module ---------------------------------------------------------

def stub_path(module):
    return STUBS / f"{module.__name__}.pyi"


def stub_tree(module):
    return ast.parse(stub_path(module).read_text())


def signature_of(node: ast.FunctionDef):
    """(argument names and annotations, return annotation) of a stub def, self left out."""
    args = [(a.arg, ast.unparse(a.annotation) if a.annotation else None)
            for a in node.args.posonlyargs + node.args.args]
    if args and args[0][0] == "self":
        args = args[1:]
    return args, ast.unparse(node.returns) if node.returns else None


def runtime_signatures(obj, name, module=kn):
    """The signatures the binding library wrote at the top of obj's docstring, cleaned
    the way the stub is, as stub signatures (the names of module's own classes unqualified,
    as its stub writes them)."""
    found = []
    for params, ret in re.findall(rf"^(?:\d+\. )?{re.escape(name)}\((.*)\) -> (.+)$", obj.__doc__ or "", re.M):
        line = f"def {name}({params}) -> {ret}: ..."
        # The binding library writes a plain Python object as "object", the stub tool as "typing.Any".
        line = re.sub(r"\bobject\b", "typing.Any", line.replace(f"{module.__name__}.", ""))
        node = ast.parse(stubs.clean(line)).body[0]
        found.append(signature_of(node))
    return found


def stub_defs(body):
    """name -> list of signatures (overloads in order) of the defs in a stub body,
    properties left out."""
    out = {}
    for node in body:
        if isinstance(node, ast.FunctionDef):
            decorators = {ast.unparse(d) for d in node.decorator_list}
            if decorators & {"property"} or any(d.endswith((".setter", ".getter")) for d in decorators):
                continue
            out.setdefault(node.name, []).append(signature_of(node))
    return out


def stub_names(body):
    names = set()
    for node in body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign) and isinstance(node.target, ast.Name):
            names.add(node.target.id)
        elif isinstance(node, ast.Assign):
            names.update(t.id for t in node.targets if isinstance(t, ast.Name))
    return names


def public_names(module):
    return [name for name in vars(module) if not (name.startswith("__") and name.endswith("__"))]


by_module = pytest.mark.parametrize("module", MODULES, ids=lambda m: m.__name__)


@by_module
def test_stub_declares_every_name_of_the_module_and_no_other(module):
    declared = stub_names(stub_tree(module).body) - {"__all__"}
    assert declared == set(public_names(module))


@by_module
def test_stub_functions_match_the_module(module):
    defs = stub_defs(stub_tree(module).body)
    for name in public_names(module):
        obj = getattr(module, name)
        if callable(obj) and not isinstance(obj, type):
            assert defs.get(name) == runtime_signatures(obj, name, module), name


@by_module
def test_stub_classes_match_the_module(module):
    classes = {node.name: node for node in stub_tree(module).body if isinstance(node, ast.ClassDef)}
    for name in public_names(module):
        cls = getattr(module, name)
        if not isinstance(cls, type) or name not in classes:
            continue
        # The enumeration's operators are the binding library's; only its names are compared.
        defs = {} if hasattr(cls, "__members__") else stub_defs(classes[name].body)
        members = stub_names(classes[name].body)
        for attr, value in vars(cls).items():
            if attr.startswith("_") and not (attr.startswith("__") and attr.endswith("__")):
                continue  # the binding library's own interop hook
            if attr in {"__doc__", "__module__", "__dict__", "__weakref__", "__members__", "__entries"}:
                continue
            if attr == "__init__" and "__init__(" not in (value.__doc__ or ""):
                continue  # no constructor: the stub declares none
            assert attr in members, f"{name}.{attr}"
            function = getattr(value, "__func__", value)
            if callable(function) and not isinstance(value, property) and attr not in {"__new__"}:
                if attr in defs and function.__doc__:
                    assert defs[attr] == runtime_signatures(function, attr, module), f"{name}.{attr}"


def stubgen_available():
    if importlib.util.find_spec("pybind11_stubgen") is not None:
        return True
    return (ROOT / "build" / "tools-venv" / "bin" / "pybind11-stubgen").exists()


def without_docstrings(text):
    tree = ast.parse(text)
    for node in ast.walk(tree):
        body = getattr(node, "body", None)
        if isinstance(body, list) and body and isinstance(body[0], ast.Expr) \
                and isinstance(body[0].value, ast.Constant) and isinstance(body[0].value.value, str):
            node.body = body[1:] or [ast.Expr(ast.Constant(...))]
    return ast.dump(tree)


@pytest.mark.skipif(not stubgen_available(), reason="pybind11-stubgen not available")
@by_module
def test_regenerated_stub_equals_the_committed_one_but_for_docstrings(module):
    assert without_docstrings(stubs.generate(module.__name__)) == without_docstrings(stub_path(module).read_text()), \
        "the stub is out of date: run ./dev stubs"


@pytest.mark.parametrize("bad", [
    "def f(x: kelda::native::Event) -> None: ...",
])
def test_stub_tool_refuses_cpp_names(bad):
    with pytest.raises(SystemExit, match="C\\+\\+ name"):
        stubs.clean(bad)


@pytest.mark.parametrize("raw, clean", [
    ("def f(x: list) -> tuple: ...", "def f(x: list[typing.Any]) -> tuple[typing.Any, ...]: ..."),
    ("def f(x: list[float]) -> dict: ...", "def f(x: list[float]) -> dict[typing.Any, typing.Any]: ..."),
    ("def f(e: IEvaluator = None) -> None: ...", "def f(e: IEvaluator | None = None) -> None: ..."),
    ("def f(g: collections.abc.Callable) -> None: ...",
     "def f(g: collections.abc.Callable[..., typing.Any]) -> None: ..."),
    ('    """a list of dict"""', '    """a list of dict"""'),
])
def test_stub_tool_parametrises_bare_generics_outside_docstrings(raw, clean):
    assert stubs.clean(raw) == clean + "\n"


def python_files_to_type_check():
    """The stubs, the package (one run: its modules import each other) and each example."""
    return [stub_path(m) for m in MODULES] + [ROOT / "src" / "kelda_native"] + sorted((ROOT / "examples").glob("*.py"))


@pytest.mark.parametrize("path", python_files_to_type_check(), ids=lambda p: p.name)
def test_mypy_strict(path, tmp_path):
    pytest.importorskip("mypy")
    text = "" if path.is_dir() else path.read_text()
    if "sys.path.insert" in text and '"tests"' in text:
        pytest.xfail("the script borrows the test helpers, which carry no types")
    # The stubs stand for the two extension modules; src holds the typed package the examples use.
    env = dict(os.environ, MYPYPATH=os.pathsep.join([str(STUBS), str(ROOT / "src")]))
    result = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path), "--no-error-summary", str(path)],
        capture_output=True, text=True, env=env, timeout=600)
    assert result.returncode == 0, result.stdout + result.stderr


# --- Names, help and keywords ------------------------------------------------------------

def documented_callables():
    """Every class (with its public methods, properties and constructor) and function of both modules."""
    for module in MODULES:
        prefix = "" if module is kn else f"{module.__name__}."
        for name, obj in vars(module).items():
            if name.startswith("__") or not callable(obj):
                continue  # constants and exported enumeration values
            yield prefix + name, obj
            # An enumeration's class docstring lists its members; name, value and the constructor are
            # the binding library's.
            if isinstance(obj, type) and "__members__" not in vars(obj):
                for attr, value in vars(obj).items():
                    if (not attr.startswith("_") or attr == "__init__") and not isinstance(value, obj):
                        yield f"{prefix}{name}.{attr}", getattr(obj, attr)


@pytest.mark.parametrize("name, obj", list(documented_callables()), ids=lambda x: x if isinstance(x, str) else "")
def test_help_shows_argument_names_and_a_description(name, obj):
    doc = obj.__doc__ or ""
    assert "arg0" not in doc, name
    # Besides the signature lines, a description a user can work from.
    text = "\n".join(line for line in doc.splitlines() if "(" not in line or ") -> " not in line).strip()
    assert len(text) >= 10, name


def test_evaluator_docs_state_units_and_time_scales():
    assert "km per day" in kn.IEvaluator.evaluate.__doc__
    assert "TDB" in kn.IEvaluator.evaluate.__doc__
    assert "Julian days TT" in kn.find_stations.__doc__
    assert "JD TDB" in kn.NativePckKernelHandle.__doc__


# --- Paths and notes ---------------------------------------------------------------------

np = pytest.importorskip("numpy")
from support.kernels import chebyshev_words, pck_array, spk_array, write_pck, write_spk  # noqa: E402

DAY = 86400.0


@pytest.fixture
def spk_file(tmp_path):
    """Earth about the Sun over two days from J2000, one record per day, a linear x."""
    coefficients = np.zeros((2, 3, 2))
    coefficients[:, 0, 0] = 1.0e8
    coefficients[:, 0, 1] = 1.0e3
    path = write_spk(tmp_path / "small kernel.bsp",
                     [spk_array(399, 10, 1, 2, 0.0, 2 * DAY, chebyshev_words(0.0, DAY, coefficients), b"EARTH")])
    descriptor = kn.read_daf_catalog(path)["summaries"][0]["descriptor"]
    return path, descriptor[-2], descriptor[-1]


@pytest.fixture
def pck_file(tmp_path):
    c = np.zeros((1, 3, 2))
    return write_pck(tmp_path / "orientation.bpc", [pck_array(31006, 1, 0.0, DAY, chebyshev_words(0.0, DAY, c))])


def test_every_path_argument_takes_str_bytes_and_path_like(spk_file, pck_file, tmp_path):
    path, start_i, end_i = spk_file

    class Fspath:
        def __fspath__(self):
            return str(path)

    for form in (path, str(path), os.fsencode(path), Fspath()):
        assert kn.read_daf_catalog(form)["locidw"] == "DAF/SPK"
        handle = kn.open_spk_kernel(form)
        handle.close()
        assert kn.read_spk_chebyshev_segment_payload(form, start_i, end_i, True, 2)["record_count"] == 2
        assert kn.load_spk_segment_evaluator(form, start_i, end_i, True, 2).position(2451545.5)[0] > 0
        kn.open_pck_kernel(Path(pck_file)).close()
    with pytest.raises(TypeError):
        kn.open_spk_kernel(42)

    class Broken:
        def __fspath__(self):
            raise OSError("no path here")

    with pytest.raises(OSError, match="no path here"):
        kn.read_daf_catalog(Broken())


def test_keyword_arguments(spk_file):
    path, start_i, end_i = spk_file
    handle = kn.open_spk_kernel(path=path)
    earth = handle.load_segment_evaluator(start_i=start_i, end_i=end_i, data_type=2)
    assert earth.evaluate(jd=2451545.5) == earth.evaluate(2451545.5)
    assert earth.evaluate_batch(jds=[2451545.5]) == [earth.evaluate(2451545.5)]
    relative = kn.RelativeEvaluator(first=earth, second=earth)
    assert relative.evaluate(jd=2451545.25) == [0.0] * 6
    assert kn.find_stations(body=earth, observer=relative, start=2451545.0, end=2451546.0, step=0.5) == \
        kn.find_stations(earth, relative, 2451545.0, 2451546.0, 0.5)
    assert kn.read_daf_catalog(path=path) == handle.catalog()
    handle.close()


@pytest.mark.parametrize("opener", [
    kn.read_daf_catalog, kn.open_spk_kernel, kn.open_pck_kernel, kn.load_naif_lsk,
    lambda p: kn.read_spk_chebyshev_segment_payload(p, 1, 10, True, 2),
    lambda p: kn.read_spk_type13_segment_payload(p, 1, 10, True),
    lambda p: kn.load_spk_segment_evaluator(p, 1, 10, True, 2),
], ids=["read_daf_catalog", "open_spk_kernel", "open_pck_kernel", "load_naif_lsk", "chebyshev_payload",
        "type13_payload", "load_spk_segment_evaluator"])
def test_file_failures_note_the_path(opener, tmp_path):
    missing = tmp_path / "no such kernel.bsp"
    with pytest.raises(RuntimeError) as failure:
        opener(missing)
    assert failure.value.__notes__ == [f"file: {missing}"]


def test_epoch_failures_note_the_epoch_and_coverage(spk_file, pck_file):
    path, start_i, end_i = spk_file
    handle = kn.open_spk_kernel(path)
    earth = handle.load_segment_evaluator(start_i, end_i, 2)
    coverage = "coverage: JD 2451545.0 to 2451547.0 TDB = 2000-01-01 12:00:00 to 2000-01-03 12:00:00"
    for call in (lambda: earth.evaluate(2451548.0), lambda: earth.position(2451548.0),
                 lambda: earth.position_and_velocity(2451547.5, 0.5),
                 lambda: handle.segment_position(start_i, end_i, 2, 2451548.0),
                 lambda: handle.segment_position_and_velocity(start_i, end_i, 2, 2451548.0)):
        with pytest.raises(ValueError, match="^SPK evaluator epoch is outside descriptor coverage") as failure:
            call()
        assert failure.value.__notes__ == [f"epoch: JD 2451548.0 TDB = 2000-01-04 12:00:00; {coverage}"]

    # A refusal that has nothing to do with the epoch gets no note.
    with pytest.raises(ValueError) as failure:
        earth.evaluate(math.nan)
    assert not hasattr(failure.value, "__notes__")
    handle.close()
    with pytest.raises(RuntimeError) as failure:
        handle.segment_position(start_i, end_i, 2, 2451545.5)
    assert not hasattr(failure.value, "__notes__")

    pck = kn.open_pck_kernel(pck_file)
    for call in (pck.euler_angles, pck.rotation_matrix):
        with pytest.raises(IndexError, match="^PCK epoch is outside descriptor coverage") as failure:
            call(2451550.0, 31006)
        assert failure.value.__notes__ == ["epoch: JD 2451550.0 TDB = 2000-01-06 12:00:00; coverage: JD 2451545.0 "
                                           "to 2451546.0 TDB = 2000-01-01 12:00:00 to 2000-01-02 12:00:00"]
    pck.close()
