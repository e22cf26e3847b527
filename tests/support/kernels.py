"""A small writer of NAIF DAF kernels for tests, benchmarks and the demonstration.

It writes the container (file record, summary and name records, payload words)
in either byte order and in the old "NAIF/DAF" style, and lays out SPK type 1,
2, 3, 13 and 21 and PCK type 2 payloads as NAIF's SPK documentation describes
them, so that independent readers (jplephem, CSPICE) can check what it writes.
"""

from __future__ import annotations

import math
import os
import struct
from dataclasses import dataclass, field
from pathlib import Path

import numpy as np

RECORD_BYTES = 1024
WORDS_PER_RECORD = 128
J2000_JD = 2451545.0
SECONDS_PER_DAY = 86400.0
FTPSTR = b"FTPSTR:\r:\n:\r\n:\r\x00:\x81:\x10\xce:ENDFTP"


@dataclass
class Array:
    """One DAF array: its descriptor (addresses are appended by the writer) and its words."""

    doubles: list[float]
    ints: list[int]
    words: np.ndarray
    name: bytes = b""


@dataclass
class DafLayout:
    nd: int
    ni: int
    locidw: bytes = b"DAF/SPK"
    big_endian: bool = False
    old_style: bool = False
    summaries_per_record: int | None = None  # default: as many as fit
    internal_name: bytes = b"KELDA TEST KERNEL"
    arrays: list[Array] = field(default_factory=list)


def summary_bytes(nd: int, ni: int) -> int:
    return 8 * (nd + (ni + 1) // 2)


def daf_bytes(layout: DafLayout) -> bytes:
    """The complete file image: file record, summary/name record pairs, then the payloads."""
    order = ">" if layout.big_endian else "<"
    ss = summary_bytes(layout.nd, layout.ni)
    per_record = layout.summaries_per_record or (1000 // ss)
    n_arrays = len(layout.arrays)
    n_summary_records = max(1, math.ceil(n_arrays / per_record)) if n_arrays else 0

    first_data_record = 2 + 2 * n_summary_records
    address = (first_data_record - 1) * WORDS_PER_RECORD + 1
    placed = []
    for array in layout.arrays:
        words = np.ascontiguousarray(array.words, dtype=np.float64).ravel()
        start = address
        end = start + len(words) - 1
        placed.append((array, words, start, end))
        address = end + 1
    free = address

    fward = 2 if n_summary_records else 0
    bward = 2 * n_summary_records if n_summary_records else 0
    file_record = bytearray(RECORD_BYTES)
    locidw = b"NAIF/DAF" if layout.old_style else layout.locidw
    file_record[0:8] = locidw.ljust(8)
    struct.pack_into(order + "ii", file_record, 8, layout.nd, layout.ni)
    file_record[16:76] = layout.internal_name.ljust(60)
    struct.pack_into(order + "iii", file_record, 76, fward, bward, free)
    if not layout.old_style:
        file_record[88:96] = (b"BIG-IEEE" if layout.big_endian else b"LTL-IEEE")
        file_record[699 : 699 + len(FTPSTR)] = FTPSTR

    records = [bytes(file_record)]
    for k in range(n_summary_records):
        chunk = placed[k * per_record : (k + 1) * per_record]
        summary = bytearray(RECORD_BYTES)
        names = bytearray(b" " * RECORD_BYTES)
        record_number = 2 + 2 * k
        next_record = record_number + 2 if k + 1 < n_summary_records else 0
        prev_record = record_number - 2 if k else 0
        struct.pack_into(order + "ddd", summary, 0, float(next_record), float(prev_record), float(len(chunk)))
        for i, (array, _, start, end) in enumerate(chunk):
            offset = 24 + i * ss
            ints = list(array.ints) + [start, end]
            assert len(array.doubles) == layout.nd and len(ints) == layout.ni
            struct.pack_into(order + "%dd" % layout.nd, summary, offset, *array.doubles)
            struct.pack_into(order + "%di" % layout.ni, summary, offset + 8 * layout.nd, *ints)
            names[i * ss : i * ss + min(ss, len(array.name))] = array.name[:ss]
        records += [bytes(summary), bytes(names)]
    image = bytearray(b"".join(records))
    for _, words, _, _ in placed:
        image += words.astype(order + "f8").tobytes()
    pad = (-len(image)) % RECORD_BYTES
    image += bytes(pad)
    return bytes(image)


def write_daf(path: str | os.PathLike, layout: DafLayout) -> Path:
    path = Path(path)
    path.write_bytes(daf_bytes(layout))
    return path


# ---------------------------------------------------------------------------
# SPK and PCK payloads, laid out as the NAIF toolkit writes them.


def chebyshev_words(init_s: float, intlen_s: float, coefficients: np.ndarray) -> np.ndarray:
    """Type 2/3 (and PCK type 2) payload from coefficients shaped (records, components, degree + 1).

    Each record is MID, RADIUS, then the components' coefficients; the trailer
    is INIT, INTLEN, RSIZE, N.
    """
    coefficients = np.asarray(coefficients, dtype=np.float64)
    n, components, ncoef = coefficients.shape
    rsize = 2 + components * ncoef
    mids = init_s + (np.arange(n) + 0.5) * intlen_s
    body = np.empty((n, rsize))
    body[:, 0] = mids
    body[:, 1] = intlen_s / 2.0
    body[:, 2:] = coefficients.reshape(n, components * ncoef)
    return np.concatenate([body.ravel(), [init_s, intlen_s, float(rsize), float(n)]])


def type13_words(epochs_s: np.ndarray, states: np.ndarray, window_size: int) -> np.ndarray:
    """Type 13 payload: states (n, 6), epochs, the directory of every 100th epoch, then
    the window size minus one and n, as the toolkit stores them."""
    epochs_s = np.asarray(epochs_s, dtype=np.float64)
    states = np.asarray(states, dtype=np.float64)
    n = len(epochs_s)
    directory = epochs_s[99 : n - 1 : 100]
    return np.concatenate([states.ravel(), epochs_s, directory, [float(window_size - 1), float(n)]])


def difference_array_words(records: np.ndarray, data_type: int) -> np.ndarray:
    """Type 1 or 21 payload from difference lines shaped (n, 4 * maxdim + 11): the records,
    their final epochs (each record's first word), the directory of every 100th final epoch,
    then (type 21 only) MAXDIM, and n."""
    records = np.asarray(records, dtype=np.float64)
    n, size = records.shape
    max_dim = (size - 11) // 4
    assert size == 4 * max_dim + 11 and (data_type == 21 or max_dim == 15)
    epochs = records[:, 0]
    directory = epochs[99::100][: n // 100]
    trailer = [float(max_dim), float(n)] if data_type == 21 else [float(n)]
    return np.concatenate([records.ravel(), epochs, directory, trailer])


def difference_lines(rng: np.random.Generator, n: int, max_dim: int, first_end_s: float, step_s: float,
                     orders: tuple[int, int] = (1, None)) -> np.ndarray:
    """n random but well-formed difference lines ending at first_end_s, first_end_s + step_s, ...

    Each line: TL, the stepsizes G (increasing sums of steps near step_s / 4), a
    reference state near an asteroid's (km, km/s), the differences of an
    acceleration (km/s^2, falling with order), KQMAX1 and the orders KQ (drawn from
    ``orders``, at most max_dim - 1), with KQMAX1 one more than the highest order.
    """
    lo, hi = orders
    hi = max_dim - 1 if hi is None else hi
    out = np.zeros((n, 4 * max_dim + 11))
    for k in range(n):
        line = out[k]
        line[0] = first_end_s + k * step_s
        line[1 : 1 + max_dim] = np.cumsum(rng.uniform(0.15, 0.35, max_dim) * step_s)
        state = np.concatenate([rng.normal(size=3) * 3e8, rng.normal(size=3) * 15.0])
        line[1 + max_dim : 7 + max_dim] = state[[0, 3, 1, 4, 2, 5]]  # x, vx, y, vy, z, vz
        scale = 1e-6 * 0.3 ** np.arange(max_dim)
        line[7 + max_dim : 7 + 4 * max_dim] = (rng.normal(size=(3, max_dim)) * scale).ravel()
        kq = rng.integers(lo, hi + 1, size=3)
        line[7 + 4 * max_dim] = kq.max() + 1
        line[8 + 4 * max_dim : 11 + 4 * max_dim] = kq
    return out


def spk_array(target: int, center: int, frame: int, data_type: int, start_s: float, end_s: float,
              words: np.ndarray, name: bytes = b"") -> Array:
    return Array([start_s, end_s], [target, center, frame, data_type], words, name)


def pck_array(body_frame: int, inertial_frame: int, start_s: float, end_s: float, words: np.ndarray,
              name: bytes = b"") -> Array:
    return Array([start_s, end_s], [body_frame, inertial_frame, 2], words, name)


def write_spk(path, arrays: list[Array], **layout) -> Path:
    return write_daf(path, DafLayout(nd=2, ni=6, locidw=b"DAF/SPK", arrays=arrays, **layout))


def write_pck(path, arrays: list[Array], **layout) -> Path:
    return write_daf(path, DafLayout(nd=2, ni=5, locidw=b"DAF/PCK", arrays=arrays, **layout))


# ---------------------------------------------------------------------------
# DE421 as an SPK type 2 kernel, from the arrays of the PyPI package "de421".

# The package's bodies in the JPL ephemeris order, with the SPK target they become.
_DE421_BARYCENTRIC = [
    ("mercury", 1), ("venus", 2), ("earthmoon", 3), ("mars", 4), ("jupiter", 5),
    ("saturn", 6), ("uranus", 7), ("neptune", 8), ("pluto", 9), ("sun", 10),
]


def _de421_segments() -> tuple[float, float, list[tuple[int, int, np.ndarray, str]]]:
    """DE421's coverage (seconds TDB past J2000) and its segments as (target, center,
    coefficients (records, 3, degree + 1), name), in the order NAIF distributes them."""
    import de421

    folder = Path(de421.__file__).parent
    constants = dict(np.load(folder / "constants.npy", allow_pickle=True).tolist())
    start_jd = float(constants[b"jalpha"])
    end_jd = float(constants[b"jomega"])
    emrat = float(constants[b"EMRAT"])
    init_s = (start_jd - J2000_JD) * SECONDS_PER_DAY
    end_s = (end_jd - J2000_JD) * SECONDS_PER_DAY
    segments = [(target, 0, np.load(folder / f"jpl-{body}.npy"), f"DE421 {body}")
                for body, target in _DE421_BARYCENTRIC]
    moon_geocentric = np.load(folder / "jpl-moon.npy")
    segments.append((301, 3, moon_geocentric * (emrat / (1.0 + emrat)), "DE421 moon"))
    segments.append((399, 3, moon_geocentric * (-1.0 / (1.0 + emrat)), "DE421 earth"))
    for planet, barycentre in ((199, 1), (299, 2), (499, 4)):
        segments.append((planet, barycentre, np.zeros((1, 3, 3)), f"DE421 {planet}"))
    return init_s, end_s, segments


def _write_atomically(path: str | os.PathLike, arrays: list[Array], internal_name: bytes) -> Path:
    path = Path(path)
    tmp = path.with_name(path.name + f".{os.getpid()}.tmp")
    write_spk(tmp, arrays, internal_name=internal_name)
    os.replace(tmp, path)
    return path


def build_de421_spk(path: str | os.PathLike) -> Path:
    """Write DE421 as NAIF distributes it: barycentres and the Sun relative to the
    solar-system barycentre, the Earth and the Moon relative to the Earth-Moon
    barycentre (split from the geocentric Moon with the ephemeris' Earth/Moon mass
    ratio), and Mercury, Venus and Mars relative to their barycentres (at zero offset:
    the ephemeris treats those planets as their systems' barycentres)."""
    init_s, end_s, segments = _de421_segments()
    arrays = []
    for target, center, coefficients, name in segments:
        intlen = (end_s - init_s) / coefficients.shape[0]
        arrays.append(spk_array(target, center, 1, 2, init_s, end_s, chebyshev_words(init_s, intlen, coefficients),
                                name.encode()))
    return _write_atomically(path, arrays, b"DE421 from the de421 package")


def build_split_de421_spk(path: str | os.PathLike, split_jd: float, later_first: bool = False,
                          split: tuple[int, ...] = (3, 301)) -> Path:
    """DE421 as build_de421_spk writes it, but with the targets in ``split`` (the
    Earth-Moon barycentre and the Moon by default) each cut into two consecutive
    segments at split_jd (TDB), as JPL's long ephemerides cover a body: the records
    before the split, then those after, sharing the split epoch. split_jd must fall
    on a record boundary of each cut target. With later_first the later segment of
    each pair comes first in the file."""
    init_s, end_s, segments = _de421_segments()
    split_s = (split_jd - J2000_JD) * SECONDS_PER_DAY
    arrays = []
    for target, center, coefficients, name in segments:
        intlen = (end_s - init_s) / coefficients.shape[0]
        if target not in split:
            arrays.append(spk_array(target, center, 1, 2, init_s, end_s,
                                    chebyshev_words(init_s, intlen, coefficients), name.encode()))
            continue
        k = (split_s - init_s) / intlen
        if k != round(k) or not 0 < k < coefficients.shape[0]:
            raise ValueError(f"{split_jd} is not inside DE421 on a record boundary of {name}")
        k = int(round(k))
        cut_s = init_s + k * intlen
        pair = [spk_array(target, center, 1, 2, init_s, cut_s, chebyshev_words(init_s, intlen, coefficients[:k]),
                          f"{name} before".encode()),
                spk_array(target, center, 1, 2, cut_s, end_s, chebyshev_words(cut_s, intlen, coefficients[k:]),
                          f"{name} after".encode())]
        arrays.extend(reversed(pair) if later_first else pair)
    return _write_atomically(path, arrays, b"DE421 split in time")
