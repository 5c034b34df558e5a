#pragma once
// A headless drawing device for frame tests: the queued 2D draw calls painted into the device's
// frame and read back, as a frame's overlay pass does. Declare it before whatever draws (so that
// it is destroyed last); on destruction it resets the process-wide state, then drops the device.
#include "game/RunState.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/OverlayRenderer.h"
#include "platform/RenderTarget.h"

#include <memory>

namespace Morva::Test {

struct HeadlessFrame {
    HeadlessFrame() {
        Platform::GraphicsOptions options;
        options.headless = true;
        device = Platform::GraphicsDevice::create(options);
        if (device) renderer = std::make_unique<Platform::OverlayRenderer>();
    }
    ~HeadlessFrame() {
        renderer.reset();
        Game::resetRunState();
        device.reset();
    }
    HeadlessFrame(const HeadlessFrame&) = delete;
    HeadlessFrame& operator=(const HeadlessFrame&) = delete;

    // False when no headless device could be made.
    explicit operator bool() const { return device != nullptr; }

    // The queued calls (which it empties) painted over black.
    Platform::Image paint() {
        Platform::RenderTarget& target = device->frame();
        target.bind();
        target.clear(0, 0, 0, 1);
        Platform::OverlayQueue queue;
        BrisalGfx::SpriteBatch::DrawAll(queue, target.width(), target.height());
        renderer->draw(queue, target);
        return target.readPixels();
    }

    std::unique_ptr<Platform::GraphicsDevice> device;
    std::unique_ptr<Platform::OverlayRenderer> renderer;
};

} // namespace Morva::Test
