#pragma once
// A camera's settings on a scene object: the part of the screen it draws into, its field of
// view, its orthographic size and the colour it clears to. Nothing draws with it yet; the
// components that fit a camera to the screen and the render targets set it.
#include "platform/DrawTypes.h"
#include "platform/SceneObject.h"

namespace Morva::Platform {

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

private:
    RectF rect_{0, 0, 1, 1};
    float fieldOfView_ = 60;
    float orthographicSize_ = 5;
    Color backgroundColor_{0, 0, 0, 1};
};

} // namespace Morva::Platform
