// The result screen's layouts as queued draw calls: the window's contents only once it has
// opened, their places and their dimming, the heroes' panels (red when down, mirrored in place)
// with their level-up windows, the panel's level texts, and the 3D layout's columns; and one
// whole 2D frame after a demo battle's win, compared with its committed image
// (MORVA_UPDATE_GOLDEN=1 writes it anew).
#include "ResultViewerWorld.h"
#include "ui/WindowFrame.h"

#include "battle/PlainBattleViewer.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Monster.h"
#include "game/Boot.h"
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;

// The queued calls hold colours as floats from 0 to 1 and the checks compare them with ==, so this
// has to divide by 255 just as the drawing does.
Platform::Color colorOf(BrisalGfx::ColorValue c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The first queued text in that colour with that text; null when none.
std::optional<Platform::TextCall> textIn(BrisalGfx::ColorValue c, const std::string& text) {
    for (const auto& t : queuedTextsIn(c))
        if (t.text == text) return t;
    return std::nullopt;
}

// A missing text counts as being in the wrong place, so one EXPECT_TRUE checks presence and
// position together. Positions are compared exactly, without a tolerance.
bool at(const std::optional<Platform::TextCall>& t, float x, float y) {
    return t && t->position.x == x && t->position.y == y;
}

// The bounds of the queued quads whose top-left lies in [left, right) x [top, bottom).
Platform::RectF spanOfQuadsStartingIn(float left, float right, float top, float bottom) {
    // The limits start inside out so that the first matching quad replaces all four. With no match
    // the width and height come out hugely negative and fail any expected size.
    float l = 1e9f, t = 1e9f, r = -1e9f, b = -1e9f;
    for (const auto& q : queuedQuads()) {
        const auto& d = q.destination;
        // A quad counts by its top-left corner and may reach outside the area. A corner exactly on
        // right or bottom is left out.
        if (d.y < top || d.y >= bottom || d.x < left || d.x >= right) continue;
        l = std::min(l, q.destination.x);
        t = std::min(t, q.destination.y);
        r = std::max(r, q.destination.x + q.destination.width);
        b = std::max(b, q.destination.y + q.destination.height);
    }
    return {l, t, r - l, b - t};
}

int quadsIn(BrisalGfx::ColorValue c, Platform::RectF rect) {
    int n = 0;
    for (const auto& q : queuedQuads())
        n += q.color == colorOf(c) && !q.texture && q.destination.x == rect.x && q.destination.y == rect.y &&
             q.destination.width == rect.width && q.destination.height == rect.height;
    return n;
}

TEST(ResultViewerDraw, NothingOfTheWindowsContentsShowsUntilItHasOpenedThenEachPartAsItIsRevealed) {
    ResultWorld w;
    w.member("Aldo", 3, 0);
    w.start(123, 45);
    // One update short of the eight that the opening takes, so the window is nearly full size and
    // still without contents.
    w.updates(7);
    auto texts = w.drawnTexts();
    for (const char* label : {"Battle result", "Exp", "G", "Items"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), label), texts.end()) << "not even the row labels";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Aldo"), texts.end()) << "the panels show";
    EXPECT_FALSE(queuedQuads().empty()) << "the window grows";
    w.updatesUntil(RState::Exp);
    texts = w.drawnTexts();
    for (const char* label : {"Battle result", "Exp", "G", "Items"})
        EXPECT_NE(std::find(texts.begin(), texts.end(), label), texts.end()) << label;
    // An amount appears when its state is left, not when it is entered: 123 is absent on reaching
    // Exp and present on reaching Money.
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "123"), texts.end());
    w.updatesUntil(RState::Money);
    texts = w.drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "123"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "45"), texts.end());
    w.updatesUntil(RState::Item);
    texts = w.drawnTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "45"), texts.end());
}

TEST(ResultViewerDraw, TheOpenWindowPlacesItsTextsAndRulesAndDimsThemWithTheWindow) {
    ResultWorld w;
    w.member("Aldo", 3, 0);
    w.start(0, 45);
    w.updatesUntil(RState::End);
    for (float alpha : {1.0f, 0.25f}) {
        SCOPED_TRACE(alpha);
        // Set by hand and followed by Draw alone, with no Update in between that could move the
        // value away from the expected colours.
        w.viewer.alphaForProcessDropItem = alpha;
        WindowWorld::clearQueue();
        w.viewer.Draw();
        // The casts cut off the fraction: at 0.25 the white becomes 63, from 63.75, and the grey
        // 32. The grey keeps the white's alpha of 63.
        const auto full = static_cast<std::uint8_t>(255 * alpha), grey = static_cast<std::uint8_t>(128 * alpha);
        const BrisalGfx::ColorValue T{full, full, full, full}, G{grey, grey, grey, full};
        EXPECT_TRUE(at(textIn(T, "Battle result"), 208, 54));
        EXPECT_TRUE(at(textIn(T, "Exp"), 250, 90));
        EXPECT_TRUE(at(textIn(T, "G"), 250, 140));
        EXPECT_TRUE(at(textIn(T, "Items"), 250, 190));
        // Each rule lies 30 below the label it belongs to: 90 and 120, 140 and 170, 190 and 220.
        for (float y : {120.0f, 170.0f, 220.0f})
            EXPECT_EQ(quadsIn(G, {250, y, 460, 1}), 1) << y;
        EXPECT_TRUE(textIn(T, "Close")) << "the button's text";
        EXPECT_FALSE(textIn(T, "Next"));
    }
}

TEST(ResultViewerDraw, PanelsAreRedWhenDownAndMirroredInPlaceWithTheLevelUpWindowGrowingUpFromTheirTop) {
    ResultWorld w;
    // Level 2 needs 10 EXP and the next level 1000 more. Tobin starts with 5, so after five steps
    // of one he alone levels up. The frame is drawn at that moment, with Mira down and Aldo still
    // short.
    const auto table = evenTable(10, 1000);
    w.viewer.expTable = &table;
    w.member("Aldo", 1, 0);
    w.member("Mira", 1, 0, SA::DOWN);
    w.member("Tobin", 1, 5);
    w.members[2]->statusWindowDrawPosition = Vector2(768, 198);
    w.members[2]->isCharacterImageReverse = true;
    w.members[1]->statusWindowDrawPosition = Vector2(400, 468);
    w.members[1]->isCharacterImageReverse = false;
    w.start(50);
    w.updatesUntil(RState::LevelUp);
    WindowWorld::clearQueue();
    w.viewer.Draw();

    int red = 0;
    for (const auto& q : queuedQuads())
        if (q.color == colorOf({255, 0, 0, 255})) {
            ++red;
            EXPECT_GE(q.destination.x, 400);
            EXPECT_LE(q.destination.x + q.destination.width, 592) << "only the down member's panel";
        }
    EXPECT_GT(red, 0);
    // Tobin's panel is mirrored (its width negated): it stays on 768 .. 960, and so does its
    // level-up window, 32 high above the panel's top.
    EXPECT_EQ(w.viewer.resultStatusWindowSize[2].x, -192);
    // 166 is the panel's top of 198 less the window's height of 32. Quads that begin at 198 belong
    // to the panel and fall out by the open bottom bound. The search starts at 720, left of the
    // panel, so a window shifted slightly to the left shows up as a wrong x.
    const Platform::RectF window = spanOfQuadsStartingIn(720, 960, 166, 198);
    EXPECT_EQ(window.x, 768);
    EXPECT_EQ(window.width, 192);
    EXPECT_EQ(window.height, 32);
    const auto levelUp = textIn({255, 0, 0, 255}, "Level up!");
    ASSERT_TRUE(levelUp);
    EXPECT_EQ(levelUp->position.y, 166);
    EXPECT_GT(levelUp->position.x, 768);
}

TEST(ResultViewerDraw, ThePanelShowsTheLevelReachedInGreenAfterTheStartLevelItsArrowAndTheLabels) {
    ResultWorld w;
    w.viewer.LoadResourceData(&w.catalog);
    ResultStatusWindowDrawer& panel = *w.viewer.resultStatusWindowDrawer;
    ResultStatusWindowDrawer::StatusData data{"Aldo", 5, 7, 0.5f};
    WindowWorld::clearQueue();
    panel.Draw(data, Vector2(100, 200), Vector2(192, 72), ResultStatusWindowDrawer::White);
    const BrisalGfx::ColorValue white{255, 255, 255, 255};
    EXPECT_TRUE(at(textIn(white, "Aldo"), 108, 200));
    EXPECT_TRUE(at(textIn(white, "Lv"), 114, 224));
    EXPECT_TRUE(at(textIn(white, "5 \u2192 "), 162, 224));
    EXPECT_TRUE(at(textIn(white, "EXP"), 114, 246));
    // The green number has no fixed place. It follows the measured width of the first text,
    // trailing space included, and so moves with the font.
    const float width = w.viewer.textDrawer.MeasureString("5 \u2192 ").x;
    const auto green = textIn(ResultStatusWindowDrawer::LawnGreen, "7");
    ASSERT_TRUE(green);
    EXPECT_TRUE(at(green, std::floor(162 + width), 224)) << "after the first text's width, in whole pixels";

    // With no level gained the arrow goes too: the panel writes a plain 5 in white and nothing in
    // green.
    data.NextLevel = 5;
    WindowWorld::clearQueue();
    panel.Draw(data, Vector2(100, 200), Vector2(192, 72), ResultStatusWindowDrawer::White);
    EXPECT_TRUE(textIn(white, "5"));
    EXPECT_TRUE(queuedTextsIn(ResultStatusWindowDrawer::LawnGreen).empty());
}

TEST(ResultViewerDraw, The3DLayoutShowsItsPictureAndTwelveItemsAPageInThreeColumnsWithoutPanelsOrButton) {
    ResultWorld w;
    w.host.twoD = false;
    w.member("Aldo", 1, 0);
    // One more than the twelve of a page, so the screen stops at ItemNextPage with a full first
    // page.
    std::vector<Common::Rom::Item*> drops = w.items("Gem", 13);
    w.start(7, 8, drops);
    EXPECT_EQ(w.viewer.ItemPageDisplayCount, 12);
    EXPECT_GE(w.viewer.result3dImageId, 0);
    w.updatesUntil(RState::ItemNextPage);
    WindowWorld::clearQueue();
    w.viewer.Draw();
    const BrisalGfx::ColorValue white{255, 255, 255, 255};
    EXPECT_TRUE(at(textIn(white, "Battle result"), 8, 0));
    EXPECT_TRUE(at(textIn(white, "Exp"), 32, 34));
    EXPECT_TRUE(at(textIn(white, "G"), 512, 34));
    EXPECT_TRUE(at(textIn(white, "Items"), 32, 66));
    EXPECT_LT(textIn(white, "Exp")->pixelSize, textIn(white, "Battle result")->pixelSize);
    // The first cell, the end of the first row, the wrap to the second row and the last cell. 11
    // is column 2, row 3, so its x is 96 + 560 + 32 = 688 and its y lies from 192 up to 224.
    for (int k : {0, 2, 3, 11}) {
        const auto t = textIn(white, "Gem " + std::to_string(k));
        ASSERT_TRUE(t) << k;
        EXPECT_EQ(t->position.x, 96 + 280 * (k % 3) + 32) << k;
        EXPECT_GE(t->position.y, 96 + 32 * (k / 3)) << k;
        EXPECT_LT(t->position.y, 96 + 32 * (k / 3) + 32) << k;
    }
    EXPECT_FALSE(textIn(white, "Gem 12")) << "on the second page";
    EXPECT_FALSE(textIn(white, "Next")) << "no button in this layout";
    const auto quads = queuedQuads();
    ASSERT_FALSE(quads.empty());
    EXPECT_EQ(quads.front().destination.x, 0);
    EXPECT_EQ(quads.front().destination.width, 960) << "the full-screen picture first";
}

// ---- One whole frame after a demo battle's win ----

struct DemoResultWorld {
    // The order of the members matters at the end, as they are destroyed from last to first: the
    // viewer goes before the manager it was built on, and the manager before the party data and
    // the catalog it was given.
    std::unique_ptr<Common::Catalog> catalog;
    Common::GameData::GameDataManager data;
    ResultHost host;
    std::unique_ptr<BattleSequenceManager> manager;
    std::unique_ptr<PlainBattleViewer> screen;
    std::unique_ptr<CountingResultViewer> viewer;

    // Without the built demo the constructor returns early and leaves the pointers null. The
    // test's ASSERT on catalog then reports it before anything is used.
    DemoResultWorld() {
        const std::string demo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";
        if (!std::filesystem::exists(demo + "/assets")) return;
        catalog = Host::bootDatabase({demo, std::nullopt});
        if (!catalog) return;
        Engine::Graphics::Initialize("", false, false);
        Input::Initialize(nullptr);
        Engine::GameMain::setElapsedTime(1 / 60.0f);
        data.inititalize(*catalog);
        manager = std::make_unique<BattleSequenceManager>(catalog.get(), data.party.get());
        manager->host = &host;
        screen = std::make_unique<PlainBattleViewer>(nullptr);
        manager->viewer = screen.get();
        viewer = std::make_unique<CountingResultViewer>(nullptr, manager.get());
        manager->resultViewer = viewer.get();
    }
};

using ResultFrame = WindowFrameTest<DemoResultWorld>;

TEST_F(ResultFrame, TheResultWindowAfterTheDemoBattlesWinMatchesItsCommittedImage) {
    ASSERT_NE(device, nullptr);
    DemoResultWorld& w = *world;
    ASSERT_NE(w.catalog, nullptr) << "the build makes the demo";
    std::vector<Common::Guid> monsters;
    int exp = 0, money = 0;
    for (const char* name : {"Mossback", "Needlewing", "Old Tusk"}) {
        auto* m = w.catalog->getItemFromName<Common::Rom::Monster>(name);
        ASSERT_NE(m, nullptr) << name;
        monsters.push_back(m->guId);
        exp += m->exp;
        money += m->money;
    }
    w.manager->BattleStart(w.data.party.get(), monsters, nullptr, true, false, nullptr);
    auto* herb = w.catalog->getItemFromName<Common::Rom::Item>("Herb");
    auto* sword = w.catalog->getItemFromName<Common::Rom::Item>("Bronze sword");
    ASSERT_NE(herb, nullptr);
    std::vector<Common::Rom::Item*> drops{herb, herb};
    if (sword) drops.push_back(sword);
    BattleViewerHooks::Players heroes(w.manager->playerData.begin(), w.manager->playerData.end());
    ASSERT_FALSE(heroes.empty());
    w.viewer->SetResultData(heroes, exp, money, drops);
    w.viewer->Start();
    w.host.decide = true;
    // Decide is held down so that pages and level-up windows do not wait. The limit of 5000 turns
    // a viewer that never ends into a failed ASSERT instead of a hang.
    for (int i = 0; i < 5000 && !w.viewer->IsEnd(); ++i)
        w.viewer->Update();
    ASSERT_TRUE(w.viewer->IsEnd());
    w.host.decide = false;
    for (int i = 0; i < 30; ++i) // the new-item marks show, the cursor is half lit
        w.viewer->Update();

    // An opaque backdrop over the whole 960 by 540 frame comes first, so that translucent parts
    // blend over known pixels and the image can be repeated.
    Engine::Graphics::DrawFillRect(0, 0, 960, 540, 40, 50, 70, 255, 0);
    w.viewer->Draw();
    const Platform::Image painted = paint();
    MORVA_EXPECT_GOLDEN_FRAME(painted, std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/result_window.png",
                              "result_window");
}

} // namespace
} // namespace Morva::Test
