#pragma once
// Components that fit the camera on their object to a portrait design size. The screen size is
// the host display's unless one is given at construction. Both do nothing (logged) without a
// camera on the object or a screen size.
#include "platform/SceneObject.h"

#include <optional>

namespace Morva::Common {

struct ScreenSize {
    int width = 0, height = 0;
};

// Letterboxes or pillarboxes the camera's viewport to the design aspect when it starts, then
// removes itself.
class CameraAspectComponents : public Platform::Component {
public:
    explicit CameraAspectComponents(std::optional<ScreenSize> screen = std::nullopt) : screen_(screen) {}

    void start() override;

    float _sizeH = 1136;
    float _sizeW = 640;

private:
    std::optional<ScreenSize> screen_;
};

// Sets the orthographic size when it starts; on screens narrower than the design ratio it widens
// the view to keep the design width and clears to a faint black.
class CameraAspectComponents2 : public Platform::Component {
public:
    explicit CameraAspectComponents2(std::optional<ScreenSize> screen = std::nullopt) : screen_(screen) {}

    void start() override;

    int MaxDesignHeight = 1136;
    int MaxDesignWidth = 640;
    float DesignRatioW = 9;
    float DesignRatioH = 16;
    float DefaultOrthographicSize = 5;

private:
    std::optional<ScreenSize> screen_;
};

} // namespace Morva::Common
