// Whole frames of 2D drawing, painted headless: a small scene queued through the drawing service
// and compared with its committed image, and the cut at the content area on a very wide output.
//
// MORVA_UPDATE_GOLDEN=1 writes the committed image anew instead of comparing with it
// (support/GoldenFrame.h).
#include "game/RunState.h"
#include "host/Graphics.h"
#include "host/adapter/SpriteBatch.h"

#include "../data/PackagedFolder.h"
#include "data/CatalogDirs.h"
#include "data/resource/Sprite.h"
#include "field/MapScene.h"
#include "host/SpriteManager.h"
#include "support/SceneWorld.h"
#include "data/FileUtil.h"
#include "platform/GraphicsDevice.h"
#include "platform/Image.h"
#include "platform/OverlayRenderer.h"
#include "platform/RenderTarget.h"

#include "support/GoldenFrame.h"
#include "support/PaintQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Morva::Engine {
namespace {

using BrisalGfx::ColorValue;
using Platform::Image;
using Platform::Rgba8;

const std::string kGolden = std::string(MORVA_SOURCE_DIR) + "/tests/host/golden/drawing_scene.png";

std::string png(const Image& image) {
    auto bytes = image.encodePng();
    return {bytes.begin(), bytes.end()};
}

// A 64 x 64 picture: a diagonal colour ramp with a white frame.
Image picture() {
    Image image(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool frame = x < 2 || y < 2 || x > 61 || y > 61;
            image.setPixel(
                x, y,
                frame ? Rgba8{255, 255, 255, 255}
                      : Rgba8{std::uint8_t(x * 4), std::uint8_t(y * 4), std::uint8_t(255 - x * 2), 255});
        }
    return image;
}

// A sheet of 4 x 2 cells of 16 x 16 pixels, each of its own colour with a dark dot in its
// top-left corner, so that a flipped or shifted cell shows.
Image chipSheet() {
    const Rgba8 colours[8] = {{230, 60, 60, 255},  {60, 200, 60, 255},  {60, 90, 230, 255},
                              {230, 210, 50, 255}, {200, 60, 200, 255}, {50, 200, 210, 255},
                              {240, 140, 40, 255}, {150, 150, 150, 255}};
    Image image(64, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const int cell = (y / 16) * 4 + x / 16;
            const bool dot = x % 16 < 4 && y % 16 < 4;
            image.setPixel(x, y, dot ? Rgba8{20, 20, 20, 255} : colours[cell]);
        }
    return image;
}

class DrawingFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::GraphicsOptions options;
        options.headless = true;
        device = Platform::GraphicsDevice::create(options);
        ASSERT_NE(device, nullptr);
        game.add("res/picture.png", png(picture()));
        game.add("res/chips.png", png(chipSheet()));
        game.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nF\tres/picture.png\tres/\nF\tres/chips.png\tres/\n");
        Graphics::Initialize("", false, false);
        renderer = std::make_unique<Platform::OverlayRenderer>();
    }
    void TearDown() override {
        renderer.reset();
        Game::resetRunState();
        device.reset();
    }

    // Paints the queue into a target of that size, as the overlay pass of a frame does.
    Image paint(Platform::RenderTarget& target) { return Morva::Test::paintQueue(*renderer, target); }

    Morva::Test::PackagedFolder game;
    std::unique_ptr<Platform::GraphicsDevice> device;
    std::unique_ptr<Platform::OverlayRenderer> renderer;
};

TEST_F(DrawingFrameTest, ATitleLikeSceneMatchesItsCommittedImage) {
    ASSERT_NE(device, nullptr);
    const int picture = Graphics::LoadImage("res/picture.png", 0, 0);
    const int chips = Graphics::LoadImageDiv("res/chips.png", 4, 2);

    Graphics::DrawFillRect(0, 0, 960, 540, 40, 48, 72, 255, 0);
    Graphics::DrawFillRect(40, 380, 880, 120, 0, 0, 0, 160, 0);
    Graphics::DrawRect(40, 380, 880, 120, 255, 255, 255, 255, 0);
    // The whole image, a stretched part of it, and a tinted copy.
    Graphics::DrawImage(picture, 60, 40, 0);
    Graphics::DrawImage(picture, BrisalMath::Rectangle(150, 40, 128, 64),
                        BrisalMath::Rectangle(16, 16, 32, 16), 0);
    Graphics::DrawImage(picture, 300, 40, ColorValue{255, 128, 128, 200}, 0);
    // Cells of the sheet: plain, tinted and scaled, turned, and two cells wide.
    Graphics::DrawChipImage(chips, 420, 40, 1, 0, 0);
    Graphics::DrawChipImage(chips, 450, 40, 48, 48, 2, 1, 255, 255, 255, 180, 0);
    Graphics::DrawChipImage(chips, 520, 40, 48, 48, 3, 0, 255, 255, 255, 255, 30.0f, 0);
    Graphics::DrawChipImage(chips, 600, 40, 64, 32, 0, 1, 255, 255, 255, 255, 0.0f, 0, 2, 1);
    // Outlined Japanese and Latin text, bright and dark, through the main font and a sized one.
    Graphics::DrawString(0, "こんにちは、世界。冒険を始めよう", {60, 400}, ColorValue{255, 255, 255, 255}, 0);
    Graphics::DrawString(Graphics::createFont(32), "ゲームを始める", {60, 440},
                         ColorValue{255, 230, 120, 255}, 0);
    Graphics::DrawString(0, "Morva 2D", {700, 450}, ColorValue{0, 0, 0, 255}, 0);
    Graphics::DrawStringSoloColor(0, "Now Loading ...", {760, 150}, ColorValue{200, 220, 255, 255}, 0);
    // An event picture, zoomed to 150 %, centred in the empty right half.
    Morva::Test::SceneWorld world;
    auto record = std::make_unique<Common::Resource::Sprite>();
    record->setPath(".\\res\\picture.png");
    const Common::Guid pictureGuid = record->guId;
    world.catalog.addItem(std::move(record), Common::Catalog::ALWAYS);
    MapScene field(&world.game);
    field.spManager->ShowPicture(0, pictureGuid, 150, ColorValue{255, 255, 255, 255}, 0, 780, 260, true);
    field.spManager->Draw(0, SpriteManager::SYSTEM_SPRITE_INDEX);

    const Image frame = paint(device->frame());
    ASSERT_EQ(frame.width(), 960);

    MORVA_EXPECT_GOLDEN_FRAME(frame, kGolden, "drawing_scene");
}

TEST_F(DrawingFrameTest, ContentBeyondTheBarsIsCutOnAVeryWideScreen) {
    ASSERT_NE(device, nullptr);
    // 3:1 is wider than the bars reach: a strip at each edge is left to what lies beyond.
    auto target = Platform::RenderTarget::create(3000, 1000);
    ASSERT_NE(target, nullptr);
    Graphics::DrawFillRect(-700, 100, 2360, 50, 255, 0, 0, 255, 0);
    Graphics::DrawFillRect(400, 300, 100, 100, 0, 255, 0, 255, 0);
    const Image frame = paint(*target);
    const float scale = BrisalGfx::SpriteBatch::calcScale(), left = BrisalGfx::SpriteBatch::offsetX();
    ASSERT_GT(left - 256 * scale, 10) << "the bars would cover the edges";
    const int y = int(125 * scale);
    EXPECT_EQ(frame.pixel(2, y), (Rgba8{0, 0, 0, 255})) << "left of the left bar";
    EXPECT_EQ(frame.pixel(int(left - 100 * scale), y), (Rgba8{0, 0, 0, 255})) << "under the left bar";
    EXPECT_EQ(frame.pixel(int(left + 10), y), (Rgba8{255, 0, 0, 255})) << "inside the content area";
    EXPECT_EQ(frame.pixel(2997, y), (Rgba8{0, 0, 0, 255})) << "right of the right bar";
    EXPECT_EQ(frame.pixel(int(left + 450 * scale), int(350 * scale)), (Rgba8{0, 255, 0, 255}));
}

} // namespace
} // namespace Morva::Engine
