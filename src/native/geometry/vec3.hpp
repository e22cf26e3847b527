// Cartesian three-vectors and row-major 3x3 matrices: the value types every
// subsystem passes around. Plain aggregates of doubles, no heap storage, so
// hot loops can build and copy them freely.
#pragma once

#include <array>
#include <cmath>
#include <stdexcept>

namespace kelda::native {

struct Vec3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    double norm() const { return std::sqrt((x * x + y * y) + z * z); }

    Vec3 unit() const {
        const double n = norm();
        if (n == 0.0) {
            throw std::runtime_error("Vec3::unit: cannot normalise a zero vector");
        }
        return {x / n, y / n, z / n};
    }
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(const Vec3& a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(double s, const Vec3& a) { return {s * a.x, s * a.y, s * a.z}; }
inline Vec3 operator*(const Vec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator/(const Vec3& a, double s) { return {a.x / s, a.y / s, a.z / s}; }
inline double dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Mat3 {
    // data[r][c] is the element in row r, column c; vectors multiply as columns on the right.
    std::array<std::array<double, 3>, 3> data{};

    static Mat3 identity() {
        Mat3 m;
        m.data[0][0] = m.data[1][1] = m.data[2][2] = 1.0;
        return m;
    }

    static Vec3 mul_vec(const Mat3& m, const Vec3& v) {
        const auto& d = m.data;
        return {d[0][0] * v.x + d[0][1] * v.y + d[0][2] * v.z,
                d[1][0] * v.x + d[1][1] * v.y + d[1][2] * v.z,
                d[2][0] * v.x + d[2][1] * v.y + d[2][2] * v.z};
    }

    static Mat3 mul_mat(const Mat3& a, const Mat3& b) {
        Mat3 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                r.data[i][j] = a.data[i][0] * b.data[0][j] + a.data[i][1] * b.data[1][j] +
                               a.data[i][2] * b.data[2][j];
            }
        }
        return r;
    }

    // compose(a, b) applied to a vector applies b first, then a.
    static Mat3 compose(const Mat3& a, const Mat3& b) { return mul_mat(a, b); }

    Mat3 transpose() const {
        Mat3 r;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) r.data[i][j] = data[j][i];
        }
        return r;
    }

    double determinant() const;
    Mat3 inverse() const;
    bool is_orthonormal(double epsilon = 1e-12) const;
    Mat3 orthonormalize() const;

    // Frame rotations: rot_z(t) gives the coordinates of a fixed vector in axes turned by +t about z.
    static Mat3 rot_x(double angle_rad);
    static Mat3 rot_y(double angle_rad);
    static Mat3 rot_z(double angle_rad);
};

inline Vec3 operator*(const Mat3& m, const Vec3& v) { return Mat3::mul_vec(m, v); }
inline Mat3 operator*(const Mat3& a, const Mat3& b) { return Mat3::mul_mat(a, b); }

}  // namespace kelda::native
