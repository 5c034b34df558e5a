#pragma once
// A test fixture that paints windows into one whole frame on a headless graphics device: the
// world (skins, images, owner) is made after the device and goes before the run-state reset,
// which the device outlives; paint() renders the sprite batch's queue as a frame's overlay pass.
#include "game/RunState.h"
#include "platform/GraphicsDevice.h"
#include "platform/OverlayRenderer.h"
#include "support/PaintQueue.h"

#include <gtest/gtest.h>

#include <memory>

namespace Morva::Test {

template <class World> class WindowFrameTest : public ::testing::Test {
public:
    // The queued draw calls painted over black, read back.
    Platform::Image paint() { return paintQueue(*renderer, device->frame()); }

protected:
    void SetUp() override {
        Platform::GraphicsOptions options;
        options.headless = true;
        device = Platform::GraphicsDevice::create(options);
        ASSERT_NE(device, nullptr);
        world = std::make_unique<World>();
        renderer = std::make_unique<Platform::OverlayRenderer>();
    }
    void TearDown() override {
        renderer.reset();
        world.reset();
        Game::resetRunState();
        device.reset();
    }

    std::unique_ptr<Platform::GraphicsDevice> device;
    std::unique_ptr<World> world;
    std::unique_ptr<Platform::OverlayRenderer> renderer;
};

} // namespace Morva::Test
