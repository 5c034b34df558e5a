#pragma once
// A camera on a scene object: the part of the screen it draws into, its projection (perspective
// with a field of view, or orthographic with a size), clip planes, the colour it clears to and
// optionally a render target to draw into instead of the frame. It looks along its object's +z
// with +y up; the 3D pass (Renderer3D) draws with it.
#include "platform/DrawTypes.h"
#include "platform/HostMath.h"
#include "platform/SceneObject.h"

#include <memory>
#include <optional>

namespace Morva::Platform {

class RenderTarget;

class Camera : public Component {
public:
    // The viewport in fractions of the screen (0..1), origin at the bottom-left; the whole screen
    // by default.
    const RectF& rect() const { return rect_; }
    void setRect(RectF rect) { rect_ = rect; }

    // The vertical field of view in degrees when the camera projects in perspective.
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }

    // Half the height of the view in world units when the camera projects orthographically.
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float size) { orthographicSize_ = size; }

    const Color& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(Color color) { backgroundColor_ = color; }

    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool on) { orthographic_ = on; }
    float nearClip() const { return near_; }
    float farClip() const { return far_; }
    void setClipPlanes(float nearClip, float farClip) {
        near_ = nearClip;
        far_ = farClip;
    }

    // What is cleared before drawing: colour and depth, depth only, or nothing.
    enum class Clear { SolidColor, Depth, Nothing };
    Clear clearFlags() const { return clear_; }
    void setClearFlags(Clear clear) { clear_ = clear; }

    // Cameras draw lowest depth first.
    float depth() const { return depth_; }
    void setDepth(float depth) { depth_ = depth; }
    bool enabled = true;

    // Draws into this target instead of the frame (null: the frame).
    std::shared_ptr<RenderTarget> targetTexture;

    // The OpenGL clip-space projection for a viewport of `aspect` (width / height): from the
    // field of view or orthographic size and the clip planes, unless one was set.
    Mat4 projectionMatrix(float aspect) const;
    void setProjectionMatrix(const Mat4& projection) { projection_ = projection; }
    void resetProjectionMatrix() { projection_.reset(); }
    // From world space into the camera's OpenGL view space (looking down −z): the inverse of the
    // object's place (scale left out) with z flipped. Identity without an object.
    Mat4 worldToCameraMatrix() const;
    void setWorldToCameraMatrix(const Mat4& view) { view_ = view; }
    void resetWorldToCameraMatrix() { view_.reset(); }

    std::unique_ptr<Component> clone() const override;

private:
    RectF rect_{0, 0, 1, 1};
    float fieldOfView_ = 60;
    float orthographicSize_ = 5;
    Color backgroundColor_{0, 0, 0, 1};
    bool orthographic_ = false;
    float near_ = 0.3f, far_ = 1000;
    Clear clear_ = Clear::SolidColor;
    float depth_ = 0;
    std::optional<Mat4> projection_, view_;
};

} // namespace Morva::Platform
