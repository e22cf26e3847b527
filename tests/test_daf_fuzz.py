"""Truncated and randomly corrupted kernels end in success or a documented error."""

import json
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import _kelda_native as kn
from support import fuzzing
from support.kernels import DafLayout, chebyshev_words, daf_bytes, spk_array

ROOT = Path(__file__).resolve().parents[1]

DOCUMENTED = {
    "failed to seek DAF record",
    "failed to read full DAF record",
    "file is not a recognized DAF kernel",
    "unable to determine endianness for NAIF/DAF file",
    "unsupported DAF format marker",
    "DAF summary format must contain double and integer components",
    "DAF summary format does not fit in a summary record",
    "invalid DAF summary record control values",
    "DAF summary record chain is cyclic or unbounded",
}


def base_image(big_endian):
    arrays = []
    for target in range(1, 31):
        coeffs = np.full((2, 3, 3), float(target))
        arrays.append(spk_array(target, 0, 1, 2, 0.0, 172800.0, chebyshev_words(0.0, 86400.0, coeffs), b"S%d" % target))
    return daf_bytes(DafLayout(nd=2, ni=6, arrays=arrays, big_endian=big_endian))


IMAGES = {False: base_image(False), True: base_image(True)}


@settings(max_examples=300, deadline=None, suppress_health_check=[HealthCheck.function_scoped_fixture])
@given(
    big_endian=st.booleans(),
    cut=st.one_of(st.none(), st.integers(min_value=0, max_value=6 * 1024)),
    edits=st.lists(st.tuples(st.integers(min_value=0, max_value=6 * 1024 - 8), st.binary(min_size=1, max_size=8)),
                   max_size=6),
)
def test_corrupted_kernels_fail_cleanly(tmp_path, big_endian, cut, edits):
    image = bytearray(IMAGES[big_endian])
    for offset, chunk in edits:
        image[offset : offset + len(chunk)] = chunk
    if cut is not None:
        image = image[:cut]
    path = tmp_path / "fuzz.bsp"
    path.write_bytes(bytes(image))
    try:
        catalog = kn.read_daf_catalog(str(path))
    except RuntimeError as error:
        assert str(error) in DOCUMENTED
    else:
        assert isinstance(catalog["summaries"], list)


# --- the campaign's mutations, a few hundred in process ------------------------

@pytest.fixture(scope="module")
def base_images():
    images = fuzzing.build_base_images()
    return images, {name: fuzzing.describe_image(data) for name, data in images.items()}


@pytest.mark.parametrize("target, count", [("kernel", 150), ("lsk", 150)])
def test_campaign_recipes_end_in_documented_outcomes(tmp_path, base_images, target, count):
    images, places = base_images
    path = str(tmp_path / "input")
    for index in range(count):
        recipe = fuzzing.draw_recipe(target, 7, index, images, places)
        data = fuzzing.apply_recipe(recipe, images)
        assert data == fuzzing.apply_recipe(recipe, images)  # a recipe is its input
        with open(path, "wb") as f:
            f.write(data)
        if target == "kernel":
            calls = fuzzing.exercise_kernel(kn, path, fuzzing.base_descriptors(images[recipe["base"]]))
        else:
            calls = fuzzing.exercise_lsk(kn, path)
        assert calls.problems == [], recipe


def test_unmutated_images_read_cleanly(base_images):
    images, _ = base_images
    for name, data in images.items():
        descriptors = fuzzing.base_descriptors(data)
        assert descriptors and all(len(ints) in (5, 6) for _, ints in descriptors), name


def test_harness_reports_every_kind_of_failure(tmp_path):
    # Faults planted in the first four inputs: each is caught, classified and
    # written out as a recipe with its input, and the run fails.
    out = tmp_path / "fuzz"
    run = subprocess.run([sys.executable, str(ROOT / "tools" / "fuzz.py"), "--kernels", "6", "--lsk", "2",
                          "--plant", "crash,hang,memory,type", "--timeout", "2", "--out", str(out)],
                         capture_output=True, text=True)
    assert run.returncode == 1, run.stdout + run.stderr
    found = {json.loads(p.read_text())["failure"] for p in (out / "failures").glob("*.json")}
    assert found == {"crash", "hang", "oversized allocation", "undocumented exception"}
    assert len(list((out / "failures").glob("*.bin"))) == 4
    replay = subprocess.run([sys.executable, str(ROOT / "tools" / "fuzz.py"), "--replay",
                             str(out / "failures" / "kernel-1-1.json")], capture_output=True, text=True)
    assert replay.returncode == 1 and replay.stdout.startswith("crash: ")  # a signal, or a sanitizer's exit
