"""kelda_native.frames: the engine's frames of date against ERFA."""

from datetime import datetime, timezone

import numpy as np
import pytest

import kelda_native as kel
from kelda_native import frames

erfa = pytest.importorskip("erfa")

# Epochs (TT) across the IAU 2006 range of the precession.
JD_TT = np.array([2305447.5, 2415020.0, 2451545.0, 2460409.25, 2488069.5, 2597641.5])
# 1e-12 rad is 0.2 µas: rounding-level agreement of two implementations of one model.
MATRIX_TOL = 1e-12
# ERFA's IAU 2000A evaluates the planetary terms on MHB2000's simplified fundamental
# arguments, the engine on the IERS 2003 ones: they part by 0.5 µas four centuries out.
NUTATION_TOL = 5e-12  # 1 µas


def test_bias_precession_is_erfa_pmat06():
    got = frames.bias_precession_matrix(JD_TT, scale="tt")
    assert got.shape == (len(JD_TT), 3, 3)
    assert np.max(np.abs(got - erfa.pmat06(JD_TT, 0.0))) < MATRIX_TOL


def test_long_term_precession_beyond_fifty_centuries_is_erfa_ltpb():
    # 8000 BC and AD 9000: the Vondrák-Capitaine-Wallace model with its frame bias.
    years = np.array([-8000.0, 9000.0])
    jd = 2451545.0 + (years - 2000.0) * 365.25
    got = frames.bias_precession_matrix(jd, scale="tt")
    expected = np.array([erfa.ltpb(2000.0 + (j - 2451545.0) / 365.25) for j in jd])
    assert np.max(np.abs(got - expected)) < 1e-10


def test_nutation_and_obliquities_are_erfa_iau2000a_and_iau2006():
    dpsi, deps = frames.nutation(JD_TT, scale="tt")
    ref_dpsi, ref_deps = erfa.nut00a(JD_TT, 0.0)
    assert np.max(np.abs(np.radians(dpsi) - ref_dpsi)) < NUTATION_TOL
    assert np.max(np.abs(np.radians(deps) - ref_deps)) < NUTATION_TOL
    eps_a = erfa.obl06(JD_TT, 0.0)
    assert np.max(np.abs(np.radians(frames.mean_obliquity(JD_TT, scale="tt")) - eps_a)) < 1e-14
    assert np.max(np.abs(np.radians(frames.true_obliquity(JD_TT, scale="tt")) - (eps_a + ref_deps))) < NUTATION_TOL


def test_true_equator_and_nutation_matrices_are_erfa_pn06():
    dpsi, deps = erfa.nut00a(JD_TT, 0.0)
    *_, rn, rbpn = erfa.pn06(JD_TT, 0.0, dpsi, deps)
    assert np.max(np.abs(frames.nutation_matrix(JD_TT, scale="tt") - rn)) < NUTATION_TOL
    true = frames.true_equator_matrix(JD_TT, scale="tt")
    assert np.max(np.abs(true - rbpn)) < NUTATION_TOL
    # The ecliptic of date: the true equator turned about x by the true obliquity.
    ecl = frames.ecliptic_of_date_matrix(JD_TT, scale="tt")
    eps = erfa.obl06(JD_TT, 0.0) + deps
    expected = np.array([erfa.rx(e, m) for e, m in zip(eps, rbpn)])
    assert np.max(np.abs(ecl - expected)) < NUTATION_TOL


def test_one_instant_gives_plain_values():
    when = datetime(2024, 4, 8, 18, tzinfo=timezone.utc)
    assert frames.true_equator_matrix(when).shape == (3, 3)
    assert isinstance(frames.true_obliquity(when), float)
    assert isinstance(frames.mean_obliquity(2451545.0, scale="tt"), float)
    dpsi, deps = frames.nutation(when)
    assert isinstance(dpsi, float) and isinstance(deps, float)
    assert frames.mean_obliquity(2451545.0, scale="tt") == 84381.406 / 3600
    tt = kel.jd_tt(when)
    assert np.array_equal(frames.true_equator_matrix(when), frames.true_equator_matrix(tt, scale="tt"))


def test_array_shapes_are_kept():
    jd = np.full((2, 3), 2451545.0)
    assert frames.true_equator_matrix(jd, scale="tt").shape == (2, 3, 3, 3)
    assert frames.true_obliquity(jd, scale="tt").shape == (2, 3)
    assert frames.nutation(jd, scale="tt")[0].shape == (2, 3)
