// The 2D overlay over the 3D battle stage, on the draw queue: the icon rows over the picked
// monster and the party (centred, never above the top line, the party's only while commands are
// chosen), the actors' tints (fade, target blink and dimming, effect flash and anchor, greyed
// knock-out), the status list's rows, bars and marks, the bouncing damage texts and their digit
// rule, the two effects, and the command window's two heights and its opening; and one whole
// frame of the overlay over a plain background compared with its committed image.
#include "BattleTestSupport.h"

#include "ui/WindowFrame.h"
#include "ui/WindowWorld.h"

#include "battle/BattleActor.h"
#include "battle/BattleViewer3D.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/resource/Character.h"
#include "data/resource/EffectSource.h"
#include "data/rom/Effect.h"
#include "field/MapCharacter.h"
#include "host/Entry.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "support/GoldenFrame.h"
#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace Morva::Test {
namespace {

using BrisalGfx::ColorValue;
using BrisalMath::Vector2;
using Effect = Common::Rom::Effect;
using State = BattleSequenceManager::BattleState;
using TextType = BattleDamageTextInfo::TextType;
using WindowType = BattleViewerHooks::WindowType;
using ActorState = BattleActor::ActorStateType;

// Maps bytes to the 0 to 1 range, so 127 becomes about 0.498. The helpers compare the result with
// == and therefore need the queue to hold colours made by the same division.
Platform::Color colorOf(ColorValue c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The colour an actor's body was given last.
ColorValue tintOf(const BattleActor& actor) {
    // The way back rounds instead of cutting off: a stored 127 / 255 may multiply back to slightly
    // less than 127, and a plain cast would then give 126.
    const BrisalGfx::Color c = actor.mapChr->overrideColor;
    auto byte = [](float f) { return static_cast<std::uint8_t>(std::lround(f * 255)); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

std::string show(ColorValue c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// The queued quads of that size (icons 48 x 48, digit cells 32 x 40, the hit effect 64 x 64).
std::vector<Platform::QuadCall> quadsOfSize(float w, float h) {
    // Absolute sizes let mirrored quads, whose width or height is negative, count as well. The
    // match is exact, so a quad drawn at another scale is left out.
    std::vector<Platform::QuadCall> out;
    for (const auto& q : queuedQuads())
        if (std::fabs(q.destination.width) == w && std::fabs(q.destination.height) == h) out.push_back(q);
    return out;
}

// The centres of the 48 x 48 icons, in queue order.
std::vector<Vector2> iconCentres() {
    // Half the icon's size turns its corner into its centre: a corner at (376, 228) gives (400,
    // 252).
    std::vector<Vector2> out;
    for (const auto& q : quadsOfSize(48, 48))
        out.emplace_back(q.destination.x + 24, q.destination.y + 24);
    return out;
}

// The queued quads of exactly that rectangle and colour.
int countRects(float x, float y, float w, float h, ColorValue c) {
    // Each comparison adds 1 or 0. All four numbers and the colour must match exactly, so a
    // rectangle half a pixel off counts as absent.
    int n = 0;
    for (const auto& q : queuedQuads())
        n += q.destination.x == x && q.destination.y == y && q.destination.width == w &&
             q.destination.height == h && q.color == colorOf(c);
    return n;
}

// The left and right edge of the queued quads of that colour; (0, 0) when there are none.
std::pair<float, float> spanOf(ColorValue c) {
    // The start values are the wrong way round on purpose: left stays above right only when no
    // quad matched. Both x and x + width are tried for each edge because a mirrored quad has its x
    // on the right, and quads without width are passed over.
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (const auto& q : queuedQuads())
        if (q.color == colorOf(c) && q.destination.width != 0) {
            left = std::min({left, q.destination.x, q.destination.x + q.destination.width});
            right = std::max({right, q.destination.x, q.destination.x + q.destination.width});
        }
    return left > right ? std::pair{0.0f, 0.0f} : std::pair{left, right};
}

// The white texts (not their outlines) of that content.
std::vector<Platform::TextCall> whiteTexts(const std::string& text) {
    std::vector<Platform::TextCall> out;
    for (const auto& t : queuedTextsIn(BattleViewer::White))
        if (t.text == text) out.push_back(t);
    return out;
}

// The overlay's world: the window world's skins and font, a digit sheet of 1 x 10 cells of
// 32 x 40, bar pictures, icon effects of one 48 x 48 cell for a raised power, a lowered
// vitality and sleep, a hit effect of one 64 x 64 cell with a target flash, and a viewer whose
// stage projection puts a world point (x, y) on the canvas pixel (x, y + lift) (the body point
// is one unit above the feet), so that an actor is placed by the canvas point of its body.
struct OverlayWorld {
    WindowWorld world;
    Common::Catalog catalog;
    Common::Rom::GameSettings& settings = *catalog.getGameSettings();
    // A billboard without a knock-out picture, and one with it.
    Common::Resource::Character plainSheet, knockOutSheet;
    // Borrowed from the catalog, which takes the record in addEffect(); tests change its origin
    // through this pointer.
    Effect* hit = nullptr;
    // The three colour channels differ, so a tint with two of them swapped would not pass for the
    // flash.
    static constexpr ColorValue HitFlash{250, 40, 30, 255};
    BattleSequenceManager manager{nullptr};
    BattleViewer3D viewer{nullptr};
    // The fighters are owned here, while the actors in the viewer refer to them by plain pointer.
    // Hero n belongs to viewer.friends[n] and monster n to viewer.enemies[n].
    std::vector<std::unique_ptr<BattlePlayerData>> heroes;
    std::vector<std::unique_ptr<BattleEnemyData>> monsters;

    // The order is pictures, file list, effects and character sheet, and only then
    // LoadResourceData, so the viewer finds all of them when it loads.
    OverlayWorld() {
        world.files.add("res/battle/battle_number.png",
                        pngOf(Platform::Image(32, 400, {255, 255, 255, 255})));
        world.files.add("res/battle/status_bar_panel.png",
                        pngOf(framed(32, 8, 1, {20, 20, 20, 255}, {60, 60, 70, 255})));
        world.files.add("res/battle/status_bar.png",
                        pngOf(framed(32, 8, 1, {20, 20, 20, 255}, {240, 240, 240, 255})));
        world.files.add("res/effect/icon.png",
                        pngOf(framed(48, 48, 4, {255, 230, 120, 255}, {200, 90, 40, 255})));
        world.files.add("res/effect/hit.png",
                        pngOf(framed(64, 64, 6, {255, 255, 255, 255}, {255, 140, 0, 160})));
        // Each picture has its bytes in world.files and a line here: D lines name folders, F lines
        // name a file and, after a tab, its folder. A new picture for these tests should get both
        // entries.
        Common::FileUtil::initializeFromText(
            "D\tres\nD\tres/skin\nD\tres/system\nD\tres/battle\nD\tres/effect\n"
            "F\tres/skin/dark.png\tres/skin/\nF\tres/skin/light.png\tres/skin/\n"
            "F\tres/system/page_icons.png\tres/system/\n"
            "F\tres/system/arrow.png\tres/system/\n"
            "F\tres/battle/battle_number.png\tres/battle/\n"
            "F\tres/battle/status_bar_panel.png\tres/battle/\n"
            "F\tres/battle/status_bar.png\tres/battle/\n"
            "F\tres/effect/icon.png\tres/effect/\n"
            "F\tres/effect/hit.png\tres/effect/\n");
        // Tweens and timers advance by the same step on each run, which the exact frame counts
        // below rely on.
        FrameStep::setElapsed(1 / 60.0f);
        settings.glossary.hp = "HP";
        settings.glossary.mp = "MP";
        // The three icon effects share one picture, so the tests tell icons apart by place and
        // number, not by look.
        const Common::Guid iconSheet = sheet("res/effect/icon.png");
        for (const char* name : {"atk_up", "def_down", "Sleep"})
            addEffect(name, iconSheet);
        hit = addEffect("hit", sheet("res/effect/hit.png"));
        // This reaches the frame at timing 0 that addEffect() already made and gives the flash to
        // the hit effect alone; the icon effects tint nobody.
        hit->getFrameByTiming(0, true)->targetFlash =
            Effect::FlashDef{{HitFlash.r, HitFlash.g, HitFlash.b, HitFlash.a}};
        // The set named KO is otherwise left as constructed. Its presence on one sheet and absence
        // on the other is the whole difference between the two billboards.
        Common::Resource::Character2DAnimSet knockOut;
        knockOut.name = "KO";
        knockOutSheet.subItemList.push_back(knockOut);
        viewer.LoadResourceData(&catalog, &settings);
        viewer.setOwner(&manager);
        manager.battleState = State::Wait;
        // With an identity view, world coordinates go into the projection unchanged, so
        // pixelProjection() alone decides where an actor lands.
        viewer.v = BrisalMath::Matrix4::identity();
        viewer.p = pixelProjection();
    }

    static BrisalMath::Matrix4 pixelProjection() {
        const float w = static_cast<float>(Engine::Graphics::ViewportWidth());
        const float h = static_cast<float>(Engine::Graphics::ViewportHeight());
        // k is 1 when the window and the viewport have the same aspect; otherwise it rescales the
        // two x terms together, so that the horizontal middle stays at 0.
        const float k = h / w * Brisal::Entry::getMainWindowAspect();
        BrisalMath::Matrix4 p;
        // The x terms combine to (2 / k) x (2x / w - 1). With w = 960 and k = 1, x = 480 gives 4 x
        // 480 / 960 - 2 = 0, the middle, and the edges 0 and 960 give -2 and 2.
        p.m[0] = 4 / (w * k);
        p.m[12] = -2 / k;
        p.m[5] = 4 / h;
        p.m[13] = 2;
        return p;
    }

    Common::Guid sheet(const std::string& file) {
        auto source = std::make_unique<Common::Resource::EffectSource>();
        source->guId = Common::Guid::NewGuid();
        source->path = "assets/resources/" + file;
        // One division each way makes the whole picture a single cell, the cell {0, 0} that
        // addEffect() uses.
        source->xDiv = source->yDiv = 1;
        // The id is copied out before the record is moved into the catalog; source is empty after
        // that.
        const Common::Guid id = source->guId;
        catalog.addItem(std::move(source), Common::Catalog::NEVER);
        return id;
    }
    // An effect of one cell on node 0 that plays for 600 frames.
    Effect* addEffect(const std::string& name, const Common::Guid& graphic) {
        auto e = std::make_unique<Effect>();
        e->guId = Common::Guid::NewGuid();
        e->name = name;
        e->graphic = graphic;
        Effect::NodeDef& node = *e->getFrameByTiming(0, true)->getNode(0, true);
        node.cell = Effect::CellDef{0, 0};
        // No offset and 100 percent scale draw the cell on its anchor at its own size, which is
        // what lets quadsOfSize() find it by 48 or 64.
        node.posScale = Effect::PosScaleDef{0, 0, 100, 100, Effect::InterpolateType::NONE};
        // Called for what it creates: a last frame at 600 that keeps the effect running longer
        // than the tests do, so it does not end by itself in the middle of one.
        e->getFrameByTiming(600, true);
        Effect* raw = e.get();
        catalog.addItem(std::move(e), Common::Catalog::NEVER);
        return raw;
    }

    // An actor for the fighter in that slot, its body point at the canvas point.
    BattleActor& stand(BattleCharacterBase* fighter, std::unique_ptr<BattleActor>& slot, Vector2 body,
                       bool knockOutPicture = false) {
        slot = std::make_unique<BattleActor>();
        slot->source = fighter;
        slot->mapChr->ChangeGraphic(knockOutPicture ? &knockOutSheet : &plainSheet, nullptr);
        // The quarter keeps the projected point inside its pixel. Tests expect exactly 500 from
        // 500.25, and a small rounding error in the projection cannot tip that over to 499.
        slot->mapChr->x = body.x + 0.25f;
        // The map position is that of the feet, one unit from the body point, hence the 1: a body
        // at 300 stands at 299.25.
        slot->mapChr->y = body.y - 1 + 0.25f;
        slot->mapChr->z = 10000;
        return *slot;
    }
    // The hero takes the next free slot in the order of calls, so the number of heroes must not
    // exceed the viewer's slots. The returned reference stays valid as more are added, because
    // each fighter has its own allocation.
    BattlePlayerData& addHero(const std::string& name, Vector2 body, bool knockOutPicture = false) {
        heroes.push_back(hero({.name = name}));
        BattlePlayerData& h = *heroes.back();
        stand(&h, viewer.friends[heroes.size() - 1], body, knockOutPicture);
        return h;
    }
    BattleEnemyData& addMonster(const std::string& name, Vector2 body) {
        monsters.push_back(monster({.name = name}));
        stand(monsters.back().get(), viewer.enemies[monsters.size() - 1], body);
        return *monsters.back();
    }
    // The result is dereferenced at once, so the fighter must have been given an actor by stand()
    // before.
    BattleActor& actorOf(const BattleCharacterBase& c) { return *viewer.searchFromActors(&c); }

    BattleViewerHooks::Players players() const { return pointersOf(heroes); }
    BattleViewerHooks::Monsters enemies() const { return pointersOf(monsters); }

    // One frame: the base screen's update, the queue emptied, then the overlay in the stage's
    // order (enemy info, player info, damage texts, effects; the command window when open).
    void frame() {
        // The qualified call runs the base class's update, not one of the 3D viewer. Clearing
        // comes after it, so the queue holds only what the overlay's own draw calls add in this
        // frame.
        viewer.BattleViewer::Update(players(), enemies());
        WindowWorld::clearQueue();
        viewer.drawEnemyInfo(enemies());
        viewer.drawPlayerInfo(players());
        viewer.drawDamageText(players(), enemies());
        viewer.drawEffect();
        // The command window is drawn last, over the other parts, and only while it is the window
        // on display.
        if (viewer.displayWindow == WindowType::PlayerCommandWindow) viewer.drawCommandWindow();
    }
};

class BattleOverlay : public ::testing::Test {
protected:
    OverlayWorld w;
};

// ---- Icon rows ----

TEST_F(BattleOverlay, IconRowsStandCentredOverTheBodyAndNeverAboveTheTopLine) {
    // Icons stand 48 apart around the body's x: three give 400 - 48, 400 and 400 + 48, two give
    // 400 - 24 and 400 + 24. The row's y is the body's less 48, but at least 108, so 157 gives 109
    // while 60 would give 12 and is held at 108.
    const struct {
        int icons;
        float bodyY;
        std::vector<float> xs;
        float y;
    } rows[] = {
        {1, 300, {400}, 252},          {3, 300, {352, 400, 448}, 252},
        {2, 157, {376, 424}, 109},     {2, 156, {376, 424}, 108}, // 156 - 48 is not above 108
        {3, 60, {352, 400, 448}, 108},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.icons) + " icons over y " + std::to_string(int(row.bodyY)));
        // A fresh world for each row keeps icons built for an earlier pick out of the count.
        OverlayWorld world;
        world.addMonster("Other", {600, 300});
        BattleEnemyData& picked = world.addMonster("Picked", {400, row.bodyY});
        // The conditions build on each other: one icon is the raised power, two add the lowered
        // vitality, three add sleep.
        picked.PowerEnhancement = 1;
        if (row.icons > 1) picked.VitalityEnhancement = -1;
        if (row.icons > 2) picked.Status = SA::SLEEP;
        picked.IsSelect = true;
        world.viewer.SetDisplayMessage("Whom?", WindowType::CommandTargetMonsterListWindow);
        world.frame();
        EXPECT_EQ(world.viewer.prevSelectedMonster, &picked);
        const std::vector<Vector2> centres = iconCentres();
        // The count is asserted, not just expected, because the loop below indexes row.xs by it.
        ASSERT_EQ(centres.size(), row.xs.size()) << "only the picked monster's row";
        for (std::size_t i = 0; i < centres.size(); ++i) {
            EXPECT_FLOAT_EQ(centres[i].x, row.xs[i]) << i;
            EXPECT_FLOAT_EQ(centres[i].y, row.y) << i;
        }
    }
}

TEST_F(BattleOverlay, APickedMonstersIconsAreBuiltOnceAndForgottenWhenNoneIsPicked) {
    BattleEnemyData& m = w.addMonster("Moss", {400, 300});
    m.PowerEnhancement = 1;
    m.IsSelect = true;
    w.viewer.SetDisplayMessage("Whom?", WindowType::CommandTargetMonsterListWindow);
    w.frame();
    ASSERT_EQ(m.positiveEffectDrawers.size(), 1u);
    // The drawer's address is its identity: the second frame must leave the same object in place,
    // or the icon would be built anew each frame.
    const EffectDrawer* built = m.positiveEffectDrawers[0].get();
    w.frame();
    EXPECT_EQ(m.positiveEffectDrawers[0].get(), built) << "still the same pick: not rebuilt";
    // Only the pick is dropped; the prompt stays open. The row must therefore vanish because no
    // monster is selected, not because the window closed.
    m.IsSelect = false;
    w.frame();
    EXPECT_EQ(w.viewer.prevSelectedMonster, nullptr);
    EXPECT_TRUE(iconCentres().empty());
}

TEST_F(BattleOverlay, PartyIconRowsShowOnlyWhileCommandsAreChosen) {
    BattlePlayerData& h = w.addHero("Aldo", {300, 200});
    h.PowerEnhancement = 1;
    // A hero's icons are built by this explicit call, while a monster's are built by the frame
    // that finds it picked. It is made once, before the loop.
    w.viewer.SetPlayerStatusEffect(&h);
    const std::pair<State, bool> rows[] = {{State::Wait, false},
                                           {State::PlayerTurnStart, true},
                                           {State::SelectPlayerBattleCommand, true},
                                           {State::SetEnemyBattleCommand, true},
                                           {State::ReadyExecuteCommand, false},
                                           {State::ExecuteBattleCommand, false}};
    // One world goes through all the states, so the same icon must appear and vanish by the battle
    // state alone, and must still be there after a frame that hid it.
    for (const auto& [state, shown] : rows) {
        SCOPED_TRACE(static_cast<int>(state));
        w.manager.battleState = state;
        w.frame();
        const std::vector<Vector2> centres = iconCentres();
        ASSERT_EQ(centres.size(), shown ? 1u : 0u);
        if (shown) {
            EXPECT_FLOAT_EQ(centres[0].x, 300);
            // The same rule as for monsters: 200 - 48 = 152.
            EXPECT_FLOAT_EQ(centres[0].y, 152);
        }
    }
}

// ---- Tints ----

TEST_F(BattleOverlay, MonsterTintsFadeDimAndBlinkButOnlyFadeDuringTheOpening) {
    // The fade scales all four channels together: 255 x 0.5 is 127.5, cut to 127, in the colours
    // as well as in alpha. A tint that faded alpha alone would fail the half faded rows.
    const struct {
        const char* what;
        float alpha;
        bool picking, opening;
        ColorValue other; // the monster not picked
    } rows[] = {
        {"plain", 1, false, false, {255, 255, 255, 255}},
        {"half faded", 0.5f, false, false, {127, 127, 127, 127}},
        {"faded out: hidden", 0, false, false, {0, 0, 0, 0}},
        {"another is picked: dimmed", 1, true, false, BattleViewer::DimmedMonster},
        {"faded out while another is picked: stays hidden", 0, true, false, {0, 0, 0, 0}},
        {"the opening: no dimming", 1, true, true, {255, 255, 255, 255}},
        {"the opening keeps the fade", 0.5f, true, true, {127, 127, 127, 127}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        OverlayWorld world;
        BattleEnemyData& picked = world.addMonster("Picked", {300, 300});
        BattleEnemyData& other = world.addMonster("Other", {600, 300});
        other.imageAlpha = row.alpha;
        // The selection goes to the first monster while the fade goes to the second, so each row
        // shows how a pick affects the one not picked.
        picked.IsSelect = row.picking;
        if (row.picking) world.viewer.SetDisplayMessage("Whom?", WindowType::CommandTargetMonsterListWindow);
        if (row.opening) world.viewer.beginOpening();
        world.frame();
        EXPECT_EQ(tintOf(world.actorOf(other)), row.other) << show(tintOf(world.actorOf(other)));
        // The blink colour changes with time, so the expected value is read from the blinker after
        // the frame instead of being written down here.
        if (row.picking && !row.opening) {
            EXPECT_EQ(tintOf(world.actorOf(picked)), world.viewer.blinker.getColor())
                << "the picked one blinks";
        }
    }
}

TEST_F(BattleOverlay, EffectTargetsTakeTheFlashAndTheirAnchorByTheEffectsOrigin) {
    BattleEnemyData& m = w.addMonster("Moss", {500, 260});
    BattlePlayerData& h = w.addHero("Aldo", {300, 400});
    using Orig = Effect::OrigPos;
    // The foot row is worked out from the body: 260 less one unit is 259 for the feet, and 48 more
    // puts the anchor at 307. The centre row uses the body point as it is.
    const struct {
        Orig origin;
        bool opening;
        Vector2 monsterAnchor;
        ColorValue tint;
    } rows[] = {
        {Orig::ORIG_CENTER, false, {500, 260}, OverlayWorld::HitFlash},
        {Orig::ORIG_FOOT, false, {500, 259 + 48}, OverlayWorld::HitFlash}, // the feet, 48 lower on screen
        {Orig::ORIG_CENTER, true, {-1, -1}, {255, 255, 255, 255}},         // the opening: untouched
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.origin));
        w.hit->origPos = row.origin;
        // The marker (-1, -1) is no place an actor stands at, so finding it again in the last row
        // proves that the frame wrote no anchor for the monster.
        m.EffectPosition = h.EffectPosition = Vector2(-1, -1);
        // New tweeners end any opening begun by an earlier row, so the rows do not depend on their
        // order.
        w.viewer.openingMonsterScaleTweener = TweenFloat();
        w.viewer.openingColorTweener = TweenColor();
        if (row.opening) w.viewer.beginOpening();
        // Targets would otherwise pile up from row to row, since the same viewer is used for all
        // of them.
        w.viewer.ClearEffectDrawTargets();
        w.viewer.SetBattleMonsterEffect(w.hit->guId, &m);
        w.viewer.SetBattlePlayerEffect(w.hit->guId, &h);
        w.frame();
        EXPECT_EQ(m.EffectPosition.x, row.monsterAnchor.x);
        EXPECT_EQ(m.EffectPosition.y, row.monsterAnchor.y);
        EXPECT_EQ(tintOf(w.actorOf(m)), row.tint) << show(tintOf(w.actorOf(m)));
        // The party has no opening: a hero always takes the flash and its anchor.
        EXPECT_EQ(tintOf(w.actorOf(h)), OverlayWorld::HitFlash);
        EXPECT_EQ(h.EffectPosition.x, 300);
        // The hero's feet are at 400 - 1 = 399, so the foot origin gives 447.
        EXPECT_EQ(h.EffectPosition.y, row.origin == Orig::ORIG_FOOT ? 399 + 48 : 400);
    }
}

TEST_F(BattleOverlay, AKnockedOutBillboardWithoutItsOwnPictureIsGreyedAndAPickedHeroBlinks) {
    BattlePlayerData& plain = w.addHero("Plain", {200, 400});
    BattlePlayerData& pictured = w.addHero("Pictured", {400, 400}, true);
    BattlePlayerData& picked = w.addHero("Picked", {600, 400});
    // The knock-out is set on the actors directly and the fighters' hit points are left alone, so
    // the tint has to follow the actor's state.
    for (auto* h : {&plain, &pictured, &picked})
        w.actorOf(*h).state.type = ActorState::KO;
    // Selected before any prompt is open: the first frame must still grey this hero, and only the
    // player prompt opened further down turns the grey into the blink.
    picked.IsSelect = true;
    w.frame();
    EXPECT_EQ(tintOf(w.actorOf(plain)), (ColorValue{64, 64, 64, 127}));
    EXPECT_EQ(tintOf(w.actorOf(pictured)), (ColorValue{255, 255, 255, 255})) << "it shows its own KO set";
    EXPECT_EQ(tintOf(w.actorOf(picked)), (ColorValue{64, 64, 64, 127})) << "not picked while no prompt shows";

    w.viewer.SetDisplayMessage("Who?", WindowType::CommandTargetPlayerListWindow);
    w.frame();
    EXPECT_EQ(tintOf(w.actorOf(picked)), w.viewer.blinker.getColor());
    // Changing the state back is enough: the tint is worked out anew each frame, so the grey does
    // not stick.
    w.actorOf(plain).state.type = ActorState::WAIT;
    w.frame();
    EXPECT_EQ(tintOf(w.actorOf(plain)), (ColorValue{255, 255, 255, 255})) << "up again";
}

// ---- The status list ----

TEST_F(BattleOverlay, TheStatusListShowsItsHeaderRowsBarsTheActiveBarAndThePickMark) {
    struct Values {
        int hp, maxHp, mp, maxMp;
    };
    // Row 0 is half full, row 1 has hit points but a maximum of 0, and row 2 is full. The six
    // current values all differ because the checks below look each number up in the whole queue
    // and expect it once.
    const Values values[] = {{50, 100, 6, 12}, {30, 0, 0, 8}, {7, 7, 3, 3}};
    for (int n = 0; n < 3; ++n) {
        BattlePlayerData& h = w.addHero("H" + std::to_string(n), {200 + 200.0f * n, 300});
        h.battleStatusData.HitPoint = values[n].hp;
        h.battleStatusData.MaxHitPoint = values[n].maxHp;
        h.battleStatusData.MagicPoint = values[n].mp;
        h.battleStatusData.MaxMagicPoint = values[n].maxMp;
    }
    // The active row and the picked row are different heroes, so the bar and the mark cannot stand
    // in for each other. No prompt is open, so the mark needs only IsSelect, unlike an actor's
    // blink.
    w.heroes[1]->statusWindowState = BattlePlayerData::StatusWindowState::Active;
    w.heroes[2]->IsSelect = true;
    w.frame();

    EXPECT_EQ(countRects(255, 428, 448, 4, {0, 0, 0, 127}), 1) << "the header's dark bar";
    EXPECT_EQ(countRects(256, 429, 448, 2, {255, 255, 255, 255}), 1) << "and its white line";
    for (const char* label : {"Name", "HP", "MP"})
        EXPECT_EQ(whiteTexts(label).size(), 1u) << label;

    // The bar's colour comes from the blinker's alpha by shifts: a quarter for red and green, half
    // for blue, an eighth for alpha. An alpha of 200 gives (50, 50, 100, 25). It is read after the
    // frame, so it is the value that frame drew with.
    const int a = w.viewer.blinker.getColor().a;
    const ColorValue bar{static_cast<std::uint8_t>(a >> 2), static_cast<std::uint8_t>(a >> 2),
                         static_cast<std::uint8_t>(a >> 1), static_cast<std::uint8_t>(a >> 3)};
    // Rows start at y 440 and are 24 high, so row 1 is at 464.
    EXPECT_EQ(countRects(256, 464, 224, 24, bar), 1) << "the active row's bar, row 1";

    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(whiteTexts("H" + std::to_string(n)).size(), 1u);
        EXPECT_EQ(whiteTexts(std::to_string(values[n].hp)).size(), 1u) << "the hit points";
        EXPECT_EQ(whiteTexts(std::to_string(values[n].mp)).size(), 1u) << "the magic points";
    }
    const auto marks = whiteTexts("\u25B6");
    ASSERT_EQ(marks.size(), 1u) << "only the picked hero's row";
    const auto pickedName = whiteTexts("H2");
    EXPECT_FLOAT_EQ(marks[0].position.y, pickedName[0].position.y) << "on the picked hero's row";
    EXPECT_LT(marks[0].position.x, pickedName[0].position.x);

    // The bars' fill, 104 wide at full: row 0 half, row 1 empty without a maximum, row 2 full.
    // Each row's fill is told apart by its top (y + 16).
    const float fills[] = {52, 0, 104};
    for (int n = 0; n < 3; ++n) {
        // Each row looks only at quads whose top lies in its own band of 8 pixels: 456 to 464 for
        // row 0, 480 to 488 for row 1. If none matches, left stays above right and the width reads
        // as 0.
        float left = 1e9f, right = -1e9f;
        for (const auto& q : queuedQuads())
            if (q.color == colorOf(BattleStatusWindowDrawer::HitPointBarColor) && q.destination.width != 0 &&
                q.destination.y >= 456 + 24.0f * n && q.destination.y < 464 + 24.0f * n) {
                left = std::min({left, q.destination.x, q.destination.x + q.destination.width});
                right = std::max({right, q.destination.x, q.destination.x + q.destination.width});
            }
        EXPECT_FLOAT_EQ(left > right ? 0 : right - left, fills[n]) << "row " << n;
        if (fills[n] > 0) {
            EXPECT_FLOAT_EQ(left, 480);
        }
    }
    // The span covers the bars of all rows, so its first value is their common left edge, 8 beyond
    // the end of a full hit point bar (480 + 104 = 584).
    const auto mpFill = spanOf(BattleStatusWindowDrawer::MagicPointBarColor);
    EXPECT_FLOAT_EQ(mpFill.first, 592) << "the magic point bars start at 592";
}

// ---- Damage texts ----

TEST_F(BattleOverlay, DigitsStandOnTheAnchorBySheetWidthAndSkipWhatIsNotADigit) {
    // The sheet is 32 wide with cells of 32: d = 25.6; a text of L characters starts
    // 16 + 12.8 x (L - 1) left of the anchor at x 400.
    const struct {
        // The start counts every character, drawn or not. In "1-2" L is 3, so it begins at 400 -
        // 41.6 = 358.4 like "120", but the second digit follows at 384 because '-' takes no step;
        // in "1x2" the 'x' does, which puts the 2 at 409.6.
        const char* text;
        std::vector<float> xs;
    } rows[] = {
        {"120", {358.4f, 384, 409.6f}},
        {"7", {384}},
        {"1-2", {358.4f, 384}},    // '-' is skipped without taking room
        {"1x2", {358.4f, 409.6f}}, // 'x' has no cell but keeps its room
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        OverlayWorld world;
        BattleEnemyData& m = world.addMonster("Moss", {400, 300});
        BattleDamageTextInfo text(TextType::HitPointDamage, &m, row.text);
        text.IsNumberOnlyText = true;
        // The overload with a list hands the texts in, and the one without arguments follows
        // before damageTextList is read. The other damage tests use the same pair in the same
        // order.
        world.viewer.SetDamageTextInfo({text});
        world.viewer.SetDamageTextInfo();
        // Digits start one after another and stay hidden until their timers pass 0. Setting all
        // timers to the same positive value makes each one visible in the single frame below.
        for (auto& c : (*world.viewer.damageTextList)[0].textInfo)
            c.timer = 10; // all mid-jump
        world.frame();
        const auto digits = quadsOfSize(32, 40);
        ASSERT_EQ(digits.size(), row.xs.size());
        for (std::size_t i = 0; i < digits.size(); ++i) {
            // A tolerance of one pixel is allowed because the computed starts are fractional.
            EXPECT_NEAR(digits[i].destination.x, row.xs[i], 1) << i;
            EXPECT_LT(digits[i].destination.y, 300) << "above the anchor while jumping";
        }
    }
}

TEST_F(BattleOverlay, ADigitShowsOnlyOnceItsTimerHasRunAndTheTextEndsAtForty) {
    BattleEnemyData& m = w.addMonster("Moss", {400, 300});
    BattleDamageTextInfo text(TextType::CriticalDamage, &m, "12");
    text.IsNumberOnlyText = true;
    w.viewer.SetDamageTextInfo({text});
    w.viewer.SetDamageTextInfo(); // timers -5 and -8
    std::vector<std::size_t> shown;
    // The cap of 100 stops a text that fails to end from hanging the test; the count check at the
    // end then reports it.
    while (w.viewer.IsPlayDamageTextAnimation() && shown.size() < 100) {
        w.frame();
        shown.push_back(quadsOfSize(32, 40).size());
    }
    ASSERT_GE(shown.size(), 9u);
    // Entry n of the list is frame n + 1. The first timer goes from -5 to 0 in five frames and the
    // second, three behind, from -8 to 0 in eight, so they show from frames 6 and 9.
    EXPECT_EQ(shown[4], 0u) << "frame 5: the first timer is 0, nothing shows";
    EXPECT_EQ(shown[5], 1u) << "frame 6: the first digit rises";
    EXPECT_EQ(shown[8], 2u) << "frame 9: both";
    EXPECT_EQ(shown.size(), 48u) << "gone once the last timer reaches 40 (from -8)";
}

TEST_F(BattleOverlay, TextsForOneTargetShowInTurnAndTextsForOthersTogether) {
    BattleEnemyData& m = w.addMonster("Moss", {400, 300});
    BattlePlayerData& h = w.addHero("Aldo", {200, 400});
    BattleDamageTextInfo first(TextType::HitPointDamage, &m, "5");
    BattleDamageTextInfo second(TextType::HitPointDamage, &m, "6");
    BattleDamageTextInfo heal(TextType::HitPointHeal, &h, "9");
    for (auto* t : {&first, &second, &heal})
        t->IsNumberOnlyText = true;
    w.viewer.SetDamageTextInfo({first, second, heal});
    w.viewer.SetDamageTextInfo();
    int frames = 0;
    int togetherFrames = 0, secondFrames = 0;
    while (w.viewer.IsPlayDamageTextAnimation() && frames < 200) {
        w.frame();
        ++frames;
        const auto digits = quadsOfSize(32, 40);
        int overMonster = 0, overHero = 0;
        // The line at x 300 separates the anchors: the monster's digit starts near 384 and the
        // hero's near 184.
        for (const auto& q : digits)
            (q.destination.x > 300 ? overMonster : overHero)++;
        // This is checked in each frame, so even one frame with both of the monster's texts on
        // screen fails the test.
        ASSERT_LE(overMonster, 1) << "one text at a time over the monster";
        if (overMonster && overHero) ++togetherFrames;
        const auto& list = *w.viewer.damageTextList;
        if (!list.empty() && list[0].text == "6") ++secondFrames;
    }
    EXPECT_GT(togetherFrames, 30) << "the heal shows beside the first damage";
    // A single digit lives 45 frames, from -5 to 40. The two texts for the monster run one after
    // the other and take 90; the heal runs beside the first and adds none.
    EXPECT_EQ(frames, 45 + 45) << "the second starts the frame after the first left, from -5 to 40";
    EXPECT_EQ(secondFrames, 45);
}

TEST_F(BattleOverlay, AMissIsDrawnAsCentredTextFromItsFirstFrame) {
    BattleEnemyData& m = w.addMonster("Moss", {400, 300});
    // IsNumberOnlyText is left unset here, unlike in the tests above, so the word goes through the
    // font and not through the digit sheet. It also has no staggered start: one frame is enough to
    // see it.
    BattleDamageTextInfo miss(TextType::Miss, &m, "Miss");
    w.viewer.SetDamageTextInfo({miss});
    w.viewer.SetDamageTextInfo();
    w.frame();
    // The width is measured with the viewer's own text drawer, so the expected start, 400 less
    // half the width, holds for whatever font that drawer uses.
    const float width = w.viewer.textDrawer.MeasureString("Miss").x;
    ASSERT_GT(width, 0);
    const auto letterM = whiteTexts("M");
    ASSERT_EQ(letterM.size(), 1u) << "character by character, in white";
    EXPECT_EQ(whiteTexts("i").size(), 1u);
    EXPECT_EQ(whiteTexts("s").size(), 2u);
    EXPECT_NEAR(letterM[0].position.x, 400 - width / 2, 1);
    EXPECT_TRUE(quadsOfSize(32, 40).empty()) << "no digit cells";
}

// ---- Effects ----

TEST_F(BattleOverlay, EffectsDrawTheMonsterSideFirstAtTheirAnchorsOrAtTheScreensCentre) {
    BattleEnemyData& a = w.addMonster("A", {500, 200});
    BattleEnemyData& b = w.addMonster("B", {700, 200});
    BattlePlayerData& h = w.addHero("Aldo", {300, 400});
    // The hero's effect is set last but two monsters come before it, so the x values 500, 700 and
    // 300 show both the side order and the order within the monster side.
    w.viewer.SetBattleMonsterEffect(w.hit->guId, &a);
    w.viewer.SetBattleMonsterEffect(w.hit->guId, &b);
    w.viewer.SetBattlePlayerEffect(w.hit->guId, &h);
    w.frame();
    auto hits = quadsOfSize(64, 64);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_FLOAT_EQ(hits[0].destination.x + 32, 500) << "the monster side first, in list order";
    EXPECT_FLOAT_EQ(hits[1].destination.x + 32, 700);
    EXPECT_FLOAT_EQ(hits[2].destination.x + 32, 300);
    EXPECT_FLOAT_EQ(hits[2].destination.y + 32, 400);

    // With the screen as origin the targets' places no longer matter: the two monsters share one
    // drawing and the hero's side adds another, both at (480, 270), the middle of the 960 x 540
    // canvas.
    w.hit->origPos = Effect::OrigPos::ORIG_SCREEN;
    w.frame();
    hits = quadsOfSize(64, 64);
    ASSERT_EQ(hits.size(), 2u) << "once per side";
    for (const auto& q : hits) {
        EXPECT_FLOAT_EQ(q.destination.x + 32, 480);
        EXPECT_FLOAT_EQ(q.destination.y + 32, 270);
    }

    // The effect is 600 frames long, so its end is set by hand. drawEffect() is then called
    // directly, because frame() would also queue the status list and the queue could not be empty.
    w.viewer.monsterEffectDrawer.isEndPlaying = true;
    w.viewer.playerEffectDrawer.isEndPlaying = true;
    WindowWorld::clearQueue();
    w.viewer.drawEffect();
    EXPECT_TRUE(queuedQuads().empty()) << "an ended effect draws nothing, not even its flash";
}

// ---- The command window ----

// A piece of the command window's frame skin (the header's bar and line are 4 and 2 high).
bool skinPatch(const Platform::QuadCall& q) {
    // Pieces are known by tint, height and left edge, not by picture. The range from 16 to 246 is
    // the window's left edge and its width of 230, which keeps the status list and the actors'
    // side of the screen out.
    return q.color == colorOf(BattleViewer::White) && q.destination.height > 4 && q.destination.x >= 16 &&
           q.destination.x < 246;
}

TEST_F(BattleOverlay, TheCommandWindowIsTallerAboveFiveCommandsAndOpensFromItsMiddle) {
    // Five commands or fewer share the height of 250, and the sixth adds 48. Three is included to
    // show that the window does not shrink below that.
    for (const auto& [items, height] : {std::pair{5, 250.0f}, std::pair{6, 298.0f}, std::pair{3, 250.0f}}) {
        SCOPED_TRACE(items);
        OverlayWorld world;
        world.addHero("Aldo", {300, 400});
        ChoiceWindowDrawer& menu = *world.viewer.BattleCommandChoiceWindowDrawer();
        // The constructor enters no window skin for the menu in the catalog, so the dark one is
        // put on the window by hand.
        menu.BaseWindowDrawer = WindowDrawer(&world.world.dark, world.world.darkId);
        for (int i = 0; i < items; ++i)
            menu.AddChoiceData("C" + std::to_string(i), true);
        world.viewer.OpenWindow(WindowType::PlayerCommandWindow);
        world.frame();
        // The first frame of the opening scale (1, 0.2 + a step): centred on the window's middle.
        float top = 1e9f, bottom = -1e9f;
        for (const auto& q : queuedQuads())
            if (skinPatch(q)) {
                top = std::min(top, q.destination.y);
                bottom = std::max(bottom, q.destination.y + q.destination.height);
            }
        // The scale is read after the frame, so it is the one just drawn. It must still be below
        // 1, or the window would already be open and the check of its middle would prove nothing.
        const float s = world.viewer.tweenBattleCommandWindowScale.CurrentValue.y;
        ASSERT_LT(s, 1);
        // For a height of 250 the middle is 32 + 125 = 157. At a scale of 0.3 the frame would be
        // 75 high and reach from 119.5 to 194.5.
        EXPECT_NEAR((top + bottom) / 2, 32 + height / 2, 1) << "grows from its vertical middle";
        EXPECT_NEAR(bottom - top, height * s, 1);

        // Eight more frames bring the opening to its end, after which the edges are compared
        // exactly and no longer within a pixel.
        for (int f = 0; f < 8; ++f)
            world.frame();
        // The dark bar reaches one pixel beyond the white line on each side: 95 to 247 around 96
        // to 246, and 20 to 24 around 21 to 23.
        EXPECT_EQ(countRects(95, 20, 152, 4, {0, 0, 0, 127}), 1) << "the dark bar over the window";
        EXPECT_EQ(countRects(96, 21, 150, 2, {255, 255, 255, 255}), 1) << "and its white line";
        EXPECT_EQ(whiteTexts("Command").size(), 1u);
        top = 1e9f, bottom = -1e9f;
        float left = 1e9f, right = -1e9f;
        for (const auto& q : queuedQuads())
            if (skinPatch(q)) {
                top = std::min(top, q.destination.y);
                bottom = std::max(bottom, q.destination.y + q.destination.height);
                left = std::min(left, q.destination.x);
                right = std::max(right, q.destination.x + q.destination.width);
            }
        EXPECT_FLOAT_EQ(top, 32);
        EXPECT_FLOAT_EQ(bottom, 32 + height);
        EXPECT_FLOAT_EQ(left, 16);
        EXPECT_FLOAT_EQ(right, 16 + 230);
        // The menu's cursor takes its colour from the viewer's own colour source, so it is
        // compared with that source's value after the same frame.
        EXPECT_EQ(menu.CursorColor, world.viewer.choiceWindowCursolColor.getColor());
    }
}

// ---- One whole frame ----

using BattleOverlayFrame = WindowFrameTest<OverlayWorld>;

TEST_F(BattleOverlayFrame, TheOverlayAloneMatchesItsCommittedImage) {
    // Painting needs a device, so without one the test stops here instead of failing later inside
    // paint().
    ASSERT_NE(device, nullptr);
    OverlayWorld& w = *world;
    // The demo's digit sheet, so that the number reads as one.
    std::ifstream demoDigits(std::string(MORVA_TEST_BINARY_DIR) + "/demo/res/battle/battle_number.png",
                             std::ios::binary);
    // The sheet is read from the build directory, so the demo's resources must have been built
    // before this test runs.
    ASSERT_TRUE(demoDigits) << "the build makes the demo";
    // Takes the place of the plain white sheet that the constructor added under the same name. The
    // viewer had loaded that one already, so LoadResourceData has to run again after this.
    w.world.files.add("res/battle/battle_number.png", std::string(std::istreambuf_iterator<char>(demoDigits),
                                                                  std::istreambuf_iterator<char>()));
    w.viewer.LoadResourceData(&w.catalog, &w.settings);
    // Three heroes: the one choosing (its row lit, a raised power over its actor), one at full
    // health and one with no magic points; a monster hit for 120, the command window open.
    const struct {
        const char* name;
        int hp, maxHp, mp, maxMp;
    } party[] = {{"Aldo", 31, 40, 9, 12}, {"Mira", 32, 32, 16, 16}, {"Tobin", 5, 30, 0, 0}};
    // The actors stand 150 apart, at x 330, 480 and 630, all at y 380.
    for (int n = 0; n < 3; ++n) {
        BattlePlayerData& h = w.addHero(party[n].name, {330 + 150.0f * n, 380});
        h.battleStatusData.HitPoint = party[n].hp;
        h.battleStatusData.MaxHitPoint = party[n].maxHp;
        h.battleStatusData.MagicPoint = party[n].mp;
        h.battleStatusData.MaxMagicPoint = party[n].maxMp;
    }
    BattlePlayerData& choosing = *w.heroes[0];
    choosing.statusWindowState = BattlePlayerData::StatusWindowState::Active;
    choosing.PowerEnhancement = 1;
    w.viewer.SetPlayerStatusEffect(&choosing);
    // Without this state the raised power's icon would be missing from the image, since party
    // icons show only while commands are chosen.
    w.manager.battleState = State::SelectPlayerBattleCommand;
    BattleEnemyData& m = w.addMonster("Moss", {600, 220});
    BattleDamageTextInfo damage(TextType::HitPointDamage, &m, "120");
    damage.IsNumberOnlyText = true;
    w.viewer.SetDamageTextInfo({damage});
    w.viewer.SetDamageTextInfo();

    ChoiceWindowDrawer& menu = *w.viewer.BattleCommandChoiceWindowDrawer();
    menu.BaseWindowDrawer = WindowDrawer(&w.world.dark, w.world.darkId);
    for (const char* c : {"Attack", "Skills", "Items", "Guard"})
        menu.AddChoiceData(c, true);
    w.viewer.OpenWindow(WindowType::PlayerCommandWindow);
    // Fourteen frames are enough for the window to open fully and for all three digits to show:
    // with starts of -5, -8 and -11 their timers are then at 9, 6 and 3. Another count would
    // freeze the jump at another height and change the image.
    for (int f = 0; f < 14; ++f)
        w.frame();

    // The draws are repeated by hand, in the order frame() uses, because frame() clears the queue
    // after its update and would throw the background away. The fill must be queued first to lie
    // beneath everything else.
    WindowWorld::clearQueue();
    Engine::Graphics::DrawFillRect(0, 0, 960, 540, 40, 50, 70, 255, 0);
    w.viewer.drawEnemyInfo(w.enemies());
    w.viewer.drawPlayerInfo(w.players());
    w.viewer.drawDamageText(w.players(), w.enemies());
    w.viewer.drawEffect();
    w.viewer.drawCommandWindow();
    const Platform::Image painted = paint();
    MORVA_EXPECT_GOLDEN_FRAME(
        painted, std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/battle_overlay.png", "battle_overlay");
}

} // namespace
} // namespace Morva::Test
