/*
 * Implements the quaternion and matrix operations by converting to GLM's double types, computing
 * there and rounding back to float. Rotations are built from angleAxis(), with fromToRotation() as
 * the fallback of lookRotation(). Degenerate input, such as a zero axis or a zero quaternion,
 * yields the identity rotation, while a matrix that cannot be inverted yields no value.
 */
#include "platform/HostMath.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <algorithm>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/mat4x4.hpp>

namespace Morva::Platform {
namespace {

// The transforms are worked in double precision and stored back as floats.
glm::dvec3 toGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}
Vec3 fromGlm(const glm::dvec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}
// GLM's constructor takes w first; the Quat initialiser below takes it last.
glm::dquat toGlm(Quat q) {
    return glm::dquat(q.w, q.x, q.y, q.z);
}
Quat fromGlm(const glm::dquat& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}
glm::dmat4 toGlm(const Mat4& m) {
    return glm::dmat4(glm::make_mat4(m.m.data())); // both column by column
}
Mat4 fromGlm(const glm::dmat4& g) {
    Mat4 r;
    const double* p = glm::value_ptr(g);
    for (size_t i = 0; i < 16; ++i)
        r.m[i] = static_cast<float>(p[i]);
    return r;
}

float wrapDegrees(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    float f = static_cast<float>(d);
    // The rounding to float can reach 360: -1e-9 becomes 359.999999999, which rounds to 360 and is
    // returned as 0.
    return f >= 360.0f ? 0.0f : f;
}

} // namespace

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 a = axis.normalized();
    if (a == Vec3::zero()) return identity();
    return fromGlm(glm::angleAxis(glm::radians(static_cast<double>(degrees)), toGlm(a)));
}

// The rightmost factor acts first: z, then x, then y. eulerAngles() must take the rotation apart
// in this same order.
Quat Quat::euler(Vec3 d) {
    return angleAxis(d.y, Vec3::up()) * angleAxis(d.x, Vec3::right()) * angleAxis(d.z, Vec3::forward());
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = from.normalized(), b = to.normalized();
    if (a == Vec3::zero() || b == Vec3::zero()) return identity();
    float d = Vec3::dot(a, b);
    if (d >= 1.0f - 1e-7f) return identity();
    if (d <= -1.0f + 1e-7f) {
        // Opposite directions: half a turn about an axis perpendicular to `from`, the same one on
        // every run (about x-cross-from, or y-cross-from when from lies along x).
        Vec3 axis = Vec3::cross(Vec3::right(), a);
        // For from = (1, 0, 0) the first cross product is zero, and the second gives (0, 0, -1).
        if (axis.length() < 1e-6f) axis = Vec3::cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    return fromGlm(glm::normalize(glm::rotation(toGlm(a), toGlm(b))));
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f == Vec3::zero()) return identity();
    float rl = Vec3::cross(up, f).length();
    // The length of the cross product grows with that of up, so the limit is scaled by it and the
    // test depends on the angle alone. An up that is zero or parallel to f gives no right axis and
    // takes this path too.
    if (!(rl > 1e-6f * std::max(up.length(), 1e-30f))) return fromToRotation(Vec3::forward(), f);
    // Columns right = up x forward, up' = forward x right, forward: the +z-forward (left-handed) look.
    return fromGlm(glm::normalize(glm::quatLookAtLH(toGlm(f), toGlm(up))));
}

Quat Quat::operator*(Quat o) const {
    return fromGlm(toGlm(*this) * toGlm(o));
}

Quat Quat::inverse() const {
    const glm::dquat q = toGlm(*this);
    // A zero quaternion would divide by zero; NaN also fails this test and gives the identity.
    return glm::dot(q, q) > 0 ? fromGlm(glm::inverse(q)) : identity();
}

Quat Quat::normalized() const {
    const glm::dquat q = toGlm(*this);
    return glm::dot(q, q) > 0 ? fromGlm(glm::normalize(q)) : identity();
}

Vec3 Quat::operator*(Vec3 v) const {
    return fromGlm(toGlm(*this) * toGlm(v));
}

Vec3 Quat::eulerAngles() const {
    const glm::dmat4 r = glm::mat4_cast(glm::normalize(toGlm(*this)));
    // r[column][row]; the rotation is R = Ry * Rx * Rz, so sin x = -r(1, 2).
    const double sx = std::clamp(-r[2][1], -1.0, 1.0);
    double ax, ay, az;
    // The limit lies at about 89.97 degrees of x, beyond which y and z can no longer be told apart
    // reliably.
    if (std::abs(sx) < 0.9999999) {
        glm::extractEulerAngleYXZ(r, ay, ax, az);
    } else {
        // Looking straight up or down: z and y turn about the same axis; put it all in y.
        ax = std::asin(sx);
        az = 0;
        // At x = 90 this yields y minus z: angles (90, 50, 20) come back as (90, 30, 0), the same
        // rotation.
        ay = std::atan2(-r[0][2], r[0][0]);
    }
    return {wrapDegrees(glm::degrees(ax)), wrapDegrees(glm::degrees(ay)), wrapDegrees(glm::degrees(az))};
}

Mat4 Mat4::fromColumnMajor(const float* sixteen) {
    Mat4 r;
    std::copy(sixteen, sixteen + 16, r.m.begin());
    return r;
}

Mat4 Mat4::translation(Vec3 t) {
    return fromGlm(glm::translate(glm::dmat4(1.0), toGlm(t)));
}

Mat4 Mat4::scaling(Vec3 s) {
    return fromGlm(glm::scale(glm::dmat4(1.0), toGlm(s)));
}

Mat4 Mat4::rotation(Quat q) {
    // The first normalisation turns a zero quaternion into the identity; the second removes the
    // float rounding error in double.
    return fromGlm(glm::mat4_cast(glm::normalize(toGlm(q.normalized()))));
}

Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
    const glm::dmat4 rotated = glm::mat4_cast(glm::normalize(toGlm(q.normalized())));
    // Scale acts first, then rotation, then translation: (1, 0, 0) scaled by 2, turned 90 degrees
    // about y and moved by (5, 0, 0) ends at (5, 0, -2).
    return fromGlm(glm::translate(glm::dmat4(1.0), toGlm(t)) * rotated *
                   glm::scale(glm::dmat4(1.0), toGlm(s)));
}

Mat4 Mat4::operator*(const Mat4& o) const {
    return fromGlm(toGlm(*this) * toGlm(o));
}

Vec3 Mat4::transformPoint(Vec3 p) const {
    const glm::dvec4 r = toGlm(*this) * glm::dvec4(toGlm(p), 1.0);
    const float w = static_cast<float>(r.w);
    // Only a projective matrix gives a w other than 1; at w = 0 the undivided coordinates are
    // returned.
    if (w != 1.0f && w != 0.0f) return fromGlm(glm::dvec3(r) / r.w);
    return fromGlm(glm::dvec3(r));
}

Vec3 Mat4::transformDirection(Vec3 d) const {
    // The 3x3 part drops the translation but keeps the scale, so the result need not have unit
    // length.
    return fromGlm(glm::dmat3(toGlm(*this)) * toGlm(d));
}

std::optional<Mat4> Mat4::inverse() const {
    const glm::dmat4 a = toGlm(*this);
    const double det = glm::determinant(a);
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    Mat4 r = fromGlm(glm::inverse(a));
    // An inverse can exist in double yet overflow float: a scale of 1e-39 inverts to 1e39, above
    // the float limit of about 3.4e38.
    for (float f : r.m)
        if (!std::isfinite(f)) return std::nullopt;
    return r;
}

} // namespace Morva::Platform
