#include "native/geometry/vec3.hpp"

namespace kelda::native {

namespace {

// The projection of v on u, or zero when u has no length.
Vec3 projection(const Vec3& v, const Vec3& u) {
    const double uu = dot(u, u);
    if (uu == 0.0) return {};
    return (dot(v, u) / uu) * u;
}

Vec3 row(const Mat3& m, int r) { return {m.data[r][0], m.data[r][1], m.data[r][2]}; }

}  // namespace

double Mat3::determinant() const {
    const auto& m = data;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

Mat3 Mat3::inverse() const {
    const double det = determinant();
    if (std::fabs(det) < 1e-18) {
        throw std::runtime_error("Mat3::inverse: matrix is singular");
    }
    const double r = 1.0 / det;
    const auto& m = data;
    Mat3 inv;
    inv.data = {{{(m[1][1] * m[2][2] - m[1][2] * m[2][1]) * r, (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * r,
                  (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * r},
                 {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) * r, (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * r,
                  (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * r},
                 {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) * r, (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * r,
                  (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * r}}};
    return inv;
}

bool Mat3::is_orthonormal(double epsilon) const {
    const Mat3 p = mul_mat(*this, transpose());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double expected = (i == j) ? 1.0 : 0.0;
            if (std::fabs(p.data[i][j] - expected) > epsilon) return false;
        }
    }
    return true;
}

// Classical Gram-Schmidt over the rows; every projection is taken from the input row.
Mat3 Mat3::orthonormalize() const {
    const Vec3 r0 = row(*this, 0), r1 = row(*this, 1), r2 = row(*this, 2);
    const Vec3 e0 = r0.unit();
    const Vec3 e1 = (r1 - projection(r1, e0)).unit();
    const Vec3 p0 = projection(r2, e0);
    const Vec3 p1 = projection(r2, e1);
    const Vec3 e2 = (r2 - p0 - p1).unit();
    Mat3 out;
    out.data = {{{e0.x, e0.y, e0.z}, {e1.x, e1.y, e1.z}, {e2.x, e2.y, e2.z}}};
    return out;
}

namespace {
struct SinCos {
    double s;
    double c;
};
SinCos sincos(double a) { return {std::sin(a), std::cos(a)}; }
}  // namespace

Mat3 Mat3::rot_x(double angle_rad) {
    const auto [s, c] = sincos(angle_rad);
    Mat3 m;
    m.data = {{{1.0, 0.0, 0.0}, {0.0, c, s}, {0.0, -s, c}}};
    return m;
}

Mat3 Mat3::rot_y(double angle_rad) {
    const auto [s, c] = sincos(angle_rad);
    Mat3 m;
    m.data = {{{c, 0.0, -s}, {0.0, 1.0, 0.0}, {s, 0.0, c}}};
    return m;
}

Mat3 Mat3::rot_z(double angle_rad) {
    const auto [s, c] = sincos(angle_rad);
    Mat3 m;
    m.data = {{{c, s, 0.0}, {-s, c, 0.0}, {0.0, 0.0, 1.0}}};
    return m;
}

}  // namespace kelda::native
