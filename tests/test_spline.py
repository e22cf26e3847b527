"""CubicSmoothingSpline against scipy's smoothing and interpolating splines."""

import numpy as np
import pytest

import _kelda_native as kn

interpolate = pytest.importorskip("scipy.interpolate")


def sample(n, seed=0):
    rng = np.random.default_rng(seed)
    x = np.cumsum(rng.uniform(0.5, 1.5, n))
    y = np.sin(x / 7.0) * 3.0 + rng.normal(0.0, 0.3, n)
    return x, y


def fit(x, y, p):
    return kn.CubicSmoothingSpline(x.tolist(), y.tolist(), p)


def objective(x, y, p, values, second):
    """Residual sum of squares plus p times the integral of f''^2, for a cubic
    spline with the given values and second derivatives at the knots (f'' is
    linear between knots, so the integral is exact)."""
    h = np.diff(x)
    roughness = np.sum(h / 3.0 * (second[:-1] ** 2 + second[:-1] * second[1:] + second[1:] ** 2))
    return np.sum((y - values) ** 2) + p * roughness


def dense_reference(x, y, p):
    """Minimiser of the same objective built from scipy's natural interpolating
    splines: the fitted values g solve (I + p Omega) g = y, with Omega the
    roughness matrix of the natural spline basis."""
    n = len(x)
    basis = interpolate.CubicSpline(x, np.eye(n), bc_type="natural")
    second = basis(x, 2)  # second[i, j]: basis j at knot i
    h = np.diff(x)
    gram = np.diag(np.r_[h / 3.0, 0.0] + np.r_[0.0, h / 3.0]) + np.diag(h / 6.0, 1) + np.diag(h / 6.0, -1)
    omega = second.T @ gram @ second
    values = np.linalg.solve(np.eye(n) + p * omega, y)
    return values, second @ values


def assert_rel(got, ref, rel):
    scale = max(np.max(np.abs(ref)), 1e-300)
    assert np.max(np.abs(np.asarray(got) - ref)) <= rel * scale


# Independent comparisons ---------------------------------------------------


@pytest.mark.parametrize("n", [5, 6, 10, 257, 5000, 100_000])
@pytest.mark.parametrize("p", [1e-2, 1.0, 30.0, 1e4])
def test_matches_scipy_make_smoothing_spline(n, p):
    x, y = sample(n, seed=n)
    ours = fit(x, y, p)
    ref = interpolate.make_smoothing_spline(x, y, lam=p)
    assert_rel(ours.get_y_hat(), ref(x), 1e-8)
    assert_rel(ours.get_M(), ref(x, 2), 1e-8)
    mids = (x[:-1] + x[1:]) / 2.0
    step = max(1, len(mids) // 2000)
    assert_rel([ours.evaluate(t) for t in mids[::step]], ref(mids[::step]), 1e-8)


@pytest.mark.parametrize("p", [0.1, 2.0, 50.0])
def test_scipy_minimises_the_same_objective(p):
    # make_smoothing_spline's lam is our p: among its fits, lam = p minimises our
    # objective, and the minimum equals the objective of our own fit.
    x, y = sample(40, seed=3)
    ours = fit(x, y, p)
    ours_j = objective(x, y, p, np.array(ours.get_y_hat()), np.array(ours.get_M()))
    scipy_j = {}
    for factor in (0.8, 1.0, 1.25):
        spl = interpolate.make_smoothing_spline(x, y, lam=p * factor)
        scipy_j[factor] = objective(x, y, p, spl(x), spl(x, 2))
    assert scipy_j[1.0] == pytest.approx(ours_j, rel=1e-11)
    assert scipy_j[1.0] < min(scipy_j[0.8], scipy_j[1.25])


@pytest.mark.parametrize("n", [3, 4, 5, 9])
@pytest.mark.parametrize("p", [0.0, 0.5, 20.0])
def test_matches_dense_natural_spline_solution(n, p):
    x, y = sample(n, seed=n + 100)
    ours = fit(x, y, p)
    values, second = dense_reference(x, y, p)
    assert_rel(ours.get_y_hat(), values, 1e-12)
    assert_rel(ours.get_M(), second, 1e-10)


@pytest.mark.parametrize("n", [3, 4, 50, 1000])
def test_zero_p_is_the_natural_interpolating_spline(n):
    x, y = sample(n, seed=n)
    ours = fit(x, y, 0.0)
    ref = interpolate.CubicSpline(x, y, bc_type="natural")
    assert ours.get_y_hat() == y.tolist()
    t = np.linspace(x[0], x[-1], 997)
    assert_rel([ours.evaluate(v) for v in t], ref(t), 1e-12)


def test_large_p_tends_to_least_squares_line():
    x, y = sample(30, seed=7)
    ours = fit(x, y, 1e12)
    slope, intercept = np.polyfit(x, y, 1)
    assert_rel(ours.get_y_hat(), slope * x + intercept, 1e-6)


# Errors ---------------------------------------------------------------------

LENGTH = "CubicSmoothingSpline: x and y must have the same non-zero length"
P = "CubicSmoothingSpline: p must be finite and non-negative"
FINITE = "CubicSmoothingSpline: x and y values must be finite"
INCREASING = "CubicSmoothingSpline: x values must be strictly increasing"
NAN, INF = float("nan"), float("inf")


@pytest.mark.parametrize(
    "x, y, p, message",
    [
        ([], [], 1.0, LENGTH),
        ([0.0, 1.0], [0.0], 1.0, LENGTH),
        ([0.0, 1.0], [0.0], -1.0, LENGTH),
        ([0.0, 1.0], [0.0, 1.0], -0.1, P),
        ([0.0, 1.0], [0.0, 1.0], NAN, P),
        ([0.0, 1.0], [0.0, 1.0], INF, P),
        ([0.0, 1.0], [NAN, 1.0], -1.0, P),
        ([0.0, 1.0, 2.0], [0.0, NAN, 1.0], 1.0, FINITE),
        ([0.0, INF, 2.0], [0.0, 1.0, 1.0], 1.0, FINITE),
        ([0.0, 1.0, 1.0], [0.0, 1.0, 2.0], 1.0, INCREASING),
        ([0.0, 2.0, 1.0], [0.0, 1.0, 2.0], 1.0, INCREASING),
        # Checked index by index: the first bad index decides.
        ([0.0, 0.0, 1.0], [0.0, 1.0, NAN], 1.0, INCREASING),
        ([0.0, 1.0, 0.5], [0.0, NAN, 2.0], 1.0, FINITE),
    ],
)
def test_construction_errors(x, y, p, message):
    with pytest.raises(ValueError) as err:
        kn.CubicSmoothingSpline(x, y, p)
    assert str(err.value) == message


def test_overflowing_system_fails_instead_of_returning_nan():
    # p/h^2 overflows to infinity; the factorisation meets inf - inf = NaN.
    with pytest.raises(RuntimeError, match="^CubicSmoothingSpline Cholesky: system is not positive-definite$"):
        kn.CubicSmoothingSpline([0.0, 1.0, 2.0, 3.0], [0.0, 1.0, 0.0, 1.0], 1e308)


@pytest.mark.parametrize("target", [NAN, INF, -INF])
def test_non_finite_target(target):
    spline = kn.CubicSmoothingSpline([0.0, 1.0, 2.0], [0.0, 1.0, 0.0], 1.0)
    with pytest.raises(ValueError, match="^CubicSmoothingSpline: target must be finite$"):
        spline.evaluate(target)


def test_wrong_types_are_type_errors():
    with pytest.raises(TypeError):
        kn.CubicSmoothingSpline([0.0, "a"], [0.0, 1.0], 1.0)
    with pytest.raises(TypeError):
        kn.CubicSmoothingSpline([0.0, 1.0], [0.0, 1.0])


# Edge cases -----------------------------------------------------------------


def test_one_point_is_constant():
    spline = kn.CubicSmoothingSpline(x=[2.0], y=[5.0], p=3.0)
    assert [spline.evaluate(t) for t in (-1e300, 2.0, 7.0)] == [5.0, 5.0, 5.0]
    assert spline.get_M() == [0.0]
    assert spline.get_y_hat() == [5.0]


def test_two_points_are_a_line_held_constant_outside():
    spline = kn.CubicSmoothingSpline([1, 3], [2, 6], 10.0)
    assert spline.get_y_hat() == [2.0, 6.0]
    assert spline.get_M() == [0.0, 0.0]
    assert [spline.evaluate(t) for t in (0.0, 1.0, 1.5, 2.5, 3.0, 9.0)] == pytest.approx([2, 2, 3, 5, 6, 6])


def test_evaluate_at_and_beyond_knots():
    x, y = sample(12, seed=5)
    spline = fit(x, y, 4.0)
    y_hat = spline.get_y_hat()
    assert spline.get_knots() == x.tolist()
    assert [spline.evaluate(v) for v in x[1:-1]] == pytest.approx(y_hat[1:-1], rel=1e-14, abs=1e-14)
    assert spline.evaluate(x[0]) == spline.evaluate(x[0] - 5.0) == y_hat[0]
    assert spline.evaluate(x[-1]) == spline.evaluate(x[-1] + 5.0) == y_hat[-1]
