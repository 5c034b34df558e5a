/*
 * Builds everything a result screen needs in memory, then drives it one update at a time. A test
 * makes members and items first, passes them to the screen through start, and steps it with
 * updates, updatesUntil or pressAt. It then reads the viewer's state, the counted sounds or the
 * drawn white texts. The world owns all of these objects, and the screen and manager only get
 * pointers to them, so nothing taken from a world may be used after it ends.
 */
#pragma once
// A result screen over a small world: the window world's skins under the result screen's skin
// names, the result screen's pictures, glossary texts, a party over the test's catalog, a battle
// manager whose host presses decide when told and picks the layout, a fake field that records the
// discard hand-off, and members made from hero records at a level and EXP. The screen counts its
// level-up sounds instead of playing them.
#include "BattleTestSupport.h"
#include "script/FakeScriptContext.h"
#include "ui/WindowWorld.h"

#include "battle/BattlePlayerData.h"
#include "battle/ResultViewer.h"
#include "data/Catalog.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Icon.h"
#include "data/resource/Window.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "host/adapter/Touch.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

using RState = ResultViewer::ResultState;
using RInfo = ResultViewer::ResultWindowInfo;

// Both answers are read from the fields at each call, so decide stays pressed over many updates
// until the test clears it.
struct ResultHost : BattleHost {
    bool isDecideTriggered() override { return decide; }
    bool isBattle2D() override { return twoD; }
    bool decide = false;
    bool twoD = true;
};

struct CountingResultViewer : ResultViewer {
    using ResultViewer::ResultViewer;
    void playLevelUpSound() override { levelUpSounds += 1; }
    int levelUpSounds = 0;
};

// Members are built in the order declared and later ones refer to earlier ones: settings into the
// catalog, party to the catalog, manager to both, viewer to the manager. Moving a declaration can
// leave one of them built over an object that does not exist yet.
struct ResultWorld {
    WindowWorld world;
    Common::Catalog catalog;
    Common::Rom::GameSettings& settings = *catalog.getGameSettings();
    Common::GameData::Party party{catalog};
    BattleSequenceManager manager{&catalog, &party};
    ResultHost host;
    FakeScriptContext field;
    CountingResultViewer viewer{nullptr, &manager};
    // These three lists hold pointers, not objects, so a member, its state and its record keep
    // their addresses while the lists grow. Each member points to its state, and each state to its
    // record.
    std::vector<std::unique_ptr<Common::Rom::Hero>> heroRecords;
    std::vector<std::unique_ptr<Common::GameData::Hero>> heroStates;
    std::vector<std::unique_ptr<BattlePlayerData>> members;
    Common::Resource::Icon* iconSheet = nullptr;

    ResultWorld() {
        manager.host = &host;
        viewer.field = &field;
        world.files.add("res/battle/battle_status_bg.png",
                        pngOf(framed(64, 64, 3, {200, 210, 230, 255}, {16, 20, 44, 230})));
        world.files.add("res/battle/exp_panel.png", pngOf(framed(32, 16, 2, {20, 20, 28, 255}, {50, 54, 70, 255})));
        world.files.add("res/battle/exp_bar.png", pngOf(framed(32, 16, 2, {20, 40, 90, 255}, {70, 140, 240, 255})));
        world.files.add("res/battle/exp_bar_max.png",
                        pngOf(framed(32, 16, 2, {110, 80, 10, 255}, {250, 200, 60, 255})));
        world.files.add("res/battle/lv_panel.png", pngOf(framed(64, 64, 4, {255, 210, 120, 255}, {90, 40, 10, 230})));
        world.files.add("res/battle/skill_panel.png",
                        pngOf(framed(64, 64, 4, {170, 240, 180, 255}, {16, 60, 36, 230})));
        world.files.add("res/battle/result.png", pngOf(Platform::Image(960, 540, {10, 14, 30, 150})));
        world.files.add("res/icon/icons.png", pngOf(framed(256, 128, 2, {255, 255, 255, 255}, {90, 120, 200, 255})));
        // Each line is tab separated: D and a directory, or F, a file and the directory it is in.
        // Every picture added above has its own F line here, so a new picture needs both.
        Common::FileUtil::initializeFromText(
            "D\tres\nD\tres/skin\nD\tres/system\nD\tres/face\nD\tres/face/amber\nD\tres/battle\nD\tres/icon\n"
            "F\tres/skin/dark.png\tres/skin/\nF\tres/skin/light.png\tres/skin/\n"
            "F\tres/skin/tiled.png\tres/skin/\nF\tres/skin/tight.png\tres/skin/\n"
            "F\tres/system/page_icons.png\tres/system/\nF\tres/system/arrow.png\tres/system/\n"
            "F\tres/system/message_wait.png\tres/system/\n"
            "F\tres/face/amber/amber_normal.png\tres/face/amber/\n"
            "F\tres/battle/battle_status_bg.png\tres/battle/\nF\tres/battle/exp_panel.png\tres/battle/\n"
            "F\tres/battle/exp_bar.png\tres/battle/\nF\tres/battle/exp_bar_max.png\tres/battle/\n"
            "F\tres/battle/lv_panel.png\tres/battle/\nF\tres/battle/skill_panel.png\tres/battle/\n"
            "F\tres/battle/result.png\tres/battle/\nF\tres/icon/icons.png\tres/icon/\n");
        int n = 0;
        for (const char* name : {"battle_message", "battle_skilllist", "battle_selected", "battle_unselected"}) {
            auto skin = std::make_unique<Common::Resource::Window>();
            skin->name = name;
            // Skins alternate dark, light, dark, light, so battle_selected and battle_unselected
            // look different.
            skin->path = n++ % 2 ? "res/skin/light.png" : "res/skin/dark.png";
            skin->top = skin->bottom = skin->left = skin->right = 16;
            catalog.addItem(std::move(skin), Common::Catalog::NEVER);
        }
        auto icons = std::make_unique<Common::Resource::Icon>();
        icons->path = "res/icon/icons.png";
        // The raw pointer is taken before the move, because the catalog owns the icon afterwards.
        iconSheet = icons.get();
        catalog.addItem(std::move(icons), Common::Catalog::NEVER);
        // At 32 pixels a cell this is the last cell of the 256 x 128 sheet: 7 * 32 = 224 and 3 *
        // 32 = 96.
        settings.newItemIcon = {iconSheet->guId, 7, 3};
        auto& g = settings.glossary;
        g.battle_result = "Battle result";
        g.exp = "Exp";
        g.moneyName = "G";
        g.item = "Items";
        g.battle_result_continue = "Next";
        g.close = "Close";
        g.battle_levelup = "Level up!";
        g.battle_lv = "Lv";
        g.battle_exp = "EXP"; // apart from the window's "Exp"
        party.inventoryMax = 20;
    }
    // The touch reader is static and would outlive this world, so it is dropped here even if a
    // test ended early.
    ~ResultWorld() { BrisalIO::Touch::reset(); }

    // A member backed by a hero of its own record (experience curve 2) at that level and EXP.
    BattlePlayerData& member(const std::string& name, int level, int exp, SA status = SA::NONE) {
        // The reference is to a list slot and holds only until the list next grows, which is after
        // this call. What member returns is the object behind the pointer, so that stays valid
        // when more members are added.
        auto& record = heroRecords.emplace_back(std::make_unique<Common::Rom::Hero>());
        record->name = name;
        auto& state = heroStates.emplace_back(std::make_unique<Common::GameData::Hero>());
        state->rom = record.get();
        state->level = level;
        state->exp = exp;
        auto& m = members.emplace_back(hero({.name = name}));
        m->player = state.get();
        m->Status = status;
        const int i = static_cast<int>(members.size()) - 1;
        // Two columns, filled row by row: member 3 stands at x = 3 % 2 * 768 = 768 and y = 198 + 3
        // / 2 * 270 = 468. The division is done in whole numbers before the cast.
        m->statusWindowDrawPosition = BrisalMath::Vector2(static_cast<float>(i % 2 * 768), static_cast<float>(198 + i / 2 * 270));
        m->isCharacterImageReverse = i % 2 == 1;
        return *m;
    }
    Common::Rom::Skill* skill(const std::string& name) {
        auto s = std::make_unique<Common::Rom::Skill>();
        s->name = name;
        Common::Rom::Skill* raw = s.get();
        catalog.addItem(std::move(s), Common::Catalog::NEVER);
        return raw;
    }
    // The icon comes from the first row of the sheet, at column iconX. The catalog owns the item.
    Common::Rom::Item* item(const std::string& name, std::uint8_t iconX = 0) {
        auto i = std::make_unique<Common::Rom::Item>();
        i->name = name;
        i->icon = {iconSheet->guId, iconX, 0};
        Common::Rom::Item* raw = i.get();
        catalog.addItem(std::move(i), Common::Catalog::NEVER);
        return raw;
    }
    // Items named prefix 0, prefix 1, ...
    std::vector<Common::Rom::Item*> items(const std::string& prefix, int count) {
        std::vector<Common::Rom::Item*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(item(prefix + " " + std::to_string(i)));
        return out;
    }
    BattleViewerHooks::Players players() {
        BattleViewerHooks::Players out;
        for (auto& m : members)
            out.push_back(m.get());
        return out;
    }
    // The player list is taken here, so members made after this call are not in the result.
    void start(int exp, int money = 0, const std::vector<Common::Rom::Item*>& drops = {}) {
        viewer.LoadResourceData(&catalog);
        viewer.SetResultData(players(), exp, money, drops);
        viewer.Start();
    }
    // Updates until the state is reached (at most `limit`); the number of updates taken, or -1.
    int updatesUntil(RState state, int limit = 5000) {
        // The update comes before the check, so a state that already holds at the call still costs
        // at least one update, and a state entered and left within one update is missed.
        for (int i = 1; i <= limit; ++i) {
            viewer.Update();
            if (viewer.resultState == state) return i;
        }
        return -1;
    }
    void updates(int n) {
        for (int i = 0; i < n; ++i)
            viewer.Update();
    }
    // One update with a press of the primary pointer at (x, y) on the canvas.
    void pressAt(float x, float y) {
        BrisalIO::Touch::setPointReader([x, y](int index) -> BrisalIO::Touch::PointPtr {
            if (index != 0) return nullptr;
            auto point = std::make_shared<BrisalIO::Touch::Point>();
            point->Id = 0;
            point->Pos = BrisalMath::Vector2(x, y);
            return point;
        });
        // Input must read the pointer before the screen updates, or the screen would not see the
        // press. The second read, after the reset, lets go of it, so the next pressAt is a new
        // press.
        Input::Update();
        viewer.Update();
        BrisalIO::Touch::reset();
        Input::Update();
    }
    // The queued texts in white drawn in this frame of the screen.
    std::vector<std::string> drawnTexts() {
        // Texts queued by earlier draws are cleared first, or they would be counted with this
        // frame's.
        WindowWorld::clearQueue();
        viewer.Draw();
        std::vector<std::string> out;
        for (const auto& t : queuedTextsIn({255, 255, 255, 255}))
            out.push_back(t.text);
        return out;
    }
};

// A table whose curve 2 needs `firstSpan` EXP for level 2 and `span` more for each level after.
inline Common::GameData::ExpTable evenTable(int firstSpan, int span) {
    Common::GameData::ExpTable t{};
    // Every row gets the same columns, so evenTable(10, 5) fills each with 10, 15, 20 and so on.
    for (auto& row : t)
        for (int k = 0; k < Common::GameData::EXP_COLUMNS; ++k)
            row[static_cast<std::size_t>(k)] = firstSpan + k * span;
    return t;
}

} // namespace Morva::Test
