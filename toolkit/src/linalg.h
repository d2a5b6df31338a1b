// 3-vectors and 3x3 matrices (row-major), with the operation orders the toolkit's results depend on.
#pragma once

#include <array>
#include <cmath>

namespace toolkit {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

struct State {
    Vec3 position{};  // km
    Vec3 velocity{};  // km/s
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vec3 operator-(const Vec3& a) { return {-a[0], -a[1], -a[2]}; }
inline Vec3 operator*(double s, const Vec3& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline State operator+(const State& a, const State& b) { return {a.position + b.position, a.velocity + b.velocity}; }
inline State operator-(const State& a, const State& b) { return {a.position - b.position, a.velocity - b.velocity}; }

inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// Euclidean norm scaled by the largest component, so that no square overflows or loses bits.
inline double norm(const Vec3& v) {
    const double ax = std::fabs(v[0]), ay = std::fabs(v[1]), az = std::fabs(v[2]);
    const double m = ax > ay ? (ax > az ? ax : az) : (ay > az ? ay : az);
    if (m == 0.0) return 0.0;
    const double x = v[0] / m, y = v[1] / m, z = v[2] / m;
    return m * std::sqrt(x * x + y * y + z * z);
}

// Unit vector; the zero vector stays zero.
inline Vec3 unit(const Vec3& v) {
    const double n = norm(v);
    if (n == 0.0) return {0.0, 0.0, 0.0};
    return {v[0] / n, v[1] / n, v[2] / n};
}

// m * v, each row summed left to right.
inline Vec3 mxv(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// transpose(m) * v
inline Vec3 mtxv(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[1][0] * v[1] + m[2][0] * v[2], m[0][1] * v[0] + m[1][1] * v[1] + m[2][1] * v[2],
            m[0][2] * v[0] + m[1][2] * v[1] + m[2][2] * v[2]};
}

inline Mat3 mxm(const Mat3& a, const Mat3& b) {
    Mat3 c{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    return c;
}

inline Mat3 transpose(const Mat3& m) {
    return {Vec3{m[0][0], m[1][0], m[2][0]}, Vec3{m[0][1], m[1][1], m[2][1]}, Vec3{m[0][2], m[1][2], m[2][2]}};
}

inline Mat3 identity() { return {Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}}; }

// Frame rotation by angle about coordinate axis 1, 2 or 3: the matrix that expresses a vector in
// axes turned by +angle.
inline Mat3 frame_rotation(double angle, int axis) {
    const double c = std::cos(angle), s = std::sin(angle);
    switch (axis) {
        case 1: return {Vec3{1, 0, 0}, Vec3{0, c, s}, Vec3{0, -s, c}};
        case 2: return {Vec3{c, 0, -s}, Vec3{0, 1, 0}, Vec3{s, 0, c}};
        default: return {Vec3{c, s, 0}, Vec3{-s, c, 0}, Vec3{0, 0, 1}};
    }
}

}  // namespace toolkit
