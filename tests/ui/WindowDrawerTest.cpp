// The nine-slice skin drawer, asserted on the queued quads: where each piece lands and which part
// of the 64 x 64 skin (16-pixel edges) it takes.
#include "WindowWorld.h"

#include "ui/GaugeDrawer.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Engine::WindowDrawer;
using Platform::RectF;

struct Piece {
    RectF dest, src;
};

std::vector<Piece> drawn(float w = 64, float h = 64) {
    std::vector<Piece> out;
    for (const Platform::QuadCall& q : queuedQuads())
        out.push_back({q.destination, pixels(q.source, w, h)});
    return out;
}

class WindowDrawerTest : public ::testing::Test {
protected:
    WindowWorld world;
};

TEST_F(WindowDrawerTest, StretchedSkinDrawsCornersThenEdgesAndCentre) {
    WindowDrawer(&world.dark, world.darkId).Draw(Vector2(10.7f, 20.2f), Vector2(100, 80));
    const std::vector<Piece> expected = {
        {{10, 20, 16, 16}, {0, 0, 16, 16}},   {{94, 20, 16, 16}, {48, 0, 16, 16}},
        {{10, 84, 16, 16}, {0, 48, 16, 16}},  {{94, 84, 16, 16}, {48, 48, 16, 16}},
        {{26, 20, 68, 16}, {16, 0, 32, 16}},  {{10, 36, 16, 48}, {0, 16, 16, 32}},
        {{26, 84, 68, 16}, {16, 48, 32, 16}}, {{94, 36, 16, 48}, {48, 16, 16, 32}},
        {{26, 36, 68, 48}, {16, 16, 32, 32}},
    };
    const std::vector<Piece> actual = drawn();
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(actual[i].dest, expected[i].dest);
        EXPECT_EQ(actual[i].src, expected[i].src);
    }
}

TEST_F(WindowDrawerTest, SmallWindowsHalveTheSkinAndNegativeSizesMirrorInPlace) {
    // 40 x 30 is smaller than the image both ways: each side takes half of the window.
    WindowDrawer(&world.dark, world.darkId).Draw(Vector2(0, 0), Vector2(40, 30));
    std::vector<Piece> pieces = drawn();
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[0].dest, (RectF{0, 0, 20, 15}));
    EXPECT_EQ(pieces[1].src, (RectF{44, 0, 20, 15}));
    EXPECT_EQ(pieces[8].dest.width, 0) << "no middle is left";
    WindowWorld::clearQueue();

    WindowDrawer(&world.dark, world.darkId).Draw(Vector2(0, 0), Vector2(-100, -80));
    pieces = drawn();
    ASSERT_EQ(pieces.size(), 9u);
    // The top-left piece still lands top-left, its source taken from the right and bottom.
    EXPECT_EQ(pieces[0].dest, (RectF{0, 0, 16, 16}));
    EXPECT_EQ(pieces[0].src, (RectF{16, 16, -16, -16}));
    for (const Piece& p : pieces) {
        EXPECT_GE(p.dest.width, 0);
        EXPECT_LT(p.src.width, 0);
        EXPECT_LT(p.src.height, 0);
    }
}

TEST_F(WindowDrawerTest, EdgeScaleWidensTheEdgesOnScreenOnly) {
    WindowDrawer(&world.dark, world.darkId)
        .Draw(Vector2(0, 0), Vector2(200, 100), Vector2(2, 2), {255, 0, 0, 255});
    const std::vector<Piece> pieces = drawn();
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[0].dest, (RectF{0, 0, 32, 32}));
    EXPECT_EQ(pieces[0].src, (RectF{0, 0, 16, 16}));
    EXPECT_EQ(pieces[8].dest, (RectF{32, 32, 136, 36}));
    EXPECT_EQ(queuedQuads()[0].color, (Platform::Color{1, 0, 0, 1}));
}

TEST_F(WindowDrawerTest, TiledSkinCutsItsLastTileAndNeverLoops) {
    // A middle of 70 pixels: tiles of 32, 32 and a cut 6, in two rows (32 and a cut 8).
    WindowDrawer(&world.tiled, world.tiledId).Draw(Vector2(0, 0), Vector2(102, 72));
    std::vector<Piece> pieces = drawn();
    std::vector<float> centreWidths;
    for (const Piece& p : pieces)
        if (p.dest.y >= 16 && p.dest.y < 56 && p.dest.x >= 16 && p.dest.x < 86)
            centreWidths.push_back(p.dest.width);
    EXPECT_EQ(centreWidths, (std::vector<float>{32, 32, 32, 32, 6, 6}));
    const Piece& last = pieces.back();
    EXPECT_EQ(last.dest, (RectF{80, 48, 6, 8}));
    EXPECT_EQ(last.src, (RectF{16, 16, 6, 8})) << "a cut tile is cut, not scaled";
    WindowWorld::clearQueue();

    // No middle width: the corners only.
    WindowDrawer(&world.tiled, world.tiledId).Draw(Vector2(0, 0), Vector2(32, 100));
    EXPECT_EQ(drawn().size(), 4u);
    WindowWorld::clearQueue();

    // A skin whose image has no middle to tile (16 + 16 edges on 32 pixels) is stretched.
    WindowDrawer(&world.tight, world.tightId).Draw(Vector2(0, 0), Vector2(300, 200));
    pieces = drawn(32, 32);
    ASSERT_EQ(pieces.size(), 9u);
    EXPECT_EQ(pieces[8].dest, (RectF{16, 16, 268, 168}));
}

TEST_F(WindowDrawerTest, WithoutASkinOrImageNothingIsDrawnAndPaddingsAreZero) {
    const WindowDrawer none;
    none.Draw(Vector2(0, 0), Vector2(100, 100));
    EXPECT_EQ(none.paddingLeft() + none.paddingRight() + none.paddingTop() + none.paddingBottom(), 0);
    WindowDrawer(&world.dark, 12345).Draw(Vector2(0, 0), Vector2(100, 100));
    EXPECT_TRUE(queuedQuads().empty());
}

TEST_F(WindowDrawerTest, GaugeFillsFromTheLeftWithTheFullSkinOnlyAtOneHundredPercent) {
    using O = Engine::GaugeDrawer::GaugeOrientetion;
    // The full-gauge skin is the 32-pixel one, so its pieces are taken from a smaller image.
    const Engine::GaugeDrawer gauge(WindowDrawer(&world.dark, world.darkId),
                                    WindowDrawer(&world.light, world.lightId),
                                    WindowDrawer(&world.tight, world.tightId));
    for (float parcent : {1.0f, 0.99f}) {
        SCOPED_TRACE(parcent);
        WindowWorld::clearQueue();
        gauge.Draw(Vector2(10, 10), Vector2(200, 40), parcent, O::HorizonalRightToLeft);
        const std::vector<Platform::QuadCall> quads = queuedQuads();
        ASSERT_EQ(quads.size(), 18u);
        const Platform::QuadCall& filledTopRight = quads[10];
        EXPECT_EQ(filledTopRight.destination.x, 10 + int(200 * parcent) - 16) << "it grows from the left";
        EXPECT_FLOAT_EQ(filledTopRight.source.x, parcent >= 1 ? 0.5f : 0.75f);
    }
    const Vector2 size = Engine::GaugeDrawer::GetDrawSize(Vector2(200, 40), 0.25f, O::VerticalDownToUp);
    EXPECT_EQ(size.x, 200);
    EXPECT_EQ(size.y, 10);
}

} // namespace
} // namespace Morva::Test
