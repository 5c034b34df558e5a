// The event picture layer: pictures, faces, texts and rectangles in numbered slots, their timed
// moves, the order they are drawn in, and the saved states of the script slots.
#include "host/SpriteManager.h"

#include "GameHarness.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/adapter/SpriteBatch.h"
#include "support/PictureWorld.h"

#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>
#include <vector>

namespace Morva::Engine {
namespace {

using BrisalGfx::ColorValue;
using BrisalGfx::SpriteBatch;
using Platform::QuadCall;
using Platform::RectF;
using Platform::TextCall;
using SpriteState = Common::GameData::Sprite;
using Align = TextDrawer::HorizontalAlignment;

constexpr ColorValue WHITE{255, 255, 255, 255};

// Copies the quads out in queue order and leaves texts out. The queue is not emptied, so a test
// can call this repeatedly and must call clearQueue before it draws something new.
std::vector<QuadCall> quads() {
    std::vector<QuadCall> out;
    for (const auto& call : Morva::Test::queuedCalls())
        if (auto* q = std::get_if<QuadCall>(&call)) out.push_back(*q);
    return out;
}

// Selecting by colour lets a test find its own lines, provided it gives them a colour that no
// other queued text uses.
std::vector<TextCall> textsIn(ColorValue c) {
    return Morva::Test::queuedTextsIn(c);
}

// The area a quad covers, whichever way it is mirrored.
RectF covered(const QuadCall& q) {
    // A mirrored quad may have a negative width and start at its right edge: x 880 with width -200
    // covers the area from 680 to 880.
    const float x0 = std::min(q.destination.x, q.destination.x + q.destination.width);
    const float y0 = std::min(q.destination.y, q.destination.y + q.destination.height);
    return {x0, y0, std::abs(q.destination.width), std::abs(q.destination.height)};
}
// A quad is mirrored when exactly one of the two widths is negative. If both are, the flips cancel
// out.
bool mirroredX(const QuadCall& q) {
    return (q.destination.width < 0) != (q.source.width < 0);
}

// Gives each test a MapScene over a small picture world and works on that scene's own sprite
// manager.
class SpriteManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes one Update worth exactly one frame of a move, so the tests can count updates as
        // frames.
        GameMain::setElapsedTime(1.0f / 60);
        scene = std::make_unique<MapScene>(&w.game);
    }
    SpriteManager& sp() { return *scene->spManager; }
    // A flush into a throwaway queue is what empties the batch, so the next drawing is seen alone.
    void clearQueue() {
        Platform::OverlayQueue sink;
        SpriteBatch::DrawAll(sink);
    }
    // Valid only for a slot that holds a picture or face: the cast is unchecked, and an empty slot
    // gives a null pointer.
    int imageOf(int slot) { return static_cast<SpriteManager::PictureSprite*>(sp().get(slot))->imgId; }

    // Declared before the scene, so it is destroyed after it. The scene is built with a pointer to
    // this world's game.
    Morva::Test::PictureWorld w;
    std::unique_ptr<MapScene> scene;
};

TEST_F(SpriteManagerTest, PicturesAreScaledAboutTheirCentreAndTinted) {
    const Common::Guid pic = w.picture->guId; // 200 x 100
    struct Case {
        const char* name;
        void (*show)(SpriteManager&, const Common::Guid&);
        RectF area;
        bool mirrored;
    };
    // The 200x100 picture at 50 percent is 100x50. Corner-based at (100, 100), its unscaled centre
    // is (200, 150), so the area starts at (150, 125). Centre-based, it starts at (100 - 50, 100 -
    // 25) = (50, 75). The two-zoom form is also placed by its centre, and its negative x zoom
    // mirrors the picture: 780 - 200/2 = 680 and 272 - 150/2 = 197.
    const Case cases[] = {
        {"corner-based grows about the unscaled centre",
         [](SpriteManager& s, const Common::Guid& g) { s.ShowPicture(5, g, 50, WHITE, 0, 100, 100, false); },
         {150, 125, 100, 50},
         false},
        {"centre-based",
         [](SpriteManager& s, const Common::Guid& g) { s.ShowPicture(5, g, 50, WHITE, 0, 100, 100, true); },
         {50, 75, 100, 50},
         false},
        {"two zooms, the right speaker mirrored",
         [](SpriteManager& s, const Common::Guid& g) { s.ShowPicture(5, g, -100, 150, WHITE, 0, 780, 272); },
         {680, 197, 200, 150},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show(sp(), pic);
        sp().Draw(0, SpriteManager::MAX_SPRITE);
        const std::vector<QuadCall> drawn = quads();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(covered(drawn[0]), c.area);
        EXPECT_EQ(mirroredX(drawn[0]), c.mirrored);
        EXPECT_EQ(std::abs(drawn[0].source.width), 1.0f) << "the whole image";
        clearQueue();
    }

    // Colour channels become fractions of 255, so an alpha of 51 is painted as 0.2.
    sp().ShowPicture(5, pic, 100, ColorValue{255, 0, 0, 51}, 0, 0, 0, true);
    sp().Draw(0, SpriteManager::MAX_SPRITE);
    EXPECT_EQ(quads().at(0).color, (Platform::Color{1, 0, 0, 0.2f}));
}

// A picture keeps its type as it is given, while a face turns a negative type into 0. When no
// image can be found, the slot still counts as visible and remembers the GUID, but its size is 0x0
// and drawing it queues nothing.
TEST_F(SpriteManagerTest, PicturesAndFacesLoadTheirImageAndAnythingElseHoldsTheSlotEmpty) {
    struct Case {
        const char* name;
        Common::Guid guid;
        int type;
        int width, height, option;
        bool image;
    };
    const Case cases[] = {
        {"picture, type kept", w.picture->guId, -2, 200, 100, -2, true},
        {"face, smile", w.face->guId, 1, 48, 40, 1, true},
        {"face, negative type is normal", w.face->guId, -2, 64, 64, 0, true},
        {"face, no expression above 3", w.face->guId, 4, 0, 0, 4, false},
        {"not an image resource", w.settings->guId, 0, 0, 0, 0, false},
        {"unknown GUID", Common::Guid::NewGuid(), 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sp().ShowPicture(3, c.guid, 100, WHITE, c.type, 10, 10, false);
        // Starting at -1 shows that a size of 0 was really written by GetSpSize.
        int width = -1, height = -1;
        sp().GetSpSize(3, width, height);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(sp().get(3)->option, c.option);
        EXPECT_EQ(sp().GetImageGuid(3), c.guid);
        EXPECT_TRUE(sp().isVisible(3)) << "the slot is held either way";
        EXPECT_EQ(imageOf(3) >= 0, c.image);
        sp().Draw(0, SpriteManager::MAX_SPRITE);
        EXPECT_EQ(quads().size(), c.image ? 1u : 0u);
        clearQueue();
    }
}

TEST_F(SpriteManagerTest, NewContentTakesTheOldPositionAndImagesAreGivenBackOnce) {
    sp().ShowPicture(5, w.picture->guId, 100, WHITE, 0, 0, 0, false);
    const int pic = imageOf(5);
    // After 15 of the 30 frames the picture stands halfway from (0, 0) to (100, 40), at (50, 20).
    sp().Move(5, 100, 30, WHITE, 100, 40);
    for (int i = 0; i < 15; ++i)
        sp().Update();
    ASSERT_TRUE(sp().isMoving(5));

    // The same image again: loaded before the old content lets go, so it stays loaded.
    sp().ShowPicture(5, w.picture->guId, 50, WHITE, 0, false);
    EXPECT_EQ(imageOf(5), pic);
    // A count of 1 means that the new content took its own reference and the old content gave its
    // one back.
    EXPECT_EQ(Graphics::GetRefCount(pic), 1);
    EXPECT_FALSE(sp().isMoving(5)) << "the move is not carried over";
    int x = 0, y = 0;
    ASSERT_TRUE(sp().GetPosition(5, x, y));
    // GetPosition adds half of the unscaled 200x100 size, although the picture is now shown at 50
    // percent.
    EXPECT_EQ(x, 50 + 100) << "the old content's current position, plus half the width";
    EXPECT_EQ(y, 20 + 50);

    sp().ShowPicture(6, w.picture->guId, 100, WHITE, 0, false);
    sp().ShowText(5, "words", 100, WHITE, Align::Left);
    EXPECT_EQ(Graphics::GetRefCount(pic), 1) << "slot 6 still holds it";
    // The text takes over the raw position, without the half width that GetPosition adds for a
    // picture.
    EXPECT_EQ(sp().get(5)->nowX, 50);
    sp().ShowPicture(7, w.small->guId, 100, WHITE, 0, false);
    const int small = imageOf(7);
    sp().Clear();
    EXPECT_EQ(Graphics::GetRefCount(pic), 0);
    EXPECT_EQ(Graphics::GetRefCount(small), 0);
    EXPECT_FALSE(sp().isVisible(5) || sp().isVisible(6) || sp().isVisible(7));
}

TEST_F(SpriteManagerTest, MovesRunByFrameLengthAtMostThreeFramesPerStep) {
    sp().ShowPicture(1, w.picture->guId, 100, ColorValue{0, 0, 0, 0}, 0, 0, 0, true);
    // The two zooms run separately, 100 to 200 in x and 100 to 50 in y, so halfway they are 1.5
    // and 0.75.
    sp().Move(1, 200, 50, 30, ColorValue{200, 100, 50, 255}, 100, -60);
    for (int i = 0; i < 15; ++i)
        sp().Update();
    const SpriteManager::SpriteDef& s = *sp().get(1);
    EXPECT_EQ(s.nowX, 50);
    EXPECT_EQ(s.nowY, -29) << "-30 + 0.5 is truncated toward zero";
    EXPECT_FLOAT_EQ(s.nowScaleX, 1.5f);
    EXPECT_FLOAT_EQ(s.nowScaleY, 0.75f);
    // Channels are cut to whole numbers on the way: half of 255 is 127.5 and is reported as 127.
    EXPECT_EQ(sp().GetColor(1), (ColorValue{100, 50, 25, 127}));
    for (int i = 0; i < 14; ++i)
        sp().Update();
    EXPECT_TRUE(sp().isMoving(1));
    sp().Update();
    EXPECT_FALSE(sp().isMoving(1));
    EXPECT_EQ(s.nowX, 100);

    // A slow frame counts as three frames, not more.
    GameMain::setElapsedTime(5.0f / 60);
    sp().Move(1, 100, 30, WHITE, 0, 0);
    int steps = 0;
    // The bound of 100 steps keeps a move that never ends from hanging the test.
    while (sp().isMoving(1) && steps < 100) {
        sp().Update(1);
        ++steps;
    }
    EXPECT_EQ(steps, 10);

    // No frames: there in the same call.
    sp().Move(1, 100, 0, WHITE, 300, 200);
    EXPECT_EQ(s.nowX, 300);
    EXPECT_FALSE(sp().isMoving(1));

    // Hidden, a move waits; a new move shows the content again.
    GameMain::setElapsedTime(1.0f / 60);
    sp().Move(1, 100, 10, WHITE, 400, 200);
    sp().Update();
    sp().Hide(1);
    sp().Update();
    // One tenth of the way from 300 to 400, reached before the slot was hidden. The second update
    // added nothing.
    EXPECT_EQ(s.nowX, 310);
    EXPECT_TRUE(sp().isMoving(1));
    EXPECT_FALSE(sp().isVisible(1));
    sp().Move(1, 100, 10, WHITE, 410, 200);
    EXPECT_TRUE(sp().isVisible(1));
}

// The block is as wide as its widest line and as high as the sum of its lines, with each line's
// height cut to an integer before adding.
TEST_F(SpriteManagerTest, TextLinesAreMeasuredOneByOneAndPlacedByTheirAlignment) {
    const ColorValue tint{10, 20, 30, 255};
    sp().ShowText(4, "A\nBB", 100, tint, 300, 100, Align::Center);
    const TextDrawer measure(1);
    const BrisalMath::Vector2 a = measure.MeasureString("A");
    const BrisalMath::Vector2 bb = measure.MeasureString("BB");
    // Makes sure that the two lines differ in width. Otherwise the width check could not tell the
    // widest line from the first one.
    ASSERT_GT(bb.x, a.x);
    int width = 0, height = 0;
    sp().GetSpSize(4, width, height);
    EXPECT_EQ(width, int(bb.x));
    EXPECT_EQ(height, int(a.y) + int(bb.y));

    sp().Draw(0, 1000);
    std::vector<TextCall> lines = textsIn(tint);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "A");
    // With centre alignment each line is centred on x by its own width, while the block as a whole
    // is centred on y. The halves are integer divisions.
    EXPECT_EQ(lines[0].position, (Platform::PointF{float(300 - int(a.x) / 2), float(100 - height / 2)}));
    EXPECT_EQ(lines[1].text, "BB");
    EXPECT_EQ(lines[1].position,
              (Platform::PointF{float(300 - int(bb.x) / 2), float(100 - height / 2 + int(a.y))}));
    clearQueue();

    // Right-aligned at twice the size: each line ends at x, lines step by the scaled height.
    sp().ShowText(4, "A\nBB", 200, tint, Align::Right);
    sp().Draw(0, 1000);
    lines = textsIn(tint);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].position, (Platform::PointF{float(300 - int(bb.x * 2)), float(100 + int(a.y * 2))}));
}

TEST_F(SpriteManagerTest, RectanglesAreSizedInHundredthsOfAPixelAndTinted) {
    // 96000 and 54000 hundredths make 960x540, and centring that on (480, 270) puts its corner at
    // (0, 0).
    sp().ShowRect(SpriteManager::TELOP_SPRITE_BG, 96000, 54000, ColorValue{200, 100, 50, 255},
                  ColorValue{255, 255, 255, 128}, 480, 270);
    sp().Draw(1000, 1024);
    ASSERT_EQ(quads().size(), 1u);
    EXPECT_EQ(quads()[0].destination, (RectF{0, 0, 960, 540}));
    // The two colours are multiplied channel by channel, so white at alpha 128 leaves red, green
    // and blue alone and sets the alpha.
    EXPECT_EQ(quads()[0].color, (Platform::Color{200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 128 / 255.0f}));
    int x = 0, y = 0;
    EXPECT_TRUE(sp().GetPosition(SpriteManager::TELOP_SPRITE_BG, x, y));
    EXPECT_EQ(x, 480);
}

// The slots are filled in the order 7, 2, 3 so that drawing by slot number can be told from
// drawing by age.
TEST_F(SpriteManagerTest, DrawsVisibleSlotsOfTheRangeInAscendingOrder) {
    sp().ShowPicture(7, w.picture->guId, 100, WHITE, 0, 70, 0, false);
    sp().ShowPicture(2, w.picture->guId, 100, WHITE, 0, 20, 0, false);
    sp().ShowPicture(3, w.picture->guId, 100, WHITE, 0, 30, 0, false);
    sp().ShowPicture(SpriteManager::DIALOGUE_SPRITE_A, w.small->guId, 100, WHITE, 0, 0, 0, false);
    sp().Hide(3);
    // The dialogue picture lies outside this range, and slot 3 is hidden, which leaves slots 2 and
    // 7.
    sp().Draw(0, SpriteManager::SYSTEM_SPRITE_INDEX);
    std::vector<QuadCall> drawn = quads();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].destination.x, 20);
    EXPECT_EQ(drawn[1].destination.x, 70);
    clearQueue();
    sp().Draw(-5, 5000);
    EXPECT_EQ(quads().size(), 3u) << "a range beyond the layer is held to it";
}

TEST_F(SpriteManagerTest, SaveKeepsScriptSlotsAsPicturesWithAMovesTargetAndLoadShowsThemAgain) {
    sp().ShowPicture(0, w.picture->guId, 50, WHITE, 0, 10, 20, true);
    sp().ShowPicture(9, w.face->guId, 80, 120, WHITE, 1, 5, 6);
    // A single update follows, so the slot is still close to (10, 20) when it is saved. The saved
    // 300, 200 and zoom 150 can only be the move's target.
    sp().Move(0, 150, 30, ColorValue{1, 2, 3, 4}, 300, 200);
    sp().Update();
    sp().Hide(9);
    sp().ShowText(12, "caption", 100, WHITE, 0, 0, Align::Left);
    sp().ShowPicture(SpriteManager::SYSTEM_SPRITE_INDEX, w.picture->guId, 100, WHITE, 0, false);

    const std::vector<SpriteState> saved = sp().save();
    ASSERT_EQ(saved.size(), 3u) << "the system slots are not saved";
    EXPECT_EQ(saved[0].index, 0);
    EXPECT_EQ(saved[0].x, 300) << "a running move is saved as arrived";
    EXPECT_EQ(saved[0].y, 200);
    EXPECT_EQ(saved[0].zoom, 150);
    EXPECT_EQ(saved[0].color, (SpriteState::Color{1, 2, 3, 4}));
    EXPECT_TRUE(saved[0].centerBase);
    EXPECT_EQ(saved[1].index, 9);
    EXPECT_EQ(saved[1].zoom, 80) << "only the x zoom";
    EXPECT_EQ(saved[1].faceType, 1);
    EXPECT_FALSE(saved[1].visible);
    EXPECT_EQ(saved[2].type, SpriteState::SpriteType::PICTURE) << "a text comes back as an empty picture";
    EXPECT_TRUE(saved[2].guid.isEmpty());

    // A fresh manager is used, so what it shows after load comes from the states alone.
    SpriteManager again;
    again.owner = scene.get();
    std::vector<SpriteState> states = saved;
    SpriteState text;
    text.index = 20;
    text.type = SpriteState::SpriteType::TEXT;
    SpriteState outside = saved[0];
    outside.index = 1024;
    // Neither extra state may take a slot: one is of the text type and the other's index lies
    // outside the layer. The final save still gives three states.
    states.push_back(text);
    states.push_back(outside);
    again.load(states);
    EXPECT_EQ(again.GetImageGuid(0), w.picture->guId);
    EXPECT_EQ(again.get(0)->nowX, 300);
    EXPECT_FLOAT_EQ(again.get(0)->nowScaleY, 1.5f);
    EXPECT_EQ(again.GetColor(0), (ColorValue{1, 2, 3, 4}));
    int width = 0, height = 0;
    again.GetSpSize(9, width, height);
    // The smiling face is 48 wide and the normal one 64, so this shows that the saved face type
    // was used to pick the image.
    EXPECT_EQ(width, 48) << "the smiling face";
    EXPECT_FALSE(again.isVisible(9));
    EXPECT_TRUE(again.isVisible(12));
    EXPECT_EQ(again.get(20), nullptr);
    EXPECT_EQ(again.save().size(), 3u);
}

TEST_F(SpriteManagerTest, SlotsOutsideTheLayerAreEmpty) {
    // The field's own windows hold images already: count every load from here on.
    auto loads = [] {
        // Adds up the references of a range of image ids. A load that was kept would raise the
        // sum, whichever id in that range it got.
        int sum = 0;
        for (int id = 1; id < 256; ++id)
            sum += Graphics::GetRefCount(id);
        return sum;
    };
    const int before = loads();
    // The two nearest invalid slots, one below the first and one past the last.
    for (int slot : {-1, SpriteManager::MAX_SPRITE}) {
        SCOPED_TRACE(slot);
        sp().ShowPicture(slot, w.picture->guId, 100, WHITE, 0, 1, 2, false);
        sp().ShowText(slot, "x", 100, WHITE, 1, 2, Align::Left);
        sp().ShowRect(slot, 100, 100, WHITE, WHITE, 1, 2);
        sp().Move(slot, 100, 10, WHITE, 5, 5);
        sp().SetPosition(slot, 5, 5);
        sp().Update(slot);
        // Starting at 7 shows that GetPosition sets both values to 0 even when it returns false.
        int x = 7, y = 7;
        EXPECT_FALSE(sp().GetPosition(slot, x, y));
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_FALSE(sp().isVisible(slot) || sp().isMoving(slot));
        EXPECT_EQ(sp().GetColor(slot), ColorValue());
        EXPECT_TRUE(sp().GetImageGuid(slot).isEmpty());
    }
    EXPECT_EQ(loads(), before) << "nothing was loaded";
}

// The demo's field shows a script picture between the map and the screen colour, and a loaded
// save brings the picture back where it was saved.
TEST(SpriteManagerGame, ADemoFieldPictureIsDrawnAndComesBackWithALoadedSave) {
    Host::Testing::GameHarness run({"/SkipTitle"});
    ASSERT_TRUE(run.hasDevice());
    ASSERT_TRUE(run.runUntil(GameMain::Scenes::MAP));
    run.frames(30);
    GameMain& game = *run.game();
    ASSERT_TRUE(game.mapScene && !game.mapScene->isLoading);
    const Common::Guid splash = game.catalog->getGameSettings()->title.splashImage; // 480 x 270
    game.mapScene->spManager->ShowPicture(0, splash, 50, WHITE, 0, 480, 270, true);
    run.frame();
    const auto drawn =
        std::find_if(run.lastOverlay.calls().begin(), run.lastOverlay.calls().end(), [](auto& c) {
            auto* q = std::get_if<QuadCall>(&c);
            // The 480x270 splash at 50 percent is 240x135, centred on (480, 270). The left edge is
            // 480 - 120 = 360, and 135 / 2 is an integer division, so the top is 270 - 67 = 203.
            return q && q->destination == RectF{360, 270 - 135 / 2, 240, 135};
        });
    ASSERT_NE(drawn, run.lastOverlay.calls().end());
    EXPECT_NE(std::get<QuadCall>(*drawn).texture, nullptr);

    ASSERT_TRUE(game.DoSave(2));
    // Empties the layer between saving and loading, so the picture found afterwards must come from
    // the save.
    game.mapScene->spManager->Clear();
    game.DoLoad(2);
    // The loaded field is given time to run before the picture is looked for.
    run.frames(30);
    EXPECT_EQ(game.mapScene->spManager->GetImageGuid(0), splash);
    int x = 0, y = 0;
    EXPECT_TRUE(game.mapScene->spManager->GetPosition(0, x, y));
    // As with other pictures, half of the unscaled width of 480 is added to the saved x.
    EXPECT_EQ(x, 480 + 240);
}

} // namespace
} // namespace Morva::Engine
