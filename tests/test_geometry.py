import math

import numpy as np
import pytest

import _kelda_native as kn

rng = np.random.default_rng(20261215)


def mat(a):
    return kn.Mat3([list(map(float, row)) for row in a])


def arr(m):
    return np.array(m.data)


def vec(v):
    return np.array([v.x, v.y, v.z])


# --- Vec3 and Mat3 against numpy ---------------------------------------------

def test_matrix_algebra_matches_numpy():
    for _ in range(50):
        a, b = rng.normal(size=(3, 3)), rng.normal(size=(3, 3))
        v = rng.normal(size=3)
        A, B = mat(a), mat(b)
        np.testing.assert_allclose(vec(kn.Mat3.mul_vec(A, kn.Vec3(*v))), a @ v, rtol=1e-14, atol=1e-14)
        np.testing.assert_allclose(arr(kn.Mat3.mul_mat(A, B)), a @ b, rtol=1e-13, atol=1e-14)
        assert kn.Mat3.compose(A, B).data == kn.Mat3.mul_mat(A, B).data
        np.testing.assert_allclose(arr(A.transpose()), a.T)
        assert A.determinant() == pytest.approx(np.linalg.det(a), rel=1e-12, abs=1e-14)
        np.testing.assert_allclose(arr(A.inverse()), np.linalg.inv(a), rtol=1e-9, atol=1e-12)
        q = arr(A.orthonormalize())
        np.testing.assert_allclose(q @ q.T, np.eye(3), atol=1e-13)
        assert A.orthonormalize().is_orthonormal()
        # Gram-Schmidt keeps the first row's direction and the span of the first two.
        np.testing.assert_allclose(q[0], a[0] / np.linalg.norm(a[0]), rtol=1e-13, atol=1e-15)
        assert kn.Vec3(*v).norm() == pytest.approx(np.linalg.norm(v), rel=1e-15)
        np.testing.assert_allclose(vec(kn.Vec3(*v).unit()), v / np.linalg.norm(v), rtol=1e-15)


@pytest.mark.parametrize("rot, axis, vin, vout", [
    (kn.Mat3.rot_z, 2, (1, 0, 0), (0, -1, 0)),
    (kn.Mat3.rot_x, 0, (0, 1, 0), (0, 0, -1)),
    (kn.Mat3.rot_y, 1, (0, 0, 1), (-1, 0, 0)),
])
def test_frame_rotations(rot, axis, vin, vout):
    np.testing.assert_allclose(vec(kn.Mat3.mul_vec(rot(math.pi / 2), kn.Vec3(*vin))), vout, atol=1e-16)
    t = 0.7
    assert rot(t).is_orthonormal()
    np.testing.assert_allclose(arr(kn.Mat3.mul_mat(rot(t), rot(-t))), np.eye(3), atol=1e-16)
    # Frame rotation: the transpose of the active rotation about the same axis.
    c, s = math.cos(t), math.sin(t)
    i, j = [k for k in range(3) if k != axis]
    active = np.eye(3)
    active[i, i], active[i, j], active[j, i], active[j, j] = c, -s, s, c
    if axis == 1:
        active = active.T  # about y the cyclic order of the other two axes is (z, x)
    np.testing.assert_allclose(arr(rot(t)), active.T, atol=1e-16)


def test_singular_and_zero_cases():
    with pytest.raises(RuntimeError, match="^Vec3::unit: cannot normalise a zero vector$"):
        kn.Vec3(0, 0, 0).unit()
    assert kn.Vec3(3, 4, 12).norm() == 13.0
    zero = kn.Mat3()
    assert zero.data == [[0.0] * 3] * 3 and zero.determinant() == 0.0
    for diagonal, singular in [((1e-18, 1, 1), False), ((9.9e-19, 1, 1), True), ((1e-6, 1e-6, 1e-6), True)]:
        m = mat(np.diag(diagonal))
        if singular:
            with pytest.raises(RuntimeError, match="^Mat3::inverse: matrix is singular$"):
                m.inverse()
        else:
            assert m.inverse().data[0][0] == pytest.approx(1e18, rel=1e-15)
    with pytest.raises(RuntimeError, match="^Vec3::unit: cannot normalise a zero vector$"):
        mat([[1, 0, 0], [2, 0, 0], [0, 0, 1]]).orthonormalize()
    assert mat([[2, 0, 0], [1, 1, 0], [1, 1, 1]]).orthonormalize().data == kn.Mat3.identity().data


def test_is_orthonormal_tolerance():
    assert kn.Mat3.identity().is_orthonormal(0.0)
    assert not mat(np.diag([1 + 2e-12, 1, 1])).is_orthonormal()
    assert mat(np.diag([1 + 2e-12, 1, 1])).is_orthonormal(epsilon=1e-11)


def test_mat3_data_is_a_copy_and_assignable():
    m = kn.Mat3()
    m.data = [[1, 2, 3], [4, 5, 6], [7, 8, 9]]
    rows = m.data
    assert rows == [[1.0, 2.0, 3.0], [4.0, 5.0, 6.0], [7.0, 8.0, 9.0]] and isinstance(rows[0][0], float)
    rows[0][0] = 100.0
    assert m.data[0][0] == 1.0
    v = kn.Vec3(1, 2, 3)
    v.x = 5
    assert (v.x, v.y, v.z) == (5.0, 2.0, 3.0)


def test_constructor_conversion_failures():
    with pytest.raises(TypeError):
        kn.Mat3([[1, 2], [3, 4], [5, 6]])
    with pytest.raises(TypeError):
        kn.Vec3(x=1, y=2)
    with pytest.raises(TypeError):
        kn.Vec3()


# --- Sequence-based helpers ---------------------------------------------------

def test_rotation_sequence_helpers_match_numpy():
    a, b, v = rng.normal(size=(3, 3)), rng.normal(size=(3, 3)), rng.normal(size=3)
    product = kn.rotation_matrix_multiply(a.tolist(), tuple(map(tuple, b)))
    assert isinstance(product, tuple) and all(isinstance(r, tuple) for r in product)
    np.testing.assert_allclose(product, a @ b, rtol=1e-14)
    np.testing.assert_allclose(kn.rotation_matrix_apply(matrix=a.tolist(), vector=v.tolist()), a @ v, rtol=1e-14)
    assert kn.rotation_matrix_apply([[1, 0, 0], [0, 1, 0], [0, 0, 1]], (1, 2, 3)) == (1.0, 2.0, 3.0)


@pytest.mark.parametrize("call, exc, message", [
    (lambda: kn.rotation_matrix_apply([[1, 0, 0], [0, 1, 0]], [1, 2, 3]), RuntimeError, "mat3 must have exactly 3 rows"),
    (lambda: kn.rotation_matrix_apply([[1, 0], [0, 1], [0, 0]], [1, 2, 3]), RuntimeError,
     "mat3 rows must have exactly 3 columns"),
    (lambda: kn.rotation_matrix_apply(np.eye(3).tolist(), [1, 2, 3, 4]), RuntimeError,
     "vec3 must have exactly 3 components"),
    (lambda: kn.apply_aberration_velocity([1, 2], [0, 0, 0]), RuntimeError, "vec3 must have exactly 3 components"),
    (lambda: kn.rotation_matrix_multiply(np.eye(3).tolist(), [[1, 0, 0], [0, 1, 0]]), RuntimeError,
     "mat3 must have exactly 3 rows"),
])
def test_sequence_reader_messages(call, exc, message):
    with pytest.raises(exc, match="^" + message + "$"):
        call()


def test_sequence_reader_element_and_container_failures():
    with pytest.raises(RuntimeError):  # a text element cannot be cast to float
        kn.rotation_matrix_apply(np.eye(3).tolist(), [1, "x", 3])
    with pytest.raises(TypeError):  # no length: the interpreter's own error
        kn.rotation_matrix_apply(np.eye(3).tolist(), 5)


# --- Coordinates --------------------------------------------------------------

def test_geodetic_matches_erfa():
    erfa = pytest.importorskip("erfa")
    for lon, lat, h in zip(rng.uniform(-180, 180, 200), rng.uniform(-90, 90, 200), rng.uniform(-500, 9000, 200)):
        ours = kn.geodetic_to_cartesian_wgs84(lon, lat, elevation_m=h)
        theirs = erfa.gd2gc(1, math.radians(lon), math.radians(lat), h) / 1000.0
        np.testing.assert_allclose(vec(ours), theirs, rtol=0, atol=1e-9)
    assert vec(kn.geodetic_to_cartesian_wgs84(0, 0)).tolist() == [6378.137, 0.0, 0.0]


def test_spherical_round_trips_match_erfa():
    erfa = pytest.importorskip("erfa")
    for a, d, r in zip(rng.uniform(-720, 720, 200), rng.uniform(-90, 90, 200), rng.uniform(0.1, 1e9, 200)):
        v = kn.radec_to_vec3(a, d, r)
        np.testing.assert_allclose(vec(v), erfa.s2p(math.radians(a), math.radians(d), r), rtol=1e-14, atol=1e-6)
        ra, dec, dist = kn.vec3_to_radec(v)
        theta, phi, rr = erfa.p2s(vec(v))
        assert 0.0 <= ra < 360.0
        assert ra == pytest.approx(math.degrees(erfa.anp(theta)), abs=1e-10)
        assert dec == pytest.approx(math.degrees(phi), abs=1e-10)
        assert dist == pytest.approx(rr, rel=1e-15)
        lon, lat, _ = kn.vec3_to_lonlat_signed(kn.lonlat_to_vec3(a, d))
        assert -180.0 < lon <= 180.0 and lon == pytest.approx(math.degrees(erfa.anpm(math.radians(a))), abs=1e-10)


def test_ecliptic_equatorial_match_erfa_rotation():
    erfa = pytest.importorskip("erfa")
    eps = 23.4392911
    for lon, lat in zip(rng.uniform(0, 360, 100), rng.uniform(-89, 89, 100)):
        ra, dec = kn.ecliptic_to_equatorial(lon, lat, eps)
        # Equatorial = R1(-eps) applied to the ecliptic direction.
        p = erfa.rx(-math.radians(eps), np.eye(3)) @ erfa.s2c(math.radians(lon), math.radians(lat))
        theta, phi = erfa.c2s(p)
        assert ra == pytest.approx(math.degrees(erfa.anp(theta)), abs=1e-9)
        assert dec == pytest.approx(math.degrees(phi), abs=1e-9)
        back = kn.equatorial_to_ecliptic(ra_deg=ra, dec_deg=dec, obliquity_deg=eps)
        assert back[0] == pytest.approx(lon, abs=1e-9) and back[1] == pytest.approx(lat, abs=1e-9)


@pytest.mark.parametrize("v, expected", [
    ((0, 0, 0), (0.0, 0.0, 0.0)),
    ((0, -1, 0), (270.0, 0.0, 1.0)),
    ((0, 0, 5), (0.0, 90.0, 5.0)),
])
def test_vec3_to_radec_cases(v, expected):
    assert kn.vec3_to_radec(kn.Vec3(*v)) == expected
    assert kn.vec3_to_lonlat(v=kn.Vec3(*v)) == expected


def test_longitude_never_reaches_360():
    # atan2 of a tiny negative angle: x - 360*floor(x/360) rounds to exactly 360.
    lon, _, _ = kn.vec3_to_lonlat(kn.Vec3(1.0, -1e-300, 0.0))
    assert lon == 0.0
    lon, _, _ = kn.vec3_to_lonlat(kn.Vec3(1.0, -1e-12, 0.0))
    assert 359.0 < lon < 360.0
    assert kn.vec3_to_lonlat_signed(kn.Vec3(0, -1, 0)) == (-90.0, 0.0, 1.0)


def test_angular_separation_vs_numpy_and_clamps():
    for _ in range(100):
        a, b = rng.normal(size=3), rng.normal(size=3)
        expected = math.degrees(math.atan2(np.linalg.norm(np.cross(a, b)), a @ b))
        assert kn.angular_separation(kn.Vec3(*a), kn.Vec3(*b)) == pytest.approx(expected, abs=1e-6)
    v = kn.Vec3(1, 2, 2)
    assert kn.angular_separation(v, kn.Vec3(2, 4, 4)) == 0.0
    assert kn.angular_separation(kn.Vec3(0, 0, 0), v) == 0.0
    assert kn.angular_separation(kn.Vec3(1, 2, 3), kn.Vec3(-1, -2, -3)) == 180.0


def test_aberration_matches_erfa():
    erfa = pytest.importorskip("erfa")
    c_km_per_day = 25902068371.199997
    au_km = 149597870.7
    for _ in range(50):
        p = rng.normal(size=3) * 1e8
        v = rng.normal(size=3) * 30.0 * 86400.0  # about 30 km/s, as the Earth moves
        ours = np.array(kn.apply_aberration_velocity(p.tolist(), v.tolist()))
        beta = v / c_km_per_day
        u = p / np.linalg.norm(p)
        # ERFA's ab() with no light deflection term (sun distance huge).
        theirs = erfa.ab(u, beta, 1e30, math.sqrt(1 - beta @ beta))
        np.testing.assert_allclose(ours / np.linalg.norm(p), theirs, atol=2e-15)
        assert np.linalg.norm(ours) == pytest.approx(np.linalg.norm(p), rel=1e-15)
    assert kn.apply_aberration_velocity([1e-11, 0, 0], [1e9, 0, 0]) == (1e-11, 0.0, 0.0)
    np.testing.assert_allclose(kn.apply_aberration_velocity([1, 2, 3], [0, 0, 0]), [1, 2, 3], rtol=1e-15)
    assert all(math.isnan(x) for x in kn.apply_aberration_velocity([1, 0, 0], [0, 2 * c_km_per_day, 0]))
    del au_km
