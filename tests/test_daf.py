import math
import struct

import numpy as np
import pytest

import _kelda_native as kn
from support.kernels import Array, DafLayout, chebyshev_words, daf_bytes, spk_array, write_daf, write_spk


def chebyshev_segment(target, center, n_records=4, ncoef=5, components=3, data_type=2, seed=0):
    rng = np.random.default_rng(seed + target)
    init, intlen = -86400.0 * 32, 86400.0 * 16
    coeffs = rng.normal(size=(n_records, components, ncoef)) * 1e4
    return spk_array(target, center, 1, data_type, init, init + n_records * intlen,
                     chebyshev_words(init, intlen, coeffs), name=b"  SEG %d  " % target)


@pytest.fixture
def small_spk(tmp_path):
    """Seven segments spread over three summary records."""
    arrays = [chebyshev_segment(t, 0) for t in range(1, 8)]
    return lambda **kw: write_spk(tmp_path / ("k%d.bsp" % len(kw)), arrays, summaries_per_record=3, **kw)


def test_writer_is_read_by_jplephem(small_spk):
    spk = pytest.importorskip("jplephem.spk")
    path = small_spk()
    kernel = spk.SPK.open(str(path))
    try:
        ours = kn.read_daf_catalog(str(path))
        theirs = [(s.target, s.center, s.frame, s.data_type, s.start_i, s.end_i) for s in kernel.segments]
        assert [tuple(s["descriptor"][2:]) for s in ours["summaries"]] == theirs
        # The writer's Chebyshev records evaluate as jplephem reads them.
        seg = kernel.segments[2]
        pos = seg.compute(2451545.0 - 20.0)
        assert np.all(np.isfinite(pos))
    finally:
        kernel.close()


def test_catalog_fields_and_names(small_spk):
    cat = kn.read_daf_catalog(str(small_spk()))
    assert list(cat) == ["locidw", "locfmt", "nd", "ni", "fward", "bward", "free", "little_endian", "summaries"]
    assert (cat["locidw"], cat["locfmt"], cat["nd"], cat["ni"], cat["little_endian"]) == ("DAF/SPK", "LTL-IEEE", 2, 6, True)
    assert (cat["fward"], cat["bward"]) == (2, 6)
    assert [s["name"] for s in cat["summaries"]] == [b"SEG %d" % t for t in range(1, 8)]
    first = cat["summaries"][0]["descriptor"]
    assert len(first) == 8 and isinstance(first[0], float) and isinstance(first[2], int)
    assert first[:6] == (-86400.0 * 32, -86400.0 * 32 + 4 * 86400.0 * 16, 1, 0, 1, 2)


def test_big_endian_and_old_style_copies_read_the_same(small_spk):
    little = kn.read_daf_catalog(str(small_spk()))
    big = kn.read_daf_catalog(str(small_spk(big_endian=True)))
    assert (big["locfmt"], big["little_endian"]) == ("BIG-IEEE", False)
    strip = lambda c: {k: v for k, v in c.items() if k not in ("locfmt", "little_endian")}
    assert strip(big) == strip(little)
    for big_endian in (False, True):
        old = kn.read_daf_catalog(str(small_spk(old_style=True, big_endian=big_endian)))
        assert old["locidw"] == "NAIF/DAF"
        assert old["little_endian"] is (not big_endian)
        assert old["summaries"] == little["summaries"]


def test_de421_catalog_lists_jplephem_segments(de421_path, de421_jplephem):
    cat = kn.read_daf_catalog(str(de421_path))
    ours = [s["descriptor"] for s in cat["summaries"]]
    theirs = [(s.start_second, s.end_second, s.target, s.center, s.frame, s.data_type, s.start_i, s.end_i)
              for s in de421_jplephem.segments]
    assert ours == theirs
    assert len(ours) == 15


def test_generic_layout_fills_components_only(tmp_path):
    layout = DafLayout(nd=3, ni=3, locidw=b"DAF/TEST",
                       arrays=[Array([1.0, 2.0, 3.0], [7], np.arange(4.0), b"X")])
    cat = kn.read_daf_catalog(str(write_daf(tmp_path / "g.daf", layout)))
    assert cat["summaries"] == [{"name": b"X", "descriptor": (1.0, 2.0, 3.0, 7, 385, 388)}]


def test_empty_chain_and_blank_names(tmp_path):
    cat = kn.read_daf_catalog(str(write_spk(tmp_path / "empty.bsp", [])))
    assert cat["fward"] == 0 and cat["summaries"] == []
    seg = chebyshev_segment(3, 0)
    seg.name = b""
    cat = kn.read_daf_catalog(str(write_spk(tmp_path / "blank.bsp", [seg])))
    assert cat["summaries"][0]["name"] == b""


def test_summary_sizes_at_the_record_limit(tmp_path):
    # ND = 124, NI = 2 fills a summary record with one 1000-byte summary.
    arrays = [Array([float(i)] * 124, [], np.zeros(1)) for i in range(2)]
    cat = kn.read_daf_catalog(str(write_daf(tmp_path / "wide.daf", DafLayout(nd=124, ni=2, arrays=arrays))))
    assert [s["descriptor"][0] for s in cat["summaries"]] == [0.0, 1.0]
    assert cat["fward"] == 2 and cat["bward"] == 4


# ---------------------------------------------------------------------------
# Corrupt files: each patch is applied to a valid one-segment kernel.

def patched(image, offset, fmt, *values):
    data = bytearray(image)
    struct.pack_into(fmt, data, offset, *values)
    return bytes(data)


SUMMARY = 1024  # byte offset of the first summary record


@pytest.mark.parametrize(
    "patch, message",
    [
        (lambda b: b[:1000], "failed to read full DAF record"),
        (lambda b: b"XXX/SPK " + b[8:], "file is not a recognized DAF kernel"),
        (lambda b: b[:88] + b"VAX-GFLT" + b[96:], "unsupported DAF format marker"),
        (lambda b: b"NAIF/DAF" + patched(b, 8, "<i", 3)[8:], "unable to determine endianness for NAIF/DAF file"),
        (lambda b: patched(b, 8, "<i", 0), "DAF summary format must contain double and integer components"),
        (lambda b: patched(b, 12, "<i", 0), "DAF summary format must contain double and integer components"),
        (lambda b: patched(b, 8, "<ii", 125, 1), "DAF summary format does not fit in a summary record"),
        (lambda b: patched(b, 8, "<ii", 0x7FFFFFFF, 0x7FFFFFFF), "DAF summary format does not fit in a summary record"),
        (lambda b: patched(b, 76, "<i", 1000), "failed to read full DAF record"),
        (lambda b: patched(b, SUMMARY, "<d", 1.5), "invalid DAF summary record control values"),
        (lambda b: patched(b, SUMMARY, "<d", -1.0), "invalid DAF summary record control values"),
        (lambda b: patched(b, SUMMARY, "<d", 4294967296.0), "invalid DAF summary record control values"),
        (lambda b: patched(b, SUMMARY + 16, "<d", math.nan), "invalid DAF summary record control values"),
        (lambda b: patched(b, SUMMARY + 16, "<d", 26.0), "invalid DAF summary record control values"),
        (lambda b: patched(b, SUMMARY, "<d", 2.0), "DAF summary record chain is cyclic or unbounded"),
        (lambda b: patched(b, SUMMARY, "<d", 1.0e9), "failed to read full DAF record"),
    ],
    ids=["short file", "identification", "format marker", "old-style order", "nd zero", "ni zero",
         "summary too big", "summary size overflow", "fward beyond file", "next fractional", "next negative",
         "next beyond 32 bits", "nsum nan", "nsum above maximum", "self-referencing chain", "next beyond file"],
)
def test_corrupt_container_messages(tmp_path, patch, message):
    image = daf_bytes(DafLayout(nd=2, ni=6, arrays=[chebyshev_segment(3, 0)]))
    path = tmp_path / "bad.bsp"
    path.write_bytes(patch(image))
    with pytest.raises(RuntimeError, match="^" + message + "(\n|$)"):
        kn.read_daf_catalog(str(path))


@pytest.mark.parametrize("word, marker, expected", [
    (b"DAF/\xffK\xfe", b"LTL-IEEE", "DAF/\\xffK\\xfe"),
    (b"DAF/\xc3\xa9  ", b"LTL-IEEE", "DAF/\u00e9"),  # valid UTF-8 is kept as it is
    (b"DAF/SP\xe2\x82", b"LTL-IEEE", "DAF/SP\\xe2\\x82"),  # a sequence cut short by the field
    (b"DAF/\xffK\xfe", b"VAX-GFLT", RuntimeError("unsupported DAF format marker")),
    (b"\xffAF/SPK", b"LTL-IEEE", RuntimeError("file is not a recognized DAF kernel")),
])
def test_identification_word_that_is_not_utf8(tmp_path, word, marker, expected):
    image = bytearray(daf_bytes(DafLayout(nd=2, ni=6, arrays=[chebyshev_segment(3, 0)])))
    image[0:8], image[88:96] = word.ljust(8), marker
    path = tmp_path / "word.bsp"
    path.write_bytes(bytes(image))
    if isinstance(expected, Exception):
        with pytest.raises(RuntimeError, match="^" + str(expected) + "(\n|$)"):
            kn.read_daf_catalog(str(path))
        return
    assert kn.read_daf_catalog(str(path))["locidw"] == expected
    # The handles refuse a word that is not theirs with their own message.
    with pytest.raises(RuntimeError, match="^native SPK handle requires a DAF/SPK ND=2 NI=6 kernel(\n|$)"):
        kn.open_spk_kernel(str(path))
    with pytest.raises(RuntimeError, match="^PCK catalog requires a DAF/PCK ND=2 NI=5 kernel(\n|$)"):
        kn.open_pck_kernel(str(path))


def test_cyclic_chain_fails_without_piling_up_summaries(tmp_path):
    # Two full summary records pointing at each other: without detection the
    # budget would accumulate 25 million summaries before failing.
    arrays = [chebyshev_segment(t, 0) for t in range(1, 51)]
    image = daf_bytes(DafLayout(nd=2, ni=6, arrays=arrays))
    image = patched(image, 3 * 1024, "<d", 2.0)  # the second record's NEXT points back to the first
    path = tmp_path / "loop.bsp"
    path.write_bytes(image)
    with pytest.raises(RuntimeError, match="^DAF summary record chain is cyclic or unbounded(\n|$)"):
        kn.read_daf_catalog(str(path))


def test_missing_file_and_wrong_argument_type(tmp_path):
    with pytest.raises(RuntimeError, match="^unable to open DAF file(\n|$)"):
        kn.read_daf_catalog(str(tmp_path / "absent.bsp"))
    with pytest.raises(TypeError):
        kn.read_daf_catalog(42)
    with pytest.raises(RuntimeError, match="^unable to open DAF file(\n|$)"):
        kn.read_daf_catalog(path=tmp_path / "absent.bsp")  # by keyword, as a pathlib.Path


@pytest.mark.concurrency
def test_lock_is_released_while_reading(de421_path):
    import threading

    results = []
    threads = [threading.Thread(target=lambda: results.append(kn.read_daf_catalog(str(de421_path))))
               for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 4 and all(r == results[0] for r in results)
