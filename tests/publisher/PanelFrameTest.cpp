// The recommended-games panel painted headless over a stand-in game frame and compared with its
// committed image: two tiles shown, the countdown at 3, the close button allowed.
//
// MORVA_UPDATE_GOLDEN=1 writes the committed image anew instead of comparing with it
// (support/GoldenFrame.h).
#include "PublisherFixture.h"

#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/Overlay.h"
#include "platform/OverlayRenderer.h"
#include "platform/RenderTarget.h"
#include "platform/SceneManager.h"
#include "publisher/PortalSettings.h"
#include "publisher/SimpleWebview.h"
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::Color;
using Morva::Platform::Image;
using Morva::Platform::Rgba8;

// Built from the source directory, so the test finds the image whatever directory it is started
// in.
const std::string kGolden = std::string(MORVA_SOURCE_DIR) + "/tests/publisher/golden/promotion_panel.png";

// A banner of w x h: diagonal bands of two colours.
std::shared_ptr<Image> banner(int w, int h, Rgba8 a, Rgba8 b) {
    auto image = std::make_shared<Image>(w, h);
    // A band is 40 pixels wide along a row: x + y from 0 to 39 gives b, 40 to 79 gives a, and so
    // on. The top left corner is therefore b.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image->setPixel(x, y, ((x + y) / 40) % 2 ? a : b);
    return image;
}

TEST_F(PublisherTest, ThePromotionPanelMatchesItsCommittedImage) {
    Morva::Platform::GraphicsOptions options;
    options.headless = true;
    auto device = Morva::Platform::GraphicsDevice::create(options);
    ASSERT_NE(device, nullptr);
    {
        // The panel and its tiles are put together by hand, so the picture depends on no portal,
        // download or elapsed time.
        auto* panel = Morva::Platform::SceneManager::main().createObject("panel")->addComponent<SimpleWebview>();
        auto* contents = panel->object()->createChild("ItemContents");
        const std::pair<Rgba8, Rgba8> colours[] = {{{40, 90, 200, 255}, {60, 140, 230, 255}},
                                                   {{220, 120, 30, 255}, {240, 170, 60, 255}}};
        for (const auto& [a, b] : colours) {
            auto* tile = contents->createChild("[WebBtn]")->addComponent<PViewButton>();
            tile->SetWebData(banner(400, 75, a, b), "https://games.example/");
            // Set directly, as the tile has not gone through the loading that would otherwise lead
            // up to this state.
            tile->IsClickable = true;
            panel->viewButtons.push_back(tile);
        }
        panel->isClickable = true;
        // Until this is set the panel counts as loading and draws nothing.
        panel->createDialog = true;
        // Skips the opening fade, which update() would otherwise advance from frame to frame.
        panel->canvasAlpha = 1;
        panel->CountDownText = "3";

        Morva::Platform::OverlayQueue queue;
        // The game behind: a sky and a field.
        queue.drawRect({0, 0, 960, 300}, Color::fromBytes(90, 150, 210));
        queue.drawRect({0, 300, 960, 240}, Color::fromBytes(70, 140, 60));
        // At 960 x 540 the scale is 540 / 540 = 1 with no bars, so canvas units and pixels
        // coincide.
        SimpleWebview::draw(queue, CanvasView::letterboxed(960, 540));

        Morva::Platform::OverlayRenderer renderer;
        device->frame().bind();
        // Clears to opaque black, so no pixel of the compared frame depends on what the target
        // held before.
        device->frame().clear(0, 0, 0, 1);
        renderer.draw(queue, device->frame());
        const Image frame = device->frame().readPixels();
        MORVA_EXPECT_GOLDEN_FRAME(frame, kGolden, "promotion_panel");
    }
    // The renderer is gone with its block, while the device lives on until the test body ends.
    resetLayer();
}

TEST_F(PublisherTest, ThePanelsDrawingFollowsTheLetterbox) {
    // Width alone would allow a scale of 2, height only 800 / 540 = 1.4815, and the smaller one
    // wins. The canvas is then about 1422 pixels wide, leaving a bar of about 249 on each side.
    const CanvasView wide = CanvasView::letterboxed(1920, 800);
    EXPECT_FLOAT_EQ(wide.scale, 800.0f / 540);
    EXPECT_FLOAT_EQ(wide.offsetY, 0);
    EXPECT_FLOAT_EQ(wide.offsetX, (1920 - 960 * wide.scale) / 2);

    auto* panel = Morva::Platform::SceneManager::main().createObject("panel")->addComponent<SimpleWebview>();
    Morva::Platform::OverlayQueue queue;
    SimpleWebview::draw(queue, wide);
    EXPECT_TRUE(queue.empty()) << "a panel still loading draws nothing";
    // Stands in for the portal's answer; the update after it moves the fade to one half in a tenth
    // of a second.
    panel->createDialog = true;
    panel->update(0.1f);
    EXPECT_FLOAT_EQ(panel->canvasAlpha, 0.5f);
    SimpleWebview::draw(queue, wide);
    ASSERT_FALSE(queue.empty());
    // The first call is painted lowest. std::get throws if it is not a quad, which fails the test
    // as well.
    const auto& backdrop = std::get<Morva::Platform::QuadCall>(queue.calls().front());
    EXPECT_FLOAT_EQ(backdrop.destination.x, wide.offsetX);
    // The backdrop covers the letterboxed canvas only and leaves the side bars alone.
    EXPECT_FLOAT_EQ(backdrop.destination.width, 960 * wide.scale);
    EXPECT_FLOAT_EQ(backdrop.color.a, 0.3f);
}

} // namespace
} // namespace com::varnok::playforge::testing
