// The heroes' status panels as queued draw calls (the frame's colour, the bars' fill, the glow),
// and one whole frame of the 2D battle screen, the panels with a hero's command menu open,
// compared with its committed image (MORVA_UPDATE_GOLDEN=1 writes it anew).
#include "BattleMenuWorld.h"
#include "ui/WindowFrame.h"

#include "support/GoldenFrame.h"
#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Morva::Test {
namespace {

using BrisalMath::Vector2;
using Panel = BattleStatusWindowDrawer;

// Scales bytes to the 0 to 1 range of the queued quads: 255 becomes 1.0 and 51 becomes 0.2. spanOf
// compares the floats exactly, so the division must match the one used when queuing.
Platform::Color colorOf(BrisalGfx::ColorValue c) {
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// The left and right edge of the queued quads of that colour; (0, 0) when there are none.
std::pair<float, float> spanOf(BrisalGfx::ColorValue c) {
    // Starts inside out, so the first matching quad sets both edges. If none matches, left stays
    // above right and the result is (0, 0), which the tests read as a width of zero.
    float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
    for (const auto& q : queuedQuads())
        if (q.color == colorOf(c)) {
            // Both ends of the quad are weighed because a mirrored one has a negative width: x 292
            // with width -192 spans 100 to 292.
            left = std::min({left, q.destination.x, q.destination.x + q.destination.width});
            right = std::max({right, q.destination.x, q.destination.x + q.destination.width});
        }
    return left > right ? std::pair{0.0f, 0.0f} : std::pair{left, right};
}

// Looks only among opaque white texts and wants the whole string, so the same words in another
// colour are not found.
bool queuedText(const std::string& text) {
    for (const auto& t : queuedTextsIn({255, 255, 255, 255}))
        if (t.text == text) return true;
    return false;
}

// The framework builds a new fixture for each test, so the glow's counter does not carry over from
// one test to the next. Within a test it does.
class StatusPanel : public ::testing::Test {
protected:
    // Clears the queue first, so spanOf and queuedText see this panel alone. The blinker is left
    // as it is, which lets a test count its steps over several calls.
    void draw(const Panel::StatusData& data, bool light = false,
              Vector2 size = BattleViewer::StatusWindowSize) {
        WindowWorld::clearQueue();
        panel().Draw(data, Vector2(100, 200), size, light);
    }
    Panel& panel() { return *w.viewer.battleStatusWindowDrawer; }
    BattleMenuWorld w;
};

// The row with both DOWN and POISON set expects no red, so the colour depends on the ailments
// being exactly DOWN; testing the DOWN bit alone would fail that row.
TEST_F(StatusPanel, TheFrameIsRedOnlyForAHeroThatIsKnockedOutAndNothingElse) {
    const struct {
        SA ailments;
        bool red;
    } rows[] = {{SA::NONE, false},
                {SA::DOWN, true},
                {static_cast<SA>(int(SA::DOWN) | int(SA::POISON)), false},
                {SA::POISON, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.ailments));
        Panel::StatusData data;
        data.StatusAilments = row.ailments;
        draw(data);
        const auto frame = spanOf(Panel::Red);
        // 192 is the full width of the panel, so the red quads must reach from edge to edge; 0
        // means that none was queued.
        EXPECT_EQ(frame.second - frame.first, row.red ? 192.0f : 0.0f);
    }
}

// The fill is 160 times value over maximum: 20/40 gives 80, and 60/40 gives 240, running past the
// bar. A maximum of zero or below gives no fill, which also keeps the division from being made
// with it.
TEST_F(StatusPanel, BarsFillByTheirShareUnclampedAndEmptyWithoutAMaximum) {
    const struct {
        int value, maximum;
        float width; // of the 160-pixel bar's fill
    } rows[] = {{12, 0, 0}, {12, -3, 0}, {20, 40, 80}, {40, 40, 160}, {60, 40, 240}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.value) + "/" + std::to_string(row.maximum));
        Panel::StatusData data;
        data.Name = "Aldo";
        // Both bars get the same numbers, so one expected width serves for both, and their colours
        // tell them apart.
        data.HitPoint = data.MagicPoint = row.value;
        data.MaxHitPoint = data.MaxMagicPoint = row.maximum;
        draw(data);
        for (auto colour : {Panel::HitPointBarColor, Panel::MagicPointBarColor}) {
            const auto fill = spanOf(colour);
            EXPECT_FLOAT_EQ(fill.second - fill.first, row.width);
            // An empty bar has no quads of its colour, so spanOf gives 0 for its left edge and
            // there is no position to check.
            if (row.width > 0) {
                EXPECT_FLOAT_EQ(fill.first, 110) << "from the panel's left + 10";
            }
        }
        EXPECT_TRUE(queuedText(std::to_string(row.value))) << "the number shows either way";
        EXPECT_TRUE(queuedText("Aldo"));
    }
}

TEST_F(StatusPanel, TheGlowPulsesOneStepPerLitPanelAndCoversAMirroredPanel) {
    Panel::StatusData data;
    draw(data, true);
    draw(data, true);
    EXPECT_FLOAT_EQ(panel().blinker.now, 2) << "two lit panels in a frame, two steps";
    draw(data, false);
    // The tinted call below bypasses the draw helper, so the queue is cleared by hand.
    WindowWorld::clearQueue();
    // A colour in place of the bool picks the tinted form of Draw, which must not advance the
    // glow.
    panel().Draw(data, Vector2(100, 200), BattleViewer::StatusWindowSize,
                 BrisalGfx::ColorValue{255, 0, 0, 255});
    EXPECT_FLOAT_EQ(panel().blinker.now, 2) << "unlit and tinted panels leave it";

    // The negative width mirrors the panel. The glow must still cover 100 to 292, that is 100 +
    // 192, and not run left from 100.
    draw(data, true, Vector2(-192, 72));
    // The colour changes as the blinker steps, so it is read right after the draw, with no further
    // step between, to match the queued glow.
    const auto glow = spanOf(panel().blinker.getColor());
    EXPECT_FLOAT_EQ(glow.first, 100);
    EXPECT_FLOAT_EQ(glow.second, 292) << "the glow stays over the panel";
}

using BattleScreenFrame = WindowFrameTest<BattleMenuWorld>;

// A bar picture of 32 x 8 with a dark border.
Platform::Image bar(Platform::Rgba8 fill) {
    return framed(32, 8, 1, {20, 20, 20, 255}, fill);
}

TEST_F(BattleScreenFrame, ThePanelsAndAHerosCommandMenuMatchTheirCommittedImage) {
    ASSERT_NE(device, nullptr);
    BattleMenuWorld& world = *this->world;
    world.world.files.add("res/battle/battle_status_bg.png",
                          pngOf(framed(64, 64, 3, {200, 210, 230, 255}, {16, 20, 44, 230})));
    world.world.files.add("res/battle/status_bar_panel.png", pngOf(bar({60, 60, 70, 255})));
    world.world.files.add("res/battle/status_bar.png", pngOf(bar({240, 240, 240, 255})));
    world.world.files.add("res/battle/battle_status_bg_effect.png",
                          pngOf(framed(64, 64, 6, {255, 240, 170, 200}, {0, 0, 0, 0})));
    // Each line is a D for a folder or an F for a file with its folder, separated by tabs. The
    // four battle pictures added above are listed here too, so a new picture needs both entries.
    Common::FileUtil::initializeFromText("D\tres\nD\tres/skin\nD\tres/system\nD\tres/battle\n"
                                         "F\tres/skin/dark.png\tres/skin/\nF\tres/skin/light.png\tres/skin/\n"
                                         "F\tres/system/page_icons.png\tres/system/\n"
                                         "F\tres/system/arrow.png\tres/system/\n"
                                         "F\tres/battle/battle_status_bg.png\tres/battle/\n"
                                         "F\tres/battle/status_bar_panel.png\tres/battle/\n"
                                         "F\tres/battle/status_bar.png\tres/battle/\n"
                                         "F\tres/battle/battle_status_bg_effect.png\tres/battle/\n");
    // Comes after the pictures and the file list are in place, since this is where the viewer
    // loads them.
    world.viewer.LoadResourceData(&world.catalog, &world.settings);

    // Four heroes: the one choosing (lit), one knocked out, one knocked out and poisoned, and
    // one whose maximum HP is 0.
    std::unique_ptr<BattlePlayerData> fourth = hero({.name = "Pip", .hp = 7});
    // Matches the hero's place in the list below, the fourth counted from zero. The test owns this
    // hero, so it must live until the last Draw.
    fourth->viewIndex = 3;
    BattleViewerHooks::Players heroes{&world.battle.h(0), &world.battle.h(1), &world.battle.h(2),
                                      fourth.get()};
    world.viewer.BattleStart(heroes, {});
    const struct {
        int hp, maxHp, mp, maxMp;
        SA ailments;
    } values[] = {{31, 40, 9, 12, SA::NONE},
                  {0, 32, 16, 16, SA::DOWN},
                  {0, 30, 0, 0, static_cast<SA>(int(SA::DOWN) | int(SA::POISON))},
                  {7, 0, 3, 6, SA::NONE}};
    // Rows and heroes pair up by index, so a fifth hero would need a fifth row. The values go
    // straight into the panel data after BattleStart, so nothing that call sets in these fields
    // reaches the image.
    for (std::size_t i = 0; i < heroes.size(); ++i) {
        Panel::StatusData& d = heroes[i]->battleStatusData;
        d.Name = heroes[i]->Name;
        d.HitPoint = values[i].hp;
        d.MaxHitPoint = values[i].maxHp;
        d.MagicPoint = values[i].mp;
        d.MaxMagicPoint = values[i].maxMp;
        d.StatusAilments = values[i].ailments;
    }
    // The same hero whose menu is opened below, so the lit panel and the menu belong together.
    heroes[0]->statusWindowState = BattlePlayerData::StatusWindowState::Active;

    using Kind = BattleCommand::CommandType;
    world.open(0, {world.command("Attack", Kind::ATTACK), world.command("Focus", Kind::CHARGE),
                   world.command("Skills", Kind::SKILLMENU), world.command("Items", Kind::ITEMMENU),
                   world.command("Guard", Kind::GUARD), world.command("Run", Kind::ESCAPE)});
    // The selection needs the entries to be there, so it follows open.
    world.commandWindow().SelectItem(1);
    world.viewer.SetCommandWindowBasePosition(Vector2(210, 10));
    // The menu opens over seven frames.
    for (int f = 0; f < 7; ++f)
        world.viewer.Update(heroes, {});

    // Queued before the viewer's own calls to lie behind them. The panel pictures are partly
    // transparent (their inside has alpha 230), so this colour shows through and is part of the
    // committed image.
    Engine::Graphics::DrawFillRect(0, 0, 960, 540, 40, 50, 70, 255, 0);
    world.viewer.Draw(heroes, {});

    // Taken once everything is queued. The number of updates before it is part of the picture too,
    // as fewer would catch the menu still opening.
    const Platform::Image painted = paint();

    MORVA_EXPECT_GOLDEN_FRAME(
        painted, std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/command_menu.png", "command_menu");
}

} // namespace
} // namespace Morva::Test
