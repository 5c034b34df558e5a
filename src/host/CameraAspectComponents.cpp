/*
 * Fits the camera on the component's object to the screen once, in start. Both components take the
 * size from screenOf and the camera from cameraOf; the first cuts the viewport to the design
 * aspect, the second picks the orthographic size. A missing camera or size is logged and leaves
 * the camera as it was.
 */
#include "host/CameraAspectComponents.h"

#include "host/HostResolution.h"
#include "platform/Camera.h"
#include "platform/Log.h"

#include <cmath>
#include <string>

namespace Morva::Common {

using Platform::Camera;
using Platform::Log;

namespace {

std::optional<ScreenSize> screenOf(const std::optional<ScreenSize>& given) {
    ScreenSize s;
    if (given) {
        s = *given;
    } else if (Engine::HostDisplay* display = Engine::HostResolution::display()) {
        s = {display->screenWidth(), display->screenHeight()};
    }
    // Also catches the 0 x 0 that remains with neither a given size nor a display, so the callers'
    // divisions by the size cannot meet a zero.
    if (s.width <= 0 || s.height <= 0) return std::nullopt;
    return s;
}

// Two decimals, halves to even.
float round2(float v) {
    return static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0);
}

Camera* cameraOf(Platform::Component& component, const char* what) {
    auto* camera = component.object()->getComponent<Camera>();
    if (!camera) Log::error(std::string(what) + ": no camera on \"" + component.object()->name() + "\"");
    return camera;
}

} // namespace

void CameraAspectComponents::start() {
    Camera* camera = cameraOf(*this, "CameraAspectComponents");
    const auto screenSize = screenOf(screen_);
    if (!screenSize) Log::error("CameraAspectComponents: no screen size");
    if (camera && screenSize && _sizeW > 0) {
        // Height over width: 1136 / 640 = 1.775. A 1920 x 1080 screen has 0.5625, so w = 0.317 and
        // the rect starts at 0.34 with width 0.32.
        const float design = _sizeH / _sizeW;
        const float screen = static_cast<float>(screenSize->height) / static_cast<float>(screenSize->width);
        if (design > screen) {
            const float w = screen / design;
            camera->setRect({round2((1 - w) * 0.5f), 0, round2(w), 1});
        } else if (design < screen) {
            const float h = design / screen;
            camera->setRect({0, round2((1 - h) * 0.5f), 1, round2(h)});
        }
    }
    // Kept last, as the removal may end this object's life; it runs after a failure too.
    object()->removeComponent(this);
}

void CameraAspectComponents2::start() {
    Camera* camera = cameraOf(*this, "CameraAspectComponents2");
    const auto screenSize = screenOf(screen_);
    if (!screenSize) Log::error("CameraAspectComponents2: no screen size");
    if (!camera || !screenSize) return;
    camera->setOrthographicSize(DefaultOrthographicSize);
    const float w = static_cast<float>(screenSize->width);
    const float h = static_cast<float>(screenSize->height);
    if (w / h < DesignRatioW / DesignRatioH) {
        camera->setBackgroundColor({0, 0, 0, 0.1f});
        // On a 1080 x 2400 screen this is 2400 / 1080 * 640 * 0.5 = 711.
        camera->setOrthographicSize(h / w * static_cast<float>(MaxDesignWidth) * 0.5f);
    }
}

} // namespace Morva::Common
