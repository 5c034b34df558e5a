// The party and hero state: the experience table, growth and levelling, equipment bonuses,
// clamping, the inventory, money and the members.
#include "SavedStateWorld.h"

#include "data/gamedata/Party.h"

#include <gtest/gtest.h>

#include <limits>

namespace Morva::Test {
namespace {

using Common::Guid;
using Common::GameData::Hero;
using Common::GameData::Party;
using Ailment = Hero::StatusAilments;

// Exercises the experience table first and then heroes and parties built over a small in-memory
// catalog. Hero values come from a record's base and growth figures, to which equipment bonuses
// are added, and each test changes one input and compares the derived values. The fixture gives
// each party test a fresh catalog and an empty party, so records have to be made in the catalog
// before the party can use them. Many steps pass extreme integers on purpose to pin down where
// values are held.
TEST(ExpTableTest, MatchesTheWorkedValues) {
    const auto& t = Party::expTable;
    struct Row {
        int level;
        int need[5];
    };
    // Each curve holds running totals and starts with level 2, so level n is read at index n - 2:
    // level 10 is index 8, where curve 2 holds 3150. Level 1 needs no experience and has no entry.
    for (const Row& row : {Row{2, {26, 26, 26, 25, 25}}, Row{3, {85, 84, 84, 83, 82}},
                           Row{10, {3213, 3181, 3150, 3118, 3087}}}) {
        for (int c = 0; c < 5; ++c)
            EXPECT_EQ(t[c][row.level - 2], row.need[c]) << "level " << row.level << " curve " << c;
    }
    // From level 50 on, every level adds exactly the cap.
    for (int i = 49; i < 99; ++i)
        EXPECT_EQ(t[2][i] - t[2][i - 1], 120000) << "column " << i;
    // Index 47 is level 49, so this is the step up from level 48, which is still below the cap.
    EXPECT_LT(t[2][47] - t[2][46], 120000);
}

TEST(HeroGrowthTest, AddsTheGrowingGrowthInSinglePrecisionAndCapsIt) {
    // Growth is added level minus one times, so level 1 gives the bare base, and level 0 gives the
    // same instead of going below it.
    EXPECT_EQ(Hero::growthValue(30, 5, 1.01f, 1), 30);
    EXPECT_EQ(Hero::growthValue(30, 5, 1.01f, 0), 30);
    // 30 + 5 + 5.05 = 40.05
    EXPECT_EQ(Hero::growthValue(30, 5, 1.01f, 3), 40);
    // The sum passes the limit at the second step: 9000 + 500 = 9500, then + 750 = 10250, which is
    // held to 9999.
    EXPECT_EQ(Hero::growthValue(9000, 500, 1.5f, 99), 9999);
    // Growth from damaged data neither hangs nor overflows: the level is held to 99.
    EXPECT_EQ(Hero::growthValue(0, -1e30f, 1e10f, std::numeric_limits<int>::max()),
              std::numeric_limits<int>::min());
    // A NaN has no integer value and converting one is undefined in C++, so the result is pinned
    // to 0.
    EXPECT_EQ(Hero::growthValue(0, std::numeric_limits<float>::quiet_NaN(), 1, 50), 0);
}

class PartyTest : public ::testing::Test {
protected:
    // Declared before the party because members are constructed in this order and the party is
    // handed this world's catalog; destruction then runs the other way round.
    SavedStateWorld world;
    Party party{world.catalog};
};

TEST_F(PartyTest, AHeroFromItsRecordStartsAtItsLevelWithItsSkillsAndEquipment) {
    auto* s1 = world.skill("first");
    auto* s9 = world.skill("ninth");
    auto* s20 = world.skill("twentieth");
    auto* sword = world.weapon("sword", 12);
    auto* rom = world.hero("Aldo", 10, 2);
    // At level 10 the entries for 1 and 9 are learnt and the one for 20 is not. The id at level 2
    // names no skill; it is passed over without ending the walk, or the ninth-level skill would be
    // missing.
    rom->skillLearnLevelsList = {{s1->guId, 1}, {Guid::NewGuid(), 2}, {s9->guId, 9}, {s20->guId, 20}};
    rom->equipments.weapon = sword->guId;
    rom->equipments.head = Guid::NewGuid(); // names nothing

    auto hero = Party::createHeroFromRom(world.catalog, *rom);
    EXPECT_EQ(hero->level, 10);
    EXPECT_EQ(hero->exp, 3150);
    EXPECT_EQ(hero->skills, (std::vector<Common::Rom::Skill*>{s1, s9}));
    EXPECT_EQ(hero->equipments[0], sword);
    EXPECT_EQ(hero->equipments[2], nullptr);
    EXPECT_EQ(hero->equipmentEffect.attack, 12);
    // The equipped sword adds attack only, so the maximum is the plain growth value for level 10,
    // and a new hero starts with current values full.
    EXPECT_EQ(hero->maxHitpoint, Hero::growthValue(rom->hp, rom->hpGrowth, rom->hpGrowthRate, 10));
    EXPECT_EQ(hero->hitpoint, hero->maxHitpoint);
    EXPECT_EQ(hero->magicpoint, hero->maxMagicpoint);
    EXPECT_EQ(hero->statusAilments, Ailment::NONE);

    EXPECT_EQ(Party::createHeroFromRom(world.catalog, *world.hero("one", 1))->exp, 0);
    // A start level and a curve from data outside their ranges are held to them.
    auto* odd = world.hero("odd", 150, 7);
    // Level 150 is held to 99 and curve 7 to 4, the last of the five, so the expected total sits
    // at index 99 - 2 = 97.
    auto clamped = Party::createHeroFromRom(world.catalog, *odd);
    EXPECT_EQ(clamped->level, 99);
    EXPECT_EQ(clamped->exp, Party::expTable[4][97]);
    EXPECT_EQ(Party::createHeroFromRom(world.catalog, *world.hero("low", -3, -1))->level, 1);
}

TEST_F(PartyTest, ExperienceMovesTheLevelBothWaysAndTheValuesWithIt) {
    auto* rom = world.hero("Aldo", 20);
    Hero* hero = party.AddMember(rom);
    ASSERT_NE(hero, nullptr);
    hero->power += 7; // a raise from an item stays in the value
    const int powerAt20 = hero->power;

    // The most negative amount must not wrap around: the total stops at 0 and the level follows it
    // down to 1.
    hero->AddExp(std::numeric_limits<std::int32_t>::min(), world.catalog);
    EXPECT_EQ(hero->exp, 0);
    EXPECT_EQ(hero->level, 1);
    // A level change swaps only the growth part of a value. The level 20 growth value is taken off
    // and the level 1 value, which is the record's base, is put in, so the 7 added by hand
    // survives.
    EXPECT_EQ(hero->power, powerAt20 -
                               Hero::growthValue(rom->power, rom->powerGrowth, rom->powerGrowthRate, 20) +
                               rom->power);

    hero->AddExp(std::numeric_limits<std::int32_t>::max(), world.catalog);
    // The total is capped at index 98, one entry beyond the one for level 99, so a hero at the top
    // level can still gather some experience.
    EXPECT_EQ(hero->exp, Party::expTable[2][98]);
    EXPECT_EQ(hero->level, 99);

    hero->SetLevel(10, world.catalog);
    EXPECT_EQ(hero->level, 10);
    EXPECT_EQ(hero->exp, 3150);
    // Coming down from level 99, the current hit points match the new, lower maximum instead of
    // staying above it.
    EXPECT_EQ(hero->hitpoint, hero->maxHitpoint);
    hero->SetLevel(500, world.catalog);
    EXPECT_EQ(hero->level, 99);
    hero->SetLevel(-4, world.catalog);
    EXPECT_EQ(hero->level, 1);
}

TEST_F(PartyTest, SkillsAreLearntInListOrderUntilAnEntryIsOutOfOrder) {
    auto* a = world.skill("a");
    auto* b = world.skill("b");
    auto* c = world.skill("c");
    auto* d = world.skill("d");
    struct Case {
        std::vector<std::pair<Common::Rom::Skill*, int>> list;
        int level;
        std::vector<Common::Rom::Skill*> known;
    };
    // In the second case c asks for level 3 after b asked for 5, so the walk stops at c although
    // the hero is level 5. In the third the entry at level 0 stops it at once, so b is not learnt
    // even at level 10. The last shows that a skill listed twice is known once.
    for (const Case& k :
         {Case{{{a, 1}, {b, 3}, {c, 3}, {d, 5}}, 4, {a, b, c}}, Case{{{a, 1}, {b, 5}, {c, 3}}, 5, {a, b}},
          Case{{{a, 0}, {b, 1}}, 10, {}}, Case{{{a, 2}, {a, 2}}, 3, {a}}}) {
        auto* rom = world.hero("learner", 1);
        for (auto [skill, level] : k.list)
            rom->skillLearnLevelsList.emplace_back(skill->guId, level);
        Hero hero;
        // A hero made without the party has no record yet, and SetLevel takes the skill list from
        // it, so this has to come first.
        hero.rom = rom;
        hero.SetLevel(k.level, world.catalog);
        EXPECT_EQ(hero.skills, k.known) << "at level " << k.level;
    }
}

TEST_F(PartyTest, ConsistencyKeepsValuesInRangeAndKnocksOutAtZeroHp) {
    Hero hero;
    hero.maxHitpoint = 0;
    hero.maxMagicpoint = -5;
    hero.hitpoint = 50;
    hero.magicpoint = 20000;
    hero.power = 12000;
    hero.speed = -3;
    hero.statusAilments = Ailment::POISON | Ailment::SLEEP;
    hero.consistency();
    EXPECT_EQ(hero.maxHitpoint, 1);
    EXPECT_EQ(hero.maxMagicpoint, 0);
    // The maxima are corrected before the current values are held to them: the maximum rises from
    // 0 to 1 and 50 is then cut to 1. In the same way -5 becomes 0 and 20000 magic points become
    // 0.
    EXPECT_EQ(hero.hitpoint, 1);
    EXPECT_EQ(hero.magicpoint, 0);
    EXPECT_EQ(hero.power, 9999);
    EXPECT_EQ(hero.speed, 0);
    EXPECT_EQ(hero.statusAilments, Ailment::POISON | Ailment::SLEEP);

    hero.hitpoint = 0;
    hero.consistency();
    // Reaching zero replaces poison and sleep with DOWN alone; it is not added to them.
    EXPECT_EQ(hero.statusAilments, Ailment::DOWN);
    hero.hitpoint = 1;
    hero.statusAilments = Ailment::DOWN | Ailment::CONFUSION;
    hero.consistency();
    // With hit points above zero only DOWN is lifted, and other ailments stay.
    EXPECT_EQ(hero.statusAilments, Ailment::CONFUSION);
}

TEST_F(PartyTest, EquipmentBonusesFollowTheSlotsAndAreTrimmedToTheRange) {
    auto* firstEffect = world.effect("punch");
    // A second effect makes the choice of the first one below a real choice.
    world.effect("kick");
    auto* shield = world.armor("shield", Common::Rom::ItemType::SHIELD);
    shield->equipable->power = 5;
    shield->equipable->dexterity = 3;
    shield->equipable->attrCDefense = 10;
    shield->equipable->deathResistant = 40;
    auto* rom = world.hero("Aldo", 5);
    Hero* hero = party.AddMember(rom);
    const int bare = hero->power;

    // Without a weapon the normal attack is the first effect's and dexterity is 95 higher.
    hero->equipments[1] = shield;
    hero->refreshEquipmentEffect(true, world.catalog);
    EXPECT_EQ(hero->equipmentEffect.attackEffect, firstEffect->guId);
    // The shield's 3 plus the unarmed 95. Once a sword is held further down, only the 3 remains.
    EXPECT_EQ(hero->equipmentEffect.dexterity, 98);
    EXPECT_EQ(hero->equipmentEffect.elementDefense[2], 10);
    EXPECT_EQ(hero->equipmentEffect.ailmentDefense[5], 40);
    EXPECT_EQ(hero->power, bare + 5);

    auto* sword = world.weapon("sword", 30);
    sword->weapon->attribute = 3;
    sword->weapon->attrAttack = 25;
    hero->equipments[0] = sword;
    // The shield is still worn, so a refresh has to replace the earlier bonus and not add a second
    // one on top of it.
    hero->refreshEquipmentEffect(true, world.catalog);
    EXPECT_EQ(hero->equipmentEffect.attack, 30);
    EXPECT_EQ(hero->equipmentEffect.attackEffect, sword->weapon->effect);
    EXPECT_EQ(hero->equipmentEffect.attackElement, 3);
    EXPECT_EQ(hero->equipmentEffect.elementAttack, 25);
    EXPECT_EQ(hero->equipmentEffect.dexterity, 3);

    // Power with its bonus and the attack may not pass 9999: the bonus is cut, the attack dropped.
    auto* giant = world.weapon("giant", 9000);
    giant->equipable->power = 5000;
    hero->equipments[0] = giant;
    hero->refreshEquipmentEffect(true, world.catalog);
    // The bonus is trimmed to what the bare value leaves free below 9999. That fills the range
    // completely, so no attack is left.
    EXPECT_EQ(hero->equipmentEffect.power, 9999 - bare);
    EXPECT_EQ(hero->equipmentEffect.attack, 0);
    EXPECT_EQ(hero->power, 9999);

    // Taking everything off gives the bare values back.
    hero->equipments = {};
    hero->refreshEquipmentEffect(true, world.catalog);
    // This holds only if the bonus taken off is the trimmed one that was really added.
    EXPECT_EQ(hero->power, bare);
}

TEST_F(PartyTest, ItemsFollowTheirStackLimitAndTheTally) {
    auto* potion = world.item("potion", 99);
    const Guid g = potion->guId;
    party.AddItem(g, 97);
    // Copied out as a number, so that later growth of the tally can be measured against it.
    const int tallied = *party.itemDict.find(g);
    party.AddItem(g, 5);
    EXPECT_EQ(party.GetItemNum(g), 99);
    // Of the 5 added only 2 fit, 97 + 2 = 99, and the tally grows by what was taken in, not by
    // what was offered.
    EXPECT_EQ(*party.itemDict.find(g), tallied + 2);
    party.AddItem(g, 1);
    EXPECT_EQ(party.GetItemNum(g), 99);
    EXPECT_EQ(*party.itemDict.find(g), tallied + 2);

    party.SetItemNum(g, 2);
    party.AddItem(g, -3);
    EXPECT_TRUE(party.items.empty());
    // Taking away from an item that is not held must not create an entry with a negative count.
    party.AddItem(g, -3);
    EXPECT_TRUE(party.items.empty());

    auto* ether = world.item("ether");
    // Adding zero of a known item still makes an entry and a tally record, whereas setting the
    // count to zero below removes the entry.
    party.AddItem(ether->guId, 0);
    ASSERT_EQ(party.items.size(), 1u);
    EXPECT_EQ(party.items[0].num, 0);
    EXPECT_TRUE(party.itemDict.contains(ether->guId));

    party.SetItemNum(ether->guId, 150);
    EXPECT_EQ(party.GetItemNum(ether->guId), 99);
    party.SetItemNum(ether->guId, 0);
    EXPECT_TRUE(party.items.empty());

    // Unknown items do nothing; extremes do not overflow.
    party.AddItem(Guid::NewGuid(), 5);
    party.SetItemNum(Guid::NewGuid(), 5);
    EXPECT_TRUE(party.items.empty());
    party.SetItemNum(g, 50);
    party.AddItem(g, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(party.GetItemNum(g), 0);

    // Worn copies count with includeEquipped, the reserve's do not.
    auto* ring = world.armor("ring", Common::Rom::ItemType::ACCESSORY);
    party.AddItem(ring->guId, 1);
    Hero* a = party.AddMember(world.hero("a"));
    Hero* b = party.AddMember(world.hero("b"));
    a->equipments[4] = a->equipments[5] = ring;
    b->equipments[4] = ring;
    party.RemoveMember(b->rom->guId);
    EXPECT_EQ(party.GetItemNum(ring->guId, false), 1);
    // One in the inventory plus the two worn by a; the copy worn by b is left out because b is now
    // in the reserve.
    EXPECT_EQ(party.GetItemNum(ring->guId, true), 3);
}

TEST_F(PartyTest, InventoryPlacesAndMoneyKeepTheirLimits) {
    world.settings->inventoryMax = 3;
    // The limit is taken from the settings when the party is built, so they are changed first.
    Party limited(world.catalog);
    EXPECT_EQ(limited.inventoryMax, 3);
    for (int i = 0; i < 4; ++i)
        limited.AddItem(world.item("i" + std::to_string(i))->guId, 1);
    // The fourth item is still taken in, so the free places go negative: 3 - 4 = -1. Callers
    // cannot rely on a result of zero or more.
    EXPECT_EQ(limited.checkInventoryEmptyNum(), -1);
    limited.inventoryMax = -1; // the settings' limit
    world.settings->inventoryMax = 10;
    EXPECT_EQ(limited.checkInventoryEmptyNum(), 6);

    party.SetMoney(3);
    party.AddMoney(-5);
    EXPECT_EQ(party.GetMoney(), 0);
    party.SetMoney(20000000);
    EXPECT_EQ(party.GetMoney(), 9999999);
    party.SetMoney(9999000);
    // 9999000 plus this amount does not fit in 32 bits, so the sum has to be held to the limit
    // without wrapping to a negative amount.
    party.AddMoney(std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(party.GetMoney(), 9999999);
    party.AddMoney(std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(party.GetMoney(), 0);
}

TEST_F(PartyTest, MembersLeaveForTheReserveAndComeBackWithTheirState) {
    // A party without members counts as lost, just like one whose members are all at zero hit
    // points.
    EXPECT_TRUE(party.isGameOver());
    EXPECT_EQ(party.AddMember(nullptr), nullptr);
    auto* aldo = world.hero("Aldo", 5);
    auto* bea = world.hero("Bea", 3);
    Hero* a = party.AddMember(aldo);
    Hero* b = party.AddMember(bea);
    a->hitpoint = 0;
    EXPECT_FALSE(party.isGameOver());
    b->hitpoint = 0;
    EXPECT_TRUE(party.isGameOver());

    // One point above the level 5 total marks this hero, so a hero rebuilt from its record on
    // return would be noticed.
    a->exp += 1;
    party.RemoveMember(aldo->guId);
    EXPECT_FALSE(party.ExistMember(aldo->guId));
    EXPECT_EQ(party.GetMember(aldo->guId), nullptr);
    // The second argument widens the search to the reserve; without it the hero is not found.
    EXPECT_EQ(party.GetMember(aldo->guId, true), a);
    // Back from the reserve: the same hero, at the end, and no new one is reported.
    EXPECT_EQ(party.AddMember(aldo), nullptr);
    ASSERT_EQ(party.members.size(), 2u);
    EXPECT_EQ(party.members[1].get(), a);
    EXPECT_EQ(a->exp, Party::expTable[2][3] + 1);
    EXPECT_TRUE(party.others.empty());

    // Names and graphics: the changed ones win over the record's.
    EXPECT_EQ(party.getHeroName(aldo->guId), "Aldo");
    EXPECT_EQ(party.getHeroName(Guid::NewGuid()), "");
    party.setHeroName(aldo->guId, "Al");
    EXPECT_EQ(party.getHeroName(aldo->guId), "Al");
    bea->face = Guid::NewGuid();
    // Aldo came back at the end, so index 0 is now Bea and index 1 is Aldo.
    EXPECT_EQ(party.getMemberFace(0), bea->face);
    const Guid face = Guid::NewGuid(), model = Guid::NewGuid();
    party.AddChangedGraphic(bea->guId, face, model);
    EXPECT_EQ(party.getMemberFace(0), face);
    EXPECT_EQ(party.getMemberGraphic(0), model);
    EXPECT_EQ(party.getMemberGraphic(1), aldo->graphic);
    // An index past the last member gives the empty id and no out-of-range access.
    EXPECT_EQ(party.getMemberGraphic(7), Guid{});
}

} // namespace
} // namespace Morva::Test
