import math

import numpy as np
import pytest

import _kelda_native as kn
import _kelda_native_probes as probes

resolve = kn._physical_visibility_resolve_response_weights
Kernel = kn._PhysicalVisibilityDirectExtinctionKernel
rng = np.random.default_rng(90301)


# --- Bias-precession and nutation matrices against ERFA -------------------------

J2000 = 2451545.0


@pytest.mark.parametrize("centuries", [
    -200.0, -120.0, -50.0001, -50.0, -49.9, -12.3, -1.0, 0.0, 0.25, 1.0, 7.7, 26.0, 49.99, 50.0,
    50.0001, 75.0, 150.0, 500.0, 2000.0,
])
def test_bias_precession_matches_erfa(centuries):
    erfa = pytest.importorskip("erfa")
    jd_tt = J2000 + centuries * 36525.0
    ours = np.array(probes.bias_precession_matrix(jd_tt))
    if abs(centuries) <= 50.0:
        reference = erfa.pmat06(jd_tt, 0.0)
    else:
        reference = erfa.ltpb(2000.0 + (jd_tt - J2000) / 365.25)
    np.testing.assert_allclose(ours, reference, rtol=0, atol=1e-15)


@pytest.mark.parametrize("eps_a, dpsi, deps", [
    (0.40909260060, -7.5e-5, 4.0e-5), (0.4084, 8.3e-5, -4.5e-5), (0.41, 0.0, 0.0), (0.39, 1e-3, -1e-3),
])
def test_nutation_matrix_matches_erfa(eps_a, dpsi, deps):
    erfa = pytest.importorskip("erfa")
    ours = np.array(probes.nutation_matrix(eps_a, dpsi, deps))
    np.testing.assert_allclose(ours, erfa.numat(eps_a, dpsi, deps), rtol=0, atol=1e-16)


# --- Physical visibility kernels against numpy ---------------------------------

def numpy_response_weights(w, m, bins, ratio, p, q):
    g = np.exp(-0.4 * np.log(10.0) * np.interp(bins, w, m))
    g /= g.max()
    sp, sq = np.sum(p * g), np.sum(q * g)
    return ratio * sq / sp, p * g / sp, q * g / sq


def test_response_weights_match_numpy():
    for _ in range(20):
        w = np.sort(rng.uniform(350.0, 750.0, 6))
        m = rng.normal(scale=1.5, size=6)
        bins = rng.uniform(w[0], w[-1], 40)
        bins[0] = w[0]  # the first band wavelength is inside the domain
        p, q = rng.uniform(0.0, 1.0, 40), rng.uniform(0.0, 2.0, 40)
        ratio = rng.uniform(0.1, 3.0)
        got_ratio, got_p, got_q = resolve(list(w), tuple(m), list(bins), ratio, list(p), list(q))
        want_ratio, want_p, want_q = numpy_response_weights(w, m, bins, ratio, p, q)
        assert isinstance(got_p, tuple) and isinstance(got_q, tuple)
        assert got_ratio == pytest.approx(want_ratio, rel=1e-13)
        np.testing.assert_allclose(got_p, want_p, rtol=1e-13, atol=1e-17)
        np.testing.assert_allclose(got_q, want_q, rtol=1e-13, atol=1e-17)
        assert math.fsum(got_p) == pytest.approx(1.0, abs=1e-14)


def test_flat_colour_only_normalises_the_weights():
    p, q = [1.0, 3.0, 0.0, 4.0], [2.0, 2.0, 1.0, 0.0]
    ratio, got_p, got_q = resolve([400, 500, 600], [0.7, 0.7, 0.7], [400, 450, 520, 599.9], 2.0, p, q)
    assert ratio == pytest.approx(2.0 * sum(q) / sum(p), rel=1e-15)
    assert got_p == pytest.approx([x / sum(p) for x in p], rel=1e-15)
    assert got_q == pytest.approx([x / sum(q) for x in q], rel=1e-15)


def test_extinction_interpolation_matches_numpy():
    rows = rng.uniform(0.0, 3.0, size=(5, 7))
    kernel = Kernel(list(rows.ravel()), 7)
    for low, high, f in [(0, 4, 0.3), (1, 2, 0.999), (3, 3, 0.5), (0, 0, 1.0), (2, 4, 0.0), (2, 4, 1.0)]:
        mags, trans = kernel.interpolate(low, high, f)
        want = rows[low] if low == high else (rows[high] - rows[low]) * f + rows[low]
        np.testing.assert_allclose(mags, want, rtol=1e-15, atol=0)
        np.testing.assert_allclose(trans, 10.0 ** (-0.4 * np.asarray(mags)), rtol=1e-15)
    # Fraction 0 is row low exactly, and low == high is the row itself whatever the fraction.
    assert kernel.interpolate(1, 3, 0.0)[0] == tuple(rows[1])
    assert kernel.interpolate(2, 2, 0.37)[0] == tuple(rows[2])


def test_extinction_transmittance_of_round_magnitudes():
    mags, trans = Kernel([0.0, 2.5, 5.0], 3).interpolate(0, 0, 0.0)
    assert mags == (0.0, 2.5, 5.0)
    assert trans == pytest.approx((1.0, 0.1, 0.01), rel=1e-15)


# --- Physical visibility kernels: errors ----------------------------------------

W, M, B, P, Q = [400.0, 500.0, 600.0], [0.0, 0.5, 1.0], [450.0, 550.0], [1.0, 1.0], [1.0, 2.0]


@pytest.mark.parametrize("args, exc, message", [
    ((W, [], B, 1.0, P, Q), RuntimeError, "Band differential magnitudes cannot be empty"),
    ((W, M, B, 1.0, P, ()), RuntimeError, "Base scotopic weights cannot be empty"),
    (([400.0], [0.0], B, 1.0, P, Q), ValueError,
     "band wavelengths and differential magnitudes must have equal length >= 2"),
    ((W, M[:2], B, 1.0, P, Q), ValueError, "band wavelengths and differential magnitudes must have equal length >= 2"),
    ((W, M, B, 1.0, P, [1.0]), ValueError, "spectral bins and response weights must have equal nonzero length"),
    ((W, M, B, 0.0, P, Q), ValueError, "base scotopic-to-photopic ratio must be positive and finite"),
    ((W, M, B, math.inf, P, Q), ValueError, "base scotopic-to-photopic ratio must be positive and finite"),
    (([400.0, 400.0, 600.0], M, B, 1.0, P, Q), ValueError,
     "band wavelengths must be finite and strictly increasing; magnitudes must be finite"),
    ((W, [0.0, math.nan, 1.0], B, 1.0, P, Q), ValueError,
     "band wavelengths must be finite and strictly increasing; magnitudes must be finite"),
    ((W, M, [450.0, math.inf], 1.0, P, Q), ValueError,
     "spectral bins and response weights must be finite; weights must be nonnegative"),
    ((W, M, B, 1.0, [1.0, -0.1], Q), ValueError,
     "spectral bins and response weights must be finite; weights must be nonnegative"),
    ((W, M, [450.0, 600.0], 1.0, P, Q), IndexError, "spectral wavelength is outside the color-warp domain"),
    ((W, M, [399.0, 500.0], 1.0, P, Q), IndexError, "spectral wavelength is outside the color-warp domain"),
    ((W, [0.0, -1.7e308, 1.7e308], B, 1.0, P, Q), RuntimeError,
     "color warp produced a nonfinite logarithmic correction"),
    ((W, M, B, 1.0, [0.0, 0.0], Q), RuntimeError, "resolved response integral is nonpositive or nonfinite"),
    ((W, M, B, 1.0, P, [1.7e308, 1.7e308]), RuntimeError,
     "resolved response integral is nonpositive or nonfinite"),
    ((W, M, B, 1e308, [1e-300, 1e-300], Q), RuntimeError,
     "resolved scotopic-to-photopic ratio is nonpositive or nonfinite"),
])
def test_response_weight_errors(args, exc, message):
    with pytest.raises(exc) as info:
        resolve(*args)
    assert str(info.value) == message


@pytest.mark.parametrize("storage, bins, message", [
    ([1.0] * 6, 4, "direct-extinction storage must contain complete nonempty rows"),
    ([], 2, "direct-extinction storage must contain complete nonempty rows"),
    ([1.0, 2.0], 0, "direct-extinction storage must contain complete nonempty rows"),
    ([1.0, math.nan], 2, "direct-extinction storage must be finite and nonnegative"),
    ([1.0, -0.5], 1, "direct-extinction storage must be finite and nonnegative"),
])
def test_extinction_kernel_construction_errors(storage, bins, message):
    with pytest.raises(ValueError) as info:
        Kernel(storage, bins)
    assert str(info.value) == message


@pytest.mark.parametrize("low, high, fraction", [
    (1, 0, 0.5), (0, 2, 0.5), (0, 1, -0.01), (0, 1, 1.01), (0, 1, math.nan),
])
def test_extinction_interpolation_bracket_errors(low, high, fraction):
    kernel = Kernel([0.1, 0.2, 0.3, 0.4], 2)
    with pytest.raises(IndexError) as info:
        kernel.interpolate(low, high, fraction)
    assert str(info.value) == "direct-extinction interpolation bracket is invalid"


def test_negative_counts_are_type_errors():
    with pytest.raises(TypeError):
        Kernel([1.0], -1)
    with pytest.raises(TypeError):
        Kernel([1.0], 1).interpolate(-1, 0, 0.0)
