// The 2D battle screen on the draw queue: the formation and its scales, the monsters' rectangles,
// given positions and oversized groups, fades, the bouncing damage numbers and texts, the command
// menu's opening, the picked monster's highlight and icons, the icon cycling, effects and the
// release of what the screen loaded.
#include "BattleTestSupport.h"

#include "ui/WindowWorld.h"

#include "battle/BattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/rom/Effect.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Comparisons and printing for the layout's points and rectangles, in this test only.
namespace BrisalMath {
// Exact comparison suits this layout because the expected values are whole numbers. The operators
// stand in the types' own namespace, where argument-dependent lookup lets the test macros find
// them.
static bool operator==(Vector2 a, Vector2 b) {
    return a.x == b.x && a.y == b.y;
}
static bool operator==(const Rectangle& a, const Rectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
// GoogleTest finds this by the argument's namespace, so a failed comparison prints coordinates
// instead of raw bytes.
static void PrintTo(Vector2 v, std::ostream* os) {
    *os << "(" << v.x << ", " << v.y << ")";
}
static void PrintTo(const Rectangle& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
} // namespace BrisalMath

namespace Morva::Test {
namespace {

using Spot = BattleEnemyData::MonsterArrangementType;
using WindowType = BattleViewerHooks::WindowType;
using TextType = BattleDamageTextInfo::TextType;
using BrisalMath::Vector2;

// Turns 0 to 255 channels into the 0 to 1 range of the queued quads: 255 becomes 1 and 51 becomes
// 0.2.
Platform::Color colorOf(BrisalGfx::ColorValue c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The screen's pictures: a monster of 101 x 80, a wide one, the digit sheet (1 x 10 cells of
// 32 x 40) and the balloon tail of 24 x 32.
struct ViewerWorld {
    // The member order matters: the window world is set up before the viewer is built and is
    // destroyed after it.
    WindowWorld world;
    Common::Catalog catalog;
    // Refers into the catalog, so it must be declared after it.
    Common::Rom::GameSettings& settings = *catalog.getGameSettings();
    BattleViewer viewer{nullptr};
    std::vector<std::unique_ptr<BattlePlayerData>> heroes;
    std::vector<std::unique_ptr<BattleEnemyData>> monsters;
    int monsterImage = -1;

    ViewerWorld() {
        // The odd width makes rounding visible: at scale 0.8, 101 gives 80.8 and is drawn 80 wide,
        // and half of 101 is taken as 50.
        world.files.add("res/monster/m.png", pngOf(Platform::Image(101, 80, {200, 90, 90, 255})));
        // Ten cells under one another, 400 / 10 = 40 high each.
        world.files.add("res/battle/battle_number.png",
                        pngOf(Platform::Image(32, 400, {255, 255, 255, 255})));
        world.files.add("res/battle/battle_needle.png", pngOf(Platform::Image(24, 32, {240, 230, 200, 255})));
        Common::FileUtil::initializeFromText("D\tres\nD\tres/monster\nD\tres/battle\n"
                                             "F\tres/monster/m.png\tres/monster/\n"
                                             "F\tres/battle/battle_number.png\tres/battle/\n"
                                             "F\tres/battle/battle_needle.png\tres/battle/\n");
        FrameStep::setElapsed(1 / 60.0f);
        // Comes last, because the pictures and the file list must be in place before the viewer
        // looks for them.
        viewer.LoadResourceData(&catalog, &settings);
    }

    // Power and vitality buff icons of a short timeline (ending after a few frames) in the
    // catalog, and the resources loaded again to find them.
    void addBuffIcons() {
        // Just these two names get an effect. A change of another ability therefore has an icon
        // holder that finds no record, which the icon test relies on.
        for (const char* name : {"atk_up", "def_up"}) {
            auto e = std::make_unique<Common::Rom::Effect>();
            e->name = name;
            e->getFrameByTiming(0, true);
            e->getFrameByTiming(3, true);
            catalog.addItem(std::move(e), Common::Catalog::NEVER);
        }
        viewer.LoadResourceData(&catalog, &settings);
    }

    // Heroes and monsters with the monster picture, laid out by the screen.
    void start(int heroCount, int monsterCount) {
        // May be called again within a test. The old fighters die here, and BattleStart below
        // hands the viewer the new ones before another frame is drawn.
        heroes.clear();
        monsters.clear();
        for (int i = 0; i < heroCount; ++i)
            heroes.push_back(hero({.name = "H" + std::to_string(i)}));
        for (int k = 0; k < monsterCount; ++k) {
            monsters.push_back(monster({.name = "M" + std::to_string(k)}));
            // Each monster takes its own load of the picture, and has it before the layout runs.
            monsters.back()->imageId = Engine::Graphics::LoadImage("res/monster/m.png", 0, 0);
        }
        viewer.BattleStart(players(), enemies());
    }
    // Built afresh on each call, so fighters added to the owning lists by a test are included. The
    // pointers do not own and last until the next start.
    BattleViewerHooks::Players players() const {
        BattleViewerHooks::Players out;
        for (const auto& h : heroes)
            out.push_back(h.get());
        return out;
    }
    BattleViewerHooks::Monsters enemies() const {
        BattleViewerHooks::Monsters out;
        for (const auto& m : monsters)
            out.push_back(m.get());
        return out;
    }
    // One frame: update, then the queue emptied and the frame drawn.
    void frame() {
        viewer.Update(players(), enemies());
        // Emptied after Update and before Draw, so the quads a test reads afterwards belong to
        // this frame alone.
        WindowWorld::clearQueue();
        viewer.Draw(players(), enemies());
    }
    // The queued quads of one image, by the monster picture's size or the digit cell's.
    static std::vector<Platform::QuadCall> quadsOfSize(float w, float h) {
        std::vector<Platform::QuadCall> out;
        // A mirrored quad can have a negative width, so the size is compared without its sign: -24
        // matches 24. The match is exact, so callers pass the size after truncation, such as 60 x
        // 48 for scale 0.6.
        for (const auto& q : queuedQuads())
            if (std::fabs(q.destination.width) == w && std::fabs(q.destination.height) == h) out.push_back(q);
        return out;
    }
};

class BattleScreen : public ::testing::Test {
protected:
    ViewerWorld w;
};

TEST_F(BattleScreen, TheFormationPlacesAndScalesMonstersByTheirNumber) {
    const struct {
        int count, index;
        Spot spot;
        Vector2 centre;
        float scale;
    } rows[] = {
        {1, 0, Spot::MiddleCenter, {480, 297}, 1.0f}, {3, 0, Spot::ForwardLeft, {240, 378}, 1.0f},
        {3, 1, Spot::MiddleCenter, {480, 297}, 1.0f}, {4, 0, Spot::ForwardLeft, {240, 378}, 1.0f},
        {4, 1, Spot::MiddleLeft, {312, 297}, 0.8f},   {4, 2, Spot::MiddleRight, {648, 297}, 0.8f},
        {4, 3, Spot::ForwardRight, {720, 378}, 1.0f}, {5, 2, Spot::BackCenter, {480, 216}, 0.6f},
        {9, 8, Spot::BackRight, {576, 216}, 0.6f},
    };
    // The spot depends on the size of the whole group, so each row starts a new battle with its
    // own count.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.count) + "/" + std::to_string(row.index));
        w.start(1, row.count);
        const BattleEnemyData& m = *w.monsters[static_cast<std::size_t>(row.index)];
        EXPECT_EQ(m.arrangmentType, row.spot);
        EXPECT_EQ(BattleViewer::GetMonsterDrawPosition(m), row.centre);
        EXPECT_EQ(m.DamageTextPosition, row.centre);
        // Forward monsters at y 378 have scale 1, middle ones at 297 have 0.8 and back ones at 216
        // have 0.6. The centre spot of the middle row is full size in groups of one and three,
        // which is why the count is passed along with the monster.
        EXPECT_FLOAT_EQ(BattleViewer::GetMonsterDrawScale(m, row.count), row.scale);
    }
}

TEST_F(BattleScreen, HeroesTakeTheirPanelsPicturesAndEffectPoints) {
    w.start(4, 1);
    // Two columns, the right one at 960 - 192 = 768, and two rows 270 apart, half the screen's
    // height.
    const Vector2 panels[] = {{0, 198}, {768, 198}, {0, 468}, {768, 468}};
    // Each picture starts 200 above its panel and is 272 high, so it ends on the half line or the
    // screen's bottom: -2 + 272 = 270 and 268 + 272 = 540.
    const Vector2 pictures[] = {{0, -2}, {768, -2}, {0, 268}, {768, 268}};
    for (int i = 0; i < 4; ++i) {
        const BattlePlayerData& h = *w.heroes[static_cast<std::size_t>(i)];
        EXPECT_EQ(h.statusWindowDrawPosition, panels[i]);
        EXPECT_EQ(h.characterImagePosition, pictures[i]);
        EXPECT_EQ(h.characterImageSize, Vector2(192, 272));
        // The offset is half the 192 width and 36 down. The first hero's numbers thus start from
        // (96, 234), which the digit test below counts on.
        EXPECT_EQ(h.DamageTextPosition, panels[i] + Vector2(96, 36));
    }
}

TEST_F(BattleScreen, AMonsterAtMiddleLeftAmongFourFillsItsScaledRectangle) {
    w.start(1, 4);
    w.frame();
    // 101 x 80 at 0.8 is cut to 80 x 64, and half of that is taken from the centre (312, 297): 312
    // - 40 = 272 and 297 - 32 = 265.
    const BrisalMath::Rectangle r = BattleViewer::GetMonsterDrawRect(*w.monsters[1], 0.8f);
    EXPECT_EQ(r, BrisalMath::Rectangle(272, 265, 80, 64));
    // The two forward monsters are drawn at full size, 101 x 80, so this size picks out the middle
    // pair.
    const auto drawn = ViewerWorld::quadsOfSize(80, 64);
    ASSERT_EQ(drawn.size(), 2u) << "the two middle monsters";
    EXPECT_FLOAT_EQ(drawn[0].destination.x, 608) << "the right one first: by spot, descending";
    EXPECT_FLOAT_EQ(drawn[1].destination.x, 272);
    EXPECT_FLOAT_EQ(drawn[1].destination.y, 265);
    // Read after a frame has run; it is where an effect on this monster will be centred.
    EXPECT_EQ(w.monsters[1]->EffectPosition, Vector2(312, 297)) << "the rectangle's middle";
}

TEST_F(BattleScreen, GivenPositionsPlaceNoMonsterAndCentreTheirImagesOnTheOrigin) {
    // No monsters yet: they are added below with their spot already set, before the layout sees
    // them.
    w.start(1, 0);
    for (int k = 0; k < 2; ++k) {
        w.monsters.push_back(monster({}));
        w.monsters.back()->arrangmentType = Spot::Manual;
        // A marker no formation spot would give, so any placing by the layout would show.
        w.monsters.back()->DamageTextPosition = Vector2(5, 6);
        w.monsters.back()->imageId = Engine::Graphics::LoadImage("res/monster/m.png", 0, 0);
    }
    w.viewer.BattleStart(w.players(), w.enemies());
    for (const auto& m : w.monsters) {
        EXPECT_EQ(m->arrangmentType, Spot::Manual);
        EXPECT_EQ(m->DamageTextPosition, Vector2(5, 6));
        // With no spot to add, the rectangle is just the image moved back by half its size, with
        // 101 / 2 cut to 50.
        EXPECT_EQ(BattleViewer::GetMonsterDrawRect(*m, 1), BrisalMath::Rectangle(-50, -40, 101, 80));
    }
}

TEST_F(BattleScreen, AGroupLargerThanTheFormationIsLaidOutAndDrawnByItsFirstNine) {
    w.start(1, 12);
    // The order winds through the columns: the left one from front to back, the centre from back
    // to front, the right from front to back.
    const Spot nine[] = {Spot::ForwardLeft,  Spot::MiddleLeft,   Spot::BackLeft,
                         Spot::BackCenter,   Spot::MiddleCenter, Spot::ForwardCenter,
                         Spot::ForwardRight, Spot::MiddleRight,  Spot::BackRight};
    for (std::size_t k = 0; k < 12; ++k) {
        const BattleEnemyData& m = *w.monsters[k];
        if (k < 9) {
            EXPECT_EQ(m.arrangmentType, nine[k]) << k;
            EXPECT_GT(m.DamageTextPosition.y, 0) << k;
        } else {
            // Every formation row lies at y 216 or lower on the screen, so a y of 0 means that the
            // layout never reached this monster.
            EXPECT_EQ(m.DamageTextPosition.y, 0) << k << " has no spot";
        }
    }
    w.frame();
    std::size_t pictures = 0;
    // Counted over the three sizes 101 x 80, 80 x 64 and 60 x 48, so the sum does not depend on
    // which monster has which scale. The three without a spot must add nothing.
    for (float scale : {1.0f, 0.8f, 0.6f})
        pictures += ViewerWorld::quadsOfSize(std::trunc(101 * scale), std::trunc(80 * scale)).size();
    EXPECT_EQ(pictures, 9u);
}

TEST_F(BattleScreen, FadingMonstersDimAsTheyClearAndTheFadeEndsWithTheLastOne) {
    w.start(1, 2);
    w.viewer.AddFadeOutCharacter(w.monsters[0].get());
    w.viewer.AddFadeOutCharacter(w.monsters[1].get());
    // The fade counts as running from the moment it is added, before any frame, so a caller that
    // waits for its end does not pass too early.
    EXPECT_FALSE(w.viewer.IsFadeEnd());
    int frames = 0;
    while (!w.viewer.IsFadeEnd() && frames < 100) {
        w.frame();
        ++frames;
        if (frames == 20) {
            const auto drawn = ViewerWorld::quadsOfSize(101, 80);
            ASSERT_EQ(drawn.size(), 2u) << "both are still drawn half-way";
            // Alpha falls by about 1/40 = 0.025 a frame, so 20 frames leave 0.5. The tolerance is
            // smaller than one step and would catch a fade that is a frame off.
            EXPECT_NEAR(drawn[0].color.a, 0.5f, 0.02f) << "half clear";
            EXPECT_NEAR(drawn[0].color.r, 0.5f, 0.02f) << "and half dark";
        }
    }
    EXPECT_NEAR(frames, 40, 1) << "both together, in about 40 frames";
    // The last step may overshoot, so the value is at or below 0, not exactly 0.
    EXPECT_LE(w.monsters[0]->imageAlpha, 0);
    w.frame();
    EXPECT_TRUE(ViewerWorld::quadsOfSize(101, 80).empty()) << "a monster at alpha 0 is not drawn";

    w.viewer.AddFadeInCharacter(w.monsters[0].get());
    // A hero in the list must not keep the fade from ending, or the loop below would run to its
    // limit.
    w.viewer.AddFadeInCharacter(w.heroes[0].get());
    for (frames = 0; !w.viewer.IsFadeEnd() && frames < 100; ++frames)
        w.frame();
    EXPECT_NEAR(frames, 40, 1) << "from a little below 0 back to 1; the hero is passed over";
}

TEST_F(BattleScreen, DigitsRiseOneAfterAnotherCentredOnTheHeroAndASecondTextWaits) {
    w.start(1, 1);
    BattlePlayerData* target = w.heroes[0].get();
    BattleDamageTextInfo first(TextType::HitPointDamage, target, "120");
    first.IsNumberOnlyText = true;
    BattleDamageTextInfo second(TextType::HitPointDamage, target, "7");
    second.IsNumberOnlyText = true;
    EXPECT_FALSE(w.viewer.IsPlayDamageTextAnimation());
    w.viewer.SetDamageTextInfo({first, second});
    w.viewer.SetDamageTextInfo();
    EXPECT_TRUE(w.viewer.IsPlayDamageTextAnimation());

    // The digit cells are 32 x 40; each advances 0.8 x 32 = 25.6 from the text's centre.
    std::vector<int> firstSeen(3, -1);
    int frames = 0;
    bool secondStarted = false;
    while (w.viewer.IsPlayDamageTextAnimation() && frames < 200) {
        w.frame();
        ++frames;
        const auto digits = ViewerWorld::quadsOfSize(32, 40);
        for (const auto& q : digits) {
            // Turns a quad's x back into its digit's index. Three digits around centre 96 start at
            // 54.4, 80 and 105.6, so 105.6 gives 51.2 / 25.6 = 2. The later 7 stands alone at 80,
            // the middle digit's place, and so passes the same check without changing firstSeen.
            const int i = static_cast<int>(std::lround((q.destination.x - (96 - 16 - 25.6f)) / 25.6f));
            ASSERT_GE(i, 0);
            ASSERT_LT(i, 3) << "the second text waits while the first shows";
            if (firstSeen[static_cast<std::size_t>(i)] < 0) firstSeen[static_cast<std::size_t>(i)] = frames;
            // 234 is the hero's text position, 198 + 36; a jump moves upwards, to a smaller y.
            EXPECT_LE(q.destination.y, 234) << "never below the base line";
        }
        // The first text is gone after frame 51. The second counts from -5 beginning with frame
        // 52, so it reaches 1 and shows at frame 57.
        if (frames == 52 + 5) {
            ASSERT_EQ(digits.size(), 1u) << "the first left the list; the second shows after its 5 frames";
            secondStarted = true;
            EXPECT_FLOAT_EQ(digits[0].destination.x, 96 - 16);
        }
    }
    // The digits start at -5, -8 and -11 and show once their timer is above 0: -5 + 6, -8 + 9 and
    // -11 + 12 all give 1.
    EXPECT_EQ(firstSeen, (std::vector<int>{6, 9, 12}));
    EXPECT_TRUE(secondStarted);
    // The first text ends when its last digit reaches 40, after 11 + 40 = 51 frames; the second
    // needs 5 + 40 = 45 more.
    EXPECT_EQ(frames, 51 + 45) << "the second ran its own timers, from -5 to 40";
    EXPECT_FALSE(w.viewer.IsPlayDamageTextAnimation());
}

TEST_F(BattleScreen, ANumberTextDrawsOnlyDigitCellsAndAMissShowsAtOnce) {
    w.start(1, 1);
    BattleDamageTextInfo odd(TextType::HitPointDamage, w.heroes[0].get(), "1-2");
    odd.IsNumberOnlyText = true;
    // Aimed at another target than the number, and shown while that number is still playing.
    BattleDamageTextInfo miss(TextType::Miss, w.monsters[0].get(), "Miss");
    BattleDamageTextInfo none(TextType::MagicPointDamage, w.monsters[0].get(), "");
    w.viewer.SetDamageTextInfo({odd, miss, none});
    w.viewer.SetDamageTextInfo();
    ASSERT_EQ(w.viewer.damageTextList->size(), 2u) << "an empty text is dropped: it would never end";
    // A number's digits would start three frames apart instead.
    for (const auto& c : (*w.viewer.damageTextList)[1].textInfo)
        EXPECT_FLOAT_EQ(c.timer, -5) << "a Miss's letters start together";
    w.frame();
    const auto texts = queuedTextsIn(BattleViewer::White);
    ASSERT_FALSE(texts.empty()) << "the miss word shows at its base line from the first frame";
    // With the frame above this makes 21. Even a character that starts at -11 is then at 10: well
    // past its start and still short of 40, so both digits are on screen.
    for (int f = 0; f < 20; ++f)
        w.frame();
    EXPECT_EQ(ViewerWorld::quadsOfSize(32, 40).size(), 2u) << "'-' has no cell on the sheet";
}

TEST_F(BattleScreen, TheCommandMenuOpensFromItsMiddleAndOpeningAgainChangesNothing) {
    w.start(4, 1);
    ChoiceWindowDrawer& menu = *w.viewer.BattleCommandChoiceWindowDrawer();
    for (int i = 0; i < 6; ++i)
        menu.AddChoiceData("C" + std::to_string(i), true);
    w.viewer.SetCommandWindowBasePosition(Vector2(210, 230));
    w.viewer.OpenWindow(WindowType::PlayerCommandWindow);
    Vector2 position, size;
    w.viewer.commandWindowRect(position, size);
    // The menu starts at a fifth of its full height, 310 / 5 = 62, and at its full width.
    EXPECT_EQ(size, Vector2(230, 62));
    EXPECT_FLOAT_EQ(position.y + size.y / 2, 230 + 155) << "centred on the menu's middle";
    for (int f = 0; f < 3; ++f)
        w.frame();
    // Asked for again in mid-opening. Had this restarted the scale, the menu would still be short
    // of full height after the four frames below.
    w.viewer.OpenWindow(WindowType::PlayerCommandWindow);
    w.viewer.commandWindowRect(position, size);
    EXPECT_GT(size.y, 62) << "opening it again does not restart the scale";
    for (int f = 0; f < 4; ++f)
        w.frame();
    w.viewer.commandWindowRect(position, size);
    EXPECT_EQ(size, Vector2(230, 310)) << "open after 7 frames";
    EXPECT_EQ(position, Vector2(210, 230));

    // The balloon tail: at the right edge as stored, or mirrored at the left edge.
    w.viewer.SetBallonImageReverse(true);
    w.frame();
    auto tails = ViewerWorld::quadsOfSize(24, 32);
    ASSERT_EQ(tails.size(), 1u);
    // The menu's right edge: 210 + 230 = 440. Below, the tail's middle is level with the menu's,
    // hence half its height of 32 is taken off.
    EXPECT_FLOAT_EQ(tails[0].destination.x, 440);
    EXPECT_FLOAT_EQ(tails[0].destination.y, 230 + 155 - 16);
    w.viewer.SetBallonImageReverse(false);
    w.frame();
    tails = ViewerWorld::quadsOfSize(24, 32);
    ASSERT_EQ(tails.size(), 1u);
    // The mirrored quad may be stored from its right edge with a negative width, so the smaller
    // end is its left side: 210 - 24 = 186.
    EXPECT_FLOAT_EQ(std::min(tails[0].destination.x, tails[0].destination.x + tails[0].destination.width),
                    186);
}

TEST_F(BattleScreen, WhileAMonsterIsPickedTheOthersDimAndItsIconsStayBelowTheTop) {
    w.start(1, 5);
    // Loading the effects after the battle has started is early enough, as a monster's icons are
    // built when it is picked.
    w.addBuffIcons();
    BattleEnemyData& back = *w.monsters[2]; // BackCenter, at y 216
    back.PowerEnhancement = 2;
    back.VitalityEnhancement = 1;
    // The pick is a flag on the monster. The viewer notices it in the next frame, compares it with
    // prevSelectedMonster and builds the icons on the change.
    back.IsSelect = true;
    w.viewer.SetDisplayMessage("Whom?", WindowType::CommandTargetMonsterListWindow);
    w.frame();
    EXPECT_EQ(w.viewer.prevSelectedMonster, &back);
    ASSERT_EQ(back.positiveEffectDrawers.size(), 2u) << "its icons were built as it was picked";
    const auto quads = queuedQuads();
    int dimmed = 0;
    for (const auto& q : quads)
        dimmed += q.color == colorOf(BattleViewer::DimmedMonster);
    // Five monsters less the picked one.
    EXPECT_EQ(dimmed, 4);
    // The back row's scale of 0.6 gives 60 x 48, and no other monster of the five stands in that
    // row.
    const auto small = ViewerWorld::quadsOfSize(60, 48);
    ASSERT_EQ(small.size(), 2u) << "the picked monster twice: plain and highlighted";
    // The highlight is drawn second, over the plain picture. The blinker has not moved since the
    // draw, so its present colour is the one used.
    EXPECT_EQ(small[1].color, colorOf(w.viewer.blinker.getColor()));

    back.IsSelect = false;
    w.frame();
    EXPECT_EQ(w.viewer.prevSelectedMonster, nullptr);
}

TEST_F(BattleScreen, AHerosBuffIconsPlayInTurnAndLoop) {
    w.addBuffIcons();
    w.start(1, 1);
    BattlePlayerData& h = *w.heroes[0];
    // A rise goes to the positive icons and a fall to the negative ones; each list has its own
    // drawers.
    h.PowerEnhancement = 1;
    h.VitalityEnhancement = 1;
    h.DexterityEnhancement = -1;
    w.viewer.SetPlayerStatusEffect(&h);
    ASSERT_EQ(h.positiveEffectDrawers.size(), 2u);
    EXPECT_EQ(h.negativeEffectDrawers.size(), 1u) << "a holder without record still gives an icon";
    std::vector<int> shown;
    for (int f = 0; f < 30; ++f) {
        w.frame();
        // Notes changes of the index, not frames, so the test does not depend on how long an icon
        // plays. 0, 1, 0, 1 needs the wrap after the last icon as well as the step to the next.
        if (shown.empty() || shown.back() != h.positiveEffectIndex) shown.push_back(h.positiveEffectIndex);
    }
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ((std::vector<int>(shown.begin(), shown.begin() + 4)), (std::vector<int>{0, 1, 0, 1}));
}

TEST_F(BattleScreen, AnUnknownEffectPlaysNothingAndTheEffectsCountAsEnded) {
    w.start(1, 1);
    EXPECT_TRUE(w.viewer.IsEffectEndPlay());
    w.viewer.SetBattleMonsterEffect(Common::Guid{}, w.monsters[0].get());
    // A battle that waits for its effects to end must not hang on one that was not found.
    EXPECT_TRUE(w.viewer.IsEffectEndPlay());
    EXPECT_EQ(w.viewer.monsterEffectDrawer.rom, nullptr);
    // The target is kept even though nothing plays; it stays until the targets are cleared.
    EXPECT_EQ(w.viewer.effectDrawTargetMonsterList.size(), 1u);
    w.viewer.ClearEffectDrawTargets();
    EXPECT_TRUE(w.viewer.effectDrawTargetMonsterList.empty());
}

TEST_F(BattleScreen, ASecondReleaseGivesBackNothing) {
    const int sheet = w.viewer.damageNumberImageId;
    // Held by one of the viewer's windows, not by the viewer itself, so this checks that the
    // release reaches them too.
    const int pageMarks = w.viewer.SkillSelectWindowDrawer()->PageIconId;
    ASSERT_GE(sheet, 0);
    ASSERT_GE(pageMarks, 0);
    // Someone else holds the digit sheet and the page marks too.
    ASSERT_EQ(Engine::Graphics::LoadImageDiv("./res/battle/battle_number.png", 1, 10), sheet);
    ASSERT_EQ(Engine::Graphics::LoadImage("res/system/page_icons.png", 0, 0), pageMarks);
    w.viewer.ReleaseResourceData();
    // The viewer's load and the test's made two; the release gives back the viewer's and leaves
    // one.
    EXPECT_EQ(Engine::Graphics::GetRefCount(sheet), 1);
    // The -1 marks the image as given back, so a repeated release has no id to hand over.
    EXPECT_EQ(w.viewer.damageNumberImageId, -1);
    EXPECT_EQ(w.viewer.SkillSelectWindowDrawer()->PageIconId, -1);
    // The page marks may have further holders, so their count is read here and compared later
    // instead of being fixed at 1.
    const int pageMarkLoads = Engine::Graphics::GetRefCount(pageMarks);
    EXPECT_GE(pageMarkLoads, 1);
    // A release that still used the old ids would take the count of the sheet to 0 and pull it
    // from under its other holder.
    w.viewer.ReleaseResourceData();
    EXPECT_EQ(Engine::Graphics::GetRefCount(sheet), 1) << "the other holder keeps its load";
    EXPECT_EQ(Engine::Graphics::GetRefCount(pageMarks), pageMarkLoads) << "and of the page marks";
}

} // namespace
} // namespace Morva::Test
