// Combatants: derived values, tolerance classes, ailment stacking, bonuses and their decay.
#include "BattleTestSupport.h"

#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/rom/Hero.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::Rom::Skill;
using Common::Rom::TargetType;

// Percentages in one list are summed before they are applied. Charges of 50 and 30 give 1 + 0.8 =
// 1.8, where multiplying them one by one would give 1.95. Guards work downwards from 1, so a
// single 50 leaves half the damage.
TEST(Combatant, ChargeAndGuardBonusesAddUpAndTheRateNeverGoesNegative) {
    auto h = hero({.attack = 30});
    h->PowerBase = 10;
    h->attackEnhanceEffects = {EnhanceEffect(50, 2, 1.0f), EnhanceEffect(30, 2, 1.0f)};
    EXPECT_FLOAT_EQ(h->getChargeState(), 1.8f);
    EXPECT_EQ(h->Attack(), 72); // 1.8 × (30 + 10)
    // The charge scales power by itself as well as inside the attack value: 1.8 × 10 = 18.
    EXPECT_EQ(h->Power(), 18);
    // Together these make 150 percent, which would leave a rate of -0.5 without the floor at 0.
    h->guardEnhanceEffects = {EnhanceEffect(100, 1, 1.0f), EnhanceEffect(50, 1, 1.0f)};
    EXPECT_FLOAT_EQ(h->DamageRate(), 0.0f);
    h->guardEnhanceEffects = {EnhanceEffect(50, 1, 1.0f)};
    EXPECT_FLOAT_EQ(h->DamageRate(), 0.5f);
    // A weakening bigger than what the hero has to defend with must stop at 0 too.
    h->VitalityEnhancement = -50;
    EXPECT_EQ(h->Defense(), 0);
}

// The rows sit on both sides of each boundary: below 0 is Weak, 0 itself Normal, 1 to 100 Strong,
// 101 to 200 Absorb, and from 201 on Invalid. The upper ends 100 and 200 still belong to the lower
// class.
TEST(Combatant, ToleranceClassesByResistance) {
    struct Case {
        int resistance;
        AttributeToleranceType tolerance;
    } cases[] = {{0, AttributeToleranceType::Normal},   {-1, AttributeToleranceType::Weak},
                 {1, AttributeToleranceType::Strong},   {100, AttributeToleranceType::Strong},
                 {101, AttributeToleranceType::Absorb}, {200, AttributeToleranceType::Absorb},
                 {201, AttributeToleranceType::Invalid}};
    for (const Case& c : cases) {
        auto m = monster({});
        // The value is split over base and enhancement so that a class taken from one part alone
        // would fail. For the row 201 the base is 191, which would still be Absorb without the
        // added 10.
        m->ResistanceAttackAttributeBase[3] = c.resistance - 10;
        m->ResistanceAttackAttributeEnhance[3] = 10;
        EXPECT_EQ(m->AttackAttributeTolerance(3), c.tolerance) << c.resistance;
    }
    auto m = monster({});
    EXPECT_EQ(m->ResistanceAttackAttribute(99), 0); // an attribute from data outside the table
}

// The order of arrival matters. Confusion replaces fascination, but fascination joins confusion,
// and that pair then blocks later ailments and even NONE. Otherwise NONE clears what is there, and
// sleep and paralysis push out the exclusive ailment before them. Poison lies outside this contest
// and stays through it. DOWN wipes everything else and lets nothing in after it.
TEST(Combatant, AilmentsStackBlockAndKnockOut) {
    struct Case {
        SA before, set, after;
    } cases[] = {
        {SA::NONE, SA::CONFUSION, SA::CONFUSION},
        {SA::FASCINATION | SA::POISON, SA::CONFUSION, SA::CONFUSION | SA::POISON},
        {SA::CONFUSION, SA::FASCINATION, SA::CONFUSION | SA::FASCINATION},
        {SA::CONFUSION | SA::FASCINATION, SA::SLEEP, SA::CONFUSION | SA::FASCINATION},
        {SA::CONFUSION | SA::FASCINATION, SA::NONE, SA::CONFUSION | SA::FASCINATION},
        // Knock-out applies even while two exclusive ailments block everything else.
        {SA::CONFUSION | SA::FASCINATION, SA::DOWN, SA::DOWN},
        {SA::POISON, SA::DOWN, SA::DOWN},
        {SA::DOWN, SA::POISON, SA::DOWN},
        {SA::SLEEP | SA::POISON, SA::NONE, SA::NONE},
        {SA::CONFUSION, SA::SLEEP, SA::SLEEP},
        {SA::SLEEP | SA::CONFUSION, SA::PARALYSIS, SA::SLEEP | SA::CONFUSION}, // blocked
        {SA::SLEEP, SA::PARALYSIS | SA::POISON, SA::PARALYSIS | SA::POISON},
    };
    for (const Case& c : cases) {
        auto m = monster({});
        // Status is assigned directly so that a row can start from any combination, whatever
        // SetStatusAilment would have made of it on the way there.
        m->Status = c.before;
        m->SetStatusAilment(c.set);
        EXPECT_EQ(m->Status, c.after) << static_cast<int>(c.before) << " + " << static_cast<int>(c.set);
    }
    auto m = monster({});
    m->Status = SA::POISON | SA::SLEEP | SA::CONFUSION;
    // Recovery from an ordinary ailment takes away that flag and leaves its neighbours.
    m->RecoveryStatusAilment(SA::SLEEP);
    EXPECT_EQ(m->Status, SA::POISON | SA::CONFUSION);
    // Recovery from DOWN resets the whole status. The monster is not even down here, yet its
    // poison and confusion go as well.
    m->RecoveryStatusAilment(SA::DOWN);
    EXPECT_EQ(m->Status, SA::NONE);
}

TEST(Combatant, OnlyAHeroWithCommandsAndAtMostPoisonChooses) {
    Common::Rom::Hero rom;
    // The id belongs to no command. It just makes the list non-empty, which is enough for the hero
    // to count as having commands.
    rom.battleCommandList.push_back(Common::Guid::NewGuid());
    Common::GameData::Hero saved;
    // The hero reaches rom through saved by plain pointers, so both locals are declared before it
    // and outlive it.
    saved.rom = &rom;
    auto h = hero({});
    h->player = &saved;
    for (auto [status, selectable] : {std::pair{SA::NONE, true},
                                      {SA::POISON, true},
                                      {SA::POISON | SA::SLEEP, false},
                                      {SA::CONFUSION, false},
                                      {SA::DOWN, false}}) {
        h->Status = status;
        EXPECT_EQ(h->IsCommandSelectable(), selectable) << static_cast<int>(status);
    }
    // Back to a healthy status, so that the emptied command list is the one reason left for
    // refusing.
    h->Status = SA::NONE;
    rom.battleCommandList.clear();
    EXPECT_FALSE(h->IsCommandSelectable());
}

TEST(Combatant, BonusTickAndTurnStartDecay) {
    // Three kinds of bonus: one that lasts a number of turns, one that shrinks by a factor on each
    // tick, and one tied to a command, which ticks leave alone.
    std::vector<EnhanceEffect> list = {EnhanceEffect(50, 2, 1.0f), EnhanceEffect(10, 0.5f),
                                       EnhanceEffect(20, BattleCommandType::Guard)};
    UpdateEnhanceEffect(list); // 50 (1 of 2), 5, 20
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].enhanceEffect, 5);
    UpdateEnhanceEffect(list); // the turn bonus ends; 2
    ASSERT_EQ(list.size(), 2u);
    // 5 × 0.5 = 2.5 is cut to 2. The expired bonus was erased from the front, so the shrinking one
    // has moved from index 1 to 0.
    EXPECT_EQ(list[0].enhanceEffect, 2);
    UpdateEnhanceEffect(list); // 1
    // Cutting fractions is what lets a halved bonus end at all: 1 × 0.5 becomes 0, and a bonus of
    // 0 is removed.
    UpdateEnhanceEffect(list); // 0: gone; the command bonus stays
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].type, EnhanceEffect::EnhanceEffectType::CommandEffect);

    // A guard lasts for its own turn, a charge for that turn and the next.
    Battle b({{}}, {{}});
    BattlePlayerData& h = b.h(0);
    h.guardEnhanceEffects.emplace_back(50, 1, 1.0f);
    h.attackEnhanceEffects.emplace_back(50, 2, 1.0f);
    h.PowerEnhancement = 1;
    h.SpeedEnhancement = -3;
    h.MagicEnhancement = 4;
    h.ResistanceAttackAttributeEnhance[2] = 10;
    b.m(0).EvationEnhancement = 5;
    // One call serves both sides, the bonus lists and the plain enhancements. The latter move
    // towards zero from either sign, and not by a fixed step: 10 loses 2 while 5 loses 1.
    b.manager.decayTurnStartEnhancements();
    EXPECT_TRUE(h.guardEnhanceEffects.empty());
    EXPECT_EQ(h.attackEnhanceEffects.size(), 1u);
    EXPECT_EQ(h.PowerEnhancement, 0);
    EXPECT_EQ(h.SpeedEnhancement, -2);
    EXPECT_EQ(h.MagicEnhancement, 3);
    EXPECT_EQ(h.ResistanceAttackAttributeEnhance[2], 8);
    EXPECT_EQ(b.m(0).EvationEnhancement, 4);
    b.manager.decayTurnStartEnhancements();
    EXPECT_TRUE(h.attackEnhanceEffects.empty());
}

TEST(Combatant, SkillTargetsByKind) {
    // Each side has one fighter standing and one at 0 HP, so every row also shows whether the
    // fallen are left out.
    Battle b({{.name = "H1"}, {.name = "H2", .hp = 0}}, {{.name = "M1"}, {.name = "M2", .hp = 0}});
    BattlePlayerData& h1 = b.h(0);
    BattleCharacterBase* h2 = &b.h(1);
    BattleCharacterBase* m1 = &b.m(0);
    // The kinds aimed at one enemy return this earlier choice; GetSkillTarget does not choose for
    // itself.
    h1.targetCharacter = {m1};
    Skill skill;
    skill.friendEffect = std::make_unique<Skill::SkillEffect>();
    using F = std::vector<BattleCharacterBase*>;
    struct Case {
        TargetType target;
        bool revives;
        F friends, enemies;
    } cases[] = {
        {TargetType::PARTY_ALL, false, {&h1}, {}},    {TargetType::PARTY_ALL, true, {&h1, h2}, {}},
        {TargetType::ENEMY_ALL, false, {}, {m1}},     {TargetType::SELF_ENEMY_ONE, false, {&h1}, {m1}},
        {TargetType::OTHERS_ALL, true, {h2}, {m1}},   {TargetType::OTHERS_ENEMY_ONE, false, {}, {m1}},
        {static_cast<TargetType>(40), false, {}, {}},
    };
    for (const Case& c : cases) {
        skill.option.target = c.target;
        // A friend effect that lifts DOWN lets fallen heroes into the friends list. It does
        // nothing for fallen enemies: M2 stays out of the OTHERS_ALL row although the flag is set.
        // The kind 40, which has no case of its own, leaves both lists empty.
        skill.friendEffect->down = c.revives;
        F friends, enemies;
        h1.GetSkillTarget(skill, friends, enemies);
        EXPECT_EQ(friends, c.friends) << static_cast<int>(c.target);
        EXPECT_EQ(enemies, c.enemies) << static_cast<int>(c.target);
    }
}

TEST(Combatant, RecoveryMessagesAndDamageTexts) {
    Common::Rom::GameSettings settings;
    settings.glossary.battle_recover_sleep = "{0} woke up";
    settings.glossary.battle_recover_dead = "{0} is back";
    auto m = monster({.name = "Slime"});
    EXPECT_EQ(RecoveryStatusInfo(m.get(), SA::SLEEP).GetMessage(settings), "Slime woke up");
    EXPECT_EQ(RecoveryStatusInfo(m.get(), SA::DOWN).GetMessage(settings), "Slime is back");
    // The message is looked up for one exact ailment. A combination matches none, so the result is
    // empty even though sleep has a text.
    EXPECT_EQ(RecoveryStatusInfo(m.get(), SA::POISON | SA::SLEEP).GetMessage(settings), "");

    auto miss = BattleDamageTextInfo::ofType(BattleDamageTextInfo::TextType::Miss, m.get(), "Miss!");
    EXPECT_EQ(miss.text, "Miss!");
    EXPECT_FALSE(miss.IsNumberOnlyText);
    // The text passed in is used for a miss but ignored for a damage kind, which starts as the
    // number 0.
    auto zero =
        BattleDamageTextInfo::ofType(BattleDamageTextInfo::TextType::CriticalDamage, m.get(), "Miss!");
    EXPECT_EQ(zero.text, "0");
    EXPECT_TRUE(zero.IsNumberOnlyText);
}

TEST(Combatant, AMonsterFightsWithItsAttackAndDefenseAlone) {
    Common::Rom::Monster rom;
    rom.name = "Golem";
    rom.hitpoint = 400;
    rom.attack = 40;
    rom.defense = 30;
    // Power and vitality are set high on purpose: if they were added as for a hero, attack would
    // be 139 and defense 129.
    rom.power = 99;
    rom.vitarity = 99;
    rom.attrADefense = 150;
    rom.deathResistant = 100;
    BattleEnemyData m;
    m.SetParameters(&rom);
    EXPECT_EQ(m.Attack(), 40);
    EXPECT_EQ(m.Defense(), 30);
    EXPECT_EQ(m.MaxHitPoint(), 400);
    EXPECT_EQ(m.ResistanceAttackAttribute(1), 150);
    EXPECT_EQ(m.ailmentResistance(5), 100);
    EXPECT_EQ(m.Name, "Golem");
}

} // namespace
} // namespace Morva::Test

namespace Morva::Test {
namespace {

TEST(Combatant, AHeroIsBuiltFromItsSavedStateAndEquipment) {
    Common::Rom::Hero rom;
    rom.name = "Aria";
    rom.poisonDamegePercent = 12;
    Common::GameData::Hero saved;
    saved.rom = &rom;
    saved.hitpoint = 40;
    saved.maxHitpoint = 50;
    saved.magicpoint = 3;
    saved.maxMagicpoint = 9;
    // Unlike a monster's, a hero's attack and defense add the body to the equipment: 11 + 20 = 31
    // and 7 + 6 = 13.
    saved.power = 11;
    saved.vitality = 7;
    saved.statusAilments = SA::POISON;
    saved.equipmentEffect.attack = 20;
    saved.equipmentEffect.defense = 6;
    saved.equipmentEffect.critical = 15;
    saved.equipmentEffect.attackElement = 7;
    // The six entries land one place higher in the battle table, so 10 goes to index 1 and 60 to
    // index 6, while index 0 stays 0.
    saved.equipmentEffect.elementDefense = {10, 20, 30, 40, 50, 60};
    saved.equipmentEffect.ailmentDefense = {1, 2, 3, 4, 5, 6};
    Common::Rom::GameSettings settings;
    settings.glossary.battle_escape = "Ran away";

    BattlePlayerData h;
    h.prepareForBattle(3, &saved, nullptr, &settings, false, false);
    // Ids count from 1, so the hero at index 3 gets 4.
    EXPECT_EQ(h.UniqueID, 4);
    EXPECT_TRUE(h.isCharacterImageReverse);
    EXPECT_EQ(h.commandSelectWindowBasePosition.x, 550.0f);
    EXPECT_EQ(h.commandSelectWindowBasePosition.y, 280.0f);
    EXPECT_EQ(h.EscapeSuccessMessage, "Ran away");
    EXPECT_EQ(h.Status, SA::POISON);
    EXPECT_EQ(h.HitPoint, 40);
    EXPECT_EQ(h.MaxHitPoint(), 50);
    EXPECT_EQ(h.Attack(), 31);
    EXPECT_EQ(h.Defense(), 13);
    EXPECT_EQ(h.Critical, 15);
    EXPECT_EQ(h.AttackAttribute, AttackAttributeType::Poison);
    EXPECT_EQ(h.ResistanceAttackAttribute(0), 0);
    EXPECT_EQ(h.ResistanceAttackAttribute(6), 60);
    EXPECT_EQ(h.PoisonDamegePercent, 12);
    EXPECT_EQ(h.Name, "Aria");
    // The ailment resistances are the equipment's own array, not a copy.
    saved.equipmentEffect.ailmentDefense[1] = 80;
    // The entry was 2 when the hero was built. Because the array is shared, the saved hero has to
    // outlive the battle one.
    EXPECT_EQ(h.ailmentResistance(1), 80);

    BattlePlayerData maxed;
    // Settings may be null here. With both flags set, the maximum replaces the saved values, so 40
    // hit points become 9999.
    maxed.prepareForBattle(0, &saved, nullptr, nullptr, true, true);
    EXPECT_EQ(maxed.HitPoint, 9999);
    EXPECT_EQ(maxed.SpeedBase, 9999);
    EXPECT_FALSE(maxed.isCharacterImageReverse);
}

} // namespace
} // namespace Morva::Test
