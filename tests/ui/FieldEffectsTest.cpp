// Items and skills used from the pause menu outside battle: what changes, what is paid and used
// up, and which sound the player hears.
#include "ui/FieldEffects.h"

#include "data/Catalog.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "ui/WindowOwner.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Common::GameData::Hero;
using Common::GameData::Party;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using Common::Rom::TargetType;
namespace FE = Engine::FieldEffects;
using Ailment = Hero::StatusAilments;

// Uses items and skills on small parties built in memory and checks the heroes' values, the stock
// left and the sounds requested. World ties a catalog, a party and a sound recorder together
// through a scope of pointers, and its helpers fill them before FieldEffects is called. UseItem is
// given a target index and a stack; UseSkill is given a user, a target index, a skill and the
// whole-party selection. The three sound ids differ, so the recorded list tells a refusal from an
// item or skill that worked, and an empty list means silence.
constexpr int kCancel = 2, kItem = 5, kSkill = 9;

struct Sounds : Engine::WindowOwner {
    Engine::LoadedSe se{.cancel = kCancel, .item = kItem, .skill = kSkill};
    // Mutable because playWindowSe is const; ids pile up in call order until a test clears them.
    mutable std::vector<int> played;
    const Engine::LoadedSe& windowSe() const override { return se; }
    CursorPosition windowCursorPosition() const override { return CursorPosition::KEEP; }
    void playWindowSe(int id) const override { played.push_back(id); }
};

// A hero's values before or after a use.
struct Vitals {
    // Designated initialisers name only what a case needs and the rest keeps these defaults: {.hp
    // = 5} is a hurt hero with 5 of 100, no ailment and 10 magic.
    int hp = 100, maxHp = 100, mp = 10, maxMp = 10;
    Ailment ailments = Ailment::NONE;
    int power = 10, magic = 10;
};

// The order of the members matters: party is built from catalog, and scope holds the addresses of
// the three before it. A copied World would have a scope still pointing into the first one.
struct World {
    Common::Catalog catalog;
    Party party{catalog};
    Sounds sounds;
    FE::Scope scope{&party, &catalog, &sounds};

    // The order of adding gives the target index, from 0. Each hero lives in its own allocation,
    // so references returned earlier stay good when the member list grows.
    Hero& add(const Vitals& v) {
        auto hero = std::make_unique<Hero>();
        hero->hitpoint = v.hp;
        hero->maxHitpoint = v.maxHp;
        hero->magicpoint = v.mp;
        hero->maxMagicpoint = v.maxMp;
        hero->statusAilments = v.ailments;
        hero->power = v.power;
        hero->magic = v.magic;
        party.members.push_back(std::move(hero));
        return *party.members.back();
    }
    Item& item(Item::Expendable e, int count = 3) {
        auto item = std::make_unique<Item>();
        item->type = ItemType::EXPENDABLE;
        item->expendable = std::make_unique<Item::Expendable>(e);
        return stock(std::move(item), count);
    }
    // The catalog takes ownership and the party keeps a bare pointer, so the reference is taken
    // before the move. The catalog outlives the party because it is declared first.
    Item& stock(std::unique_ptr<Item> item, int count) {
        Item& raw = *item;
        party.items.push_back({&raw, count});
        catalog.addItem(std::move(item), Common::Catalog::ALWAYS);
        return raw;
    }
    // Only friendEffect is filled, and no hero learns the skill: tests pass it to UseSkill
    // directly, or an item names it by guId and UseItem finds it in the catalog.
    Skill& skill(Skill::SkillEffect f, TargetType target = TargetType::PARTY_ONE, int hpCost = 0,
                 int mpCost = 0) {
        auto skill = std::make_unique<Skill>();
        skill->option.target = target;
        skill->option.consumptionHitpoint = hpCost;
        skill->option.consumptionMagicpoint = mpCost;
        skill->friendEffect = std::make_unique<Skill::SkillEffect>(f);
        Skill& raw = *skill;
        catalog.addItem(std::move(skill), Common::Catalog::ALWAYS);
        return raw;
    }
    // Matches by address, not by content. A stack that was removed reads as 0, the same as one
    // never held.
    int count(const Item& item) const {
        for (const auto& s : party.items)
            if (s.item == &item) return s.num;
        return 0;
    }
};

Item::Expendable heals(int hp, int percent = 0) {
    Item::Expendable e;
    e.hitpoint = hp;
    e.hitpointPercent = percent;
    return e;
}

// Ailments are bit flags, so a hero who is both down and poisoned answers yes here and in
// poisoned; an equality test against DOWN would miss that hero.
bool down(const Hero& h) {
    return (h.statusAilments & Ailment::DOWN) != Ailment::NONE;
}
bool poisoned(const Hero& h) {
    return (h.statusAilments & Ailment::POISON) != Ailment::NONE;
}

// One consumable on one hero: the values after, whether it was used, and what was heard.
struct ItemCase {
    const char* name;
    Item::Expendable effect;
    Vitals before;
    bool used;
    // Compared as a whole, so a sound too many fails as well as a missing one; an empty list
    // demands silence.
    std::vector<int> heard;
    int hpAfter;
    // Both flags default to false, so a case that leaves them out demands a hero neither down nor
    // poisoned afterwards.
    bool downAfter = false;
    bool poisonAfter = false;
};

TEST(FieldItem, ConsumablesChangeOnlyWhatTheFieldAllows) {
    Item::Expendable revive = heals(0, 50);
    revive.recoveryDown = true;
    Item::Expendable seed;
    seed.power = 3;
    Item::Expendable antidote;
    antidote.recoveryPoison = true;
    Item::Expendable sleepCure;
    sleepCure.recoverySleep = true;
    Item::Expendable healAndCure = heals(50);
    healAndCure.recoveryPoison = true;
    // A percentage so large that the maximum times it passes 32 bits: the hero is still healed.
    Item::Expendable huge = heals(0, 1000000);
    Item::Expendable ether;
    ether.magicpoint = 5;
    const Vitals knockedOut{.hp = 0, .maxHp = 200, .ailments = Ailment::DOWN};
    const Vitals knockedOutPoisoned{.hp = 0, .maxHp = 200, .ailments = Ailment::DOWN | Ailment::POISON};

    // The caps and percentages traced: 480 + 50 = 530 is cut to 500; 50 % of 200 revives at 100;
    // 9999 times 1000000 is 9999000000, past 32 bits, and a hundredth of it is still cut to 9999.
    // Using a revival item on a living hero is the one refusal here without the cancel sound.
    const ItemCase cases[] = {
        {"potion on a hurt hero is capped", heals(50), {.hp = 480, .maxHp = 500}, true, {kItem}, 500},
        {"potion at full health is refused", heals(50), {.hp = 500, .maxHp = 500}, false, {kCancel}, 500},
        {"revival ends at half, not one more", revive, knockedOut, true, {kItem}, 100},
        {"revival on a living hero: silence", revive, {.hp = 50, .maxHp = 200}, false, {}, 50},
        {"healing does not reach the knocked out", heals(50), knockedOut, false, {kCancel}, 0, true},
        {"a cure still reaches the knocked out", healAndCure, knockedOutPoisoned, true, {kItem}, 0, true},
        {"a seed works at full health", seed, {.hp = 100, .maxHp = 100}, true, {kItem}, 100},
        {"an antidote cures poison",
         antidote,
         {.hp = 5, .maxHp = 100, .ailments = Ailment::POISON},
         true,
         {kItem},
         5},
        {"an antidote without poison is refused", antidote, {.hp = 5}, false, {kCancel}, 5},
        {"a sleep cure does nothing on the field", sleepCure, {.hp = 5}, false, {kCancel}, 5},
        {"a huge percentage heals in 64 bits", huge, {.hp = 1, .maxHp = 9999}, true, {kItem}, 9999},
        {"magic points alone count", ether, {.hp = 5, .mp = 1, .maxMp = 10}, true, {kItem}, 5},
    };
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Hero& hero = w.add(c.before);
        Item& item = w.item(c.effect, 3);
        // A copy of the party's entry, so the use has to reach the party's own stack as well;
        // count reads that one.
        Party::ItemStack shown = w.party.items[0];
        EXPECT_EQ(FE::UseItem(w.scope, 0, shown), c.used);
        EXPECT_EQ(w.sounds.played, c.heard);
        EXPECT_EQ(w.count(item), c.used ? 2 : 3);
        EXPECT_EQ(hero.hitpoint, c.hpAfter);
        EXPECT_EQ(down(hero), c.downAfter);
        EXPECT_EQ(poisoned(hero), c.poisonAfter);
    }
}

TEST(FieldItem, RaisesAreLastingAndReachTheKnockedOut) {
    World w;
    Hero& hero = w.add({.hp = 0, .maxHp = 200, .ailments = Ailment::DOWN, .power = 10, .magic = 10});
    Item::Expendable seed;
    seed.power = 3;
    seed.magic = 2;
    seed.maxHitpoint = 20;
    seed.maxMagitpoint = 4;
    w.item(seed);
    EXPECT_TRUE(FE::UseItem(w.scope, 0, w.party.items[0]));
    EXPECT_EQ(hero.power, 13);
    EXPECT_EQ(hero.magic, 12);
    EXPECT_EQ(hero.maxHitpoint, 220);
    EXPECT_EQ(hero.maxMagicpoint, 14);
    EXPECT_TRUE(down(hero)) << "a raise revives nobody";
}

TEST(FieldItem, TheLastCopyLeavesTheInventoryAndAFurtherChoiceIsSilent) {
    World w;
    w.add({.hp = 10, .maxHp = 100});
    w.add({.hp = 10, .maxHp = 100});
    Item& potion = w.item(heals(20), 1);
    // The info window's entry, as the target screen keeps showing it.
    Party::ItemStack shown = w.party.items[0];
    EXPECT_TRUE(FE::UseItem(w.scope, 0, shown));
    // The stack is removed at zero rather than kept empty, and the caller's copy drops to 0 too,
    // which is what the second call is given.
    EXPECT_TRUE(w.party.items.empty());
    EXPECT_EQ(shown.num, 0);
    EXPECT_EQ(w.party.members[0]->hitpoint, 30);
    EXPECT_FALSE(FE::UseItem(w.scope, 1, shown));
    EXPECT_EQ(w.party.members[1]->hitpoint, 10);
    EXPECT_EQ(w.sounds.played, std::vector<int>{kItem});
    EXPECT_EQ(w.count(potion), 0);

    // The party's own entry is used up the same way.
    w.item(heals(20), 1);
    // The argument now refers into the very list that loses its entry, so UseItem must not touch
    // it after the removal.
    EXPECT_TRUE(FE::UseItem(w.scope, 1, w.party.items[0]));
    EXPECT_TRUE(w.party.items.empty());
}

TEST(FieldItem, RefusesTargetsOutsideThePartyAndItemsWithoutAFieldEffect) {
    World w;
    w.add({.hp = 10});
    Item& potion = w.item(heals(20));
    // With one member only index 0 is valid: -1 lies below, 1 is just past the end and 4 is far
    // outside.
    for (int target : {-1, 1, 4}) {
        EXPECT_FALSE(FE::UseItem(w.scope, target, w.party.items[0])) << target;
    }
    EXPECT_EQ(w.count(potion), 3);

    auto sword = std::make_unique<Item>();
    sword->type = ItemType::WEAPON;
    Item& swordRef = w.stock(std::move(sword), 1);
    auto lost = std::make_unique<Item>();
    lost->type = ItemType::EXPENDABLE_WITH_SKILL;
    lost->expendableWithSkill = std::make_unique<Item::ExpendableWithSkill>();
    lost->expendableWithSkill->skill = Common::Guid::NewGuid(); // names no skill
    Item& lostRef = w.stock(std::move(lost), 1);
    w.sounds.played.clear();
    EXPECT_FALSE(FE::UseItem(w.scope, 0, w.party.items[1]));
    EXPECT_FALSE(FE::UseItem(w.scope, 0, w.party.items[2]));
    EXPECT_EQ(w.sounds.played, (std::vector<int>{kCancel, kCancel}));
    EXPECT_EQ(w.count(swordRef), 1);
    EXPECT_EQ(w.count(lostRef), 1);
}

TEST(FieldItem, AWholePartySkillItemReachesEveryMemberWithoutAUserBonus) {
    for (TargetType target : {TargetType::PARTY_ALL, TargetType::ALL}) {
        World w;
        Hero& full = w.add({.hp = 100, .maxHp = 100});
        Hero& hurt = w.add({.hp = 40, .maxHp = 100});
        Hero& other = w.add({.hp = 50, .maxHp = 100});
        Skill::SkillEffect f;
        f.hitpoint = 20;
        // With a user of magic 10 this would add 10 more and heal 40 to 70; the expected 60 shows
        // the bonus is absent.
        f.hitpoint_magicParcent = 100; // no user: no bonus
        Skill& skill = w.skill(f, target);
        auto bottle = std::make_unique<Item>();
        bottle->type = ItemType::EXPENDABLE_WITH_SKILL;
        bottle->expendableWithSkill = std::make_unique<Item::ExpendableWithSkill>();
        bottle->expendableWithSkill->skill = skill.guId;
        Item& ref = w.stock(std::move(bottle), 2);
        // The chosen member is at full health; the others are healed all the same.
        EXPECT_TRUE(FE::UseItem(w.scope, 0, w.party.items[0]));
        EXPECT_EQ(full.hitpoint, 100);
        EXPECT_EQ(hurt.hitpoint, 60);
        EXPECT_EQ(other.hitpoint, 70);
        EXPECT_EQ(w.count(ref), 1);
        EXPECT_EQ(w.sounds.played, std::vector<int>{kItem});
    }
}

// ---- Skills ----

TEST(FieldSkill, TheUsersMagicAndPowerAddToTheHeal) {
    // In the third case 50 % of 3 is 1.5, cut to 1, and 25 % of 3 is 0.75, cut to 0, so the bonus
    // is 1. Adding before cutting would give 2.25, cut to 2.
    struct Case {
        int magicPercent, powerPercent, magic, power, expected;
    } cases[] = {
        {50, 0, 30, 0, 100 + 10 + 15}, // magic 30 at 50 % adds 15
        {0, 25, 0, 10, 100 + 10 + 2},  // each share truncated on its own
        {50, 25, 3, 3, 100 + 10 + 1 + 0},
    };
    for (const Case& c : cases) {
        World w;
        Hero& user = w.add({.hp = 100, .maxHp = 100, .power = c.power, .magic = c.magic});
        Hero& hero = w.add({.hp = 100, .maxHp = 500});
        Skill::SkillEffect f;
        f.hitpoint = 10;
        f.hitpoint_magicParcent = c.magicPercent;
        f.hitpoint_powerParcent = c.powerPercent;
        Skill& skill = w.skill(f);
        FE::UseSkill(w.scope, user, 1, skill, {});
        EXPECT_EQ(hero.hitpoint, c.expected) << c.magicPercent << " " << c.powerPercent;
    }
}

TEST(FieldSkill, AWholePartyHealPaysOnceOnlyWhenSomeoneIsHurt) {
    World w;
    Hero& user = w.add({.hp = 100, .maxHp = 100, .mp = 10, .maxMp = 10});
    Hero& second = w.add({.hp = 100, .maxHp = 100});
    Hero& left = w.add({.hp = 30, .maxHp = 100}); // hurt, but not selectable
    Skill::SkillEffect f;
    f.hitpoint = 25;
    Skill& skill = w.skill(f, TargetType::PARTY_ALL, 0, 4);
    // Indexed like the party: member 2 is barred, and the fourth flag has no member behind it. The
    // barred hero is neither healed nor counted as someone hurt, so the first use is refused.
    std::array<bool, 4> selectable{true, true, false, true};
    FE::PartyTargets all{true, selectable};

    FE::UseSkill(w.scope, user, 0, skill, all);
    EXPECT_EQ(w.sounds.played, std::vector<int>{kCancel}) << "everyone selectable is at full health";
    EXPECT_EQ(user.magicpoint, 10) << "a refused skill costs nothing";
    EXPECT_EQ(left.hitpoint, 30);

    second.hitpoint = 60;
    w.sounds.played.clear();
    FE::UseSkill(w.scope, user, 0, skill, all);
    EXPECT_EQ(w.sounds.played, std::vector<int>{kSkill});
    EXPECT_EQ(user.magicpoint, 6) << "paid once";
    EXPECT_EQ(second.hitpoint, 85);
    EXPECT_EQ(left.hitpoint, 30) << "not selectable";
}

TEST(FieldSkill, CostsArePaidBeforeTheUserIsHealed) {
    World w;
    Hero& user = w.add({.hp = 90, .maxHp = 100});
    Skill::SkillEffect f;
    f.hitpoint = 20;
    // The order shows in the result: healing first would cap 90 + 20 at 100 and end at 70 after
    // the cost.
    Skill& skill = w.skill(f, TargetType::SELF, 30, 0);
    FE::UseSkill(w.scope, user, 0, skill, {});
    EXPECT_EQ(user.hitpoint, 80); // 90 - 30 + 20
}

TEST(FieldSkill, WhetherASkillWouldChangeAHero) {
    Skill::SkillEffect heal;
    heal.hitpoint = 10;
    Skill::SkillEffect revive;
    revive.down = true;
    revive.hitpointPercent = 50;
    Skill::SkillEffect cure;
    cure.poison = true;
    Skill::SkillEffect nothing;
    const Vitals full{.hp = 100, .maxHp = 100};
    const Vitals ko{.hp = 0, .maxHp = 100, .ailments = Ailment::DOWN};
    const Vitals poisonedFull{.hp = 100, .maxHp = 100, .ailments = Ailment::POISON};
    struct Case {
        const char* name;
        // A pointer, so that null can mean a skill with no friendly effect; the loop copies the
        // others into the skill.
        Skill::SkillEffect* effect;
        Vitals hero;
        bool changes;
        int hpAfter;
    } cases[] = {
        {"heal at full health", &heal, full, false, 100},
        {"heal on the hurt", &heal, {.hp = 50, .maxHp = 100}, true, 60},
        {"heal on the knocked out", &heal, ko, false, 0},
        {"revival on the knocked out", &revive, ko, true, 50},
        {"revival on the living", &revive, {.hp = 50, .maxHp = 100}, false, 50},
        {"cure on the poisoned", &cure, poisonedFull, true, 100},
        {"cure on the healthy", &cure, full, false, 100},
        {"no friendly effect", nullptr, {.hp = 50, .maxHp = 100}, false, 50},
        {"an effect that does nothing here", &nothing, {.hp = 50, .maxHp = 100}, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Hero& hero = w.add(c.hero);
        Skill skill;
        if (c.effect) skill.friendEffect = std::make_unique<Skill::SkillEffect>(*c.effect);
        // canUseSkillEffect is asked first because SkillEffect changes the hero; both have to give
        // the same answer. With a null user there is no power or magic to add.
        EXPECT_EQ(FE::canUseSkillEffect(nullptr, hero, skill), c.changes);
        EXPECT_EQ(hero.hitpoint, c.hero.hp) << "asking changes nothing";
        EXPECT_EQ(FE::SkillEffect(nullptr, hero, skill), c.changes);
        EXPECT_EQ(hero.hitpoint, c.hpAfter);
    }
}

TEST(FieldSkill, ARefusedSkillOnOneTargetCostsNothing) {
    World w;
    Hero& user = w.add({.hp = 50, .maxHp = 100, .mp = 10, .maxMp = 10});
    w.add({.hp = 100, .maxHp = 100});
    Skill::SkillEffect f;
    f.hitpoint = 10;
    Skill& skill = w.skill(f, TargetType::PARTY_ONE, 5, 5);
    // Index 1 is a hero at full health; 7 and -1 name nobody. Each ends in one cancel sound with
    // both costs of 5 unpaid.
    for (int target : {1, 7, -1}) {
        FE::UseSkill(w.scope, user, target, skill, {});
    }
    EXPECT_EQ(w.sounds.played, (std::vector<int>{kCancel, kCancel, kCancel}));
    EXPECT_EQ(user.hitpoint, 50);
    EXPECT_EQ(user.magicpoint, 10);
}

} // namespace
} // namespace Morva::Test
