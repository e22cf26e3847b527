"""What help() shows: every name, method and attribute of the engine and of
the package's own extension is documented, every argument has a real name and
is described, and every epoch argument states its time scale."""

import inspect
import re
import types

import pytest

import _kelda_native as kn
import _kelda_native_ext as ext

# Dunder members worth documenting; the rest (__repr__, __eq__, pickling
# hooks, ...) follow Python's own conventions.
DOCUMENTED_DUNDERS = {"__init__", "__call__"}

# An epoch's scale is named, or said to be the evaluators' own (generic code).
SCALE_WORDS = re.compile(r"\b(UT1?|UTC|TT|TDB)\b|any time scale|evaluators?'s? (own )?time scale")
SIGNATURE = re.compile(r"^(?:\d+\. )?([A-Za-z_]\w*)\((.*)\)(?: -> .*)?$")


def _entries(module):
    """(qualified name, object) for every documented thing a module exposes."""
    for name, obj in vars(module).items():
        if name.startswith("__"):
            continue
        if inspect.isclass(obj):
            yield name, obj
            if "__members__" in vars(obj):
                continue  # an enumeration: its class docstring lists the members; name/value are the binding's
            for member, value in vars(obj).items():
                if member.startswith("__") and member not in DOCUMENTED_DUNDERS:
                    continue
                if member.startswith("_pybind11") or isinstance(value, obj):
                    continue  # binding internals; enum values share their class's doc
                if type(value).__name__ == "wrapper_descriptor":
                    continue  # a record without a constructor: help() shows the class
                yield f"{name}.{member}", getattr(obj, member)
        elif callable(obj):
            yield name, obj
        # other module attributes are enum values exported beside their class


ENTRIES = dict(_entries(kn)) | {f"{ext.__name__}.{name}": obj for name, obj in _entries(ext)}


def _split_parameters(text):
    """The parameter texts of a signature, split at top-level commas."""
    parts, depth, current = [], 0, ""
    for ch in text:
        if ch in "[(":
            depth += 1
        elif ch in "])":
            depth -= 1
        if ch == "," and depth == 0:
            parts.append(current.strip())
            current = ""
        else:
            current += ch
    if current.strip():
        parts.append(current.strip())
    return parts


def _overloads(doc):
    """(parameter names, body) for each signature of a pybind11 function."""
    lines = doc.splitlines()
    if len(lines) > 1 and lines[1] == "Overloaded function.":
        lines = lines[2:]
    out = []
    for line in lines:
        match = SIGNATURE.match(line)
        if match and (not out or line[0].isdigit() or not out[-1][1].strip()):
            names = [p.split(":")[0].split("=")[0].strip() for p in _split_parameters(match.group(2))]
            out.append(([n for n in names if n not in {"self", "/", "*"}], ""))
        elif out:
            out[-1] = (out[-1][0], out[-1][1] + line + "\n")
    return out


def problems_of(obj):
    """What a reader of help(obj) would miss; empty when nothing."""
    if isinstance(obj, property) or inspect.isclass(obj):
        return [] if (obj.__doc__ or "").strip() else ["no docstring"]
    doc = obj.__doc__ or ""
    found = []
    overloads = _overloads(doc)
    if not overloads:
        return ["no signature in the docstring"]
    for names, body in overloads:
        placeholders = [n for n in names if re.fullmatch(r"arg\d+", n)]
        if placeholders:
            found.append(f"placeholder argument names {placeholders}")
        if not body.strip():
            found.append("no description")
            continue
        undocumented = [n for n in names if n not in placeholders and not re.search(rf"\b{n}\b", body)]
        if undocumented:
            found.append(f"arguments not described: {undocumented}")
        epochs = [n for n in names if n.startswith("jd") or n == "t_obs"]
        if epochs and not SCALE_WORDS.search(body):
            found.append(f"epoch arguments {epochs} without a time scale")
    return found


@pytest.mark.parametrize("qualname", sorted(ENTRIES))
def test_help_describes_every_name(qualname):
    assert problems_of(ENTRIES[qualname]) == []


def test_the_checker_finds_what_is_missing():
    # The same checks on functions known to be bad, so a passing run above
    # means something.
    assert problems_of(kn.Vec3) == []
    assert problems_of(type("Undocumented", (), {"__doc__": None})) == ["no docstring"]
    cases = {
        "f(arg0: float, jd: float) -> float\n\nDoes f of jd.\n":
            ["placeholder argument names ['arg0']", "epoch arguments ['jd'] without a time scale"],
        "f(x: float, y: float) -> float\n\nUses x.\n": ["arguments not described: ['y']"],
        "f(x: float) -> float\n": ["no description"],
        "f(*args, **kwargs)\nOverloaded function.\n\n1. f(jd: float) -> float\n\njd, TT.\n\n"
        "2. f(v: Vec3) -> float\n": ["no description"],
    }
    for doc, expected in cases.items():
        assert problems_of(types.SimpleNamespace(__doc__=doc)) == expected


# Summary lines the module has always carried stay word for word at the top
# of the fuller docstrings.
KEPT_SUMMARIES = {
    "mean_obliquity_p03": "IAU 2006 Mean Obliquity (P03 model).",
    "campanus_regio_sin_zenith_distance": "Branch-independent sine of zenith distance for Campanus/Regiomontanus.",
    "regiomontanus_pole_height": "Pole height in degrees under the Regiomontanus circle of position.",
    "topocentric_pole_height": "Pole height in degrees under the Topocentric proportional semi-arc law.",
    "under_pole_w": "Oblique ascension/descension under pole height in degrees [0, 360).",
    "under_pole_arc_native": "Direct arc under pole in degrees [0, 360).",
    "regiomontanus_under_pole_arc": "Regiomontanus under-pole direct arc in degrees [0, 360).",
    "topocentric_under_pole_arc": "Topocentric under-pole direct arc in degrees [0, 360).",
    "compute_under_pole_pair_arcs":
        "Compute traditional (direct, converse) primary direction under-pole arcs for a single pair.",
    "compute_under_pole_arcs_matrix":
        "Compute NxN matrix of (direct, converse) primary direction under-pole arcs with GIL released.",
    "placidian_required_ha": "Required hour angle for temporal fraction under Placidian semi-arcs.",
    "placidian_mundane_arc": "Direct Placidian mundane primary direction arc in degrees [0, 360).",
    "compute_placidian_pair_arcs": "Compute Placidian (direct, converse) primary direction arcs for a single pair.",
    "compute_placidian_arcs_matrix":
        "Compute NxN matrix of Placidian (direct, converse) primary direction arcs with GIL released.",
    "arcus_visionis": "Compute required Arcus Visionis for visibility via Schoch/Ptolemy logic.",
    "heliacal_signed_elongation": "Compute signed ecliptic elongation between star and Sun.",
    "search_heliacal_rising": "Native fast-path search for star heliacal rising (morning appearance).",
    "search_heliacal_setting": "Native fast-path search for star heliacal setting (morning disappearance).",
    "target_topocentric_altitude":
        "Compute topocentric altitude with optional annual aberration via Earth evaluator.",
    "find_sun_at_alt": "Solve for JD within a half-day window where the Sun reaches a target altitude.",
    "_physical_visibility_resolve_response_weights":
        "Resolve one doctrine-free physical-visibility response-weight kernel.",
    "harmogram_compute_components":
        "Compute harmonic vector components (amplitude, phase) for a set of ecliptic longitudes. "
        "Returns list of (harmonic, amplitude, phase_deg).",
    "harmogram_intensity_components":
        "Sample the intensity orb function and compute its DFT spectrum. "
        "Returns (h0_amplitude, [(harmonic, amplitude, phase_deg), ...]).",
    "harmogram_trace_batch":
        "Batch ZA-parts Fourier + intensity projection for N time samples, parallelised via OpenMP. "
        "Returns (total_strengths[N], sample_components[N][H]) where each component is (harmonic, amplitude, "
        "phase_deg).",
}


@pytest.mark.parametrize("name", sorted(KEPT_SUMMARIES))
def test_original_summary_lines_are_kept(name):
    (_, body), = _overloads(getattr(kn, name).__doc__)
    assert body.splitlines()[1] == KEPT_SUMMARIES[name]


def test_module_docstring_unchanged():
    assert kn.__doc__ == "Kelda Native Backend Forge"


def test_arguments_named_for_help_also_work_as_keywords():
    assert "x: " in kn.Vec3.__init__.__doc__
    assert kn.Vec3(x=1, y=2, z=3) == kn.Vec3(1, 2, 3)
    assert kn.Point2D(x=1, y=2) == kn.Point2D(1, 2)
    assert kn.Mat3.rot_z(angle=1.0) == kn.Mat3.rot_z(1.0)
    assert kn.angular_separation(a=kn.Vec3(1, 0, 0), b=kn.Vec3(0, 1, 0)) == pytest.approx(90.0)


@pytest.mark.parametrize("call", [
    lambda: kn.julian_day(year=2000, month=1, day=1, hour=12.0),
    lambda: kn.nutation_2000r06_series_ready(),
    lambda: kn.mc_from_armc(armc=0.0, obliquity=23.44),
    lambda: kn.brent_root(f=lambda x: x - 0.5, a=0.0, b=1.0),
    lambda: kn.CubicSmoothingSpline(x=[0.0, 1.0], y=[0.0, 1.0], p=0.0).evaluate(target=0.5),
    lambda: kn.harmogram_compute_components(longitudes_deg=[30.0], harmonics=[1], raw_sum=False),
    lambda: kn.Mat3.identity().is_orthonormal(epsilon=0.0),
])
def test_documented_names_work_as_keywords(call):
    call()
