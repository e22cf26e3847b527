"""Truncated and randomly corrupted kernels end in success or a documented error."""

import numpy as np
import pytest
from hypothesis import HealthCheck, given, settings
from hypothesis import strategies as st

import _kelda_native as kn
from support.kernels import DafLayout, chebyshev_words, daf_bytes, spk_array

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
