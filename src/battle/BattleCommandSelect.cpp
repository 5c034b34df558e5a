// The hero command menu of the battle manager: one function per menu state, and a dispatch that
// only dispatches. The menu reads the screen's three choice windows and the target selector and
// leaves the choice in the hero's record.
#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/Util.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Input.h"
#include "ui/ChoiceWindowDrawer.h"

#include <algorithm>

namespace Morva::Engine {

namespace {

using Common::Rom::BattleCommand;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using State = SelectBattleCommandState;
using WindowType = BattleViewerHooks::WindowType;
using ItemKind = ChoiceWindowDrawer::ItemType;

bool triggered(Input::KeyStates key) {
    return Input::KeyTest(Input::StateType::TRIGGER, key);
}

// Everything one frame of the menu works on.
struct MenuFrame {
    BattleSequenceManager& manager;
    BattlePlayerData& hero;
    BattleViewerHooks& viewer;
    ChoiceWindowDrawer& commands;
    ChoiceWindowDrawer& skills;
    ChoiceWindowDrawer& items;

    State& state() { return manager.battleCommandState; }
    BattleTargetSelector& selector() { return *manager.commandTargetSelector; }

    void playDecide() const {
        if (manager.owner) Audio::PlaySound(manager.owner->se.decide, 0, 1, 1);
    }
    void playCancel() const {
        if (manager.owner) Audio::PlaySound(manager.owner->se.cancel, 0, 1, 1);
    }
    const Common::Rom::GameSettings* settings() const {
        return manager.catalog ? manager.catalog->getGameSettings() : nullptr;
    }
    std::string targetPrompt() const {
        return settings() ? settings()->glossary.battle_target : std::string();
    }
    // The image id of an icon sheet the battle loaded; none when it is not in the table.
    std::optional<int> iconImage(const Common::Resource::IconRef& icon) const {
        auto it = manager.iconTable.find(icon.guId);
        if (it == manager.iconTable.end()) return std::nullopt;
        return it->second;
    }

    // Both lists and the selector emptied for a new set of candidates.
    void clearCandidates() {
        hero.commandTargetList.clear();
        selector().Clear();
    }
    void addCandidate(BattleCharacterBase* fighter) {
        hero.commandTargetList.push_back(fighter);
        selector().AddBattleCharacter(fighter);
    }
    // The candidates of a skill by its target kind; the window of the target step, or None when
    // the skill has no target step (a missing skill has none).
    WindowType addSkillCandidates(const Skill* skill) {
        if (!skill) return WindowType::None;
        switch (skill->option.target) {
        case TargetType::ENEMY_ONE:
        case TargetType::SELF_ENEMY_ONE:
        case TargetType::PARTY_ALL_ENEMY_ONE:
        case TargetType::OTHERS_ENEMY_ONE:
            for (BattleEnemyData* monster : manager.enemyMonsterData)
                if (monster->HitPoint > 0) addCandidate(monster);
            return WindowType::CommandTargetMonsterListWindow;
        case TargetType::PARTY_ONE:
        case TargetType::PARTY_ONE_ENEMY_ALL:
            for (BattlePlayerData* player : manager.playerData)
                addCandidate(player);
            return WindowType::CommandTargetPlayerListWindow;
        default:
            return WindowType::None;
        }
    }
    // The list windows' header from the command, their footer cleared, the cursor on top.
    static void resetList(ChoiceWindowDrawer& list, const BattleCommand* command) {
        list.ClearChoiceListData();
        list.HeaderTitleIcon.reset();
        list.HeaderTitleText.clear();
        if (command) {
            list.HeaderTitleIcon = command->icon;
            list.HeaderTitleText = command->name;
        }
        list.FooterTitleIcon.reset();
        list.FooterTitleText.clear();
        list.FooterSubDescriptionText.clear();
    }
    void addEntry(ChoiceWindowDrawer& list, const Common::Resource::IconRef& icon, const std::string& name,
                  std::optional<int> number, bool enable) const {
        const std::optional<int> image = iconImage(icon);
        if (image && number)
            list.AddChoiceData(*image, icon, name, *number, enable);
        else if (image)
            list.AddChoiceData(*image, icon, name, enable);
        else if (number)
            list.AddChoiceData(name, *number, enable);
        else
            list.AddChoiceData(name, enable);
    }
    // The index of the list entry under the cursor, or -1 when the cursor is not on an entry.
    static int entryUnderCursor(const ChoiceWindowDrawer& list, std::size_t entries) {
        if (list.CurrentSelectItemType != ItemKind::Item) return -1;
        const int index = list.CurrentSelectItemIndex();
        return index >= 0 && static_cast<std::size_t>(index) < entries ? index : -1;
    }

    // The end of a command.
    void complete(BattleCommandType command) {
        hero.selectedBattleCommandType = command;
        state() = State::CommandEnd;
    }
    // A target step: the cursor and taps; decide completes the command, and cancel (which wins
    // when both come in one frame) goes back to the window it came from.
    // The attack's step also shows the name of the monster under the cursor as its prompt.
    void selectTarget(BattleCommandType command, WindowType backWindow, State backState,
                      bool showName = false) {
        const bool tapped = selector().InputUpdate();
        if (BattleCharacterBase* target = selector().CurrentSelectCharacter()) {
            target->IsSelect = true;
            if (showName) viewer.SetDisplayMessage(target->Name, WindowType::CommandTargetMonsterListWindow);
        }
        if (triggered(Input::KeyStates::DECIDE) || tapped) {
            playDecide();
            complete(command);
        }
        if (triggered(Input::KeyStates::CANCEL)) {
            playCancel();
            selector().Clear();
            viewer.OpenWindow(backWindow);
            state() = backState;
        }
    }
    // The first step of a command with a skill: the target step when its kind has one, else the
    // command completes at once. The prompt shows either way.
    void beginSkillTargets(const Skill* skill, BattleCommandType command, State selectState) {
        clearCandidates();
        const WindowType window = addSkillCandidates(skill);
        if (window != WindowType::None) {
            selector().ResetSelect();
            viewer.OpenWindow(window);
            state() = selectState;
        } else {
            complete(command);
        }
        viewer.SetDisplayMessage(
            targetPrompt(), window != WindowType::None ? window : WindowType::CommandTargetPlayerListWindow);
    }
    // Decide (or a tap) on the list: an enabled entry goes on; the cancel button or cancel goes
    // back to the command window.
    void decideOnList(ChoiceWindowDrawer& list, State next) {
        const bool decide = triggered(Input::KeyStates::DECIDE) || list.decided;
        list.decided = false;
        if (decide && list.CurrentSelectItemType == ItemKind::Item && list.CurrentSelectItemEnable()) {
            playDecide();
            state() = next;
        } else if ((decide && list.CurrentSelectItemType == ItemKind::Cancel) ||
                   triggered(Input::KeyStates::CANCEL)) {
            playCancel();
            viewer.OpenWindow(WindowType::PlayerCommandWindow);
            state() = State::CommandSelect;
        }
    }
};

// ---- The states ----

State nextStateOf(BattleCommand::CommandType type) {
    switch (type) {
    case BattleCommand::CommandType::ATTACK:
        return State::Attack_Command;
    case BattleCommand::CommandType::CHARGE:
        return State::Charge_Command;
    case BattleCommand::CommandType::GUARD:
        return State::Guard_Command;
    case BattleCommand::CommandType::SKILL:
        return State::SkillSameEffect_Command;
    case BattleCommand::CommandType::SKILLMENU:
        return State::Skill_Command;
    case BattleCommand::CommandType::ITEMMENU:
        return State::Item_Command;
    case BattleCommand::CommandType::ESCAPE:
        return State::Escape_Command;
    case BattleCommand::CommandType::BACK:
        return State::Back_Command;
    }
    return State::CommandSelect;
}

void commandSelect(MenuFrame& f) {
    f.commands.Update();
    const int index = f.commands.CurrentSelectItemIndex();
    const bool onEntry = f.commands.CurrentSelectItemEnable() && index >= 0 &&
                         static_cast<std::size_t>(index) < f.manager.playerBattleCommand.size();
    // A tap is taken in the frame it comes, so that it cannot act later on another entry.
    const bool decide = triggered(Input::KeyStates::DECIDE) || f.commands.decided;
    f.commands.decided = false;
    if (onEntry && decide) {
        f.playDecide();
        BattleCommand* command = f.manager.playerBattleCommand[static_cast<std::size_t>(index)];
        f.hero.selectedBattleCommand = command;
        f.state() = command ? nextStateOf(command->type) : State::CommandSelect;
    } else if (triggered(Input::KeyStates::CANCEL)) {
        f.playCancel();
        f.state() = State::CommandCancel;
    }
}

void attackMakeTargetList(MenuFrame& f) {
    f.clearCandidates();
    for (BattleEnemyData* monster : f.manager.enemyMonsterData)
        if (monster->HitPoint > 0) f.addCandidate(monster);
    f.selector().ResetSelect();
    f.state() = State::Attack_SelectTarget;
}

const Skill* commandSkill(MenuFrame& f) {
    const BattleCommand* command = f.hero.selectedBattleCommand;
    return command && f.manager.catalog ? f.manager.catalog->getItemFromGuid<Skill>(command->refGuid)
                                        : nullptr;
}

void skillCommand(MenuFrame& f) {
    f.state() = State::Skill_SelectSkill;
    f.viewer.OpenWindow(WindowType::SkillListWindow);
    MenuFrame::resetList(f.skills, f.hero.selectedBattleCommand);
    f.hero.useableSkillList = f.hero.player ? f.hero.player->skills : std::vector<Skill*>{};
    for (const Skill* skill : f.hero.useableSkillList) {
        if (!skill) continue;
        const bool enable = skill->option.availableInBattle &&
                            skill->option.consumptionHitpoint < f.hero.HitPoint &&
                            skill->option.consumptionMagicpoint <= f.hero.MagicPoint;
        f.addEntry(f.skills, skill->icon, skill->name, std::nullopt, enable);
    }
    f.hero.useableSkillList.erase(
        std::remove(f.hero.useableSkillList.begin(), f.hero.useableSkillList.end(), nullptr),
        f.hero.useableSkillList.end());
    f.skills.SelectTopItem();
}

void skillSelectSkill(MenuFrame& f) {
    f.skills.FooterMainDescriptionText.clear();
    f.skills.Update();
    const int index = MenuFrame::entryUnderCursor(f.skills, f.hero.useableSkillList.size());
    if (index >= 0) {
        Skill* skill = f.hero.useableSkillList[static_cast<std::size_t>(index)];
        f.hero.selectedSkill = skill;
        f.skills.FooterTitleIcon = skill->icon;
        f.skills.FooterTitleText = skill->name;
        if (const auto* settings = f.settings())
            f.skills.FooterMainDescriptionText =
                Common::Util::createSkillDescription(settings->glossary, *skill, true);
    }
    f.decideOnList(f.skills, State::Skill_MakeTargetList);
}

// Whether the hero may use the item: an item its record lists needs true there; others may.
bool mayUse(const BattlePlayerData& hero, const Item& item) {
    if (!hero.player || !hero.player->rom) return true;
    const bool* allowed = hero.player->rom->availableItemsList.find(item.guId);
    return !allowed || *allowed;
}

bool usableInBattle(const Item& item, ItemType kind) {
    if (item.type != kind) return false;
    if (kind == ItemType::EXPENDABLE) return item.expendable && item.expendable->availableInBattle;
    return item.expendableWithSkill && item.expendableWithSkill->availableInBattle;
}

void itemCommand(MenuFrame& f) {
    MenuFrame::resetList(f.items, f.hero.selectedBattleCommand);
    f.hero.haveItemList.clear();
    if (f.manager.party)
        for (ItemType kind : {ItemType::EXPENDABLE, ItemType::EXPENDABLE_WITH_SKILL})
            for (const auto& stack : f.manager.party->items)
                if (stack.item && usableInBattle(*stack.item, kind) && mayUse(f.hero, *stack.item))
                    f.hero.haveItemList.push_back(stack);
    for (const auto& stack : f.hero.haveItemList) {
        // What the other heroes of this turn already mean to use of the stack is not offered.
        int left = stack.num;
        for (const BattlePlayerData* other : f.manager.playerData)
            if (other != &f.hero && other->selectedBattleCommandType == BattleCommandType::Item &&
                other->selectedItem.item == stack.item)
                --left;
        f.addEntry(f.items, stack.item->icon, stack.item->name, left, left > 0);
    }
    f.items.SelectTopItem();
    f.viewer.OpenWindow(WindowType::ItemListWindow);
    f.state() = State::Item_SelectItem;
}

void itemSelectItem(MenuFrame& f) {
    f.items.FooterMainDescriptionText.clear();
    f.items.Update();
    const int index = MenuFrame::entryUnderCursor(f.items, f.hero.haveItemList.size());
    if (index >= 0) {
        f.hero.selectedItem = f.hero.haveItemList[static_cast<std::size_t>(index)];
        f.items.FooterTitleText = f.hero.selectedItem.item->name;
        f.items.FooterMainDescriptionText = f.hero.selectedItem.item->description;
    }
    f.decideOnList(f.items, State::Item_MakeTargetList);
}

void itemMakeTargetList(MenuFrame& f) {
    f.clearCandidates();
    WindowType window = WindowType::CommandTargetPlayerListWindow;
    const Item* item = f.hero.selectedItem.item;
    if (item && item->type == ItemType::EXPENDABLE) {
        for (BattlePlayerData* player : f.manager.playerData)
            f.addCandidate(player);
    } else if (item && item->type == ItemType::EXPENDABLE_WITH_SKILL && item->expendableWithSkill &&
               f.manager.catalog) {
        f.addSkillCandidates(f.manager.catalog->getItemFromGuid<Skill>(item->expendableWithSkill->skill));
        const bool anyMonster =
            std::any_of(f.hero.commandTargetList.begin(), f.hero.commandTargetList.end(),
                        [](auto* c) { return dynamic_cast<BattleEnemyData*>(c) != nullptr; });
        if (anyMonster) window = WindowType::CommandTargetMonsterListWindow;
    }
    // Even with no candidate the target step is passed through, and decide completes it.
    f.selector().ResetSelect();
    f.viewer.OpenWindow(window);
    f.viewer.SetDisplayMessage(f.targetPrompt(), window);
    f.state() = State::Item_SelectTarget;
}

void step(MenuFrame& f) {
    switch (f.state()) {
    case State::CommandSelect:
        commandSelect(f);
        break;
    case State::Attack_Command:
        f.state() = State::Attack_MakeTargetList;
        break;
    case State::Attack_MakeTargetList:
        attackMakeTargetList(f);
        break;
    case State::Attack_SelectTarget:
        f.selectTarget(BattleCommandType::Attack, WindowType::PlayerCommandWindow, State::CommandSelect,
                       true);
        break;
    case State::Guard_Command:
        f.complete(BattleCommandType::Guard);
        break;
    case State::Charge_Command:
        f.complete(BattleCommandType::Charge);
        break;
    case State::SkillSameEffect_Command:
        f.state() = State::SkillSameEffect_MakeTargetList;
        break;
    case State::SkillSameEffect_MakeTargetList:
        f.beginSkillTargets(commandSkill(f), BattleCommandType::SameSkillEffect,
                            State::SkillSameEffect_SelectTarget);
        break;
    case State::SkillSameEffect_SelectTarget:
        f.selectTarget(BattleCommandType::SameSkillEffect, WindowType::PlayerCommandWindow,
                       State::CommandSelect);
        break;
    case State::Skill_Command:
        skillCommand(f);
        break;
    case State::Skill_SelectSkill:
        skillSelectSkill(f);
        break;
    case State::Skill_MakeTargetList:
        f.beginSkillTargets(f.hero.selectedSkill, BattleCommandType::Skill, State::Skill_SelectTarget);
        break;
    case State::Skill_SelectTarget:
        f.selectTarget(BattleCommandType::Skill, WindowType::SkillListWindow, State::Skill_Command);
        break;
    case State::Item_Command:
        itemCommand(f);
        break;
    case State::Item_SelectItem:
        itemSelectItem(f);
        break;
    case State::Item_MakeTargetList:
        itemMakeTargetList(f);
        break;
    case State::Item_SelectTarget:
        f.selectTarget(BattleCommandType::Item, WindowType::ItemListWindow, State::Item_Command);
        break;
    case State::Escape_Command:
        f.complete(BattleCommandType::PlayerEscape);
        break;
    case State::Back_Command:
        f.complete(BattleCommandType::Back);
        break;
    case State::None:
    case State::CommandEnd:
    case State::CommandCancel:
        break;
    }
}

} // namespace

void BattleSequenceManager::UpdateCommandSelect() {
    if (!commandSelectPlayer) return;
    // The target steps mark the fighter under the cursor again each frame.
    for (BattleCharacterBase* candidate : commandSelectPlayer->commandTargetList)
        if (candidate) candidate->IsSelect = false;
    if (battleCommandState < SelectBattleCommandState::CommandSelect ||
        battleCommandState > SelectBattleCommandState::Back_Command || !viewer)
        return;
    ChoiceWindowDrawer* commands = viewer->BattleCommandChoiceWindowDrawer();
    ChoiceWindowDrawer* skills = viewer->SkillSelectWindowDrawer();
    ChoiceWindowDrawer* items = viewer->ItemSelectWindowDrawer();
    if (!commands || !skills || !items) return;
    MenuFrame frame{*this, *commandSelectPlayer, *viewer, *commands, *skills, *items};
    step(frame);
}

} // namespace Morva::Engine
