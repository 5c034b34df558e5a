/*
 * Runs the battle's command menu against a real 2D viewer, with keys pressed as a player would.
 * The constructor registers the skins and texts, starts the viewer on the fighters and then ties
 * the manager to the viewer and its target selector. A test adds commands, skills and items, calls
 * open() for one hero, and moves on with choose(), frame() or settle(). These share the manager's
 * battleCommandState, which open() sets and settle() watches.
 */
#pragma once
// A battle on the 2D screen, for the command menu and the panels: the window world's skins
// under the battle's skin names, glossary texts, three heroes (the first backed by a hero with
// skills) and three monsters (the first already knocked out) or the monsters given, a party
// inventory, and the manager's menu on the viewer's windows and target cursor.
#include "BattleTestSupport.h"

#include "ui/WindowWorld.h"

#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/BattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {

using Common::Rom::BattleCommand;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using WindowType = BattleViewerHooks::WindowType;

struct BattleMenuWorld {
    WindowWorld world;
    // Member order matters: settings and party are built from the catalog, and the battle is given
    // the addresses of catalog and party, so it is declared after both.
    Common::Catalog catalog;
    Common::Rom::GameSettings& settings = *catalog.getGameSettings();
    Common::GameData::Party party{catalog};
    Common::Rom::Hero heroRecord;
    Common::GameData::Hero heroState;
    // Each command has its own allocation, so pointers returned by command() stay valid while the
    // vector grows.
    std::vector<std::unique_ptr<BattleCommand>> commands;
    Battle battle;
    BattleViewer viewer{nullptr};

    // The first monster has 0 hit points, so the first living target is not the first in the list.
    BattleMenuWorld()
        : BattleMenuWorld({{.name = "Husk", .hp = 0}, {.name = "Mossback"}, {.name = "Needlewing"}}) {}
    // The same battle against these monsters.
    explicit BattleMenuWorld(std::vector<FighterValues> monsters)
        : battle{{{.name = "Aldo", .hp = 40, .mp = 12},
                  {.name = "Mira", .hp = 32, .mp = 16},
                  {.name = "Tobin", .hp = 30}},
                 std::move(monsters),
                 &catalog,
                 &party} {
        // Skins alternate by position: battle_message, battle_command and battle_unselected get
        // the dark picture (n is 0, 2, 4), the other two the light one.
        int n = 0;
        for (const char* name : {"battle_message", "battle_skilllist", "battle_command", "battle_selected",
                                 "battle_unselected"}) {
            auto skin = std::make_unique<Common::Resource::Window>();
            skin->name = name;
            skin->path = n % 2 ? "res/skin/light.png" : "res/skin/dark.png";
            skin->top = skin->bottom = skin->left = skin->right = 16;
            catalog.addItem(std::move(skin), Common::Catalog::NEVER);
            ++n;
        }
        settings.glossary.battle_target = "Choose a target.";
        settings.glossary.battle_cancel = "Cancel";
        settings.glossary.hp = "HP";
        settings.glossary.mp = "MP";
        // Fighter, hero state and record are linked by plain pointers, so changes a test makes to
        // heroState or heroRecord later are seen through battle.h(0).
        heroState.rom = &heroRecord;
        battle.h(0).player = &heroState;
        for (int i = 0; i < 3; ++i)
            battle.h(i).viewIndex = i;

        BattleViewerHooks::Players heroes(battle.manager.playerData.begin(), battle.manager.playerData.end());
        viewer.BattleStart(heroes,
                           {battle.manager.enemyMonsterData.begin(), battle.manager.enemyMonsterData.end()});
        // Loading follows the entries above, so the skins and texts are in place when the viewer
        // is handed the catalog and settings.
        viewer.LoadResourceData(&catalog, &settings);
        battle.manager.viewer = &viewer;
        // Manager and viewer share one selector, so the target the menu picks is the one the
        // viewer's cursor stands on.
        battle.manager.commandTargetSelector = &viewer.commandTargetSelector;
    }

    BattleSequenceManager& manager() { return battle.manager; }
    ChoiceWindowDrawer& commandWindow() { return *viewer.BattleCommandChoiceWindowDrawer(); }
    ChoiceWindowDrawer& skillWindow() { return *viewer.SkillSelectWindowDrawer(); }
    ChoiceWindowDrawer& itemWindow() { return *viewer.ItemSelectWindowDrawer(); }

    // The default leaves refGuid empty, which suits commands that name no skill.
    BattleCommand* command(const std::string& name, BattleCommand::CommandType type,
                           const Common::Guid& skill = {}) {
        auto& c = commands.emplace_back(std::make_unique<BattleCommand>());
        c->name = name;
        c->type = type;
        c->refGuid = skill;
        return c.get();
    }
    template <class T> T* add(std::unique_ptr<T> record) {
        T* raw = record.get();
        catalog.addItem(std::move(record), Common::Catalog::NEVER);
        return raw;
    }
    // Only enters the skill in the catalog; no hero learns it here, so a test must give it to one.
    Skill* skill(const std::string& name, TargetType target, int hpCost = 0, int mpCost = 0,
                 bool inBattle = true) {
        auto s = std::make_unique<Skill>();
        s->name = name;
        s->option.target = target;
        s->option.consumptionHitpoint = hpCost;
        s->option.consumptionMagicpoint = mpCost;
        s->option.availableInBattle = inBattle;
        return add(std::move(s));
    }
    Item* expendable(const std::string& name, int count, bool inBattle = true) {
        auto item = std::make_unique<Item>();
        item->name = name;
        item->type = ItemType::EXPENDABLE;
        item->expendable = std::make_unique<Item::Expendable>();
        item->expendable->availableInBattle = inBattle;
        Item* raw = add(std::move(item));
        party.SetItemNum(raw->guId, count);
        return raw;
    }
    // The item keeps only the skill's id, so the skill must be non-null and should already be in
    // the catalog, as one made by skill() is.
    Item* withSkill(const std::string& name, int count, const Skill* s) {
        auto item = std::make_unique<Item>();
        item->name = name;
        item->type = ItemType::EXPENDABLE_WITH_SKILL;
        item->expendableWithSkill = std::make_unique<Item::ExpendableWithSkill>();
        item->expendableWithSkill->availableInBattle = true;
        item->expendableWithSkill->skill = s->guId;
        Item* raw = add(std::move(item));
        party.SetItemNum(raw->guId, count);
        return raw;
    }

    // The hero's command window holds these entries (enabled), and its menu starts.
    void open(int hero, std::vector<BattleCommand*> entries) {
        // The entries and the window's rows are filled in the same order, so a row index names the
        // same command in both. Clearing first lets open() be called again without old rows
        // staying.
        manager().playerBattleCommand = entries;
        commandWindow().ClearChoiceListData();
        for (BattleCommand* c : entries)
            commandWindow().AddChoiceData(c->name, true);
        commandWindow().SelectTopItem();
        manager().commandSelectPlayer = &battle.h(hero);
        // The state is set directly, so the menu starts here without the battle phases that would
        // lead up to it.
        manager().battleCommandState = SelectBattleCommandState::CommandSelect;
        viewer.OpenWindow(WindowType::PlayerCommandWindow);
    }
    // One frame of the menu with these keys held.
    void frame(Input::KeyStates keys = Input::KeyStates::NONE) {
        // The keys are released after the update, so a press lasts one frame and the next frame
        // starts with none held.
        WindowWorld::press(keys);
        manager().UpdateCommandSelect();
        WindowWorld::release();
    }
    // Frames without keys until the menu waits for the player or ends (at most ten).
    void settle() {
        using S = SelectBattleCommandState;
        // The state is tested before each frame, so a menu already waiting uses none. After ten
        // frames this returns without a sign of failure; the caller must check the state it
        // expects.
        for (int i = 0; i < 10; ++i) {
            const S s = manager().battleCommandState;
            if (s == S::CommandSelect || s == S::Attack_SelectTarget ||
                s == S::SkillSameEffect_SelectTarget || s == S::Skill_SelectSkill ||
                s == S::Skill_SelectTarget || s == S::Item_SelectItem || s == S::Item_SelectTarget ||
                s == S::CommandEnd || s == S::CommandCancel)
                return;
            frame();
        }
    }
    // The command under that index is decided, and the menu runs on to its next wait.
    void choose(int index) {
        // The row is selected directly, without arrow keys. The deciding frame must come before
        // settle(), which would otherwise return at once because the menu is still in
        // CommandSelect.
        commandWindow().SelectItem(index);
        frame(Input::KeyStates::DECIDE);
        settle();
    }
};

} // namespace Morva::Test
