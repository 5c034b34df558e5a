#pragma once
// The adapter layer's math values. Points are row vectors multiplied from the left: (x, y, z, 1) * M,
// so the translation sits in m30, m31, m32. Element mRC is float number 4R + C of `m`, which is the
// host's column-by-column storage of the transposed matrix; Morva::Platform::Mat4::fromColumnMajor
// of `m.data()` gives the host the same transform for its column vectors.
//
// Vector4 and Rectangle are values here too; code that shares one object, or needs "none", holds
// them through a pointer. Every operator returns a new value and leaves its operands alone.
#include "platform/HostMath.h"

#include <array>
#include <limits>

namespace BrisalMath {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator*(Vector2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vector2 operator/(Vector2 o) const { return {x / o.x, y / o.y}; }
    constexpr Vector2 operator+(float f) const { return {x + f, y + f}; }
    constexpr Vector2 operator-(float f) const { return {x - f, y - f}; }
    constexpr Vector2 operator*(float f) const { return {x * f, y * f}; }
    constexpr Vector2 operator/(float f) const { return {x / f, y / f}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    constexpr explicit Vector3(float init) : x(init), y(init), z(init) {}

    // 0: x, 1: y, 2: z; any other index reads a quiet NaN.
    float operator[](int i) const {
        switch (i) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        default:
            return std::numeric_limits<float>::quiet_NaN();
        }
    }
    // Writes x, y or z for 0, 1, 2; any other index changes nothing.
    void set(int inIndex, float inValue) {
        switch (inIndex) {
        case 0:
            x = inValue;
            break;
        case 1:
            y = inValue;
            break;
        case 2:
            z = inValue;
            break;
        default:
            break;
        }
    }
    // `v[i] = f` goes through set, so a bad index writes nothing.
    class Element {
    public:
        Element(const Element&) = default;
        Element& operator=(float value) {
            v_.set(i_, value);
            return *this;
        }
        // `v[i] = w[j]` writes the value read from w, as any other float.
        Element& operator=(const Element& other) { return *this = static_cast<float>(other); }
        operator float() const { return static_cast<const Vector3&>(v_)[i_]; }

    private:
        friend struct Vector3;
        Element(Vector3& v, int i) : v_(v), i_(i) {}
        Vector3& v_;
        int i_;
    };
    Element operator[](int i) { return Element(*this, i); }

    constexpr Vector3 operator*(float f) const { return {x * f, y * f, z * f}; }
    constexpr Vector3 operator/(float f) const { return {x / f, y / f, z / f}; }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }

    static constexpr Vector3 crossProduct(Vector3 v1, Vector3 v2) {
        return {v1.y * v2.z - v1.z * v2.y, v1.z * v2.x - v1.x * v2.z, v1.x * v2.y - v1.y * v2.x};
    }
    static constexpr float dotProduct(Vector3 v1, Vector3 v2) {
        return (v1.x * v2.x + v1.y * v2.y) + v1.z * v2.z;
    }
    float length() const;
    // The zero vector gives NaN in every component.
    static Vector3 normalize(Vector3 v) { return v / v.length(); }

    Morva::Platform::Vec3 getHostVector3() const { return {x, y, z}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    constexpr explicit Vector4(float init) : x(init), y(init), z(init), w(init) {}

    constexpr Vector3 getXYZ() const { return {x, y, z}; }
    constexpr Vector4 operator*(float f) const { return {x * f, y * f, z * f, w * f}; }
    constexpr Vector4 operator/(float f) const { return {x / f, y / f, z / f, w / f}; }
    constexpr Vector4 operator*(const Vector4& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
    constexpr Vector4 operator+(const Vector4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(const Vector4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
};

struct Rectangle {
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rectangle() = default;
    constexpr Rectangle(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}

    constexpr float Left() const { return x; }
    constexpr float Top() const { return y; }
    constexpr float Right() const { return x + width; }
    constexpr float Bottom() const { return y + height; }
};

struct Matrix4 {
    // Element mRC is m[4R + C]; identity unless built otherwise.
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    float m00() const { return m[0]; }
    float m01() const { return m[1]; }
    float m02() const { return m[2]; }
    float m03() const { return m[3]; }
    float m10() const { return m[4]; }
    float m11() const { return m[5]; }
    float m12() const { return m[6]; }
    float m13() const { return m[7]; }
    float m20() const { return m[8]; }
    float m21() const { return m[9]; }
    float m22() const { return m[10]; }
    float m23() const { return m[11]; }
    float m30() const { return m[12]; }
    float m31() const { return m[13]; }
    float m32() const { return m[14]; }
    float m33() const { return m[15]; }

    static Matrix4 identity() { return {}; }
    static Matrix4 translate(float x, float y, float z);
    // Radians; sine and cosine in double precision, stored as floats. The row vector (1, 0, 0) turned
    // by rotateZ(r) is (cos r, -sin r, 0).
    static Matrix4 rotateZ(float r);
    static Matrix4 rotateY(float r);
    static Matrix4 rotateX(float r);

    // Transforms by b first, then by a.
    friend Matrix4 operator*(const Matrix4& a, const Matrix4& b);
    // (x, y, z, 1) * M, w not divided out.
    friend Vector4 operator*(const Matrix4& mtx, const Vector3& vec);
    // (x, y, z, w) * M.
    friend Vector4 operator*(const Matrix4& mtx, const Vector4& vec);

    // The translation with x and y negated, (-m30, -m31, m32), as host positions are placed.
    Vector3 translation() const { return {-m[12], -m[13], m[14]}; }

    // A singular (or non-finite) matrix has no inverse: identity is returned. A warning is logged
    // the first time only (a degenerate camera pose would repeat it every frame), until the run
    // state is reset.
    static Matrix4 inverse(const Matrix4& v);
    static void resetSingularWarning();
    // The placement of an object at eye facing target; callers invert it to get a view. An up vector
    // parallel to the viewing direction is replaced by (0, 0, 1), or (0, 1, 0) when that is parallel too.
    static Matrix4 lookat(const Vector3& eye, const Vector3& target, const Vector3& upvec);
    // OpenGL-style perspective projection, vertical field of view in radians; m33 is 0.
    static Matrix4 perspectiveFOV(float fov, float asp, float znear, float zfar);
    // OpenGL-style orthographic projection.
    static Matrix4 ortho(float l, float r, float t, float b, int n, int f);
};

} // namespace BrisalMath
