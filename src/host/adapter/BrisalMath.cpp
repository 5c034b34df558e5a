#include "host/adapter/BrisalMath.h"

#include "platform/Log.h"

#include <cmath>
#include <utility>

namespace BrisalMath {
namespace {
bool& singularWarned() {
    static bool warned = false;
    return warned;
}
} // namespace

float Vector3::length() const {
    return std::sqrt(x * x + y * y + z * z);
}

Matrix4 Matrix4::translate(float x, float y, float z) {
    Matrix4 r;
    r.m[12] = x;
    r.m[13] = y;
    r.m[14] = z;
    return r;
}

namespace {

// A rotation in the plane of two axes i and j: mii = mjj = cos r, mij = -sin r, mji = sin r.
// Sine and cosine are taken in double precision, then stored as floats.
Matrix4 planeRotation(float rad, int i, int j) {
    const float c = static_cast<float>(std::cos(static_cast<double>(rad)));
    const float s = static_cast<float>(std::sin(static_cast<double>(rad)));
    Matrix4 r;
    r.m[4 * i + i] = c;
    r.m[4 * i + j] = -s;
    r.m[4 * j + i] = s;
    r.m[4 * j + j] = c;
    return r;
}

} // namespace

Matrix4 Matrix4::rotateZ(float rad) {
    return planeRotation(rad, 0, 1);
}

// The y rotation's sine runs the other way round: m02 = sin r, m20 = -sin r.
Matrix4 Matrix4::rotateY(float rad) {
    return planeRotation(rad, 2, 0);
}

Matrix4 Matrix4::rotateX(float rad) {
    return planeRotation(rad, 1, 2);
}

Matrix4 operator*(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += b.m[4 * row + k] * a.m[4 * k + col];
            r.m[4 * row + col] = sum;
        }
    return r;
}

Vector4 operator*(const Matrix4& mtx, const Vector3& v) {
    const auto& m = mtx.m;
    return {v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
            v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14], v.x * m[3] + v.y * m[7] + v.z * m[11] + m[15]};
}

Vector4 operator*(const Matrix4& mtx, const Vector4& v) {
    const auto& m = mtx.m;
    return {v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
            v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
            v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
            v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]};
}

Matrix4 Matrix4::inverse(const Matrix4& v) {
    // The inverse does not depend on which of the two storage orders is read.
    auto inv = Morva::Platform::Mat4::fromColumnMajor(v.m.data()).inverse();
    if (!inv) {
        if (!std::exchange(singularWarned(), true))
            Morva::Platform::Log::warning("matrix: inverse of a singular matrix, identity used");
        return identity();
    }
    Matrix4 r;
    r.m = inv->m;
    return r;
}

void Matrix4::resetSingularWarning() {
    singularWarned() = false;
}

Matrix4 Matrix4::lookat(const Vector3& eye, const Vector3& target, const Vector3& upvec) {
    Vector3 z = Vector3::normalize(target - eye);
    Vector3 cross = Vector3::crossProduct(upvec, z);
    // Parallel (or zero) up vector: no side direction follows from it, so pick a fixed one.
    const float tolerance = 1e-6f * upvec.length();
    if (!(cross.length() > tolerance)) {
        cross = Vector3::crossProduct(Vector3(0, 0, 1), z);
        if (!(cross.length() > 1e-6f)) cross = Vector3::crossProduct(Vector3(0, 1, 0), z);
    }
    Vector3 x = Vector3::normalize(cross);
    Vector3 y = Vector3::crossProduct(z, x);
    Matrix4 r;
    r.m = {x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, eye.x, eye.y, eye.z, 1};
    return r;
}

Matrix4 Matrix4::perspectiveFOV(float fov, float asp, float znear, float zfar) {
    // The field of view goes through degrees and back, as the projection builder takes degrees.
    const float degrees = fov * (180.0f / 3.1415927f);
    const float radians = degrees * (3.1415927f / 180.0f);
    const float f = 1.0f / std::tan(radians / 2.0f);
    Matrix4 r;
    r.m.fill(0);
    r.m[0] = f / asp;
    r.m[5] = f;
    r.m[10] = (zfar + znear) / (znear - zfar);
    r.m[11] = -1;
    r.m[14] = 2.0f * zfar * znear / (znear - zfar);
    return r;
}

Matrix4 Matrix4::ortho(float l, float r, float t, float b, int n, int f) {
    const float fn = static_cast<float>(n), ff = static_cast<float>(f);
    Matrix4 o;
    o.m.fill(0);
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -2 / (ff - fn);
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    o.m[14] = -(ff + fn) / (ff - fn);
    o.m[15] = 1;
    return o;
}

} // namespace BrisalMath
