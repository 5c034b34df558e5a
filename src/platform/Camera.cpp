/*
 * Builds a camera's projection and view matrices on each call from its settings and its object's
 * place, unless a matrix was set by hand, and copies the settings for a clone.
 */
#include "platform/Camera.h"

#include <cmath>
#include <numbers>

namespace Morva::Platform {

Mat4 Camera::projectionMatrix(float aspect) const {
    if (projection_) return *projection_;
    if (aspect <= 0) aspect = 1;
    Mat4 p;
    p.m.fill(0);
    float n = near_, f = far_;
    if (orthographic_) {
        float h = orthographicSize_, w = h * aspect;
        p.at(0, 0) = 1 / w;
        p.at(1, 1) = 1 / h;
        p.at(2, 2) = -2 / (f - n);
        p.at(2, 3) = -(f + n) / (f - n);
        p.at(3, 3) = 1;
        return p;
    }
    // The angle is halved and turned into radians: 60 degrees gives 1 / tan(30) = 1.73. After
    // division by w the near plane lands at depth -1 and the far one at 1.
    float t = 1 / std::tan(fieldOfView_ * std::numbers::pi_v<float> / 360.0f);
    p.at(0, 0) = t / aspect;
    p.at(1, 1) = t;
    p.at(2, 2) = -(f + n) / (f - n);
    p.at(2, 3) = -2 * f * n / (f - n);
    p.at(3, 2) = -1;
    return p;
}

Mat4 Camera::worldToCameraMatrix() const {
    if (view_) return *view_;
    if (!object()) return Mat4::identity();
    Mat4 place = Mat4::trs(object()->position(), object()->rotation(), Vec3::one());
    Mat4 inv = place.inverse().value_or(Mat4::identity());
    // The flip comes after the inverse, because it turns the camera's own z axis, not the world's.
    return Mat4::scaling({1, 1, -1}) * inv;
}

std::unique_ptr<Component> Camera::clone() const {
    // A field added to Camera must be copied here too, or clones get its default.
    auto c = std::make_unique<Camera>();
    c->rect_ = rect_;
    c->fieldOfView_ = fieldOfView_;
    c->orthographicSize_ = orthographicSize_;
    c->backgroundColor_ = backgroundColor_;
    c->orthographic_ = orthographic_;
    c->near_ = near_;
    c->far_ = far_;
    c->clear_ = clear_;
    c->depth_ = depth_;
    c->enabled = enabled;
    c->targetTexture = targetTexture;
    c->projection_ = projection_;
    c->view_ = view_;
    return c;
}

} // namespace Morva::Platform
