// The 2D drawing service: image ids shared by path, and the draw calls its drawing operations
// queue in canvas units.
#include "host/Graphics.h"
#include "game/RunState.h"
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

using BrisalGfx::Color;
using BrisalGfx::ColorValue;
using BrisalGfx::SpriteBatch;
using Platform::RectF;
using DrawCall = SpriteBatch::DrawCall;

// Each test starts with two white images, a.png of 100 x 40 and b.png of 256 x 128. Nothing is
// painted: the tests read the calls that Graphics leaves in the sprite batch. TearDown resets the
// run state, so ids and queued calls start afresh, which the fixed ids and counts below depend on.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The files are added before the folder is mounted, and the file table is filled before
        // Graphics starts. A path such as res/a.png is then looked up under assets/resources/.
        game.add("res/a.png", png(100, 40));
        game.add("res/b.png", png(256, 128));
        game.mount();
        Common::CatalogDirs::sResourceDir = "assets/resources/";
        Common::FileUtil::initializeFromText("D\tres\nF\tres/a.png\tres/\nF\tres/b.png\tres/\n");
        Graphics::Initialize("", false, false);
    }
    void TearDown() override { Game::resetRunState(); }

    // The string is built from a byte range, not from a C string, so the zero bytes inside a PNG
    // are kept.
    static std::string png(int w, int h) {
        auto bytes = Platform::Image(w, h, {255, 255, 255, 255}).encodePng();
        return {bytes.begin(), bytes.end()};
    }
    // Each call looks at the batch's list anew, so it also shows the draws queued since the last
    // look.
    static const std::vector<DrawCall>& queued() { return SpriteBatch::drawCalls(); }

    Morva::Test::PackagedFolder game;
};

TEST_F(GraphicsTest, ImagesAreSharedByPathAndUnloadedWithTheirLastReference) {
    // LoadImage takes the size of a cell in pixels, here 10 x 20, while LoadImageDiv takes the
    // number of cells across and down.
    const int a = Graphics::LoadImage("res/a.png", 10, 20);
    EXPECT_EQ(a, 1);
    // Another spelling of the same packaged file shares the entry, and its division is ignored.
    EXPECT_EQ(Graphics::LoadImageDiv("assets\\resources\\RES\\a.png", 3, 3), a);
    EXPECT_EQ(Graphics::GetRefCount(a), 2);
    EXPECT_EQ(Graphics::GetImageWidth(a), 100);
    EXPECT_EQ(Graphics::GetImageHeight(a), 40);
    // The cell width is still the 10 of the first load; the second load's division would have made
    // it 100 / 3 = 33.
    EXPECT_EQ(Graphics::GetDivWidth(a), 10);
    // Two references to the image id hold a single reference to the texture below it.
    EXPECT_EQ(BrisalGfx::Texture::refCount("assets/resources/res/a.png"), 1);

    // The first unload lowers the count from 2 to 1 and the image stays usable. The second removes
    // the entry and gives back the texture.
    Graphics::UnloadImage(a);
    EXPECT_EQ(Graphics::GetImageWidth(a), 100);
    Graphics::UnloadImage(a);
    // For an id no longer in the table the image width is INT_MAX but the cell height is 0, so
    // callers can't test both sizes in the same way.
    EXPECT_EQ(Graphics::GetImageWidth(a), INT_MAX);
    EXPECT_EQ(Graphics::GetDivHeight(a), 0);
    EXPECT_FALSE(Graphics::getTexturePath(a).has_value());
    EXPECT_EQ(BrisalGfx::Texture::refCount("assets/resources/res/a.png"), 0);
    // Ids are not handed out twice.
    EXPECT_EQ(Graphics::LoadImage("res/a.png", 0, 0), 2);

    // Division by 3 (100 / 3 and 128 / 3), by 0 and by -1.
    Graphics::UnloadImage(2);
    const int div = Graphics::LoadImageDiv("res/a.png", 3, 0);
    // Cell sizes use whole-number division: 100 / 3 gives 33, and the pixel left over belongs to
    // no cell. A count of 0 gives a cell size of 0 instead of dividing by zero.
    EXPECT_EQ(Graphics::GetDivWidth(div), 33);
    EXPECT_EQ(Graphics::GetDivHeight(div), 0);
    const int b = Graphics::LoadImageDiv("res/b.png", -1, 3);
    // A negative count is not rejected: 256 / -1 gives -256. The height is 128 / 3 = 42.
    EXPECT_EQ(Graphics::GetDivWidth(b), -256);
    EXPECT_EQ(Graphics::GetDivHeight(b), 42);
    EXPECT_EQ(Graphics::getTextureColorBuffer(b)->size(), 256u * 128u);

    // An image read from a stream gets an id of its own, shared with nobody.
    const int streamed = Graphics::LoadImage(*Graphics::getFileStream("res/b.png"), 0, 0);
    EXPECT_NE(streamed, b);
    EXPECT_EQ(Graphics::GetImageWidth(streamed), 256);
    // Loading by path still finds b, so the streamed copy of the same file did not replace its
    // entry.
    EXPECT_EQ(Graphics::LoadImage("res/b.png", 0, 0), b);
    EXPECT_FALSE(Graphics::getFileStream("res/none.png").has_value());
}

TEST_F(GraphicsTest, AMissingImageIsLoggedAndStandsInAsOnePixel) {
    // The capture has to exist before the load, because the message is logged during it. The
    // message names the path without its extension.
    Platform::LogCapture log;
    const int id = Graphics::LoadImage("res/missing.png", 0, 0);
    EXPECT_TRUE(log.contains("Texture data res/missing is not found."))
        << (log.messages().empty() ? "" : log.messages()[0]);
    // The id of a missing file is a real entry of 1 x 1 pixels, unlike an id outside the table,
    // whose width is INT_MAX.
    EXPECT_EQ(Graphics::GetImageWidth(id), 1);
    EXPECT_EQ(Graphics::GetImageHeight(id), 1);
}

TEST_F(GraphicsTest, AnIdNotInTheTableDrawsNothing) {
    // No image is loaded in this test, so id 7 is unknown. Every form of the call is tried: whole,
    // tinted, stretched, plain cell and turned cell. Each must leave the queue empty, not queue a
    // rectangle without a texture.
    Graphics::DrawImage(7, 0, 0, 0);
    Graphics::DrawImage(7, 0, 0, ColorValue{1, 2, 3, 4}, 0);
    Graphics::DrawImage(7, BrisalMath::Rectangle(0, 0, 5, 5), BrisalMath::Rectangle(0, 0, 5, 5), 0);
    Graphics::DrawChipImage(7, 0, 0, 1, 1, 0);
    Graphics::DrawChipImage(7, 0, 0, 8, 8, 1, 1, 255, 255, 255, 255, 30.0f, 0);
    EXPECT_TRUE(queued().empty());
}

TEST_F(GraphicsTest, ImagesAndChipsQueueTheirRectanglesAndFlippedSources) {
    // Cells of 32 x 16 divide the image into 8 columns and 8 rows.
    const int b = Graphics::LoadImage("res/b.png", 32, 16); // 256 x 128
    Graphics::DrawImage(b, 1, 2, 9);
    Graphics::DrawImage(b, 5, 6, BrisalMath::Rectangle(64, 32, 128, 64), ColorValue{255, 0, 0, 255}, 3);
    Graphics::DrawImage(b, BrisalMath::Rectangle(0, 0, 10, 20), BrisalMath::Rectangle(0, 0, 128, 128), 0);
    // Cell (2, 1) starts at pixel (64, 16). That gives u = 64 / 256 = 0.25 and a top-down v from
    // 0.125 to 0.25, stored as 1 - 0.25 = 0.75 with a height of 0.125.
    Graphics::DrawChipImage(b, 0, 0, 2, 1, 0);
    Graphics::DrawChipImage(b, 100, 50, 33, 17, 1, 2, 0, 51, 255, 255, 0);
    Graphics::DrawChipImage(b, 0, 0, 64, 32, 2, 1, 255, 255, 255, 255, 45.0f, 0);
    // The last two arguments span 2 x 3 cells: 64 / 256 = 0.25 wide and 48 / 128 = 0.375 high. The
    // source is inset here too, although the angle is 0, because this form of the call insets at
    // any angle tested.
    Graphics::DrawChipImage(b, 0, 0, 64, 32, 2, 1, 255, 255, 255, 255, 0.0f, 0, 2, 3);
    // The loop below indexes all seven entries, so a wrong count must end the test here.
    ASSERT_EQ(queued().size(), 7u);

    // Source rectangles reach the queue with v running up from the bottom row: a top-down
    // (u0, v0)-(u1, v1) is stored as (u0, 1 - v1, u1 - u0, v1 - v0).
    struct Expected {
        RectF dest, src;
        Color col;
        float rot;
    };
    // Each edge moves inwards by e, so the origin gains e and the size loses 2e. On the v axis,
    // with 128 rows, e is half a texel.
    const float e = 1.0f / 256; // the inset of turned chips: one texel of the width, on both axes
    const Expected expected[] = {
        {{1, 2, 256, 128}, {0, 0, 1, 1}, Color::White, 0},
        {{5, 6, 128, 64}, {0.25f, 0.25f, 0.5f, 0.5f}, {1, 0, 0, 1}, 0},
        {{0, 0, 10, 20}, {0, 0, 0.5f, 1}, Color::White, 0},
        {{0, 0, 32, 16}, {0.25f, 0.75f, 0.125f, 0.125f}, Color::White, 0},
        // A cell scaled to 33 x 17: its centre at (100 + 16, 50 + 8), shifted back by the halves.
        {{100, 50, 33, 17}, {0.125f, 0.625f, 0.125f, 0.125f}, {0, 0.2f, 1, 1}, 0},
        {{0, 0, 64, 32}, {0.25f + e, 0.75f + e, 0.125f - 2 * e, 0.125f - 2 * e}, Color::White, 45},
        {{0, 0, 64, 32}, {0.25f + e, 0.5f + e, 0.25f - 2 * e, 0.375f - 2 * e}, Color::White, 0},
    };
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const DrawCall& call = queued()[i];
        EXPECT_EQ(call.type, SpriteBatch::CallType::TEXTURE);
        EXPECT_EQ(call.dest, expected[i].dest);
        // Source coordinates come from divisions and from 1 - v, so they are compared with a
        // tolerance, while destinations are compared exactly.
        EXPECT_NEAR(call.src.x, expected[i].src.x, 1e-6);
        EXPECT_NEAR(call.src.y, expected[i].src.y, 1e-6);
        EXPECT_NEAR(call.src.width, expected[i].src.width, 1e-6);
        EXPECT_NEAR(call.src.height, expected[i].src.height, 1e-6);
        EXPECT_EQ(call.col, expected[i].col);
        EXPECT_EQ(call.rot, expected[i].rot);
    }
    // The first draw has the highest zOrder but is still entry 0: the queue keeps the order of the
    // calls.
    EXPECT_EQ(queued()[0].zOrder, 9);
}

TEST_F(GraphicsTest, TheDrawOffsetMovesEveryDrawButTheLineRectangle) {
    const int b = Graphics::LoadImage("res/b.png", 32, 16);
    // The first two arguments are added to later positions. The size is reported back but does not
    // scale or cut the queued rectangles.
    Graphics::SetViewport(10, 20, 300, 200);
    EXPECT_EQ(Graphics::ViewportWidth(), 300);
    EXPECT_EQ(Graphics::ViewportHeight(), 200);
    Graphics::DrawImage(b, 5, 6, 0);
    Graphics::DrawChipImage(b, 5, 6, 0, 0, 0);
    Graphics::DrawFillRect(5, 6, 7, 8, 255, 255, 255, 255, 0);
    Graphics::DrawLineRect(5, 6, 7, 8, 255, 255, 255, 255, 0);
    Graphics::DrawStringSoloColor(0, "x", {5.9f, -6.9f}, ColorValue{255, 255, 255, 255}, 0);
    // Five draws leave four entries, because DrawLineRect adds none to this list. Entry 3 is
    // therefore the text.
    ASSERT_EQ(queued().size(), 4u);
    EXPECT_EQ(queued()[0].dest.x, 15);
    EXPECT_EQ(queued()[1].dest, (RectF{15, 26, 32, 16}));
    EXPECT_EQ(queued()[2].dest, (RectF{15, 26, 7, 8}));
    // Each coordinate of a text's position is truncated before the offset is added.
    EXPECT_EQ(queued()[3].dest.x, 15);
    // The y value shows the order of the steps: -6.9 is cut to -6 and then 20 is added, giving 14.
    // Adding first would give 13.1 and so 13.
    EXPECT_EQ(queued()[3].dest.y, 14);

    // Restoring brings back the canvas width of 960 and a zero offset, so the next rectangle lands
    // exactly where it was asked for.
    Graphics::RestoreViewport();
    EXPECT_EQ(Graphics::ViewportWidth(), 960);
    Graphics::DrawFillRect(5, 6, 7, 8, 255, 255, 255, 255, 0);
    EXPECT_EQ(queued()[4].dest, (RectF{5, 6, 7, 8}));
}

TEST_F(GraphicsTest, DrawRectIsFourOnePixelStrips) {
    // The side strips take the full height of 40, and the top and bottom fit between them with 30
    // - 2 = 28 pixels. Each corner is thus covered once. The far edges lie at 10 + 30 - 1 = 39 and
    // 20 + 40 - 1 = 59.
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
        EXPECT_EQ(queued()[i].dest, expected[i]) << i;
        // A null texture marks a plain colour fill.
        EXPECT_EQ(queued()[i].tex, nullptr);
    }
}

TEST_F(GraphicsTest, OutlinedTextDrawsEightShadedCopiesBeforeTheText) {
    auto font = Graphics::createFont(16);
    // Empty text queues nothing in either form, not even outline copies.
    Graphics::DrawString(font, "", {0, 0}, ColorValue{255, 255, 255, 255}, 0);
    Graphics::DrawStringSoloColor(font, "", {0, 0}, ColorValue{255, 255, 255, 255}, 0);
    EXPECT_TRUE(queued().empty());

    struct Case {
        ColorValue color;
        float orthogonalShade, orthogonalAlpha; // the outline copies of weight 1
    };
    // With text alpha a of about 0.5, black text gets outline shade a x a, about 0.25, and outline
    // alpha a x a x a, about 0.13. At full alpha both are 1. Bright text keeps shade 0, and its
    // outline alpha falls in the same way.
    const float half = 128 / 255.0f;
    const Case cases[] = {
        {{255, 255, 255, 255}, 0, 1},                      // bright text: a black outline
        {{0, 0, 0, 255}, 1, 1},                            // black text: a light one
        {{0, 0, 0, 128}, half * half, half * half * half}, // the outline fades faster than the text
        {{200, 0, 0, 128}, 0, half * half * half},
    };
    // (dx, dy, weight) of the copies, in the order they are drawn.
    const struct {
        int dx, dy;
        float weight;
    } copies[8] = {{-1, -1, 0.25f}, {-1, 0, 1},     {-1, 1, 0.25f}, {0, -1, 1},
                   {0, 1, 1},       {1, -1, 0.25f}, {1, 0, 1},      {1, 1, 0.25f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.color.r) + "," + std::to_string(c.color.a));
        // The queue is emptied for each case, so the count of 9 belongs to this case alone. The
        // font stays usable across the reset.
        SpriteBatch::reset();
        Graphics::DrawString(font, "A", {10.7f, 20.2f}, c.color, 1.5f, 4);
        ASSERT_EQ(queued().size(), 9u);
        for (int i = 0; i < 8; ++i) {
            const DrawCall& copy = queued()[i];
            EXPECT_EQ(copy.dest.x, 10 + copies[i].dx) << i;
            EXPECT_EQ(copy.dest.y, 20 + copies[i].dy) << i;
            const Color& col = copy.style.textColor;
            // The weight scales both shade and alpha, so a diagonal copy for opaque black text has
            // 0.25 for each.
            EXPECT_FLOAT_EQ(col.r, c.orthogonalShade * copies[i].weight) << i;
            EXPECT_FLOAT_EQ(col.g, col.r);
            EXPECT_FLOAT_EQ(col.b, col.r);
            EXPECT_FLOAT_EQ(col.a, c.orthogonalAlpha * copies[i].weight) << i;
        }
        // The text itself comes ninth, after its outline, at the truncated position and in the
        // colour asked for.
        const DrawCall& last = queued()[8];
        EXPECT_EQ(last.dest.x, 10);
        EXPECT_EQ(last.dest.y, 20);
        EXPECT_EQ(last.style.textColor,
                  (Color{c.color.r / 255.0f, c.color.g / 255.0f, c.color.b / 255.0f, c.color.a / 255.0f}));
        for (const DrawCall& call : queued()) {
            EXPECT_EQ(call.text, "A");
            EXPECT_EQ(call.style.fontSize, 24) << "16 at scale 1.5";
            EXPECT_EQ(call.zOrder, 4);
        }
    }

    // Through a font id the main font, of size 24, is used.
    SpriteBatch::reset();
    Graphics::DrawStringSoloColor(7, "B", {0, 0}, ColorValue{1, 2, 3, 255}, 0);
    // The solo colour form queues the text once, without the eight outline copies.
    ASSERT_EQ(queued().size(), 1u);
    EXPECT_EQ(queued()[0].style.fontSize, 24);

    EXPECT_EQ(Graphics::MeasureString(font, "").x, 0);
    // The exact width depends on the font's glyphs, so the test asks for no more than a positive
    // one.
    EXPECT_GT(Graphics::MeasureString(font, "Now Loading ...").x, 0);
}

} // namespace
} // namespace Morva::Engine
