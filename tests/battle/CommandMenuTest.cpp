// The hero command menu on the 2D screen: each kind of command to its end, the target steps
// with their cursor, the skill and item lists with what makes an entry usable, and the ways back.
#include "BattleMenuWorld.h"

#include "support/QueuedCalls.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Morva::Test {
namespace {

using S = SelectBattleCommandState;
using Kind = BattleCommand::CommandType;
using K = Input::KeyStates;

// Drives the hero's menu one frame at a time and watches the state it reaches. A test fills the
// hero's skills or the party's items, opens the menu with a command list, picks an entry, sends
// keys, and then reads battleCommandState, the window shown and what was stored on the hero. Each
// test gets a fresh world, so nothing carries over between them.
class CommandMenu : public ::testing::Test {
protected:
    BattleMenuWorld w;
    // Both references point into w, so w has to stay declared above them: members are initialized
    // in the order of declaration.
    BattleSequenceManager& m = w.manager();
    BattlePlayerData& hero = w.battle.h(0);
};

TEST_F(CommandMenu, CommandsWithoutATargetStepEndAtOnce) {
    Skill* rally = w.skill("Rally", TargetType::PARTY_ALL);
    Skill* wave = w.skill("Flame wave", TargetType::ENEMY_ALL);
    // This is for the skill menu at the end; the rows of the table do not use it.
    w.heroState.skills = {wave};
    const struct {
        const char* name;
        Kind kind;
        BattleCommandType result;
        const Skill* skill; // the command's own skill
    } rows[] = {
        {"Guard", Kind::GUARD, BattleCommandType::Guard, nullptr},
        {"Focus", Kind::CHARGE, BattleCommandType::Charge, nullptr},
        {"Run", Kind::ESCAPE, BattleCommandType::PlayerEscape, nullptr},
        {"Back", Kind::BACK, BattleCommandType::Back, nullptr},
        {"Rally", Kind::SKILL, BattleCommandType::SameSkillEffect, rally},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Only a skill command carries a skill's id; the others get an empty one.
        BattleCommand* c = w.command(row.name, row.kind, row.skill ? row.skill->guId : Common::Guid());
        // The command under test stands second, so a menu that just took its first entry would end
        // up in the attack's target step instead.
        w.open(0, {w.command("Attack", Kind::ATTACK), c});
        w.choose(1);
        EXPECT_EQ(m.battleCommandState, S::CommandEnd);
        EXPECT_EQ(hero.selectedBattleCommandType, row.result);
        EXPECT_EQ(hero.selectedBattleCommand, c);
    }
    // The party's own skill shows the target prompt though there is nothing to pick.
    EXPECT_EQ(w.viewer.displayMessageText, "Choose a target.");

    // A skill aimed at every enemy skips the target step too.
    w.open(0, {w.command("Skills", Kind::SKILLMENU)});
    w.choose(0);
    ASSERT_EQ(m.battleCommandState, S::Skill_SelectSkill);
    // Flame wave is the single entry and already under the cursor, so one decide takes it.
    w.frame(K::DECIDE);
    w.settle();
    EXPECT_EQ(m.battleCommandState, S::CommandEnd);
    EXPECT_EQ(hero.selectedBattleCommandType, BattleCommandType::Skill);
    EXPECT_EQ(hero.selectedSkill, wave);
}

TEST_F(CommandMenu, AnAttackPicksALivingMonsterAndCancelWinsOverDecideInOneFrame) {
    // The candidates stand in the formation's middle row, the second to the right.
    w.battle.m(1).arrangmentType = BattleEnemyData::MonsterArrangementType::MiddleLeft;
    // The two monsters need different spots: fighters sharing a cell replace each other in the
    // cursor's grid, and the right key would have nowhere to go.
    w.battle.m(2).arrangmentType = BattleEnemyData::MonsterArrangementType::MiddleRight;
    BattleCommand* attack = w.command("Attack", Kind::ATTACK);
    w.open(0, {attack});
    w.choose(0);
    ASSERT_EQ(m.battleCommandState, S::Attack_SelectTarget);
    // The knocked-out monster is no candidate; the prompt names the monster under the cursor.
    EXPECT_EQ(hero.commandTargetList, (std::vector<BattleCharacterBase*>{&w.battle.m(1), &w.battle.m(2)}));
    // A frame without keys lets the target step mark the monster under the cursor and write its
    // name before these are checked.
    w.frame();
    EXPECT_EQ(m.commandTargetSelector->CurrentSelectCharacter(), &w.battle.m(1));
    EXPECT_TRUE(w.battle.m(1).IsSelect);
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::CommandTargetMonsterListWindow);
    EXPECT_EQ(w.viewer.displayMessageText, "Mossback");

    // Decide alone would finish the command with Mossback as the target. With both keys down the
    // menu must go back, and the cursor must let go of its fighters.
    w.frame(K::DECIDE | K::CANCEL);
    EXPECT_EQ(m.battleCommandState, S::CommandSelect) << "the cancel branch runs after the decide branch";
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::PlayerCommandWindow);
    EXPECT_EQ(m.commandTargetSelector->CurrentSelectCharacter(), nullptr) << "the cursor's fighters cleared";

    w.choose(0);
    // The target step was entered anew, so the cursor is on Mossback again and one step right
    // reaches Needlewing.
    w.frame(K::RIGHT);
    EXPECT_FALSE(w.battle.m(1).IsSelect) << "only the fighter under the cursor is marked";
    EXPECT_TRUE(w.battle.m(2).IsSelect);
    EXPECT_EQ(w.viewer.displayMessageText, "Needlewing");
    w.frame(K::DECIDE);
    EXPECT_EQ(m.battleCommandState, S::CommandEnd);
    EXPECT_EQ(hero.selectedBattleCommandType, BattleCommandType::Attack);
    // Unlike cancel, decide leaves the chosen monster under the cursor, and GetTargetCharacters
    // gives the same one.
    EXPECT_EQ(m.commandTargetSelector->CurrentSelectCharacter(), &w.battle.m(2));
    EXPECT_EQ(m.GetTargetCharacters(hero), (BattleSequenceManager::Fighters{&w.battle.m(2)}));
}

TEST_F(CommandMenu, SkillsNeedBattleUseMoreHPThanTheCostAndAsMuchMP) {
    hero.HitPoint = 10;
    hero.MagicPoint = 10;
    // The last two numbers are the costs in HP and MP. With 10 of each, Blood pact is off because
    // paying 10 HP would leave none, while Bolt may use up all 10 MP. Mend costs 9 HP and leaves
    // 1. Camp song is free but not meant for battle.
    w.heroState.skills = {w.skill("Blood pact", TargetType::ENEMY_ONE, 10, 0),
                          w.skill("Bolt", TargetType::ENEMY_ONE, 0, 10),
                          w.skill("Camp song", TargetType::PARTY_ALL, 0, 0, false),
                          w.skill("Mend", TargetType::PARTY_ONE, 9, 0)};
    w.open(0, {w.command("Skills", Kind::SKILLMENU)});
    w.choose(0);
    ASSERT_EQ(m.battleCommandState, S::Skill_SelectSkill);
    std::vector<bool> enabled;
    for (const auto& entry : w.skillWindow().choiceItemList)
        enabled.push_back(entry.enable);
    // Unusable skills stay in the list as disabled entries, so the indices still match the hero's
    // skills.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true}));
    // On the screen the unusable ones are greyed.
    WindowWorld::clearQueue();
    // The queue was emptied just before, so the texts found below come from this one draw.
    w.viewer.Draw({}, {});
    auto texts = [](BrisalGfx::ColorValue c) {
        std::vector<std::string> out;
        for (const auto& t : queuedTextsIn(c))
            out.push_back(t.text);
        return out;
    };
    const std::vector<std::string> grey = texts({128, 128, 128, 255}), white = texts({255, 255, 255, 255});
    // Each name is searched for rather than the whole list compared, so other text in the same
    // colour does no harm.
    for (const char* off : {"Blood pact", "Camp song"})
        EXPECT_NE(std::find(grey.begin(), grey.end(), off), grey.end()) << off;
    for (const char* on : {"Bolt", "Mend"})
        EXPECT_NE(std::find(white.begin(), white.end(), on), white.end()) << on;

    // Mend aims at one hero: the target step runs over the heroes' panels.
    w.skillWindow().SelectItem(3);
    // Mend is at index 3, selected directly to avoid stepping over the entries before it.
    w.frame(K::DECIDE);
    w.settle();
    ASSERT_EQ(m.battleCommandState, S::Skill_SelectTarget);
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::CommandTargetPlayerListWindow);
    // The third hero stands at column 0, row 2 of the target grid, below the first hero at row 0,
    // and the cursor looks for its start from the bottom up.
    EXPECT_EQ(m.commandTargetSelector->CurrentSelectCharacter(), &w.battle.h(2))
        << "column 0 from its lowest row: the lower-left hero";
    // Cancel goes back to the list, built again.
    w.frame(K::CANCEL);
    w.settle();
    EXPECT_EQ(m.battleCommandState, S::Skill_SelectSkill);
    EXPECT_EQ(w.skillWindow().ChoiceItemCount(), 4);
    EXPECT_EQ(w.skillWindow().CurrentSelectItemIndex(), 0) << "the rebuilt list starts at the top";
}

TEST_F(CommandMenu, DecideOnAListOfDisabledSkillsDoesNothingAndCancelGoesBack) {
    // One skill fails on its cost and the other on its use, so neither kind of disabled entry can
    // be taken.
    w.heroState.skills = {w.skill("Blood pact", TargetType::ENEMY_ONE, 999, 0),
                          w.skill("Camp song", TargetType::PARTY_ALL, 0, 0, false)};
    w.open(0, {w.command("Skills", Kind::SKILLMENU)});
    w.choose(0);
    // Repeated presses make sure that a refused decide leaves nothing behind that a later frame
    // would act on.
    for (int i = 0; i < 3; ++i) {
        w.frame(K::DECIDE);
        EXPECT_EQ(m.battleCommandState, S::Skill_SelectSkill);
    }
    // A tap arrives through this flag and not through the decide key, so it needs its own check
    // that the entry is enabled.
    w.skillWindow().decided = true; // a tap on the entry
    w.frame();
    EXPECT_EQ(m.battleCommandState, S::Skill_SelectSkill);
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::SkillListWindow);
    // Cancel goes back one level at a time: from the list to the command window, and from there
    // out of the menu.
    w.frame(K::CANCEL);
    EXPECT_EQ(m.battleCommandState, S::CommandSelect);
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::PlayerCommandWindow);
    // Cancel in the command window itself ends the menu as cancelled.
    w.frame(K::CANCEL);
    EXPECT_EQ(m.battleCommandState, S::CommandCancel);
}

TEST_F(CommandMenu, TheItemListCountsWhatOtherHeroesMeanToUseAndItsTargets) {
    Item* potion = w.expendable("Potion", 2);
    w.expendable("Tent", 5, false); // not for battles
    Item* elixir = w.expendable("Elixir", 1);
    Item* bomb = w.withSkill("Bomb", 3, w.skill("Blast", TargetType::ENEMY_ALL));
    // The record says who may use what. The elixir is refused and the potion allowed, while the
    // bomb has no entry at all and is still listed, so a missing entry does not forbid an item.
    w.heroRecord.availableItemsList.set(elixir->guId, false);
    w.heroRecord.availableItemsList.set(potion->guId, true);

    // Turns the window into comparable rows of name and count, with "(off)" behind a disabled name
    // and "-" where an entry has no number.
    auto listed = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& entry : w.itemWindow().choiceItemList)
            out.emplace_back(entry.text + (entry.enable ? "" : " (off)"), entry.number.value_or("-"));
        return out;
    };
    using Rows = std::vector<std::pair<std::string, std::string>>;
    BattleCommand* items = w.command("Items", Kind::ITEMMENU);
    w.open(0, {items});
    w.choose(0);
    ASSERT_EQ(m.battleCommandState, S::Item_SelectItem);
    // Items that cannot be used in battle or by this hero are left out entirely, unlike skills,
    // which are shown greyed.
    EXPECT_EQ(listed(), (Rows{{"Potion", "2"}, {"Bomb", "3"}}))
        << "plain items first; the elixir is not hers";

    // The heroes' choices add up, since hero 1 still holds a potion in the second round: 2 - 1 =
    // 1, then 2 - 2 = 0. Each choice takes one potion, though the number stored with it is 2. At 0
    // the row stays in the list but is disabled.
    for (int others = 1; others <= 2; ++others) {
        w.battle.h(others).selectedBattleCommandType = BattleCommandType::Item;
        w.battle.h(others).selectedItem = {potion, 2};
        // Opened again each time, so that the list is built after the other hero has chosen.
        w.open(0, {items});
        w.choose(0);
        const Rows expected{others == 1 ? Rows::value_type{"Potion", "1"}
                                        : Rows::value_type{"Potion (off)", "0"}};
        EXPECT_EQ(listed()[0], expected[0]);
    }
    w.frame(K::DECIDE);
    EXPECT_EQ(m.battleCommandState, S::Item_SelectItem) << "no potion left to take";

    // The bomb hits every enemy, yet passes through the target step with nobody to pick.
    w.itemWindow().SelectItem(1);
    w.frame(K::DECIDE);
    w.settle();
    // Here an item differs from a skill: Flame wave, also aimed at every enemy, ended the command
    // without this step.
    ASSERT_EQ(m.battleCommandState, S::Item_SelectTarget);
    EXPECT_EQ(hero.selectedItem.item, bomb);
    EXPECT_TRUE(hero.commandTargetList.empty());
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::CommandTargetPlayerListWindow);
    EXPECT_EQ(w.viewer.displayMessageText, "Choose a target.");
    // With no candidates the decide key is still accepted; otherwise the player could do nothing
    // here but cancel.
    w.frame(K::DECIDE);
    EXPECT_EQ(m.battleCommandState, S::CommandEnd);
    EXPECT_EQ(hero.selectedBattleCommandType, BattleCommandType::Item);

    // A plain item may go to any hero, a knocked-out one too; cancel rebuilds the list.
    w.battle.h(1).selectedBattleCommandType = w.battle.h(2).selectedBattleCommandType =
        BattleCommandType::Nothing;
    w.battle.h(1).Status = SA::DOWN;
    // The other heroes have given up their potions, so the count is back at 2 and the first entry
    // can be taken again.
    w.open(0, {items});
    w.choose(0);
    w.frame(K::DECIDE);
    w.settle();
    ASSERT_EQ(m.battleCommandState, S::Item_SelectTarget);
    // All three heroes are offered, the fallen one among them, whereas an attack leaves out fallen
    // monsters.
    EXPECT_EQ(hero.commandTargetList.size(), 3u);
    w.frame(K::CANCEL);
    w.settle();
    EXPECT_EQ(m.battleCommandState, S::Item_SelectItem);
    EXPECT_EQ(w.viewer.DisplayWindow(), WindowType::ItemListWindow);
}

TEST_F(CommandMenu, TheMenuWaitsWithoutAHeroOrOutsideItsStates) {
    w.open(0, {w.command("Guard", Kind::GUARD)});
    // With nobody to choose for, the decide key must be ignored and the state kept, not followed
    // through a null pointer.
    m.commandSelectPlayer = nullptr;
    w.frame(K::DECIDE);
    EXPECT_EQ(m.battleCommandState, S::CommandSelect);
    // The hero is put back so that the state None is the one thing holding the menu still in the
    // next check.
    m.commandSelectPlayer = &hero;
    m.battleCommandState = S::None;
    w.frame(K::DECIDE);
    EXPECT_EQ(m.battleCommandState, S::None);
    // A disabled entry is not taken.
    m.battleCommandState = S::CommandSelect;
    // The open window's own entry is changed, because opening the menu again would build a new
    // list.
    w.commandWindow().choiceItemList[0].enable = false;
    w.frame(K::DECIDE);
    EXPECT_EQ(m.battleCommandState, S::CommandSelect);
}

// The 2D screen hands the monsters their formation spots as the battle starts, so each has
// its own cell under the target cursor and the keys reach every one of them.
TEST(CommandMenuTargets, TheCursorReachesEveryMonsterOfTheFormationByKeys) {
    using Arrangement = BattleEnemyData::MonsterArrangementType;
    // The spots are expected results, not input: they depend on how many monsters there are.
    struct Case {
        std::vector<Arrangement> spots;
        std::vector<BrisalMath::Vector2> damageTextPoints;
        // Each key pressed in turn, and the monster under the cursor after it.
        std::vector<std::pair<K, int>> moves;
    };
    // In the second case the monsters stand at column and row (0, 2), (1, 1) and (2, 2). Right
    // skips the gap in the front row to monster 2, and left returns to 0. Up finds nobody in
    // column 0, so it takes the leftmost of the next row that holds one, monster 1. Down does the
    // same and lands on 0.
    const Case cases[] = {
        {{Arrangement::MiddleLeft, Arrangement::MiddleRight},
         {{312, 297}, {648, 297}},
         {{K::RIGHT, 1}, {K::LEFT, 0}, {K::RIGHT, 1}}},
        {{Arrangement::ForwardLeft, Arrangement::MiddleCenter, Arrangement::ForwardRight},
         {{240, 378}, {480, 297}, {720, 378}},
         {{K::RIGHT, 2}, {K::LEFT, 0}, {K::UP, 1}, {K::DOWN, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spots.size());
        std::vector<FighterValues> monsters;
        // The monsters get names but no arrangement, so the spots checked below were assigned
        // while the world was set up.
        for (std::size_t k = 0; k < c.spots.size(); ++k)
            monsters.push_back({.name = "Monster " + std::to_string(k)});
        BattleMenuWorld w(monsters);
        for (std::size_t k = 0; k < c.spots.size(); ++k) {
            EXPECT_EQ(w.battle.m(static_cast<int>(k)).arrangmentType, c.spots[k]);
            const BrisalMath::Vector2 point = w.battle.m(static_cast<int>(k)).DamageTextPosition;
            EXPECT_EQ(point.x, c.damageTextPoints[k].x);
            EXPECT_EQ(point.y, c.damageTextPoints[k].y);
        }
        BattleSequenceManager& m = w.manager();
        w.open(0, {w.command("Attack", Kind::ATTACK)});
        w.choose(0);
        ASSERT_EQ(m.battleCommandState, S::Attack_SelectTarget);
        w.frame();
        EXPECT_EQ(m.commandTargetSelector->CurrentSelectCharacter(), &w.battle.m(0));
        // The moves form one path: each key starts from where the one before it left the cursor,
        // so their order in the table matters.
        for (const auto& [key, expected] : c.moves) {
            w.frame(key);
            EXPECT_EQ(m.commandTargetSelector->CurrentSelectCharacter(), &w.battle.m(expected));
            EXPECT_EQ(w.viewer.displayMessageText, "Monster " + std::to_string(expected));
        }
        w.frame(K::DECIDE);
        // The command must take the monster the path ended on. In the first case that is monster
        // 1, not the one the cursor started from.
        const int last = c.moves.back().second;
        EXPECT_EQ(m.GetTargetCharacters(w.battle.h(0)), (BattleSequenceManager::Fighters{&w.battle.m(last)}));
    }
}

} // namespace
} // namespace Morva::Test
