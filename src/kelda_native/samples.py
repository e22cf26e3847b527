"""A sample ephemeris to try the package with: JPL's DE421 (1900-2050) from the PyPI package ``de421``.

That package holds the ephemeris' Chebyshev coefficients as numpy arrays;
:func:`de421_kernel` writes them once as the SPK type 2 kernel NAIF
distributes (barycentres and the Sun about the solar-system barycentre, the
Earth and the Moon about the Earth-Moon barycentre, Mercury, Venus and Mars
at their barycentres) and returns its path::

    >>> from kelda_native import Ephemeris
    >>> from kelda_native.samples import de421_kernel
    >>> eph = Ephemeris(de421_kernel())                 # doctest: +SKIP
"""

from __future__ import annotations

import os
import struct
from pathlib import Path

import numpy as np

from .constants import J2000_JD as _J2000_JD
from .constants import SECONDS_PER_DAY as _SECONDS_PER_DAY

__all__ = ["de421_kernel"]

_RECORD_BYTES = 1024
_WORDS_PER_RECORD = 128
# The byte sequence that lets readers detect a kernel mangled by a text-mode transfer.
_FTPSTR = b"FTPSTR:\r:\n:\r\n:\r\x00:\x81:\x10\xce:ENDFTP"
_J2000_FRAME = 1
_CHEBYSHEV_POSITION = 2

# The package's arrays in the JPL ephemeris order, with the NAIF code each becomes.
_BARYCENTRIC = [("mercury", 1), ("venus", 2), ("earthmoon", 3), ("mars", 4), ("jupiter", 5),
                ("saturn", 6), ("uranus", 7), ("neptune", 8), ("pluto", 9), ("sun", 10)]


def _cache_dir() -> Path:
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return Path(base) / "kelda_native"


def _chebyshev_words(init_s: float, intlen_s: float, coefficients: np.ndarray) -> np.ndarray:
    # Each record: its midpoint and half length (s), then the x, y, z
    # coefficients; the trailer: start, record length, record size, count.
    n, components, ncoef = coefficients.shape
    rsize = 2 + components * ncoef
    body = np.empty((n, rsize))
    body[:, 0] = init_s + (np.arange(n) + 0.5) * intlen_s
    body[:, 1] = intlen_s / 2.0
    body[:, 2:] = coefficients.reshape(n, components * ncoef)
    return np.concatenate([body.ravel(), [init_s, intlen_s, float(rsize), float(n)]])


def _write_spk(path: Path, segments: list[tuple[int, int, float, float, np.ndarray, bytes]]) -> None:
    """A little-endian DAF/SPK file: file record, one summary and one name record, then the payloads."""
    summary_size = 8 * (2 + (6 + 1) // 2)  # two doubles, six ints packed in pairs
    if len(segments) > (_RECORD_BYTES - 24) // summary_size:
        raise ValueError("too many segments for one summary record")
    address = 3 * _WORDS_PER_RECORD + 1  # first word after the file, summary and name records
    summary = bytearray(_RECORD_BYTES)
    names = bytearray(b" " * _RECORD_BYTES)
    struct.pack_into("<ddd", summary, 0, 0.0, 0.0, float(len(segments)))
    payload = []
    for i, (target, center, start_s, end_s, words, name) in enumerate(segments):
        end = address + len(words) - 1
        offset = 24 + i * summary_size
        struct.pack_into("<dd6i", summary, offset, start_s, end_s, target, center, _J2000_FRAME,
                         _CHEBYSHEV_POSITION, address, end)
        names[i * summary_size : i * summary_size + len(name[:summary_size])] = name[:summary_size]
        payload.append(words.astype("<f8").tobytes())
        address = end + 1
    file_record = bytearray(_RECORD_BYTES)
    file_record[0:8] = b"DAF/SPK "
    struct.pack_into("<ii", file_record, 8, 2, 6)
    file_record[16:76] = b"DE421 from the de421 package".ljust(60)
    struct.pack_into("<iii", file_record, 76, 2, 2, address)
    file_record[88:96] = b"LTL-IEEE"
    file_record[699 : 699 + len(_FTPSTR)] = _FTPSTR
    image = bytearray(file_record + summary + names + b"".join(payload))
    image += bytes((-len(image)) % _RECORD_BYTES)
    path.write_bytes(bytes(image))


def de421_kernel(cache_dir: str | os.PathLike[str] | None = None) -> Path:
    """The path of DE421 as an SPK kernel, written on first use into ``cache_dir``.

    The default folder is ``$XDG_CACHE_HOME/kelda_native`` (``~/.cache/kelda_native``).
    Raises ImportError when the ``de421`` package is not installed
    (``pip install de421``).
    """
    try:
        import de421  # type: ignore[import-untyped]
    except ImportError as exc:
        raise ImportError("the sample ephemeris needs the de421 package: pip install de421") from exc

    folder = Path(cache_dir) if cache_dir is not None else _cache_dir()
    path = folder / "de421.bsp"
    if path.exists():
        return path
    source = Path(de421.__file__).parent
    constants = dict(np.load(source / "constants.npy", allow_pickle=True).tolist())
    start_s = (float(constants[b"jalpha"]) - _J2000_JD) * _SECONDS_PER_DAY
    end_s = (float(constants[b"jomega"]) - _J2000_JD) * _SECONDS_PER_DAY
    emrat = float(constants[b"EMRAT"])

    def segment(target: int, center: int, coefficients: np.ndarray, name: str
                ) -> tuple[int, int, float, float, np.ndarray, bytes]:
        coefficients = np.asarray(coefficients, dtype=np.float64)
        intlen = (end_s - start_s) / coefficients.shape[0]
        return (target, center, start_s, end_s, _chebyshev_words(start_s, intlen, coefficients),
                f"DE421 {name}".encode())

    segments = [segment(code, 0, np.load(source / f"jpl-{body}.npy"), body) for body, code in _BARYCENTRIC]
    # The package holds the geocentric Moon; the Earth-Moon mass ratio splits
    # it about their barycentre.
    moon = np.load(source / "jpl-moon.npy")
    segments.append(segment(301, 3, moon * (emrat / (1.0 + emrat)), "moon"))
    segments.append(segment(399, 3, moon * (-1.0 / (1.0 + emrat)), "earth"))
    # The ephemeris treats Mercury, Venus and Mars as their systems' barycentres.
    for planet, barycentre in ((199, 1), (299, 2), (499, 4)):
        segments.append(segment(planet, barycentre, np.zeros((1, 3, 3)), str(planet)))
    folder.mkdir(parents=True, exist_ok=True)
    tmp = path.with_name(f"{path.name}.{os.getpid()}.tmp")
    _write_spk(tmp, segments)
    os.replace(tmp, path)  # atomic: a concurrent first use never reads half a file
    return path
