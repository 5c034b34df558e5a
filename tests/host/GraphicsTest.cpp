// The 2D drawing service: image ids shared by path, draw calls queued in canvas units, and the
// sprite batch's mapping of the queue onto the output.
#include "host/Graphics.h"
#include "host/RunState.h"
#include "host/adapter/Font.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Texture.h"

#include "../data/PackagedFolder.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "platform/Image.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <numbers>
#include <string>
#include <variant>

namespace Morva::Engine {
namespace {

using BrisalGfx::ColorValue;
using BrisalGfx::SpriteBatch;
using Platform::OverlayQueue;
using Platform::QuadCall;
using Platform::RectF;
using Platform::TextCall;

const QuadCall& quad(const Platform::OverlayCall& call) {
    return std::get<QuadCall>(call);
}
const TextCall& text(const Platform::OverlayCall& call) {
    return std::get<TextCall>(call);
}

TEST(SpriteBatchTest, MovesTheQueueIntoTheOutputMappedFromTheCanvasAndEmptiesIt) {
    SpriteBatch batch;
    BrisalGfx::Font font(std::string(), 16, 1024, 1024);

    struct Case {
        int width, height;
        float scale, offsetX, offsetY;
    };
    for (Case c : {Case{1920, 1080, 2, 0, 0}, Case{2400, 1080, 2, 240, 0}, Case{960, 1080, 1, 0, 270}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        batch.drawRect(100, 50, 20, 10, 90, 1, 0, 0, 1, 1, 5);
        batch.drawText(font, "Hi", 10, 20, 1, 1, 1, 1, 1.5f, 1);
        OverlayQueue out;
        SpriteBatch::DrawAll(out, c.width, c.height, [](OverlayQueue& q) { q.drawRect({0, 0, 1, 1}, {}); });
        ASSERT_EQ(out.size(), 3u);
        // What the entry object paints first stays under the game's drawing.
        EXPECT_EQ(quad(out.calls()[0]).destination, (RectF{0, 0, 1, 1}));
        const QuadCall& rect = quad(out.calls()[1]);
        EXPECT_EQ(rect.destination,
                  (RectF{100 * c.scale + c.offsetX, 50 * c.scale + c.offsetY, 20 * c.scale, 10 * c.scale}));
        EXPECT_FLOAT_EQ(rect.rotation, std::numbers::pi_v<float> / 2);
        EXPECT_FLOAT_EQ(rect.pivot.x, 110 * c.scale + c.offsetX);
        EXPECT_FLOAT_EQ(rect.pivot.y, 55 * c.scale + c.offsetY);
        const TextCall& label = text(out.calls()[2]);
        EXPECT_FLOAT_EQ(label.position.x, 10 * c.scale + c.offsetX);
        EXPECT_FLOAT_EQ(label.position.y, 20 * c.scale + c.offsetY);
        EXPECT_FLOAT_EQ(label.pixelSize, std::trunc(24 * c.scale));
        EXPECT_TRUE(SpriteBatch::drawCalls().empty());
    }
    // A frame with nothing queued adds nothing.
    OverlayQueue out;
    SpriteBatch::DrawAll(out, 1920, 1080);
    EXPECT_TRUE(out.empty());
    Host::resetRunState();
}

class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        game.add("res/a.png", png(100, 40));
        game.add("res/b.png", png(256, 128));
        game.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nF\tres/a.png\tres/\nF\tres/b.png\tres/\n");
        Graphics::Initialize("", false, false);
    }
    void TearDown() override { Host::resetRunState(); }

    static std::string png(int w, int h) {
        auto bytes = Platform::Image(w, h, {255, 255, 255, 255}).encodePng();
        return {bytes.begin(), bytes.end()};
    }
    static const std::vector<Platform::OverlayCall>& queued() { return SpriteBatch::drawCalls(); }

    Morva::Test::PackagedFolder game;
};

TEST_F(GraphicsTest, ImagesAreSharedByPathAndUnloadedWithTheirLastReference) {
    const int a = Graphics::LoadImage("res/a.png", 10, 20);
    EXPECT_EQ(a, 1);
    // Another spelling of the same packaged file shares the entry, and its grid is ignored.
    EXPECT_EQ(Graphics::LoadImageDiv("assets\\resources\\RES\\a.png", 3, 3), a);
    EXPECT_EQ(Graphics::GetRefCount(a), 2);
    EXPECT_EQ(Graphics::GetImageWidth(a), 100);
    EXPECT_EQ(Graphics::GetImageHeight(a), 40);
    EXPECT_EQ(Graphics::GetDivWidth(a), 10);
    EXPECT_EQ(BrisalGfx::Texture::refCount("assets/resources/res/a.png"), 1);

    Graphics::UnloadImage(a);
    EXPECT_EQ(Graphics::GetImageWidth(a), 100);
    Graphics::UnloadImage(a);
    EXPECT_EQ(Graphics::GetImageWidth(a), INT_MAX);
    EXPECT_EQ(Graphics::GetDivHeight(a), 0);
    EXPECT_EQ(BrisalGfx::Texture::refCount("assets/resources/res/a.png"), 0);
    // Ids are not handed out twice.
    EXPECT_EQ(Graphics::LoadImage("res/a.png", 0, 0), 2);

    // Division by 3, by 0 and by -1.
    const int b = Graphics::LoadImageDiv("res/b.png", 3, 0);
    EXPECT_EQ(Graphics::GetDivWidth(b), 85);
    EXPECT_EQ(Graphics::GetDivHeight(b), 0);
    Graphics::UnloadImage(b);
    const int b2 = Graphics::LoadImageDiv("res/b.png", -1, 4);
    EXPECT_EQ(Graphics::GetDivWidth(b2), -256);
    EXPECT_EQ(Graphics::GetDivHeight(b2), 32);
}

TEST_F(GraphicsTest, AMissingImageIsLoggedAndStandsInAsOnePixel) {
    Platform::LogCapture log;
    const int id = Graphics::LoadImage("res/missing.png", 0, 0);
    EXPECT_TRUE(log.contains("Texture data res/missing is not found."))
        << (log.messages().empty() ? "" : log.messages()[0]);
    EXPECT_EQ(Graphics::GetImageWidth(id), 1);
    EXPECT_EQ(Graphics::GetImageHeight(id), 1);
}

TEST_F(GraphicsTest, AnIdNotInTheTableDrawsNothing) {
    Graphics::DrawImage(7, 0, 0, 0);
    Graphics::DrawImage(7, 0, 0, ColorValue{1, 2, 3, 4}, 0);
    Graphics::DrawImage(7, BrisalMath::Rectangle(0, 0, 5, 5), BrisalMath::Rectangle(0, 0, 5, 5), 0);
    Graphics::DrawChipImage(7, 0, 0, 1, 1, 0);
    Graphics::DrawChipImage(7, 0, 0, 8, 8, 1, 1, 255, 255, 255, 255, 30.0f, 0);
    EXPECT_TRUE(queued().empty());
}

TEST_F(GraphicsTest, ImagesAndChipsMapTheirSourceIntoTopDownTextureCoordinates) {
    const int b = Graphics::LoadImage("res/b.png", 32, 16);
    Graphics::SetViewport(10, 20, 300, 200);
    Graphics::DrawImage(b, 5, 6, BrisalMath::Rectangle(64, 32, 128, 64), ColorValue{255, 0, 0, 255}, 3);
    Graphics::DrawChipImage(b, 0, 0, 64, 32, 2, 1, 255, 255, 255, 255, 45.0f, 0);
    ASSERT_EQ(queued().size(), 2u);

    const QuadCall& image = quad(queued()[0]);
    EXPECT_EQ(image.destination, (RectF{15, 26, 128, 64}));
    EXPECT_EQ(image.source, (RectF{0.25f, 0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(image.color, (Platform::Color{1, 0, 0, 1}));

    // A turned chip is inset by one texel of the width on both axes.
    const QuadCall& chip = quad(queued()[1]);
    EXPECT_EQ(chip.destination, (RectF{10, 20, 64, 32}));
    const float e = 1.0f / 256;
    EXPECT_FLOAT_EQ(chip.source.x, 64.0f / 256 + e);
    EXPECT_FLOAT_EQ(chip.source.y, 16.0f / 128 + e);
    EXPECT_FLOAT_EQ(chip.source.right(), 96.0f / 256 - e);
    EXPECT_FLOAT_EQ(chip.source.bottom(), 32.0f / 128 - e);
}

TEST_F(GraphicsTest, DrawRectIsFourOnePixelStrips) {
    Graphics::DrawRect(10, 20, 30, 40, 255, 255, 255, 255, 0);
    Graphics::DrawRect(0, 0, 1, 5, 255, 255, 255, 255, 0);
    ASSERT_EQ(queued().size(), 8u);
    const RectF expected[8] = {{10, 20, 1, 40},
                               {11, 20, 28, 1},
                               {39, 20, 1, 40},
                               {11, 59, 28, 1},
                               // One pixel wide: both sides on one column, top and bottom of width -1.
                               {0, 0, 1, 5},
                               {1, 0, -1, 1},
                               {0, 0, 1, 5},
                               {1, 4, -1, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(quad(queued()[i]).destination, expected[i]) << i;
        EXPECT_EQ(quad(queued()[i]).texture, nullptr);
    }
}

TEST_F(GraphicsTest, OutlinedTextDrawsEightShadedCopiesBeforeTheText) {
    auto font = Graphics::createFont(16);
    Graphics::DrawString(font, "", {0, 0}, ColorValue{255, 255, 255, 255}, 0);
    EXPECT_TRUE(queued().empty());

    Graphics::DrawString(font, "A", {10.7f, 20.2f}, ColorValue{255, 255, 255, 255}, 0);
    Graphics::DrawString(font, "B", {0, 0}, ColorValue{0, 0, 0, 255}, 0);
    ASSERT_EQ(queued().size(), 18u);
    // White text: black copies, full alpha orthogonally and a quarter diagonally.
    EXPECT_EQ(text(queued()[0]).position, (Platform::PointF{9, 19}));
    EXPECT_EQ(text(queued()[0]).color, (Platform::Color{0, 0, 0, 0.25f}));
    EXPECT_EQ(text(queued()[1]).color, (Platform::Color{0, 0, 0, 1}));
    EXPECT_EQ(text(queued()[8]).position, (Platform::PointF{10, 20}));
    EXPECT_EQ(text(queued()[8]).color, (Platform::Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(text(queued()[8]).pixelSize, 16);
    // Black text: white copies.
    EXPECT_EQ(text(queued()[9]).color, (Platform::Color{0.25f, 0.25f, 0.25f, 0.25f}));
    EXPECT_EQ(text(queued()[10]).color, (Platform::Color{1, 1, 1, 1}));

    EXPECT_EQ(Graphics::MeasureString(font, "").x, 0);
    EXPECT_GT(Graphics::MeasureString(font, "Now Loading ...").x, 0);
}

} // namespace
} // namespace Morva::Engine
