#pragma once
// The process arguments the game-building tool passes when it starts the game for a test:
// "/SkipLogo", "/SkipTitle" and "/BattleTest" with its map, party, monsters, layout and
// background. Parsing only turns the text into values; the game main object applies them in
// its start state, where it can look the GUIDs up in the catalog. The arguments come from
// outside the program: numbers and GUIDs are parsed strictly and a token that does not parse
// is skipped with a log line.
#include "data/Guid.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Engine {

// One hero of the battle test party, from a "GUID" token up to the next "GUID" token or the
// end of its entry.
struct TestPlayHero {
    static constexpr int MIN_LEVEL = 1;
    static constexpr int MAX_LEVEL = 99;
    static constexpr std::size_t EQUIPMENT_SLOTS = 6;

    // The hero record to add to the party (Party.AddMember); when it names no hero, the rest of
    // this hero's keys are skipped.
    Common::Guid guid;
    // SetLevel value, clamped to MIN_LEVEL..MAX_LEVEL; none when no "Level" token parsed.
    std::optional<int> level;
    // Item records for equipment slots 0..5 (Weapon, Shield, Head, Armor, Acc1, Acc2); none
    // leaves a slot untouched.
    std::array<std::optional<Common::Guid>, EQUIPMENT_SLOTS> equipment;
    // True for the last hero of its entry: its equipment effect is refreshed with consistency
    // applied once the entry is done.
    bool endsEntry = false;
};

struct LayoutPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const LayoutPoint&, const LayoutPoint&) = default;
};

// The battle background part: the record and its centre.
struct BattleBgSettings {
    std::optional<Common::Guid> bgRom;
    int centerX = 0;
    int centerY = 0;
};

struct BattleTestArguments {
    // True when the argument carries no set-up (or no usable battle map): the field changes to
    // the game settings' start map and nothing else is set.
    bool toStartMap = false;
    // The battle map the field changes to.
    Common::Guid mapGuid;
    // In order of the party part; the party's member list is emptied first.
    std::vector<TestPlayHero> party;
    // The monsters in order; when empty the battle test draws them from BattleSetting.
    std::vector<Common::Guid> BattleMonsters;
    // "AREA-GUID" values in order: each that names one of the battle map's area battle settings
    // makes that setting the BattleSetting (otherwise the map's own battle setting stays).
    std::vector<Common::Guid> areaGuids;
    // One point per monster, given when a layout part was; applied only with the MODERN battle
    // type.
    std::optional<std::vector<LayoutPoint>> layout;
    std::optional<BattleBgSettings> battleBg;
};

// One recognised argument, in the order given.
struct TestPlayStep {
    enum class Kind { SkipLogo, SkipTitle, BattleTest };
    Kind kind = Kind::SkipLogo;
    // Set for BattleTest only.
    std::optional<BattleTestArguments> battleTest;
};

class TestPlayArguments {
public:
    static constexpr std::string_view SKIP_LOGO = "/SkipLogo";
    static constexpr std::string_view SKIP_TITLE = "/SkipTitle";
    static constexpr std::string_view BATTLE_TEST = "/BattleTest";
    // "/BattleTest" and its blank: the set-up follows these characters.
    static constexpr std::size_t BATTLE_TEST_HEAD = 12;

    // The steps of the recognised arguments, in order; every other argument (the program's own
    // path among them) is ignored.
    static std::vector<TestPlayStep> parse(const std::vector<std::string>& arguments);
    static std::vector<TestPlayStep> parse(int argc, const char* const* argv);

    // The set-up of one argument beginning with "/BattleTest".
    static BattleTestArguments parseBattleTest(std::string_view argument);
};

} // namespace Morva::Engine
