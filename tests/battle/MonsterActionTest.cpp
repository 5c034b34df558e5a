// Monster action choice, automatic targets and retargeting with scripted draws.
#include "BattleTestSupport.h"

#include "data/Catalog.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::Rom::Monster;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using Action = Monster::ActionType;
using Fighters = BattleSequenceManager::Fighters;

// The default range of 0 to 100 percent lets a pattern through at whatever HP the monster has, so
// a test names a range just where HP should matter.
Monster::ActionPattern pattern(int turn, Action action, int option = 50, int minHp = 0, int maxHp = 100) {
    Monster::ActionPattern p;
    p.turn = turn;
    p.action = action;
    p.option = option;
    p.minHPPercent = minHp;
    p.maxHPPercent = maxHp;
    return p;
}

// A battle whose first monster reads its patterns from rom. The monster holds a pointer to it, so
// a test can swap actionList or aiPattern between two choices and the next selectEnemyCommand
// works from the new values. Further monsters get no rom here.
struct MonsterBattle : Battle {
    explicit MonsterBattle(std::vector<FighterValues> heroes = {{.name = "H1"}, {.name = "H2"}},
                           std::vector<FighterValues> monsters = {{.name = "M"}})
        : Battle(std::move(heroes), std::move(monsters), &catalog) {
        rom.name = "Rom";
        m(0).monster = &rom;
    }
    // The catalog takes ownership. The returned pointer merely refers to the skill, so a test can
    // go on changing its target and put its guId into a pattern's refByAction.
    Skill* addSkill(TargetType target, int hpCost, int mpCost) {
        auto s = std::make_unique<Skill>();
        s->option.target = target;
        s->option.consumptionHitpoint = hpCost;
        s->option.consumptionMagicpoint = mpCost;
        // Created up front because the target tests write to friendEffect->down directly, which
        // would dereference null otherwise.
        s->friendEffect = std::make_unique<Skill::SkillEffect>();
        Skill* raw = s.get();
        catalog.addItem(std::move(s), Common::Catalog::NEVER);
        return raw;
    }
    Common::Catalog catalog;
    Monster rom;
};

TEST(MonsterAction, PatternsCycleByTurn) {
    MonsterBattle b;
    BattleEnemyData& m = b.m(0);
    // Turns 1 and 2 make a cycle of two: the counter goes from 1 to 2 after the attack and back to
    // 1 after the guard. The guard's option of 30 comes out as the power of the chosen command.
    b.rom.actionList = {pattern(1, Action::ATTACK), pattern(2, Action::GUARD, 30)};
    b.rnd->push(0).push(1); // the one pattern; the second hero
    b.manager.selectEnemyCommand(m);
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Attack);
    EXPECT_EQ(m.targetCharacter, Fighters{&b.h(1)});
    EXPECT_EQ(m.ExecuteCommandTurnCount, 2);
    b.rnd->push(0);
    b.manager.selectEnemyCommand(m);
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Guard);
    ASSERT_NE(m.selectedBattleCommand, nullptr);
    EXPECT_EQ(m.selectedBattleCommand->power, 30);
    EXPECT_EQ(m.targetCharacter, Fighters{&m});
    EXPECT_EQ(m.ExecuteCommandTurnCount, 1);

    // Out of every HP range the monster does nothing, and the cycle goes on.
    m.HitPoint = 10;
    // Both turns now demand at least 50 percent, so neither supplies a candidate. No draw is
    // pushed for this choice, and the counter still moves from 1 to 2.
    b.rom.actionList = {pattern(1, Action::ATTACK, 50, 50, 100), pattern(2, Action::ATTACK, 50, 50, 100)};
    b.manager.selectEnemyCommand(m);
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Nothing);
    EXPECT_EQ(m.ExecuteCommandTurnCount, 2);
    EXPECT_TRUE(b.rnd->errors.empty());
}

TEST(MonsterAction, TurnZeroPatternsAreTheFallbackOfEveryTurn) {
    MonsterBattle b;
    BattleEnemyData& m = b.m(0);
    b.rom.actionList = {pattern(0, Action::ESCAPE), pattern(0, Action::CHARGE, 40)};
    for (int turn = 0; turn < 3; ++turn) {
        // No pattern names turn 1, so both turn-zero patterns are candidates and draw 1 takes the
        // second, the charge. The bound of the draw is the number of candidates, which is why 2 is
        // expected below.
        b.rnd->push(1);
        b.manager.selectEnemyCommand(m);
        EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Charge);
        EXPECT_EQ(m.ExecuteCommandTurnCount, 1);
    }
    EXPECT_EQ(b.rnd->draws.at(0).below, 2);

    // Knocked out: no choice, no draw, the counter stays.
    m.ExecuteCommandTurnCount = 1;
    // Two numbered turns are needed here: a counter that moved would read 2, whereas with the
    // turn-zero list it would read 1 either way.
    b.rom.actionList = {pattern(1, Action::ATTACK), pattern(2, Action::ATTACK)};
    m.HitPoint = 0;
    b.manager.selectEnemyCommand(m);
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Nothing_Down);
    EXPECT_EQ(m.ExecuteCommandTurnCount, 1);
    EXPECT_TRUE(b.rnd->errors.empty());
}

TEST(MonsterAction, CleverAndTrickyMonstersDropSkillsTheyCannotPay) {
    for (auto ai : {Monster::AIPattern::NORMAL, Monster::AIPattern::CLEVER, Monster::AIPattern::TRICKY}) {
        MonsterBattle b;
        BattleEnemyData& m = b.m(0);
        m.HitPoint = 10;
        m.MaxHitPointBase = 10;
        // The cost equals the monster's whole HP of 10, and that counts as unable to pay. The
        // clever and the tricky monster drop the skill while choosing and fall back to the
        // turn-zero guard; the normal one picks it and fails at execution.
        Skill* costly = b.addSkill(TargetType::SELF, 10, 0);
        b.rom.aiPattern = ai;
        b.rom.actionList = {pattern(1, Action::SKILL), pattern(0, Action::GUARD)};
        b.rom.actionList[0].refByAction = costly->guId;
        b.rnd->push(0);
        b.manager.selectEnemyCommand(m);
        if (ai == Monster::AIPattern::NORMAL) {
            ASSERT_EQ(m.selectedBattleCommandType, BattleCommandType::Skill);
            b.manager.executeBattleCommand(m, b.texts); // and then it cannot pay
            EXPECT_EQ(m.HitPoint, 10);
            EXPECT_TRUE(m.targetCharacter.empty());
        } else {
            EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Guard) << static_cast<int>(ai);
        }
    }
}

// The first draw picks the pattern, the second decides how the hero is chosen: 74 still means the
// weakest, 75 no longer does and costs a third draw for the hero's index. H2 and H3 tie at 20 HP
// and the earlier one wins, hence index 1 for the draws 0 and 74.
TEST(MonsterAction, TrickyMonstersMostlyPickTheWeakest) {
    struct Case {
        std::vector<int> draws;
        int chosen;
    } cases[] = {{{0, 74}, 1}, {{0, 75, 2}, 2}, {{0, 75, 0}, 0}};
    for (const Case& c : cases) {
        MonsterBattle b({{.name = "H1", .hp = 50}, {.name = "H2", .hp = 20}, {.name = "H3", .hp = 20}});
        b.rom.aiPattern = Monster::AIPattern::TRICKY;
        b.rom.actionList = {pattern(0, Action::ATTACK)};
        for (int d : c.draws)
            b.rnd->push(d);
        b.manager.selectEnemyCommand(b.m(0));
        EXPECT_EQ(b.m(0).targetCharacter, Fighters{&b.h(c.chosen)});
        EXPECT_EQ(b.rnd->remaining(), 0u);
    }
    // A healer's own side counts knocked-out monsters too, so it may pick one of them.
    MonsterBattle b({{.name = "H"}}, {{.name = "Imp", .hp = 30}, {.name = "Down", .hp = 0}});
    Skill* heal = b.addSkill(TargetType::PARTY_ONE, 0, 0);
    b.rom.aiPattern = Monster::AIPattern::TRICKY;
    b.rom.actionList = {pattern(0, Action::SKILL)};
    b.rom.actionList[0].refByAction = heal->guId;
    // 10 lies under 75, so the weakest of the healer's side is taken: Down with 0 HP rather than
    // Imp with 30.
    b.rnd->push(0).push(10);
    b.manager.selectEnemyCommand(b.m(0));
    EXPECT_EQ(b.m(0).targetCharacter, Fighters{&b.m(1)});
}

TEST(MonsterAction, AMonsterWithoutMaximumHpCountsAsUnhurt) {
    MonsterBattle b;
    BattleEnemyData& m = b.m(0);
    m.MaxHitPointBase = 0;
    m.HitPoint = 5;
    // The ranges split between 99 and 100, so the charge is chosen just when the HP percentage
    // comes out as full. A maximum of 0 cannot serve as a divisor, and the 5 HP must not count as
    // some lower share.
    b.rom.actionList = {pattern(1, Action::ATTACK, 50, 0, 99), pattern(1, Action::CHARGE, 50, 100, 100)};
    b.rnd->push(0);
    b.manager.selectEnemyCommand(m);
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Charge);
    EXPECT_TRUE(b.rnd->errors.empty());
}

TEST(AutomaticTargets, ConfusionAndFascinationAtCommandTime) {
    MonsterBattle b({{.name = "H1"}, {.name = "H2"}}, {{.name = "M1"}, {.name = "M2"}});
    BattlePlayerData& h = b.h(0);
    h.selectedBattleCommandType = BattleCommandType::Attack;
    b.manager.commandTargetSelector->Clear();
    b.manager.commandTargetSelector->AddBattleCharacter(&b.m(1));
    // The selector points at M2 so that its answer differs from the drawn ones: the fascinated
    // hero's draw of 0 gives M1, the confused hero's draw of 1 gives H2.
    b.manager.commandTargetSelector->SetSelect(&b.m(1));

    h.Status = SA::FASCINATION; // the other side
    b.rnd->push(0);
    EXPECT_EQ(b.manager.GetTargetCharacters(h), Fighters{&b.m(0)});
    h.Status = SA::CONFUSION; // its own side
    b.rnd->push(1);
    EXPECT_EQ(b.manager.GetTargetCharacters(h), Fighters{&b.h(1)});
    h.Status = SA::CONFUSION | SA::POISON; // not exactly confused: the selector's target
    EXPECT_EQ(b.manager.GetTargetCharacters(h), Fighters{&b.m(1)});

    // With everyone on the other side down the fascinated pick chooses no one.
    h.Status = SA::FASCINATION;
    b.m(0).Status = b.m(1).Status = SA::DOWN;
    // Remembered because an empty list of candidates must not reach the generator: a draw below 0
    // has no valid result.
    const auto drawn = b.rnd->draws.size();
    EXPECT_TRUE(b.manager.GetTargetCharacters(h).empty());
    EXPECT_EQ(b.rnd->draws.size(), drawn);
    EXPECT_TRUE(b.rnd->errors.empty());
}

TEST(AutomaticTargets, SkillKinds) {
    MonsterBattle b({{.name = "H1"}, {.name = "H2", .hp = 0}}, {{.name = "M1"}, {.name = "M2", .hp = 0}});
    BattlePlayerData& h = b.h(0);
    h.selectedBattleCommandType = BattleCommandType::Skill;
    Skill* s = b.addSkill(TargetType::PARTY_ALL, 0, 0);
    h.selectedSkill = s;
    EXPECT_EQ(b.manager.GetTargetCharacters(h), Fighters{&h});
    s->friendEffect->down = true;
    EXPECT_EQ(b.manager.GetTargetCharacters(h), (Fighters{&h, &b.h(1)}));
    // The down flag is still set from the step before, which is why H2 with 0 HP counts. The
    // caster is left out.
    s->option.target = TargetType::OTHERS;
    EXPECT_EQ(b.manager.GetTargetCharacters(h), Fighters{&b.h(1)});
    s->option.target = TargetType::ENEMY_ALL;
    EXPECT_EQ(b.manager.GetTargetCharacters(h), Fighters{&b.m(0)});
    s->option.target = TargetType::ALL;
    EXPECT_TRUE(b.manager.GetTargetCharacters(h).empty());
}

TEST(Retarget, GoneOrFallenTargetsAreReplaced) {
    MonsterBattle b({{.name = "H1"}, {.name = "H2"}}, {{.name = "M1"}, {.name = "M2"}, {.name = "M3"}});
    BattlePlayerData& h = b.h(0);
    h.selectedBattleCommandType = BattleCommandType::Attack;
    h.targetCharacter = {&b.m(0)};
    EXPECT_FALSE(b.manager.IsReTarget(h));
    b.m(0).Status = SA::DOWN;
    b.m(0).HitPoint = 0;
    EXPECT_TRUE(b.manager.IsReTarget(h));
    // M1 is down, so the draw is below 2 over M2 and M3, and 1 gives M3.
    b.rnd->push(1);
    b.manager.CheckAndDoReTarget(h);
    EXPECT_EQ(b.rnd->draws.at(0).below, 2);
    EXPECT_EQ(h.targetCharacter, Fighters{&b.m(2)});

    // An escaped monster is no longer taking part.
    b.manager.removeEscapedMonster(&b.m(1));
    // Index 3 counts the two heroes first, then M1 and M2. The escaped M2 can still be reached
    // through combatants, so IsReTarget has to notice that it left the battle.
    h.targetCharacter = {b.manager.combatants[3].get()};
    EXPECT_TRUE(b.manager.IsReTarget(h));

    // A revive skill aimed at an ally who is no longer down.
    h.selectedBattleCommandType = BattleCommandType::Skill;
    Skill* revive = b.addSkill(TargetType::PARTY_ONE, 0, 0);
    revive->friendEffect->down = true;
    h.selectedSkill = revive;
    h.targetCharacter = {&b.h(1)};
    EXPECT_TRUE(b.manager.IsReTarget(h));
    // For a revive the rule is turned round: a standing ally makes the target unfit, a fallen one
    // makes it fit.
    b.h(1).Status = SA::DOWN;
    EXPECT_FALSE(b.manager.IsReTarget(h));

    // With no one left the attack gets no target and makes no draw.
    h.selectedBattleCommandType = BattleCommandType::Attack;
    h.targetCharacter = {&b.m(0)};
    b.m(1).Status = SA::DOWN;
    b.manager.enemyMonsterData.back()->Status = SA::DOWN;
    const auto drawn = b.rnd->draws.size();
    b.manager.CheckAndDoReTarget(h);
    EXPECT_TRUE(h.targetCharacter.empty());
    EXPECT_EQ(b.rnd->draws.size(), drawn);
    EXPECT_TRUE(b.rnd->errors.empty());
}

} // namespace
} // namespace Morva::Test
