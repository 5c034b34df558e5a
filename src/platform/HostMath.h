#pragma once
// The host engine's own math for transforms: column vectors, +y up, +z forward, angles in degrees.
// A point p is transformed by a matrix M as M * p, so M * N applies N first.
#include <array>
#include <cmath>
#include <optional>

namespace Morva::Platform {

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Vec3 operator/(float f) const { return {x / f, y / f, z / f}; }
    constexpr bool operator==(const Vec3&) const = default;

    static constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static constexpr Vec3 cross(Vec3 a, Vec3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    float length() const { return std::sqrt(dot(*this, *this)); }
    // The zero vector stays zero rather than turning into NaN.
    Vec3 normalized() const {
        float len = length();
        return len > 0 ? *this / len : zero();
    }
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {}; }
    // A turn of `degrees` about `axis` (need not be unit length; a zero axis gives identity).
    static Quat angleAxis(float degrees, Vec3 axis);
    // The host's Euler convention: about z first, then x, then y (q = qy * qx * qz), in degrees.
    static Quat euler(Vec3 degrees);
    static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
    // The rotation that turns +z onto `forward` and +y as near as possible onto `up`. A zero forward
    // gives identity; an up parallel to forward gives the shortest turn from +z onto forward.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    // The shortest rotation turning direction `from` onto direction `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);

    // Euler angles of the host convention, each in [0, 360).
    Vec3 eulerAngles() const;

    // This turn after o.
    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;
    // The zero quaternion gives identity for both.
    Quat inverse() const;
    Quat normalized() const;
    constexpr bool operator==(const Quat&) const = default;
};

// 4x4 float matrix stored column by column: element (row r, column c) is m[4c + r].
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 identity() { return {}; }
    static Mat4 fromColumnMajor(const float* sixteen);
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(Quat q);
    // Translation * rotation * scale: scales first, then rotates, then moves.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);

    float at(int row, int column) const { return m[static_cast<size_t>(4 * column + row)]; }
    float& at(int row, int column) { return m[static_cast<size_t>(4 * column + row)]; }

    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;     // w = 1, divided out when the matrix is projective
    Vec3 transformDirection(Vec3 d) const; // w = 0
    // None when the matrix is singular.
    std::optional<Mat4> inverse() const;
    bool operator==(const Mat4&) const = default;
};

} // namespace Morva::Platform
