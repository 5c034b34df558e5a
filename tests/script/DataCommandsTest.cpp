// The data commands on the fake field: the short conditions, switches, variables with every
// source and operator, string variables, items and money, the party, the heroes' parameters and
// ailments, text input and the game-over settings.
#include "script/FakeScriptContext.h"
#include "script/IfConditions.h"
#include "support/FixedClock.h"

#include "data/gamedata/Hero.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;
using V = std::vector<AttrValue>;
using Hero = Common::GameData::Hero;
using Ailments = Hero::StatusAilments;

class Data : public testing::Test {
protected:
    // Runs the lines from their start for at most the given passes; the runner.
    ScriptRunner& run(const std::vector<Line>& lines, int passes = 1, Engine::MapCharacter* chr = nullptr) {
        // The runner stays with the field, so a test can go on updating the returned reference. A
        // line that waits uses up its passes and leaves the runner Running, which lets a test look
        // at the half-finished state.
        ScriptRunner& r = field.add(Trigger::NONE, lines, chr);
        r.Run();
        for (int i = 0; i < passes && r.state == State::Running; ++i)
            r.Update();
        return r;
    }
    // Enough for commands that finish within one pass; those that wait are started through run, so
    // that the test keeps the runner.
    void run1(F type, const V& attrs) { run({{type, 0, attrs}}); }

    // Asks for the condition's answer directly, without running a branch. The script is declared
    // before the runner that points to it and so outlives it.
    bool holds(F type, const V& attrs) {
        auto script = makeScript(Trigger::NONE, {{type, 0, attrs}});
        ScriptRunner r(&field, field.heroChr, script.get());
        return Engine::conditionHolds(r, r.command(0));
    }

    // The plain pointer is taken before the record is moved into the catalog, which owns it from
    // then on.
    template <class T> T* record() {
        auto rom = std::make_unique<T>();
        T* p = rom.get();
        field.catalog().addItem(std::move(rom), Common::Catalog::NEVER);
        return p;
    }
    // Hit and magic points start between zero and their maximum, so a test can see both gains and
    // losses. With hp 0 the hero counts as down only after consistency has been called.
    Hero* member(int hp = 50) {
        auto* rom = record<Common::Rom::Hero>();
        Hero* h = field.party().AddMember(rom);
        h->maxHitpoint = 100;
        h->maxMagicpoint = 40;
        h->hitpoint = hp;
        h->magicpoint = 10;
        return h;
    }
    static Common::Guid guidOf(const Hero* h) { return h->rom->guId; }

    // A variable line that assigns the source to variable 1.
    [[gnu::noinline]] static V intoVariable1(const V& source) {
        // The layout is destination kind, destination, source, operator. A source of {3, 11} gives
        // {0, 1, 3, 11, 0}; since sources differ in length, the operator is put after whatever
        // they take up.
        V attrs{0, 1};
        for (const AttrValue& a : source)
            attrs.push_back(a);
        attrs.push_back(0);
        return attrs;
    }
    std::int32_t var(int i) { return field.systemData().GetVariable(i); }
    void setVar(int i, std::int32_t v) { field.systemData().SetVariable(i, v); }

    FakeScriptContext field;
};

TEST_F(Data, ShortConditionsUseTheirOwnCodes) {
    auto& sys = field.systemData();
    sys.SetSwitch(3, true);
    sys.SetVariable(4, 10);
    sys.StrVariables[2] = "hello world";
    field.party().SetMoney(500);
    // Two copies are in the bag and a third is worn, so a condition asking for three tells whether
    // the worn one was counted.
    auto* item = record<Common::Rom::Item>();
    field.party().SetItemNum(item->guId, 2);
    Hero* hero = member();
    hero->equipments[0] = item;
    field.party().setHeroName(guidOf(hero), "Ana");
    field.party().inventoryMax = 3;
    struct Case {
        F type;
        V attrs;
        bool holds;
    };
    // For switches 0 asks for on and 1 for off, and an unset switch reads as off. For money 1
    // means less than, so 500 fails against 500 and holds against 501. The string codes are 0
    // equal, 1 starts with, 2 ends with and 3 contains. Unknown codes and missing attributes hold.
    const Case cases[] = {
        {F::IFSWITCH, {3, 0}, true},
        {F::IFSWITCH, {3, 1}, false},
        {F::IFSWITCH, {5, 1}, true},
        // IFVARIABLE: 0 =, 1 >=, 2 <=, 3 !=, 4 >, 5 <, other holds.
        {F::IFVARIABLE, {4, 10, 0}, true},
        {F::IFVARIABLE, {4, 11, 1}, false},
        {F::IFVARIABLE, {4, 11, 2}, true},
        {F::IFVARIABLE, {4, 10, 3}, false},
        {F::IFVARIABLE, {4, 9, 4}, true},
        {F::IFVARIABLE, {4, 10, 5}, false},
        {F::IFVARIABLE, {4, 99, 6}, true},
        // Equipped copies count only with a fourth attribute of 0.
        {F::IFITEM, {item->guId, 3, 0}, false},
        {F::IFITEM, {item->guId, 3, 0, 0}, true},
        {F::IFITEM, {item->guId, 3, 0, 1}, false},
        {F::IFITEM, {item->guId, 3, 1}, true},
        {F::IFITEM, {item->guId, 3, 2}, true},
        {F::IFMONEY, {500, 0}, true},
        {F::IFMONEY, {500, 1}, false},
        {F::IFMONEY, {501, 1}, true},
        {F::IFPARTY, {guidOf(hero), 0}, true},
        {F::IFPARTY, {guidOf(hero), 1}, false},
        {F::IFPARTY, {Common::Guid::NewGuid(), 1}, true},
        {F::IF_STRING_VARIABLE, {2, std::string("hello world"), 0}, true},
        {F::IF_STRING_VARIABLE, {2, std::string("hello"), 1}, true},
        {F::IF_STRING_VARIABLE, {2, std::string("world"), 1}, false},
        {F::IF_STRING_VARIABLE, {2, std::string("world"), 2}, true},
        {F::IF_STRING_VARIABLE, {2, std::string("o w"), 3}, true},
        {F::IF_STRING_VARIABLE, {2, std::string("xyz"), 3}, false},
        {F::IF_STRING_VARIABLE, {2, std::string("xyz"), 9}, true},
        {F::IF_STRING_VARIABLE, {-1, std::string("Ana"), 0, guidOf(hero)}, true},
        {F::IF_STRING_VARIABLE, {300, std::string("a"), 0}, false},
        {F::IF_STRING_VARIABLE, {}, true},
        // One stack of three places is taken.
        {F::IF_INVENTORY_EMPTY, {2}, true},
        {F::IF_INVENTORY_EMPTY, {3}, false},
        {F::IF_INVENTORY_EMPTY, {}, true},
    };
    // Taken by reference because the case number in the message is worked out from the element's
    // address.
    for (const Case& c : cases)
        EXPECT_EQ(holds(c.type, c.attrs), c.holds)
            << Script::Command::funcTypeName(c.type) << " case " << (&c - cases);
}

TEST_F(Data, AShortConditionThatDoesNotHoldRunsTheElse) {
    // Switch 1 was never set, so the condition fails. The assignments in the two branches go to
    // different variables, which shows both that the first was skipped and that the second ran.
    run({{F::IFSWITCH, 0, {1, 0}},
         {F::VARIABLE, 1, {0, 1, 0, 1, 0}},
         {F::ELSE, 0, {}},
         {F::VARIABLE, 1, {0, 2, 0, 1, 0}},
         {F::ENDIF, 0, {}}});
    EXPECT_EQ(var(1), 0);
    EXPECT_EQ(var(2), 1);
}

TEST_F(Data, SwitchTurnsOnOffOrTogglesWithExactlyTwoAttributes) {
    auto& sys = field.systemData();
    run1(F::SWITCH, {1, 0});
    run1(F::SWITCH, {2, 0});
    run1(F::SWITCH, {2, 1});
    run1(F::SWITCH, {3, 2});
    // The third attribute alone makes the line do nothing; with two it would have turned the
    // switch on.
    run1(F::SWITCH, {4, 0, 0});
    run1(F::SWITCH, {5, 7});
    EXPECT_TRUE(sys.GetSwitch(1));
    EXPECT_FALSE(sys.GetSwitch(2));
    EXPECT_TRUE(sys.GetSwitch(3));
    EXPECT_FALSE(sys.GetSwitch(4));
    EXPECT_FALSE(sys.GetSwitch(5));
    // The same line as before now turns the switch off, so action 2 depends on the current state.
    run1(F::SWITCH, {3, 2});
    EXPECT_FALSE(sys.GetSwitch(3));
}

TEST_F(Data, VariableOperatorsWrapAt32Bits) {
    struct Case {
        std::int32_t a;
        int op;
        std::int32_t c;
        std::int32_t want;
    };
    // The operators are 0 set, 1 add, 2 subtract, 3 multiply, 4 divide, 5 add a random number and
    // 6 remainder; others give 0. Dividing by 0 gives 0. INT_MIN divided by -1 does not fit in 32
    // bits and has to wrap to INT_MIN, which plain C++ division does not promise. The remainder
    // takes the sign of the left side: -7 by 3 is -1.
    const Case cases[] = {
        {5, 0, 9, 9},
        {5, 1, 9, 14},
        {INT_MAX, 1, 1, INT_MIN},
        {INT_MIN, 2, 1, INT_MAX},
        {65536, 3, 65536, 0},
        {7, 4, -2, -3},
        {7, 4, 0, 0},
        {INT_MIN, 4, -1, INT_MIN},
        {9, 4, -1, -9},
        {-7, 6, 3, -1},
        {7, 6, -3, 1},
        {7, 6, 0, 0},
        {INT_MIN, 6, -1, 0},
        // The fake's generator gives the lowest value: c..0 for a negative c.
        {10, 5, -2, 8},
        {10, 5, 4, 10},
        {10, 7, 4, 0},
        {10, -1, 4, 0},
    };
    for (const Case& c : cases) {
        setVar(1, c.a);
        run1(F::VARIABLE, {0, 1, 0, c.c, c.op});
        EXPECT_EQ(var(1), c.want) << c.a << " op " << c.op << " " << c.c;
    }
}

TEST_F(Data, VariableSourcesAndDestinations) {
    auto& sys = field.systemData();
    auto* item = record<Common::Rom::Item>();
    field.party().SetItemNum(item->guId, 6);
    field.party().SetMoney(1234);
    Hero* hero = member();
    hero->power = 20;
    hero->equipmentEffect.attack = 5;
    hero->exp = 77;
    // Has a record but is not in the party. Its part 0 reads 1, whereas an id without any record
    // reads 0.
    auto* reserveOnly = record<Common::Rom::Hero>();
    // Three hours, 25 minutes and 7 seconds make 12307 seconds, which source 8 splits up again as
    // its parts 4, 5 and 6.
    sys.playTime = 3 * 3600 + 25 * 60 + 7;
    field.mapWidth = 40;
    field.mapDepth = 30;
    field.weather = 2;
    field.keyDown = 4;
    // The fractions show how positions become whole numbers: -59.5 reads as -60, not -59 as
    // cutting toward zero would give, and 12.4 reads as 12.
    field.camera = {-59.5f, 12.4f, 5, 70, 0.9f, 1};
    // Positions lose their fraction: 3.7 and 8.2 are read as 3 and 8, and the height of 1.9 as 1.
    auto* self = field.addCharacter(FakeScriptContext::at(3.7f, 8.2f));
    FakeScriptContext::of(self).dir = 2;
    field.heights.push_back({self, 1.9f});
    FakeScriptContext::of(field.heroChr).x = 5.5f;
    FakeScriptContext::of(field.heroChr).z = 6.5f;
    sys.SetVariable(10, 42);
    // Variable 11 holds the number 10, so source 3 goes on to variable 10 and finds 42, the value
    // that source 2 reads directly.
    sys.SetVariable(11, 10);
    struct Case {
        V source;
        std::int32_t want;
    };
    const Case cases[] = {
        {{0, 17}, 17},
        {{1, 3, 3}, 3},
        {{2, 10}, 42},
        {{3, 11}, 42},
        {{4}, 1234},
        {{5, item->guId}, 6},
        {{6, guidOf(hero), 5}, 25},
        {{6, guidOf(hero), 10}, 77},
        {{6, guidOf(hero), 12}, 0},
        {{6, Common::Guid::NewGuid(), 0}, 0},
        {{6, reserveOnly->guId, 0}, 1},
        {{8, 4}, 3},
        {{8, 5}, 25},
        {{8, 6}, 7},
        {{8, 0}, 0},
        {{9}, 40},
        {{10}, 30},
        {{11}, 2},
        {{12, 4}, 2},
        {{12, 99}, 2},
        {{12, 0}, 0},
        {{13, 0}, -60},
        {{13, 1}, 12},
        {{13, 5}, 1},
        {{13, 6}, 0},
        {{14}, 3},
        {{15}, 8},
        {{16}, 1},
        {{17}, 5},
        {{18}, 6},
        {{20}, 2},
    };
    for (const Case& c : cases) {
        // A value no case expects. A source that wrote nothing would leave it there, while an old
        // 0 could pass for a correct answer in the cases that want 0.
        setVar(1, -99);
        // Runs as the placed character, since sources 14 to 16 read the position and height of the
        // runner's own event.
        run({{F::HLVARIABLE, 0, intoVariable1(c.source)}}, 1, self);
        EXPECT_EQ(var(1), c.want) << "source " << std::get<int>(c.source[0]) << " case " << (&c - cases);
    }

    // A reference source outside the game-wide variables changes nothing; an unknown source
    // neither.
    sys.SetVariable(12, 65536);
    setVar(1, -99);
    // Variable 12 sends the source on to number 65536, so nothing is assigned, not even 0.
    run1(F::VARIABLE, {0, 1, 3, 12, 0});
    run1(F::VARIABLE, {0, 1, 22, 5, 0});
    EXPECT_EQ(var(1), -99);

    // A reference destination may name an event-local variable of this event.
    const Common::Guid event = Common::Guid::NewGuid();
    // Carries the event's id, under which the local variable is stored and then read back.
    auto* eventChr = field.addCharacter(FakeScriptContext::event(event));
    sys.SetVariable(13, 65536);
    // Destination kind 1 writes to the variable whose number is in variable 13. The 8 must land in
    // 65536 and leave the number in variable 13 as it was.
    run({{F::VARIABLE, 0, {1, 13, 0, 8, 0}}}, 1, eventChr);
    EXPECT_EQ(sys.GetVariable(65536, event), 8);
    EXPECT_EQ(var(13), 65536);
}

TEST_F(Data, TheClockIsTheLocalTime) {
    // Read before the commands run, so the year they give can only be the same or one later.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    run1(F::VARIABLE, {0, 1, 7, 0, 0});
    run1(F::VARIABLE, {0, 2, 7, 1, 0});
    // Part 9 is not a part of the time and gives 0.
    run1(F::VARIABLE, {0, 3, 7, 9, 0});
    // The year may turn between the two readings only at New Year's midnight.
    EXPECT_NEAR(var(1), local.tm_year + 1900, 1);
    EXPECT_GE(var(2), 1);
    EXPECT_LE(var(2), 12);
    EXPECT_EQ(var(3), 0);
}

TEST_F(Data, TheClockReadsAFixedTimeInTheLocalTimeZone) {
    // The zone is fixed along with the time, so the hour does not depend on the machine that runs
    // the test.
    FixedClock clock(1798415106, "UTC"); // Sunday 2026-12-27 23:45:06
    // In the order year, month, day, weekday, hour, minute, second. The month counts from 1 and
    // Sunday is 0.
    const std::int32_t want[] = {2026, 12, 27, 0, 23, 45, 6};
    for (std::int32_t part = 0; part < 7; ++part) {
        setVar(1, -99);
        run1(F::VARIABLE, {0, 1, 7, part, 0});
        EXPECT_EQ(var(1), want[part]) << "part " << part;
    }
}

TEST_F(Data, StringVariablesAndHeroNames) {
    auto& strs = field.systemData().StrVariables;
    Hero* hero = member();
    strs[1] = "abc";
    // Operator 1 puts the text in front, 2 puts it behind and 0 replaces the string; an unknown
    // one such as 5 leaves it as it is.
    run1(F::STRING_VARIABLE, {1, std::string("x"), 1});
    EXPECT_EQ(strs[1], "xabc");
    run1(F::STRING_VARIABLE, {1, std::string("y"), 2});
    EXPECT_EQ(strs[1], "xabcy");
    run1(F::STRING_VARIABLE, {1, std::string("z"), 5});
    EXPECT_EQ(strs[1], "xabcy");
    run1(F::STRING_VARIABLE, {4, std::string("new"), 0});
    EXPECT_EQ(strs[4], "new");
    // Index -1 stands for a hero's name, and the fourth attribute says which hero. The operators
    // work on it as on a string variable.
    run1(F::STRING_VARIABLE, {-1, std::string("Bo"), 0, guidOf(hero)});
    run1(F::STRING_VARIABLE, {-1, std::string("!"), 2, guidOf(hero)});
    EXPECT_EQ(field.party().getHeroName(guidOf(hero)), "Bo!");
    // This line and the next have no expectation after them: an index past the end and an empty
    // attribute list need only be survived.
    run1(F::STRING_VARIABLE, {256, std::string("no"), 0});
    run1(F::STRING_VARIABLE, {});
}

TEST_F(Data, MoneyAndItemsTakeTheirAmountFromAConstantOrVariables) {
    Common::GameData::Party& party = field.party();
    // Source 2 reads variable 5 and gets 6. Source 3 reads variable 6, finds 5 there and goes on
    // to variable 5, so both add 6 to 100.
    setVar(5, 6);
    setVar(6, 5);
    struct Case {
        V attrs;
        std::int32_t before, after;
    };
    // The result is held between 0 and the party's maximum: taking 300 from 100 gives 0, and
    // adding INT_MAX to 100 gives the maximum instead of wrapping to a negative sum.
    const Case cases[] = {
        {{0, 300, 0}, 100, 300}, {{0, 300, 1}, 100, 400},
        {{0, 30, 2}, 100, 70},   {{0, 300, 2}, 100, 0},
        {{2, 5, 1}, 100, 106},   {{3, 6, 1}, 100, 106},
        {{1, 1}, 100, 100},      {{1, 0}, 100, 0},
        {{0, 5, 9}, 100, 0},     {{0, INT_MAX, 1}, 100, Common::GameData::Party::MAX_MONEY},
    };
    for (const Case& c : cases) {
        party.SetMoney(c.before);
        run1(F::MONEY, c.attrs);
        EXPECT_EQ(party.GetMoney(), c.after) << (&c - cases);
    }
    auto* item = record<Common::Rom::Item>();
    run1(F::ITEM, {item->guId, 0, 4, 1});
    // Adds the 6 held in variable 5 to the 4 already there, which makes 10.
    run1(F::ITEM, {item->guId, 2, 5, 1});
    EXPECT_EQ(party.GetItemNum(item->guId), 10);
    // The amount is cut to the item's own maximum; the line is not refused as a whole.
    run1(F::ITEM, {item->guId, 0, 200, 1});
    EXPECT_EQ(party.GetItemNum(item->guId), item->maxNum);
    run1(F::ITEM, {item->guId, 0, 0, 0});
    EXPECT_EQ(party.GetItemNum(item->guId), 0);
}

TEST_F(Data, ANewItemWithAFullInventoryOpensTheDiscardWindowAndWaits) {
    Common::GameData::Party& party = field.party();
    // One place, which the held item takes, so any other item finds the inventory full.
    party.inventoryMax = 1;
    auto* held = record<Common::Rom::Item>();
    auto* fresh = record<Common::Rom::Item>();
    party.SetItemNum(held->guId, 1);
    // More of a held item never asks.
    run1(F::ITEM, {held->guId, 0, 2, 1});
    EXPECT_EQ(party.GetItemNum(held->guId), 3);
    EXPECT_FALSE(field.trashShown);

    // The switch line behind the item shows whether the runner has moved on while the window is
    // open.
    ScriptRunner& r = run({{F::ITEM, 0, {fresh->guId, 0, 2, 1}}, {F::SWITCH, 0, {1, 0}}});
    EXPECT_TRUE(field.trashShown);
    EXPECT_EQ(field.trashItem, fresh->guId);
    EXPECT_EQ(field.trashNum, 2);
    // The command leaves the new item out of the bag while the window is asking.
    EXPECT_EQ(party.GetItemNum(fresh->guId), 0);
    r.Update();
    EXPECT_FALSE(field.systemData().GetSwitch(1));
    // Clearing the flag plays the part of the player closing the window; the next update goes on
    // to the switch.
    field.trashShown = false;
    r.Update();
    EXPECT_TRUE(field.systemData().GetSwitch(1));
}

TEST_F(Data, PartyKeepsOneToFourMembersAndRebuildsTheHeroEveryTime) {
    Common::GameData::Party& party = field.party();
    auto* first = record<Common::Rom::Hero>();
    // Nobody is in the party yet, so there is nothing to remove. The three lines after it add the
    // hero, add it again without effect, and try to remove the only member, which is refused.
    run1(F::PARTY, {first->guId, 1});
    run1(F::PARTY, {first->guId, 0});
    run1(F::PARTY, {first->guId, 0});
    run1(F::PARTY, {first->guId, 1});
    EXPECT_EQ(party.members.size(), 1u);
    run1(F::PARTY, {Common::Guid::NewGuid(), 0});
    for (int i = 0; i < 4; ++i)
        run1(F::PARTY, {record<Common::Rom::Hero>()->guId, 0});
    // The first hero and three of the four new ones fit; the last is turned away.
    EXPECT_EQ(party.members.size(), 4u);
    run1(F::PARTY, {first->guId, 1});
    EXPECT_EQ(party.members.size(), 3u);
    EXPECT_FALSE(party.ExistMember(first->guId));
    // Each PARTY line counts, whether or not it changed anything: four at the start, one with an
    // unknown id, four additions and the last removal make ten.
    EXPECT_EQ(field.heroRefreshes, 10);
}

TEST_F(Data, HeroParametersExperienceAndSkills) {
    Hero* hero = member();
    const Common::Guid g = guidOf(hero);
    hero->power = 10;
    hero->speed = 7;
    run1(F::STATUS, {g, 2, 5, 0});
    // Lowers the maximum from 100 to 70. The current 50 still fits below it and stays as it is.
    run1(F::STATUS, {g, 0, 30, 1});
    run1(F::STATUS, {g, 5, 3, 0});
    run1(F::STATUS, {Common::Guid::NewGuid(), 2, 5, 0});
    EXPECT_EQ(hero->power, 15);
    EXPECT_EQ(hero->maxHitpoint, 70);
    EXPECT_EQ(hero->hitpoint, 50);
    EXPECT_EQ(hero->speed, 10);
    // Taking maximum hit points below the current ones holds the current ones to them.
    run1(F::STATUS, {g, 0, 40, 1});
    EXPECT_EQ(hero->hitpoint, 30);

    Hero* other = member();
    // An empty id means the whole party: both heroes gain 100, and the next line takes 30 from the
    // first alone.
    run1(F::CHG_EXP, {Common::Guid{}, 100, 0});
    run1(F::CHG_EXP, {g, 30, 1});
    EXPECT_EQ(hero->exp, 70);
    EXPECT_EQ(other->exp, 100);

    auto* skill = record<Common::Rom::Skill>();
    run1(F::CHG_SKILL, {g, skill->guId, 0});
    // Learning a skill twice must leave a single entry.
    run1(F::CHG_SKILL, {g, skill->guId, 0});
    EXPECT_EQ(hero->skills, std::vector<Common::Rom::Skill*>{skill});
    // The id belongs to an item, so no skill is found. Had anything been added, the list would not
    // be empty after the removal below.
    run1(F::CHG_SKILL, {g, record<Common::Rom::Item>()->guId, 0});
    run1(F::CHG_SKILL, {g, skill->guId, 1});
    EXPECT_TRUE(hero->skills.empty());
}

TEST_F(Data, AilmentsAndHitPointsEndInAGameOverWhenNobodyIsLeft) {
    Hero* a = member(50);
    Hero* b = member(0);
    b->consistency();
    const Common::Guid ga = guidOf(a), gb = guidOf(b);
    // Poison does not replace the state of a hero who is down.
    run1(F::CHG_STTAILM, {gb, 0, 0});
    EXPECT_EQ(b->statusAilments, Ailments::DOWN);
    run1(F::CHG_STTAILM, {ga, 0, 0});
    EXPECT_EQ(a->statusAilments, Ailments::POISON);
    run1(F::CHG_STTAILM, {ga, 0, 1});
    EXPECT_EQ(a->statusAilments, Ailments::NONE);
    // The 10 magic points plus 100 are cut to the maximum of 40.
    run1(F::CHG_HPMP, {ga, 1, 100, 0});
    EXPECT_EQ(a->magicpoint, 40);
    run1(F::CHG_HPMP, {ga, 0, 20, 1});
    EXPECT_EQ(a->hitpoint, 30);
    EXPECT_EQ(field.gameOvers, 0);

    // The exclusive lock held by another runner makes both commands wait for it.
    ScriptRunner other(&field, field.heroChr, nullptr);
    // The null script is enough here, because only the runner's address is compared with that of
    // the one asking.
    ScriptRunner::excludedScript = &other;
    ScriptRunner& waiting = run({{F::CHG_HPMP, 0, {ga, 0, 999, 1}}});
    EXPECT_EQ(a->hitpoint, 30);
    ScriptRunner::excludedScript = nullptr;
    // Now the lock is free, and 30 less 999 stops at 0. The other hero is already down, so this
    // ends the game, and the runner keeps the lock.
    waiting.Update();
    EXPECT_EQ(a->hitpoint, 0);
    EXPECT_EQ(field.gameOvers, 1);
    EXPECT_EQ(ScriptRunner::excludedScript, &waiting);
    // The game over left the lock taken; without clearing it the following commands would wait and
    // change nothing.
    ScriptRunner::excludedScript = nullptr;

    // Reviving one and knocking it down again ends the game too.
    run1(F::CHG_STTAILM, {ga, 1, 1});
    EXPECT_EQ(a->hitpoint, 1);
    run1(F::CHG_STTAILM, {ga, 1, 0});
    EXPECT_EQ(field.gameOvers, 2);
    ScriptRunner::excludedScript = nullptr;

    run1(F::FULLRECOV, {});
    // Full recovery also reaches the hero who was down from the start, not just the one still
    // counted as active.
    for (const Hero* h : {a, b}) {
        EXPECT_EQ(h->hitpoint, 100);
        EXPECT_EQ(h->magicpoint, 40);
        EXPECT_EQ(h->statusAilments, Ailments::NONE);
    }
}

TEST_F(Data, TextInputFillsTheNameOrTheStringVariableOnceFinished) {
    Hero* hero = member();
    field.party().setHeroName(guidOf(hero), "Old");
    const V tables{std::string("A"), std::string("B"), std::string("C"), std::string("D")};
    // The target comes first, then the greatest length, the window's height and the four character
    // tables.
    V attrs{guidOf(hero), 8, 120};
    attrs.insert(attrs.end(), tables.begin(), tables.end());
    ScriptRunner& r = run({{F::CHANGE_HERO_NAME, 0, attrs}});
    EXPECT_TRUE(field.inputShown);
    EXPECT_EQ(field.inputDefault, "Old");
    EXPECT_EQ(field.inputLength, 8);
    EXPECT_EQ(field.inputTables, (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(field.inputHeight, 120);
    // Read while the window is open, so it includes the lock that the command took; closing must
    // bring it down by exactly one.
    const int locked = field.playerLocked.value();
    r.Update();
    EXPECT_TRUE(field.inputShown);
    field.inputFinished = true;
    r.Update();
    // An empty entry is a name too.
    EXPECT_EQ(field.party().getHeroName(guidOf(hero)), "");
    EXPECT_FALSE(field.inputShown);
    EXPECT_EQ(field.playerLocked.value(), locked - 1);

    auto& strs = field.systemData().StrVariables;
    strs[3] = "keep";
    V strAttrs{3, 8, 120};
    strAttrs.insert(strAttrs.end(), tables.begin(), tables.end());
    // The input still counts as finished and its text is empty. Unlike a hero's name, a string
    // variable keeps its old value then. Two passes are needed, one to open the window and one to
    // take the result.
    run({{F::CHANGE_STRING_VARIABLE, 0, strAttrs}}, 2);
    EXPECT_EQ(strs[3], "keep");
    // The window starts out empty here although the variable holds a text, whereas for a name it
    // offers the current one.
    EXPECT_EQ(field.inputDefault, "");
    field.inputText = "typed";
    run({{F::CHANGE_STRING_VARIABLE, 0, strAttrs}}, 2);
    EXPECT_EQ(strs[3], "typed");

    // A runner stopped while the window is up closes it and gives the control back.
    field.inputFinished = false;
    const int before = field.playerLocked.value();
    ScriptRunner& stopped = run({{F::CHANGE_STRING_VARIABLE, 0, strAttrs}});
    EXPECT_TRUE(field.inputShown);
    stopped.finalize();
    EXPECT_FALSE(field.inputShown);
    EXPECT_EQ(field.playerLocked.value(), before);
}

TEST_F(Data, GameOverActionNeedsEightAttributes) {
    const Common::Guid map = Common::Guid::NewGuid(), event = Common::Guid::NewGuid();
    // Only the event id is missing, and the whole line is dropped: the map id stays empty instead
    // of the first seven values being taken.
    run1(F::CHANGE_GAMEOVER_ACTION, {1, map, 4, 5, 1, 60, 30});
    EXPECT_TRUE(field.gameOver.mapGuid.isEmpty());
    run1(F::CHANGE_GAMEOVER_ACTION, {1, map, 4, 5, 1, 60, 30, event});
    using S = Common::GameData::GameOverSettings;
    EXPECT_EQ(field.gameOver.gameOverType, S::GameOverType::RIVIVAL);
    EXPECT_EQ(field.gameOver.mapGuid, map);
    EXPECT_EQ(field.gameOver.x, 4);
    EXPECT_EQ(field.gameOver.y, 5);
    EXPECT_EQ(field.gameOver.rivivalType, S::RivivalType::ALL);
    EXPECT_EQ(field.gameOver.rivivalHp, 60);
    EXPECT_EQ(field.gameOver.rivivalMp, 30);
    EXPECT_EQ(field.gameOver.eventGuid, event);
}

} // namespace
} // namespace Morva::Test
