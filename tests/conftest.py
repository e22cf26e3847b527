import os
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[1]
DATA = ROOT / "build" / "data"


def de421_kernel_path() -> Path:
    """DE421 as an SPK type 2 kernel, written once from the PyPI "de421" package."""
    from support.kernels import build_de421_spk

    path = DATA / "de421-15-segments.bsp"  # named for its layout, so an older cache is not reused
    if not path.exists():
        DATA.mkdir(parents=True, exist_ok=True)
        build_de421_spk(path)
    return path


@pytest.fixture(scope="session")
def de421_path() -> Path:
    pytest.importorskip("de421")
    pytest.importorskip("numpy")
    return de421_kernel_path()


@pytest.fixture(scope="session")
def de421_jplephem(de421_path):
    spk_module = pytest.importorskip("jplephem.spk")
    kernel = spk_module.SPK.open(str(de421_path))
    yield kernel
    kernel.close()
