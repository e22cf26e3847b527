"""Mutated kernels and leap-second kernels, and a driver that feeds them to every reader.

A mutated input is described by a recipe: the name of a base image and a list
of mutations, each a small JSON-friendly list. The same recipe always gives
the same bytes, so a failure is reported as its recipe (and reproduced from
it). Recipes are drawn from a random.Random seeded by (seed, index).

The base images are written with the project's kernel writer (numpy); the
driver that applies recipes and calls the readers needs neither numpy nor the
writer, so that the child processes of the fuzz harness stay small.
"""

from __future__ import annotations

import math
import random
import struct
from dataclasses import dataclass

RECORD = 1024
J2000_JD = 2451545.0
DAY_S = 86400.0

# Named values for the double mutations: recipes stay plain JSON.
SPECIAL_DOUBLES = {
    "nan": math.nan,
    "-nan": -math.nan,
    "inf": math.inf,
    "-inf": -math.inf,
    "huge": 1.0e308,
    "-huge": -1.0e308,
    "negative": -1.0,
    "subnormal": 5.0e-324,
    "-subnormal": -5.0e-324,
    "zero": 0.0,
    "-zero": -0.0,
    "half": 0.5,
    "2^31": 2.0**31,
    "2^32": 2.0**32,
    "2^53+": 2.0**53 + 2.0,
    "2^63": 2.0**63,
    "1e19": 1.0e19,
}
SPECIAL_INTS = [0, 1, -1, 2, 3, 13, 127, 128, 129, 1000, 2**31 - 1, -(2**31), 2**30, 0x02000000, 0x01000000]

# What the readers may raise for any bytes: the documented error kinds.
DOCUMENTED_TYPES = (RuntimeError, ValueError, IndexError)


# ---------------------------------------------------------------------------
# Base images and the places in them worth hitting.

@dataclass
class Places:
    """Byte offsets of the fields a mutation aims at, for one base image."""

    little_endian: bool
    control: list[int]    # file-record integers and summary-record NEXT/PREV/NSUM doubles
    summaries: list[int]  # descriptor doubles and integers
    addresses: list[int]  # descriptor start/end word addresses (4-byte ints)
    trailers: list[int]   # payload trailer doubles (and type 13 epochs and directory)
    payload: list[tuple[int, int]]  # (first byte, end byte) of each payload
    chain: list[int]      # the NEXT and NSUM doubles of each summary record


def describe_image(image: bytes) -> Places:
    """Finds the fields of a valid DAF image by walking it (the images are ours and well formed)."""
    little = image[88:96] != b"BIG-IEEE" and struct.unpack_from("<i", image, 8)[0] in (2, 3)
    order = "<" if little else ">"
    nd, ni = struct.unpack_from(order + "ii", image, 8)
    (fward,) = struct.unpack_from(order + "i", image, 76)
    ss = 8 * (nd + (ni + 1) // 2)
    control = [8, 12, 76, 80, 84]
    summaries, addresses, trailers, payload, chain = [], [], [], [], []
    record = fward
    while record:
        base = (record - 1) * RECORD
        control += [base, base + 8, base + 16]
        chain += [base, base + 16]
        nxt, _, nsum = struct.unpack_from(order + "ddd", image, base)
        for i in range(int(nsum)):
            off = base + 24 + i * ss
            summaries += [off + 8 * k for k in range(nd)] + [off + 8 * nd + 4 * k for k in range(ni)]
            ints = struct.unpack_from(order + "%di" % ni, image, off + 8 * nd)
            addresses += [off + 8 * nd + 4 * (ni - 2), off + 8 * nd + 4 * (ni - 1)]
            start, end = ints[-2], ints[-1]
            first, last = (start - 1) * 8, end * 8
            payload.append((first, last))
            data_type = ints[3] if ni == 6 else ints[2]
            tail = {13: 2, 1: 1, 21: 2}.get(data_type, 4)
            trailers += [last - 8 * k for k in range(1, tail + 1)]
            if data_type in (1, 21):  # difference lines: the first record's epoch, orders and the epochs
                n = int(struct.unpack_from(order + "d", image, last - 8)[0])
                max_dim = 15 if data_type == 1 else int(struct.unpack_from(order + "d", image, last - 16)[0])
                size = 4 * max_dim + 11
                epochs = first + 8 * size * n
                trailers += [first, first + 8, first + 8 * (4 * max_dim + 7), first + 8 * (4 * max_dim + 8),
                             epochs, epochs + 8 * (n - 1)]
            elif data_type == 13:
                n = int(struct.unpack_from(order + "d", image, last - 8)[0])
                epochs = first + 6 * 8 * n
                trailers += [epochs, epochs + 8, epochs + 8 * (n - 1), last - 24]
            else:
                trailers += [first, first + 8]  # the first record's MID and RADIUS
        record = int(nxt)
    return Places(little, control, summaries, addresses, trailers, payload, chain)


def build_base_images() -> dict[str, bytes]:
    """Small kernels of every layout the readers accept, in both byte orders."""
    import numpy as np

    from support.kernels import (DafLayout, chebyshev_words, daf_bytes, difference_array_words, difference_lines,
                                 pck_array, spk_array, type13_words)

    rng = np.random.default_rng(20261215)
    day = DAY_S

    def cheb(n_records, components, ncoef):
        return chebyshev_words(-day, day, rng.normal(size=(n_records, components, ncoef)) * 1.0e4)

    def t13(n, window):
        epochs = -day + np.arange(n) * 600.0
        return epochs, type13_words(epochs, rng.normal(size=(n, 6)) * 1.0e4, window)

    e13, w13 = t13(130, 8)
    spk = [
        spk_array(3, 0, 1, 2, -day, 3 * day, cheb(4, 3, 7), b"EARTH-MOON BARYCENTER"),
        spk_array(301, 3, 1, 3, -day, 2 * day, cheb(3, 6, 5), b"MOON"),
        spk_array(399, 3, 1, 13, e13[0], e13[-1], w13, b"EARTH"),
    ]
    lines21 = difference_lines(rng, 5, 9, day, day / 2)
    lines1 = difference_lines(rng, 3, 15, day, day / 2)
    minor = [
        spk_array(2000001, 10, 1, 21, 0.0, lines21[-1, 0], difference_array_words(lines21, 21), b"CERES"),
        spk_array(2000002, 10, 1, 1, 0.0, lines1[-1, 0], difference_array_words(lines1, 1), b"PALLAS"),
    ]
    many = [spk_array(t, 0, 1, 2, -day, day, cheb(2, 3, 3), b"S%d" % t) for t in range(1, 31)]
    pck = [
        pck_array(31006, 1, -day, 3 * day, cheb(4, 3, 6), b"MOON_PA"),
        pck_array(3000, 1, -day, day, cheb(2, 3, 4), b"ITRF93"),
    ]
    images = {}
    for big in (False, True):
        suffix = "be" if big else "le"
        images["spk-" + suffix] = daf_bytes(DafLayout(nd=2, ni=6, arrays=spk, big_endian=big))
        images["minor-" + suffix] = daf_bytes(DafLayout(nd=2, ni=6, arrays=minor, big_endian=big))
        images["pck-" + suffix] = daf_bytes(DafLayout(nd=2, ni=5, locidw=b"DAF/PCK", arrays=pck, big_endian=big))
    images["spk-chain"] = daf_bytes(DafLayout(nd=2, ni=6, arrays=many, summaries_per_record=7))
    images["spk-old"] = daf_bytes(DafLayout(nd=2, ni=6, arrays=spk[:2], old_style=True))
    return images


LSK_BASE = """KPL/LSK

\\begindata

DELTET/DELTA_T_A       =   32.184
DELTET/K               =    1.657D-3
DELTET/EB              =    1.671D-2
DELTET/M               = (  6.239996D0   1.99096871D-7 )

DELTET/DELTA_AT        = ( 10,   @1972-JAN-1
                           11,   @1972-JUL-1
                           12,   @1973-JAN-1
                           13,   @1974-JAN-1
                           32,   @1999-JAN-1
                           33,   @2006-JAN-1
                           37,   @2017-JAN-1 )

\\begintext
""".encode()

LSK_TOKENS = [b"(", b")", b",", b"@", b"-", b"=", b"D", b"d", b"E", b"1D999", b"-1D999", b"nan", b"inf", b"0x1p3",
              b"99999999999", b"-2147483649", b"2147483647", b"@1972-JAN-1", b"@-4713-NOV-24", b"@1972-JAN",
              b"@1972-Jan-1", b"@1972-JAN-1-1", b"DELTET/DELTA_AT = (", b"DELTET/M = (", b"DELTET/K =", b"\n",
              b"\r", b"\t", b"\x00", b"\xab", b"\xc3", b"\xe9", b"\xed\xa0\x80", b"\xf4\x90\x80\x80", b"\xff\xfe",
              b" " * 200, b"9" * 400, b"-" * 100]


# ---------------------------------------------------------------------------
# Recipes.

def kernel_recipe(rng: random.Random, images: dict[str, bytes], places: dict[str, Places]) -> dict:
    base = rng.choice(sorted(images))
    size, where = len(images[base]), places[base]
    mutations = []
    for _ in range(rng.choice((1, 1, 1, 2, 2, 3, 4, 6))):
        kind = rng.choice(("byte", "byte", "word", "double", "double", "pointer", "pointer", "trailer", "trailer",
                           "record", "truncate"))
        if kind == "byte":
            near = rng.random() < 0.6
            offset = rng.randrange(0, 3 * RECORD if near else size)
            mutations.append(["byte", offset, rng.randrange(256)])
        elif kind == "word":
            offset = rng.choice(where.control + where.summaries) if rng.random() < 0.5 else rng.randrange(size // 4) * 4
            mutations.append(["int", offset, rng.choice(SPECIAL_INTS + [rng.randrange(-(2**31), 2**31)]),
                              rng.random() < 0.5])
        elif kind == "double":
            pool = where.control + where.summaries + where.trailers
            offset = rng.choice(pool) if rng.random() < 0.7 else rng.randrange(size // 8) * 8
            mutations.append(["double", offset, rng.choice(sorted(SPECIAL_DOUBLES)), rng.random() < 0.5])
        elif kind == "pointer" and rng.random() < 0.4:  # summary-record chain: loops, dangling, long counts
            records = size // RECORD
            mutations.append(["number", rng.choice(where.chain), rng.choice(
                [0, 1, 2, 3, 4, records, records + 1, records * 3, 24, 25, 26, 2**31, 2**32 - 1, 2**32, -2])])
        elif kind == "pointer":
            words = size // 8
            target = rng.choice(where.addresses + [76, 80, 84])
            value = rng.choice([0, 1, -1, words, words + 1, words - 1, words * 4, 2**31 - 1, -(2**31),
                                rng.randrange(1, words + 2)])
            mutations.append(["int", target, value, rng.random() < 0.5])
        elif kind == "trailer":
            offset = rng.choice(where.trailers)
            if rng.random() < 0.6:
                mutations.append(["double", offset, rng.choice(sorted(SPECIAL_DOUBLES)), rng.random() < 0.5])
            else:  # a plausible but wrong count or size
                mutations.append(["number", offset, rng.choice([0, 1, 2, 3, 5, 7, 8, 99, 100, 101, 1e6, 1e9, 1e15,
                                                                -3, 2**31, 2**32 + 3])])
        elif kind == "record":  # one record copied over another: loops, stale summaries
            count = size // RECORD
            mutations.append(["copy", rng.randrange(count) * RECORD, rng.randrange(count) * RECORD, RECORD])
        else:
            cut = rng.choice([rng.randrange(size), rng.randrange(size // RECORD) * RECORD,
                              rng.randrange(size // RECORD) * RECORD + rng.choice((-8, -1, 1, 8))])
            mutations.append(["truncate", max(cut, 0)])
    return {"base": base, "mutations": mutations}


def lsk_recipe(rng: random.Random) -> dict:
    size = len(LSK_BASE)
    mutations = []
    for _ in range(rng.choice((1, 1, 2, 2, 3, 5))):
        kind = rng.choice(("byte", "insert", "insert", "delete", "replace", "duplicate", "truncate"))
        offset = rng.randrange(size)
        if kind == "byte":
            mutations.append(["byte", offset, rng.randrange(256)])
        elif kind == "insert":
            token = rng.choice(LSK_TOKENS) if rng.random() < 0.8 else bytes(rng.randrange(256) for _ in range(4))
            mutations.append(["insert", offset, token.hex()])
        elif kind == "delete":
            mutations.append(["delete", offset, rng.randrange(1, 40)])
        elif kind == "replace":
            mutations.append(["replace", offset, rng.randrange(1, 12), rng.choice(LSK_TOKENS).hex()])
        elif kind == "duplicate":
            mutations.append(["duplicate", offset, rng.randrange(1, 200), rng.randrange(1, 50)])
        else:
            mutations.append(["truncate", offset])
    return {"base": "lsk", "mutations": mutations}


def draw_recipe(target: str, seed: int, index: int, images, places) -> dict:
    rng = random.Random(f"{seed}:{target}:{index}")
    recipe = kernel_recipe(rng, images, places) if target == "kernel" else lsk_recipe(rng)
    recipe.update(target=target, seed=seed, index=index)
    return recipe


def apply_recipe(recipe: dict, images: dict[str, bytes]) -> bytes:
    data = bytearray(LSK_BASE if recipe["base"] == "lsk" else images[recipe["base"]])
    for m in recipe["mutations"]:
        kind = m[0]
        if kind == "byte":
            if m[1] < len(data):
                data[m[1]] = m[2]
        elif kind in ("int", "double", "number"):
            big = m[3] if len(m) > 3 else recipe["base"].endswith("-be")
            if kind == "int":
                chunk = struct.pack((">" if big else "<") + "i", m[2])
            elif kind == "double":
                chunk = struct.pack((">" if big else "<") + "d", SPECIAL_DOUBLES[m[2]])
            else:
                chunk = struct.pack((">" if recipe["base"].endswith("-be") else "<") + "d", float(m[2]))
            if m[1] + len(chunk) <= len(data):
                data[m[1] : m[1] + len(chunk)] = chunk
        elif kind == "copy":
            src, dst, n = m[1], m[2], m[3]
            data[dst : dst + n] = data[src : src + n]
        elif kind == "truncate":
            del data[m[1]:]
        elif kind == "insert":
            data[m[1] : m[1]] = bytes.fromhex(m[2])
        elif kind == "delete":
            del data[m[1] : m[1] + m[2]]
        elif kind == "replace":
            data[m[1] : m[1] + m[2]] = bytes.fromhex(m[3])
        elif kind == "duplicate":
            span = bytes(data[m[1] : m[1] + m[2]])
            data[m[1] : m[1]] = span * m[3]
        else:
            raise ValueError(f"unknown mutation {kind!r}")
    return bytes(data)


# ---------------------------------------------------------------------------
# The driver: every reader on one input. Returns the list of undocumented
# outcomes (empty when every call succeeded or raised a documented error).

class Calls:
    def __init__(self):
        self.problems: list[str] = []
        self.count = 0
        self.raised: dict[str, int] = {}

    def __call__(self, name, fn, *args):
        self.count += 1
        try:
            return fn(*args)
        except DOCUMENTED_TYPES as error:
            key = type(error).__name__
            self.raised[key] = self.raised.get(key, 0) + 1
            return None
        except BaseException as error:  # everything else is a finding, MemoryError included
            self.problems.append(f"{name}{args!r}: {type(error).__name__}: {error}")
            return None


def _epochs(doubles):
    out = [J2000_JD, math.nan, 1.0e300]
    for s in doubles[:2]:
        if math.isfinite(s):
            out.append(J2000_JD + s / DAY_S)
    if len(doubles) >= 2 and all(math.isfinite(x) for x in doubles[:2]):
        out.append(J2000_JD + (doubles[0] + doubles[1]) / 2.0 / DAY_S)
    return out


def _descriptors(catalog, fallback):
    """(doubles, ints) of the summaries of a catalog, or of the base image when the catalog failed."""
    if catalog is None:
        return fallback
    out = []
    for s in catalog["summaries"][:6]:
        d = s["descriptor"]
        nd = catalog["nd"]
        out.append((list(d[:nd]), list(d[nd:])))
    return out


def exercise_kernel(kn, path: str, fallback=()) -> Calls:
    call = Calls()
    catalog = call("read_daf_catalog", kn.read_daf_catalog, path)
    summaries = _descriptors(catalog, list(fallback))
    little = catalog["little_endian"] if catalog else True

    handle = call("open_spk_kernel", kn.open_spk_kernel, path)
    if handle is not None:
        call("catalog", handle.catalog)
        specs = []
        for doubles, ints in summaries:
            if len(ints) < 6:
                continue
            start, end, data_type = ints[4], ints[5], ints[3]
            specs.append((start, end, data_type))
            for jd in _epochs(doubles):
                call("segment_position", handle.segment_position, start, end, data_type, jd)
                call("segment_position_and_velocity", handle.segment_position_and_velocity, start, end, data_type,
                     jd, 0.25)
            ev = call("load_segment_evaluator", handle.load_segment_evaluator, start, end, data_type)
            if ev is not None:
                for jd in _epochs(doubles)[:3]:
                    call("evaluate", ev.evaluate, jd)
                    call("position_and_velocity", ev.position_and_velocity, jd)
        if specs:
            call("batch_segment_position_and_velocity", handle.batch_segment_position_and_velocity, specs, J2000_JD)
            call("batch_segment_position_requests", handle.batch_segment_position_requests,
                 [s + (J2000_JD,) for s in specs])
        call("segment_cache_size", handle.segment_cache_size)
        call("close", handle.close)
        if specs:
            call("segment_position", handle.segment_position, *specs[0], J2000_JD)

    for doubles, ints in summaries[:4]:
        if len(ints) < 2:
            continue
        start, end = ints[-2], ints[-1]
        for data_type in (2, 3):
            call("read_spk_chebyshev_segment_payload", kn.read_spk_chebyshev_segment_payload, path, start, end,
                 little, data_type)
        call("read_spk_type13_segment_payload", kn.read_spk_type13_segment_payload, path, start, end, little)
        data_type = ints[3] if len(ints) >= 6 else 2
        ev = call("load_spk_segment_evaluator", kn.load_spk_segment_evaluator, path, start, end, little, data_type)
        if ev is not None:
            for jd in _epochs(doubles)[:4]:
                call("position", ev.position, jd)

    import _kelda_native_ext as ext

    for doubles, ints in summaries[:4]:
        if len(ints) < 6:
            continue
        for data_type in sorted({1, 21} | ({ints[3]} - {2, 3, 13})):
            ev = call("load_spk_difference_segment", ext.load_spk_difference_segment, path, ints[4], ints[5],
                      data_type)
            if ev is not None:
                for jd in _epochs(doubles):
                    call("evaluate", ev.evaluate, jd)
                    call("position", ev.position, jd, 0.25)

    pck = call("open_pck_kernel", kn.open_pck_kernel, path)
    if pck is not None:
        call("catalog", pck.catalog)
        frames = {ints[0] for _, ints in summaries if ints} | {31006, 0}
        for frame in sorted(frames)[:4]:
            call("coverage", pck.coverage, frame)
            for doubles, _ in summaries[:2]:
                for jd in _epochs(doubles):
                    call("euler_angles", pck.euler_angles, jd, frame)
                    call("rotation_matrix", pck.rotation_matrix, jd, frame)
        call("segment_cache_size", pck.segment_cache_size)
        call("close", pck.close)
        call("euler_angles", pck.euler_angles, J2000_JD, 31006)
    return call


def exercise_lsk(kn, path: str) -> Calls:
    call = Calls()
    call("load_naif_lsk", kn.load_naif_lsk, path)
    for jd in (2441317.5, J2000_JD, 2460000.5, math.nan, math.inf, -1.0e300):
        call("jd_utc_to_et_seconds_past_j2000", kn.jd_utc_to_et_seconds_past_j2000, jd)
    return call


def base_descriptors(image: bytes) -> list[tuple[list[float], list[int]]]:
    """The descriptors of a valid base image, used to aim the payload readers at a broken container."""
    little = image[88:96] != b"BIG-IEEE" and struct.unpack_from("<i", image, 8)[0] in (2, 3)
    order = "<" if little else ">"
    nd, ni = struct.unpack_from(order + "ii", image, 8)
    (fward,) = struct.unpack_from(order + "i", image, 76)
    ss = 8 * (nd + (ni + 1) // 2)
    out, record = [], fward
    while record:
        base = (record - 1) * RECORD
        nxt, _, nsum = struct.unpack_from(order + "ddd", image, base)
        for i in range(int(nsum)):
            off = base + 24 + i * ss
            out.append((list(struct.unpack_from(order + "%dd" % nd, image, off)),
                        list(struct.unpack_from(order + "%di" % ni, image, off + 8 * nd))))
        record = int(nxt)
    return out[:6]
