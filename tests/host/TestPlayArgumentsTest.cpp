// The test-play process arguments: which arguments count, and the battle test grammar with good
// and damaged input.
#include "host/TestPlayArguments.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace Morva::Engine {
namespace {

using Common::Guid;
using Kind = TestPlayStep::Kind;

// Ids that the parsed results are compared with. Each has a twin in the text list below, under the
// same name with _T, which goes into the argument text.
constexpr Guid MAP = Guid::fromText("11111111-2222-3333-4444-555555555555");
constexpr Guid HERO = Guid::fromText("aaaaaaaa-0000-0000-0000-000000000001");
constexpr Guid HERO2 = Guid::fromText("aaaaaaaa-0000-0000-0000-000000000002");
constexpr Guid ITEM = Guid::fromText("bbbbbbbb-0000-0000-0000-000000000001");
constexpr Guid ITEM2 = Guid::fromText("bbbbbbbb-0000-0000-0000-000000000002");
constexpr Guid MONSTER = Guid::fromText("cccccccc-0000-0000-0000-000000000001");
constexpr Guid MONSTER2 = Guid::fromText("cccccccc-0000-0000-0000-000000000002");
constexpr Guid AREA = Guid::fromText("dddddddd-0000-0000-0000-000000000001");
constexpr Guid BG = Guid::fromText("eeeeeeee-0000-0000-0000-000000000001");

// These spell the same nine ids for building arguments. A digit changed here has to change in the
// list above too, or a correct parse compares unequal.
constexpr const char* MAP_T = "11111111-2222-3333-4444-555555555555";
constexpr const char* HERO_T = "aaaaaaaa-0000-0000-0000-000000000001";
constexpr const char* HERO2_T = "aaaaaaaa-0000-0000-0000-000000000002";
constexpr const char* ITEM_T = "bbbbbbbb-0000-0000-0000-000000000001";
constexpr const char* ITEM2_T = "bbbbbbbb-0000-0000-0000-000000000002";
constexpr const char* MONSTER_T = "cccccccc-0000-0000-0000-000000000001";
constexpr const char* MONSTER2_T = "cccccccc-0000-0000-0000-000000000002";
constexpr const char* AREA_T = "dddddddd-0000-0000-0000-000000000001";
constexpr const char* BG_T = "eeeeeeee-0000-0000-0000-000000000001";

// Joins literals, constants and strings in a single list, which + can't do for two plain character
// pointers. The pieces are only viewed, so temporaries such as a joined string last just long
// enough to be copied into the result.
std::string cat(std::initializer_list<std::string_view> pieces) {
    std::string s;
    for (auto p : pieces)
        s += p;
    return s;
}

// Steps come back in the order of their arguments, and the battle test details are present exactly
// on the steps of kind BattleTest.
TEST(TestPlayArgumentsTest, RecognisedArgumentsActInTurnAndOthersAreIgnored) {
    struct Case {
        std::vector<std::string> arguments;
        std::vector<Kind> kinds;
    };
    // An argument counts by how it begins, with the slash and the exact case: "/SkipLogoNow" acts
    // as SkipLogo, while "SkipLogo" and "/skiplogo" give no step. The program name is passed over
    // like any other unknown argument.
    const Case cases[] = {
        {{}, {}},
        {{"/usr/bin/morva", "demo", "--headless", "SkipLogo", "/skiplogo"}, {}},
        {{"/usr/bin/morva", "/SkipLogo", "/SkipTitle"}, {Kind::SkipLogo, Kind::SkipTitle}},
        {{"/SkipTitle", "/SkipLogo"}, {Kind::SkipTitle, Kind::SkipLogo}},
        {{"/SkipLogoNow", "/SkipTitle2", "/BattleTest"}, {Kind::SkipLogo, Kind::SkipTitle, Kind::BattleTest}},
    };
    for (const Case& c : cases) {
        const auto steps = TestPlayArguments::parse(c.arguments);
        // The loop below indexes both lists with the same number, so a difference in length has to
        // end the test here.
        ASSERT_EQ(steps.size(), c.kinds.size());
        for (std::size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(steps[i].kind, c.kinds[i]) << i;
            EXPECT_EQ(steps[i].battleTest.has_value(), c.kinds[i] == Kind::BattleTest) << i;
        }
    }

    // The form that takes main's arguments: a count of 2 covers the program name and the battle
    // test and stops before the closing null pointer.
    const char* argv[] = {"morva", "/BattleTest", nullptr};
    const auto steps = TestPlayArguments::parse(2, argv);
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_TRUE(steps[0].battleTest->toStartMap);
}

// Without a map nothing else of the argument is kept: the last two cases carry a well-formed hero,
// and the party still comes back empty.
TEST(TestPlayArgumentsTest, BattleTestWithoutAUsableMapGoesToTheStartMap) {
    const std::string cases[] = {
        "/BattleTest",
        "/BattleTest ",
        "/BattleTest \"\"",
        "/BattleTest ,GUID:" + std::string(HERO_T),
        "/BattleTest not-a-guid," + std::string("GUID:") + HERO_T,
    };
    for (const std::string& argument : cases) {
        SCOPED_TRACE(argument);
        // Made anew for each case and before the parse, so the count of one message below belongs
        // to this argument alone.
        Platform::LogCapture log;
        const auto bt = TestPlayArguments::parseBattleTest(argument);
        EXPECT_TRUE(bt.toStartMap);
        EXPECT_TRUE(bt.party.empty());
        EXPECT_TRUE(bt.BattleMonsters.empty());
        // One line says what happens instead; nothing claims the test was skipped.
        ASSERT_EQ(log.messages().size(), 1u);
        EXPECT_NE(log.messages()[0].find("runs on the start map"), std::string::npos) << log.messages()[0];
        EXPECT_FALSE(log.contains("skipped"));
    }
}

TEST(TestPlayArgumentsTest, OneHeroWithLevelAndWeaponAndNoMonsters) {
    // Quoted as the tool passes it; quotes anywhere are removed before splitting.
    const auto bt = TestPlayArguments::parseBattleTest(
        cat({"/BattleTest \"", MAP_T, "\",\"GUID:", HERO_T, " Level:5 Weapon:", ITEM_T, "\""}));
    EXPECT_FALSE(bt.toStartMap);
    EXPECT_EQ(bt.mapGuid, MAP);
    // Stops the test on an empty party, since the next line takes a reference to the first member.
    ASSERT_EQ(bt.party.size(), 1u);
    const TestPlayHero& hero = bt.party[0];
    EXPECT_EQ(hero.guid, HERO);
    EXPECT_EQ(hero.level, 5);
    // Weapon fills slot 0. The keys Shield, Head, Armor, Acc1 and Acc2 follow as slots 1 to 5, as
    // the first case of the party test shows.
    EXPECT_EQ(hero.equipment[0], ITEM);
    for (std::size_t slot = 1; slot < TestPlayHero::EQUIPMENT_SLOTS; ++slot)
        EXPECT_FALSE(hero.equipment[slot]) << slot;
    // Set on the last hero of an entry. It is false only where another GUID follows within the
    // same entry, before a semicolon or the end of the part.
    EXPECT_TRUE(hero.endsEntry);
    EXPECT_TRUE(bt.BattleMonsters.empty());
    EXPECT_TRUE(bt.areaGuids.empty());
    // Layout and background are optional values: when the argument has no such part they are
    // absent, which differs from a layout that is present but empty.
    EXPECT_FALSE(bt.layout);
    EXPECT_FALSE(bt.battleBg);
}

TEST(TestPlayArgumentsTest, PartyKeysAndDamagedTokens) {
    // The party text of a case is what stands between the map's comma and the next one. The logged
    // flag separates input that is dropped with a message from input that is passed over silently.
    struct Case {
        const char* name;
        std::string party;
        std::vector<TestPlayHero> expected;
        bool logged;
    };
    // Builds an expected hero from pairs of slot number and item. Slots that are not listed stay
    // empty, and a level of {} means that none was given, which is not the same as level 1.
    auto hero = [](Guid g, std::optional<int> level, std::vector<std::pair<int, Guid>> eq,
                   bool endsEntry = true) {
        TestPlayHero h;
        h.guid = g;
        h.level = level;
        for (auto [slot, item] : eq)
            h.equipment[static_cast<std::size_t>(slot)] = item;
        h.endsEntry = endsEntry;
        return h;
    };
    const std::string h1 = cat({"GUID:", HERO_T});
    const std::string h2 = cat({"GUID:", HERO2_T});
    // Semicolons part the entries and blanks part the tokens; a key belongs to the last good GUID
    // before it in its entry. Levels are held to 1 to 99, so 0 and -5 give 1 and 250 gives 99, but
    // 99999999999 doesn't fit an int and is skipped like "5x", leaving no level. A bad item leaves
    // the earlier weapon in its slot. "Level:2:9" reads 2 and drops the rest. An unknown key such
    // as "Name:Bob" passes without a message, while "Level5", having no colon, is reported.
    const Case cases[] = {
        {"every slot in key order",
         cat({h1, " Weapon:", ITEM_T, " Shield:", ITEM_T, " Head:", ITEM_T, " Armor:", ITEM_T,
              " Acc1:", ITEM_T, " Acc2:", ITEM2_T}),
         {hero(HERO, {}, {{0, ITEM}, {1, ITEM}, {2, ITEM}, {3, ITEM}, {4, ITEM}, {5, ITEM2}})},
         false},
        {"two entries", h1 + " Level:3;" + h2 + " Level:7", {hero(HERO, 3, {}), hero(HERO2, 7, {})}, false},
        {"a second GUID in one entry starts a new hero",
         h1 + " " + h2 + " Level:4",
         {hero(HERO, {}, {}, false), hero(HERO2, 4, {})},
         false},
        {"levels clamp",
         h1 + " Level:0;" + h2 + " Level:250",
         {hero(HERO, 1, {}), hero(HERO2, 99, {})},
         false},
        {"negative level clamps", h1 + " Level:-5", {hero(HERO, 1, {})}, false},
        {"GUID in braces and bare digits",
         "GUID:{aaaaaaaa-0000-0000-0000-000000000001} Weapon:bbbbbbbb000000000000000000000002",
         {hero(HERO, {}, {{0, ITEM2}})},
         false},
        {"keys before the GUID are skipped",
         cat({"Level:5 Weapon:", ITEM_T, " ", h1}),
         {hero(HERO, {}, {})},
         true},
        {"a bad hero GUID skips its keys",
         cat({"GUID:nope Level:5 Weapon:", ITEM_T, ";", h2}),
         {hero(HERO2, {}, {})},
         true},
        {"a bad level is skipped",
         h1 + " Level:5x Level:1e3 Level: Level:99999999999",
         {hero(HERO, {}, {})},
         true},
        {"a bad item GUID leaves the slot",
         cat({h1, " Weapon:", ITEM_T, " Weapon:zz"}),
         {hero(HERO, {}, {{0, ITEM}})},
         true},
        {"a token without a colon is skipped", h1 + " Level5 Level:6", {hero(HERO, 6, {})}, true},
        {"unknown keys and extra blanks are ignored",
         "  " + h1 + "  Name:Bob  Level:2:9 ",
         {hero(HERO, 2, {})},
         false},
        {"empty party", "", {}, false},
        {"empty entries", ";;", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::LogCapture log;
        // The map is good in each case, so whatever goes wrong comes from the party text alone.
        const auto bt = TestPlayArguments::parseBattleTest(cat({"/BattleTest ", MAP_T, ","}) + c.party);
        // Damage in the party part must not cost the map: the test still runs on it, with the
        // heroes that could be read.
        ASSERT_FALSE(bt.toStartMap);
        ASSERT_EQ(bt.party.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(bt.party[i].guid, c.expected[i].guid) << i;
            EXPECT_EQ(bt.party[i].level, c.expected[i].level) << i;
            EXPECT_EQ(bt.party[i].equipment, c.expected[i].equipment) << i;
            EXPECT_EQ(bt.party[i].endsEntry, c.expected[i].endsEntry) << i;
        }
        // Checks only whether anything was logged, not how often; the bad level case alone holds
        // four unusable tokens.
        EXPECT_EQ(!log.messages().empty(), c.logged);
    }
}

TEST(TestPlayArgumentsTest, MonstersAreaLayoutAndBackground) {
    // The expected layout and background are optional so that a missing part can be told from one
    // that was read but holds nothing. "POS:1:2" without monsters gives a layout with no points,
    // and no POS at all gives no layout.
    struct Case {
        const char* name;
        std::string tail; // after "map,party"
        std::vector<Guid> monsters;
        std::vector<Guid> areas;
        std::optional<std::vector<LayoutPoint>> layout;
        std::optional<BattleBgSettings> bg;
        bool logged;
    };
    const std::string m1 = cat({"GUID:", MONSTER_T});
    const std::string m2 = cat({"GUID:", MONSTER2_T});
    const std::string bg = cat({"BG:", BG_T, ":480:270"});
    // Layout points pair with the monsters by position and always match their number. With two
    // monsters, "POS:10:20;:30:-40;:50:60" gives (10, 20) and (30, -40) and drops the third point,
    // while "POS:7:8" is filled up with (0, 0). One bad number costs only itself, so "POS:x:9" is
    // (0, 9). The parts after the monsters are told apart by their prefix, not their place: a
    // repeated one replaces the earlier, and an unknown one such as "SIZE:3" is logged without
    // stopping the background after it from being read.
    const Case cases[] = {
        {"two monsters in one entry, in order", "," + m2 + " " + m1, {MONSTER2, MONSTER}, {}, {}, {}, false},
        {"monsters over entries with an area",
         cat({",", m1, ";AREA-GUID:", AREA_T, " ", m2}),
         {MONSTER, MONSTER2},
         {AREA},
         {},
         {},
         false},
        {"no monster part", "", {}, {}, {}, {}, false},
        {"a bad monster GUID is skipped", ",GUID:123 " + m1, {MONSTER}, {}, {}, {}, true},
        {"layout reads one entry per monster",
         "," + m1 + " " + m2 + ",POS:10:20;:30:-40;:50:60",
         {MONSTER, MONSTER2},
         {},
         std::vector<LayoutPoint>{{10, 20}, {30, -40}},
         {},
         false},
        {"layout shorter than the monsters keeps (0, 0)",
         "," + m1 + " " + m2 + ",POS:7:8",
         {MONSTER, MONSTER2},
         {},
         std::vector<LayoutPoint>{{7, 8}, {0, 0}},
         {},
         false},
        {"a bad layout number stays 0",
         "," + m1 + ",POS:x:9",
         {MONSTER},
         {},
         std::vector<LayoutPoint>{{0, 9}},
         {},
         true},
        {"layout with no monsters", ",,POS:1:2", {}, {}, std::vector<LayoutPoint>{}, {}, false},
        {"background and layout in any order, the last counts",
         cat({",", m1, ",BG:", BG_T, ":1:2,POS:1:1,", bg, ",POS:3:4"}),
         {MONSTER},
         {},
         std::vector<LayoutPoint>{{3, 4}},
         BattleBgSettings{BG, 480, 270},
         false},
        {"a background with a bad GUID has no record",
         ",,BG:nothing:5:6",
         {},
         {},
         {},
         BattleBgSettings{std::nullopt, 5, 6},
         true},
        {"a background without its centre",
         cat({",,BG:", BG_T}),
         {},
         {},
         {},
         BattleBgSettings{BG, 0, 0},
         true},
        {"an unknown later part is skipped",
         ",,SIZE:3," + bg,
         {},
         {},
         {},
         BattleBgSettings{BG, 480, 270},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::LogCapture log;
        const auto bt =
            TestPlayArguments::parseBattleTest(cat({"/BattleTest ", MAP_T, ",GUID:", HERO_T}) + c.tail);
        ASSERT_FALSE(bt.toStartMap);
        EXPECT_EQ(bt.party.size(), 1u);
        EXPECT_EQ(bt.BattleMonsters, c.monsters);
        EXPECT_EQ(bt.areaGuids, c.areas);
        EXPECT_EQ(bt.layout, c.layout);
        // Both sides have to agree on whether a background exists before its members are read
        // below.
        ASSERT_EQ(bt.battleBg.has_value(), c.bg.has_value());
        if (c.bg) {
            // The record may be absent inside a background that is present: "BG:nothing:5:6" loses
            // its id but keeps the centre 5, 6.
            EXPECT_EQ(bt.battleBg->bgRom, c.bg->bgRom);
            EXPECT_EQ(bt.battleBg->centerX, c.bg->centerX);
            EXPECT_EQ(bt.battleBg->centerY, c.bg->centerY);
        }
        EXPECT_EQ(!log.messages().empty(), c.logged);
    }
}

} // namespace
} // namespace Morva::Engine
