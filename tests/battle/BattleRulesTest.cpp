// The battle rules with scripted draws: weapon hits and damage, ailments, escape, poison,
// skills, items and the turn order.
#include "BattleTestSupport.h"

#include "data/Catalog.h"
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using TextType = BattleDamageTextInfo::TextType;

// Each row is one attack worked by hand. The numbers fit attack times 0.4 minus defence divided by
// 4, so 100 against 20 gives 40 - 5 = 35. A draw of 0.0 leaves that figure whole, and 0.5 lowers
// it to 33. The critical row fits half the defence and then a factor of 1.5: (40 - 2.5) * 1.5 =
// 56.25, cut to 56.
TEST(WeaponDamage, TableOfWorkedCases) {
    struct Case {
        const char* what;
        // The element part is added after defence. Half resisted, 40 becomes 20 and 35 + 20 = 55;
        // at resistance 150, 100 becomes -50 and 35 - 50 = -15, which is a heal.
        int attack, defense, elementAttack, resistanceA, guard, charge;
        AttackAttributeType attribute;
        bool critical;
        double draw;
        // Signed: a negative value means the target gains hit points, while the text shows the
        // size without a sign.
        int damage;
        TextType type;
        const char* text;
    } cases[] = {
        {"plain", 100, 20, 0, 0, 0, 0, AttackAttributeType::None, false, 0.0, 35, TextType::HitPointDamage,
         "35"},
        {"random factor", 100, 20, 0, 0, 0, 0, AttackAttributeType::None, false, 0.5, 33,
         TextType::HitPointDamage, "33"},
        {"critical halves defence", 100, 20, 0, 0, 0, 0, AttackAttributeType::None, true, 0.0, 56,
         TextType::CriticalDamage, "56"},
        {"defence above attack", 10, 100, 0, 0, 0, 0, AttackAttributeType::None, false, 0.0, 0,
         TextType::HitPointDamage, "0"},
        {"no element adds it whole", 100, 20, 30, 0, 0, 0, AttackAttributeType::None, false, 0.0, 65,
         TextType::HitPointDamage, "65"},
        {"element half resisted", 100, 20, 40, 50, 0, 0, AttackAttributeType::A, false, 0.0, 55,
         TextType::HitPointDamage, "55"},
        {"resistance 150 heals", 100, 20, 100, 150, 0, 0, AttackAttributeType::A, false, 0.0, -15,
         TextType::HitPointHeal, "15"},
        {"ailment attribute adds nothing", 100, 20, 60, 0, 0, 0, AttackAttributeType::Poison, false, 0.0, 35,
         TextType::HitPointDamage, "35"},
        {"guard 50", 100, 20, 0, 0, 50, 0, AttackAttributeType::None, false, 0.0, 17,
         TextType::HitPointDamage, "17"},
        {"guard 100", 100, 20, 0, 0, 100, 0, AttackAttributeType::None, false, 0.0, 0,
         TextType::HitPointDamage, "0"},
        {"charge 50", 100, 20, 0, 0, 0, 50, AttackAttributeType::None, false, 0.0, 55,
         TextType::HitPointDamage, "55"},
    };
    for (const Case& c : cases) {
        // A fresh battle for each row keeps enhancements and texts from leaking into the next one,
        // which the check for exactly one text relies on.
        Battle b({{.attack = c.attack}}, {{.defense = c.defense}});
        b.h(0).ElementAttack = c.elementAttack;
        // Index 1 is the slot read for attribute A. Rows with other attributes leave it at 0.
        b.m(0).ResistanceAttackAttributeBase[1] = c.resistanceA;
        // Guarding belongs to the target and charging to the attacker. Guard 50 cuts the finished
        // 35 to 17.5, shown as 17; charge 50 fits a raised attack, 150 * 0.4 - 5 = 55.
        if (c.guard) b.m(0).guardEnhanceEffects.emplace_back(c.guard, 1, 1.0f);
        if (c.charge) b.h(0).attackEnhanceEffects.emplace_back(c.charge, 2, 1.0f);
        b.rnd->pushFraction(c.draw);
        const int damage =
            b.manager.CalcAttackWithWeaponDamage(b.h(0), b.m(0), c.attribute, c.critical, b.texts);
        EXPECT_EQ(damage, c.damage) << c.what;
        ASSERT_EQ(b.texts.size(), 1u) << c.what;
        EXPECT_EQ(b.texts[0].type, c.type) << c.what;
        EXPECT_EQ(b.texts[0].text, c.text) << c.what;
        EXPECT_TRUE(b.rnd->errors.empty()) << c.what;
    }
}

// The hit roll is compared strictly: with dexterity 50 and no evasion, 4999 hits and 5000 misses.
// Evasion of 100 or more makes even a draw of 0 miss, so an evasion above dexterity must not turn
// into a hit through a negative chance.
TEST(WeaponAttack, HitRollByDexterityAndEvasion) {
    struct Case {
        int dexterity, evasion, draw;
        bool hits;
    } cases[] = {{50, 0, 4999, true},  {50, 0, 5000, false}, {100, 0, 9999, true},
                 {100, 100, 0, false}, {100, 150, 0, false}, {100, 50, 4999, true}};
    for (const Case& c : cases) {
        Battle b({{.attack = 100, .dexterity = c.dexterity}}, {{.hp = 100, .evasion = c.evasion}});
        b.h(0).targetCharacter = {&b.m(0)};
        b.rnd->push(c.draw);
        // The random factor is scripted for hits alone, because a miss ends the attack before
        // damage is worked out. The check for zero remaining draws below holds both paths to that.
        if (c.hits) b.rnd->pushFraction(0);
        b.manager.executeWeaponAttack(b.h(0), false, b.texts);
        EXPECT_EQ(b.m(0).HitPoint < 100, c.hits) << c.dexterity << "/" << c.evasion << " r=" << c.draw;
        EXPECT_EQ(b.texts.at(0).type == TextType::Miss, !c.hits);
        EXPECT_EQ(b.m(0).CommandReactionType, c.hits ? ReactionType::Damage : ReactionType::None);
        EXPECT_EQ(b.rnd->remaining(), 0u);
    }
    // A critical attack makes no hit roll: its only draw is the random factor.
    Battle b({{.attack = 100, .dexterity = 0}}, {{.hp = 100, .evasion = 200}});
    // Dexterity 0 against evasion 200 would fail any ordinary roll, so damage here proves the roll
    // was skipped. With no defence the amount is 100 * 0.4 * 1.5 = 60.
    b.h(0).targetCharacter = {&b.m(0)};
    b.rnd->pushFraction(0);
    b.manager.executeWeaponAttack(b.h(0), true, b.texts);
    EXPECT_EQ(b.m(0).HitPoint, 100 - 60);
    EXPECT_TRUE(b.rnd->errors.empty());
}

// One hit runs the whole chain: damage, waking, then the weapon's ailment. The plain damage is 50
// * 0.4 = 20, since an ailment attribute adds none of its element value, so the final 0 hit points
// come from the death ailment and not from the blow.
TEST(WeaponAttack, HitWakesTheTargetAndRollsTheWeaponAilment) {
    Battle b({{.attack = 50}}, {{.hp = 100}});
    BattleEnemyData& m = b.m(0);
    m.Status = SA::SLEEP | SA::POISON;
    // A real command is chosen first so that its change to Cancel on waking can be seen.
    m.selectedBattleCommandType = BattleCommandType::Attack;
    b.h(0).AttackAttribute = AttackAttributeType::Death;
    b.h(0).ElementAttack = 60;
    // Each ailment has its own resistance slot: 5 is read for death here, and 0 for poison in the
    // table below.
    m.ownAilmentResistance[5] = 10;
    b.h(0).targetCharacter = {&m};
    b.rnd->push(0).pushFraction(0).push(50); // hit, factor, ailment: 60 - 50 >= 10
    b.manager.executeWeaponAttack(b.h(0), false, b.texts);
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Cancel);
    // Only the waking is reported as a recovery. The poison also disappears when the target goes
    // down, but it adds no entry.
    ASSERT_EQ(b.manager.recoveryStatusInfo.size(), 1u);
    EXPECT_EQ(b.manager.recoveryStatusInfo[0].status, SA::SLEEP);
    // Being down replaces the whole status; the earlier poison flag does not survive beside it.
    EXPECT_EQ(m.Status, SA::DOWN);
    EXPECT_EQ(m.HitPoint, 0);

    // The ailment lands when the element value minus the draw is at least the resistance. 60 - 51
    // = 9 fails against 10, while 20 - 0 = 20 just passes against 20 and fails against 21.
    struct Case {
        int elementAttack, draw, resistance;
        bool lands;
    } cases[] = {{60, 50, 10, true}, {60, 51, 10, false}, {20, 0, 20, true}, {20, 0, 21, false}};
    for (const Case& c : cases) {
        Battle t({{}}, {{}});
        t.m(0).ownAilmentResistance[0] = c.resistance;
        t.rnd->push(c.draw);
        // Calling the ailment step directly leaves out the hit roll and the random factor, so one
        // scripted draw is enough.
        t.manager.setAttributeWithWeaponDamage(t.m(0), AttackAttributeType::Poison, c.elementAttack);
        EXPECT_EQ(t.m(0).Status == SA::POISON, c.lands)
            << c.elementAttack << " " << c.draw << " " << c.resistance;
    }
}

// Confusion and fascination replace the chosen target with a random living one before the hit
// roll. The first draw of each attack is therefore the pick and the second the roll. B has no hit
// points and must not be counted in either pool.
TEST(WeaponAttack, ConfusedAttackerPicksFromEveryoneLivingAndFascinatedFromItsOwnSide) {
    Battle b({{.name = "A", .dexterity = 0}, {.name = "B", .hp = 0}}, {{.name = "M1"}, {.name = "M2"}});
    BattlePlayerData& a = b.h(0);
    a.Status = SA::CONFUSION;
    // The chosen target is M1, so finding M2 afterwards shows that the choice was overwritten.
    a.targetCharacter = {&b.m(0)};
    b.rnd->push(2).push(9999); // third of A, M1, M2; then a miss
    b.manager.executeWeaponAttack(a, false, b.texts);
    // The bound of the draw is the size of the pool: three living fighters, the attacker included.
    EXPECT_EQ(b.rnd->draws.at(0).below, 3);
    EXPECT_EQ(a.targetCharacter, std::vector<BattleCharacterBase*>{&b.m(1)});

    a.Status = SA::FASCINATION;
    b.rnd->push(0).push(9999);
    b.manager.executeWeaponAttack(a, false, b.texts);
    // Draws 0 and 1 belong to the confused attack, so index 2 is the new pick. With B fallen, A is
    // alone on its side and can only pick itself.
    EXPECT_EQ(b.rnd->draws.at(2).below, 1);
    EXPECT_EQ(a.targetCharacter, std::vector<BattleCharacterBase*>{&a});

    // With no one left to pick the attack has no target and draws nothing.
    a.HitPoint = 0;
    // The count is taken before the call because the log still holds the draws of the two earlier
    // attacks.
    const auto drawn = b.rnd->draws.size();
    b.manager.executeWeaponAttack(a, false, b.texts);
    EXPECT_TRUE(a.targetCharacter.empty());
    EXPECT_EQ(b.rnd->draws.size(), drawn);
}

// The party escapes when the draw is at or below the chance, so 50 succeeds and 51 fails at a
// chance of 50. The results fit 15 points added per failure: 50 + 2 * 15 = 80. For speed 10
// against 25 they fit a base of -50, held at 0 with no failures and reaching -50 + 4 * 15 = 10
// after four.
TEST(Escape, ChanceBySpeedsAndFailures) {
    struct Case {
        int heroSpeed, monsterSpeed, failures, draw;
        bool escapes;
    } cases[] = {
        {10, 12, 0, 50, true},  {10, 12, 0, 51, false}, {10, 9, 0, 99, true},   {10, 25, 0, 0, true},
        {10, 25, 0, 1, false},  {10, 12, 2, 80, true},  {10, 12, 2, 81, false}, {10, 25, 4, 10, true},
        {10, 25, 4, 11, false}, {0, 1, 0, 50, true},    {0, 1, 0, 51, false},
    };
    for (const Case& c : cases) {
        // Each side gets a second, slower fighter, and the monsters' one is fallen, so the result
        // has to follow the first pair's speeds.
        Battle b({{.speed = c.heroSpeed}, {.speed = 0}}, {{.speed = c.monsterSpeed}, {.hp = 0, .speed = 1}});
        b.manager.playerEscapeFailedCount = c.failures;
        b.rnd->push(c.draw);
        EXPECT_EQ(b.manager.tryPlayerEscape(b.h(0)), c.escapes)
            << c.heroSpeed << " vs " << c.monsterSpeed << " fails " << c.failures << " r=" << c.draw;
        // A failure raises the counter by one, which improves the next try. A success leaves it as
        // it was.
        EXPECT_EQ(b.manager.playerEscapeFailedCount, c.failures + (c.escapes ? 0 : 1));
    }
}

// Damage is a percentage of the maximum, not of the current hit points. 10 percent of 5 is 0.5 and
// is raised to 1, yet a percentage of 0 stays 0. With 3 hit points left the returned damage is
// still the full 10, while the hit points stop at 0.
TEST(Poison, DamageAtItsBoundaries) {
    struct Case {
        int maxHp, hp, percent;
        SA status;
        int damage, after;
    } cases[] = {{100, 100, 10, SA::POISON, 10, 90},
                 {5, 5, 10, SA::POISON, 1, 4},
                 {100, 3, 10, SA::POISON | SA::SLEEP, 10, 0},
                 {100, 100, 0, SA::POISON, 0, 100},
                 {100, 100, 10, SA::NONE, 0, 100}};
    for (const Case& c : cases) {
        Battle b({{.hp = c.maxHp}}, {{}});
        // The battle setup takes the maximum, so the current value is set apart from it.
        b.h(0).HitPoint = c.hp;
        b.h(0).PoisonDamegePercent = c.percent;
        b.h(0).Status = c.status;
        EXPECT_EQ(b.manager.processPoison(b.h(0), b.texts), c.damage);
        EXPECT_EQ(b.h(0).HitPoint, c.after);
        // Zero damage must produce no text at all, not a "0".
        EXPECT_EQ(b.texts.size(), c.damage ? 1u : 0u);
    }
}

// A skill owned by the test.
std::unique_ptr<Skill> skill(TargetType target, bool friendEffect, bool enemyEffect) {
    auto s = std::make_unique<Skill>();
    s->option.target = target;
    // An effect that was not asked for stays null, so a test must pass the matching flag before it
    // sets fields on that effect.
    if (friendEffect) s->friendEffect = std::make_unique<Skill::SkillEffect>();
    if (enemyEffect) s->enemyEffect = std::make_unique<Skill::SkillEffect>();
    return s;
}

// A hit point cost must leave at least 1: a cost of 10 is refused at 10 and accepted at 11. Magic
// points may be spent down to exactly 0. A refused skill takes neither cost.
TEST(Skill, CostsAtTheirBoundaries) {
    struct Case {
        int hp, mp, hpCost, mpCost;
        bool used;
        int hpAfter, mpAfter;
    } cases[] = {{10, 0, 10, 0, false, 10, 0},
                 {11, 0, 10, 0, true, 1, 0},
                 {10, 5, 0, 5, true, 10, 0},
                 {10, 4, 0, 5, false, 10, 4}};
    for (const Case& c : cases) {
        Battle b({{.hp = c.hp, .mp = c.mp}}, {{}});
        auto s = skill(TargetType::SELF, true, false);
        s->option.consumptionHitpoint = c.hpCost;
        s->option.consumptionMagicpoint = c.mpCost;
        // The power raise serves as a marker that the effect really ran.
        s->friendEffect->power = 10;
        // The fighter holds a plain pointer to a skill the test owns, so the skill has to live
        // until the command has been executed.
        b.h(0).selectedSkill = s.get();
        b.h(0).selectedBattleCommandType = BattleCommandType::Skill;
        b.manager.executeBattleCommand(b.h(0), b.texts);
        EXPECT_EQ(b.h(0).PowerEnhancement, c.used ? 10 : 0) << c.hp << "/" << c.mp;
        EXPECT_EQ(b.h(0).HitPoint, c.hpAfter);
        EXPECT_EQ(b.h(0).MagicPoint, c.mpAfter);
        // The target list is filled for a skill that goes ahead; a refused one leaves it empty.
        EXPECT_EQ(b.h(0).targetCharacter.empty(), !c.used);
    }
}

// A revive works on the fallen and a heal on the living, in the same target list. The two skills
// are run in turn on one fallen and one living ally to show what each skips.
TEST(Skill, FriendEffectReviveHealAndBuffs) {
    Battle b({{.name = "Caster"}, {.name = "Down", .hp = 50}, {.name = "Alive", .hp = 50}}, {{}});
    BattlePlayerData& caster = b.h(0);
    b.h(1).HitPoint = 0;
    b.h(1).Status = SA::DOWN;
    b.h(2).HitPoint = 20;
    auto revive = skill(TargetType::PARTY_ALL, true, false);
    revive->friendEffect->down = true;
    BattleSequenceManager::Fighters friends, enemies;
    b.manager.EffectSkill(caster, *revive, {&b.h(1), &b.h(2)}, {}, b.texts, b.manager.recoveryStatusInfo,
                          friends, enemies);
    EXPECT_EQ(b.h(1).Status, SA::NONE);
    EXPECT_EQ(b.h(1).HitPoint, 1); // a revive without healing
    EXPECT_EQ(b.h(2).HitPoint, 20);
    // The output list names those the skill affected, not those it was aimed at, so the living
    // ally is absent.
    EXPECT_EQ(friends, BattleSequenceManager::Fighters{&b.h(1)});
    EXPECT_EQ(b.manager.recoveryStatusInfo.at(0).status, SA::DOWN);

    auto heal = skill(TargetType::PARTY_ONE, true, false);
    // The share is taken from the maximum of 50: 15 points, which bring the living ally from 20 to
    // 35.
    heal->friendEffect->hitpointPercent = 30;
    heal->friendEffect->magic = -20;
    b.h(1).HitPoint = 0;
    b.h(1).Status = SA::DOWN;
    b.h(2).MagicEnhancement = 25;
    b.texts.clear();
    b.manager.EffectSkill(caster, *heal, {&b.h(1), &b.h(2)}, {}, b.texts, b.manager.recoveryStatusInfo,
                          friends, enemies);
    EXPECT_EQ(b.h(1).HitPoint, 0); // the knocked-out ally is not healed
    EXPECT_EQ(b.h(1).Status, SA::DOWN);
    EXPECT_EQ(b.h(2).HitPoint, 35);
    EXPECT_EQ(b.h(2).MagicEnhancement, 25); // a smaller change leaves the larger one
    // The fallen ally still receives the magic change; only the healing is withheld.
    EXPECT_EQ(b.h(1).MagicEnhancement, -20);
}

// A skill rolls once to reach the target and then once for each ailment it tries. Fixed damage
// needs no draw of its own, so 20 always takes exactly 20 from the unresisting target here.
TEST(Skill, EnemyEffectAilmentsDamageAndMiss) {
    Battle b({{.name = "Caster"}}, {{.name = "M", .hp = 50}});
    BattleEnemyData& m = b.m(0);
    auto s = skill(TargetType::ENEMY_ONE, false, true);
    s->enemyEffect->hitpoint = 20;
    s->enemyEffect->poison = true;
    m.ownAilmentResistance[0] = 100;
    BattleSequenceManager::Fighters friends, enemies;
    b.rnd->push(0).push(50); // reaches; poison resisted
    b.manager.EffectSkill(b.h(0), *s, {}, {&m}, b.texts, b.manager.recoveryStatusInfo, friends, enemies);
    EXPECT_EQ(m.HitPoint, 30);
    ASSERT_EQ(b.texts.size(), 2u);
    EXPECT_EQ(b.texts[0].text, "20");
    EXPECT_EQ(b.texts[1].type, TextType::Miss); // the resisted ailment, next to the damage
    EXPECT_EQ(m.Status, SA::NONE);

    // Sleep lands on a paralysed target and keeps the paralysis; paralysis is not even tried
    // on a sleeping one.
    auto sleep = skill(TargetType::ENEMY_ONE, false, true);
    sleep->enemyEffect->sleep = true;
    m.Status = SA::PARALYSIS;
    m.selectedBattleCommandType = BattleCommandType::Attack;
    // The first draw reaches the target and the second lands the sleep.
    b.rnd->push(0).push(0);
    b.manager.EffectSkill(b.h(0), *sleep, {}, {&m}, b.texts, b.manager.recoveryStatusInfo, friends, enemies);
    EXPECT_EQ(m.Status, SA::PARALYSIS | SA::SLEEP);
    // Falling asleep cancels the command already chosen.
    EXPECT_EQ(m.selectedBattleCommandType, BattleCommandType::Cancel);
    auto paralysis = skill(TargetType::ENEMY_ONE, false, true);
    paralysis->enemyEffect->paralysis = true;
    m.Status = SA::SLEEP;
    b.rnd->push(0);
    const auto drawn = b.rnd->draws.size();
    b.manager.EffectSkill(b.h(0), *paralysis, {}, {&m}, b.texts, b.manager.recoveryStatusInfo, friends,
                          enemies);
    EXPECT_EQ(b.rnd->draws.size(), drawn + 1); // the hit roll only
    EXPECT_EQ(m.Status, SA::SLEEP);

    // A failed hit roll: only the miss text.
    b.texts.clear();
    // At a hit rate of 50 a draw of 50 misses, so the draw must be below the rate.
    s->enemyEffect->hitRate = 50;
    b.rnd->push(50);
    b.manager.EffectSkill(b.h(0), *s, {}, {&m}, b.texts, b.manager.recoveryStatusInfo, friends, enemies);
    ASSERT_EQ(b.texts.size(), 1u);
    EXPECT_EQ(b.texts[0].type, TextType::Miss);
    // The same list was passed to the earlier calls, so it must also hold nothing left over from
    // them.
    EXPECT_TRUE(enemies.empty());
}

// Drain gives the caster what was really taken: damage of 30 on a target with 10 hit points
// returns 10, so 40 becomes 50.
TEST(Skill, DrainAbsorbAndSelfDestruct) {
    Battle b({{.name = "Caster", .hp = 100}}, {{.name = "M", .hp = 10, .mp = 3}, {.name = "N", .hp = 50}});
    b.h(0).HitPoint = 40;
    auto drain = skill(TargetType::ENEMY_ONE, false, true);
    drain->option.drain = true;
    drain->enemyEffect->hitpoint = 30;
    drain->enemyEffect->magicpoint = 5;
    BattleSequenceManager::Fighters friends, enemies;
    // The hit roll is the one draw; neither the drained amount nor the fixed damage below has a
    // random factor.
    b.rnd->push(0);
    b.manager.EffectSkill(b.h(0), *drain, {}, {&b.m(0)}, b.texts, b.manager.recoveryStatusInfo, friends,
                          enemies);
    EXPECT_EQ(b.m(0).HitPoint, 0);
    EXPECT_EQ(b.m(0).MagicPoint, 0);
    EXPECT_EQ(b.h(0).HitPoint, 50);  // only the 10 HP the target had
    EXPECT_EQ(b.h(0).MagicPoint, 0); // clamped to a maximum of 0

    auto fire = skill(TargetType::ENEMY_ONE, false, true);
    fire->enemyEffect->hitpoint = 20;
    // Attribute 1 reads resistance slot 1. At 150, 20 * (1 - 1.5) = -10, so the target is healed
    // from 30 to 40.
    fire->enemyEffect->attribute = 1;
    fire->option.selfDestruct = true;
    b.m(1).ResistanceAttackAttributeBase[1] = 150;
    // Starting below the maximum of 50 leaves room for the whole heal of 10.
    b.m(1).HitPoint = 30;
    b.texts.clear();
    b.rnd->push(0);
    b.manager.EffectSkill(b.h(0), *fire, {}, {&b.m(1)}, b.texts, b.manager.recoveryStatusInfo, friends,
                          enemies);
    EXPECT_EQ(b.m(1).HitPoint, 40);
    EXPECT_EQ(b.texts.at(0).type, TextType::HitPointHeal);
    EXPECT_EQ(b.texts.at(0).text, "10");
    // The caster falls even though its attack healed the target.
    EXPECT_EQ(b.h(0).HitPoint, 0);
}

// The returned flag tells whether the item had any effect. The same hero goes through all the
// steps, so each one sets the state it depends on.
TEST(Item, ExpendableEffects) {
    Item potion;
    potion.type = ItemType::EXPENDABLE;
    potion.expendable = std::make_unique<Item::Expendable>();
    Item phoenix;
    phoenix.type = ItemType::EXPENDABLE;
    phoenix.expendable = std::make_unique<Item::Expendable>();
    phoenix.expendable->recoveryDown = true;

    Battle b({{.hp = 100}}, {{}});
    BattlePlayerData& h = b.h(0);
    auto& R = b.manager.recoveryStatusInfo;
    potion.expendable->hitpoint = 50;
    h.HitPoint = 70;
    EXPECT_TRUE(b.manager.UseItem(potion, h, b.texts, R));
    // 70 + 50 is cut to the maximum of 100.
    EXPECT_EQ(h.HitPoint, 100);
    h.HitPoint = 0;
    h.Status = SA::DOWN;
    // An item without a revive does nothing for a fallen hero, and reports that.
    EXPECT_FALSE(b.manager.UseItem(potion, h, b.texts, R));
    EXPECT_EQ(h.HitPoint, 0);

    phoenix.expendable->hitpointPercent = 25;
    EXPECT_TRUE(b.manager.UseItem(phoenix, h, b.texts, R));
    EXPECT_EQ(h.Status, SA::NONE);
    // A revive with a percentage gives that share of the maximum, 25 of 100; with 0 percent, as
    // below, it still leaves the hero standing with 1.
    EXPECT_EQ(h.HitPoint, 25);
    phoenix.expendable->hitpointPercent = 0;
    h.HitPoint = 0;
    h.Status = SA::DOWN;
    b.texts.clear();
    EXPECT_TRUE(b.manager.UseItem(phoenix, h, b.texts, R));
    EXPECT_EQ(h.HitPoint, 1);
    EXPECT_EQ(b.texts.back().text, "1");

    // Raises: magic needs a larger value than the current one, the others an equal one will do.
    Item tonic;
    tonic.type = ItemType::EXPENDABLE;
    tonic.expendable = std::make_unique<Item::Expendable>();
    tonic.expendable->magic = 5;
    tonic.expendable->power = 5;
    h.MagicEnhancement = 5;
    // Power 5 replaces -5 because the sizes are equal, which makes the use count although magic,
    // already at 5, gains nothing.
    h.PowerEnhancement = -5;
    EXPECT_TRUE(b.manager.UseItem(tonic, h, b.texts, R));
    EXPECT_EQ(h.PowerEnhancement, 5);
    tonic.expendable->power = 0;
    // With power gone only the equal magic raise is left, and that alone does not count as an
    // effect.
    EXPECT_FALSE(b.manager.UseItem(tonic, h, b.texts, R));

    // Cures: a woken target loses its command, a cured poison does not.
    Item remedy;
    remedy.type = ItemType::EXPENDABLE;
    remedy.expendable = std::make_unique<Item::Expendable>();
    remedy.expendable->recoveryPoison = remedy.expendable->recoverySleep = true;
    h.Status = SA::POISON;
    h.selectedBattleCommandType = BattleCommandType::Attack;
    // Emptied so that the final count covers just the two cures, one entry each.
    R.clear();
    EXPECT_TRUE(b.manager.UseItem(remedy, h, b.texts, R));
    EXPECT_EQ(h.selectedBattleCommandType, BattleCommandType::Attack);
    h.Status = SA::SLEEP;
    EXPECT_TRUE(b.manager.UseItem(remedy, h, b.texts, R));
    EXPECT_EQ(h.selectedBattleCommandType, BattleCommandType::Cancel);
    EXPECT_EQ(R.size(), 2u);
}

// The count to lower is the party's, not the one copied into the command. Both heroes choose while
// there are two, so subtracting from the copy would leave 1 after both uses.
TEST(Item, UsingOneTakesItFromTheInventory) {
    Common::Catalog catalog;
    auto item = std::make_unique<Item>();
    item->type = ItemType::EXPENDABLE;
    item->expendable = std::make_unique<Item::Expendable>();
    item->expendable->hitpoint = 10;
    // The plain pointer is taken before ownership moves to the catalog, and is used from then on
    // to name the item.
    Item* potion = item.get();
    catalog.addItem(std::move(item), Common::Catalog::NEVER);
    Common::GameData::Party party(catalog);
    party.SetItemNum(potion->guId, 2);

    Battle b({{.hp = 100}, {.hp = 100}}, {{}}, &catalog, &party);
    for (int i = 0; i < 2; ++i) {
        b.h(i).HitPoint = 50;
        b.h(i).selectedBattleCommandType = BattleCommandType::Item;
        b.h(i).selectedItem = {potion, 2};
        b.h(i).targetCharacter = {&b.h(i)};
    }
    b.manager.executeBattleCommand(b.h(0), b.texts);
    EXPECT_EQ(party.GetItemNum(potion->guId), 1);
    b.manager.executeBattleCommand(b.h(1), b.texts); // the second user's copy of the stack is stale
    EXPECT_EQ(party.GetItemNum(potion->guId), 0);
    // The second use also has its effect: 50 + 10 = 60.
    EXPECT_EQ(b.h(1).HitPoint, 60);
}

// Escapes come first, the party's before the monsters' even at speed 5 against 30. Guards follow,
// then the rest by falling speed. D, whose command marks it as down, gets no turn.
TEST(TurnOrder, EscapesThenGuardsThenSpeedWithTiesInListOrder) {
    Battle b(
        {{.name = "A", .speed = 10}, {.name = "B", .speed = 20}, {.name = "C", .speed = 5}, {.name = "D"}},
        {{.name = "M1", .speed = 10},
         {.name = "M2", .speed = 30},
         {.name = "M3", .speed = 15},
         {.name = "M4", .speed = 15}});
    auto set = [](BattleCharacterBase& c, BattleCommandType t) { c.selectedBattleCommandType = t; };
    set(b.h(0), BattleCommandType::Attack);
    set(b.h(1), BattleCommandType::Guard);
    set(b.h(2), BattleCommandType::PlayerEscape);
    set(b.h(3), BattleCommandType::Nothing_Down);
    set(b.m(0), BattleCommandType::Attack);
    set(b.m(1), BattleCommandType::MonsterEscape);
    set(b.m(2), BattleCommandType::Guard);
    set(b.m(3), BattleCommandType::Attack);
    // 8 + 2 = 10 equals A's speed, and A goes first because heroes are listed before monsters.
    // Sorting by the base speed alone would not test the tie.
    b.m(0).SpeedEnhancement = 2;
    b.m(0).SpeedBase = 8; // the speed with its enhancement ties with A
    b.manager.buildTurnOrder();
    std::vector<std::string> names;
    for (BattleCharacterBase* c : b.manager.battleEntryCharacters)
        names.push_back(c->Name);
    // M3 and M4 share speed 15, but M3 guards and so belongs to the earlier group.
    EXPECT_EQ(names, (std::vector<std::string>{"C", "M2", "B", "M3", "M4", "A", "M1"}));
}

// A fighter makes one draw for all its passing ailments, and they end when it is below 30. Poison
// is not among them and stays.
TEST(TurnStart, AilmentsWearOffTogetherOnALowDraw) {
    Battle b({{.name = "A"}, {.name = "B"}}, {{.name = "M"}});
    b.h(0).Status = SA::SLEEP | SA::POISON;
    b.h(1).Status = SA::POISON;
    b.m(0).Status = SA::CONFUSION | SA::FASCINATION;
    // Heroes draw before monsters, so 29 goes to A and 30 to M. B has no draw between them.
    b.rnd->push(29).push(30);
    b.manager.recoverTurnStartAilments();
    EXPECT_EQ(b.rnd->draws.size(), 2u); // the poisoned-only hero draws nothing
    EXPECT_EQ(b.h(0).Status, SA::POISON);
    EXPECT_EQ(b.m(0).Status, SA::CONFUSION | SA::FASCINATION);
    ASSERT_EQ(b.manager.recoveryStatusInfo.size(), 1u);
    EXPECT_EQ(b.manager.recoveryStatusInfo[0].status, SA::SLEEP);
}

// The two steps differ in what they return. At the choice, true means the command was forced; at
// the turn, the true result here comes from a cancelled command, while a forced attack returns
// false.
TEST(ForcedCommands, AtChoiceAndAtTurn) {
    Battle b({{}, {}}, {{}});
    BattlePlayerData& h = b.h(0);
    struct Case {
        SA status;
        BattleCommandType command;
    } atChoice[] = {{SA::DOWN, BattleCommandType::Nothing_Down},
                    {SA::SLEEP | SA::POISON, BattleCommandType::Nothing},
                    {SA::PARALYSIS, BattleCommandType::Nothing},
                    {SA::CONFUSION | SA::POISON, BattleCommandType::Attack}};
    for (const Case& c : atChoice) {
        h.Status = c.status;
        EXPECT_TRUE(b.manager.setForcedPlayerCommand(h));
        EXPECT_EQ(h.selectedBattleCommandType, c.command);
    }
    h.Status = SA::POISON;
    EXPECT_FALSE(b.manager.setForcedPlayerCommand(h));

    // At the turn: ailments override the command, then an attack may become critical.
    h.Critical = 20;
    h.Status = SA::FASCINATION;
    h.selectedBattleCommandType = BattleCommandType::Guard;
    // Fascination first turns the guard into an attack, and only then is the critical roll made:
    // 19 is below 20 and succeeds, while 20 further down does not.
    b.rnd->push(19);
    EXPECT_FALSE(b.manager.setForcedCommandAtTurn(h));
    EXPECT_EQ(h.selectedBattleCommandType, BattleCommandType::Critical);
    h.Status = SA::NONE;
    h.selectedBattleCommandType = BattleCommandType::Attack;
    b.rnd->push(20);
    b.manager.setForcedCommandAtTurn(h);
    EXPECT_EQ(h.selectedBattleCommandType, BattleCommandType::Attack);
    // Skip is kept even by a sleeping hero, so the ailments do not override every command.
    h.Status = SA::SLEEP;
    h.selectedBattleCommandType = BattleCommandType::Skip;
    EXPECT_FALSE(b.manager.setForcedCommandAtTurn(h));
    EXPECT_EQ(h.selectedBattleCommandType, BattleCommandType::Skip);
    h.selectedBattleCommandType = BattleCommandType::Cancel;
    // With the ailment removed, the true result can come only from the cancelled command.
    h.Status = SA::NONE;
    EXPECT_TRUE(b.manager.setForcedCommandAtTurn(h));
}

} // namespace
} // namespace Morva::Test
