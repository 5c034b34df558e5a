/*
 * Turns the program's arguments into an ordered list of steps, matching each argument by its
 * prefix. The text of a battle test is cut at commas into parts, a part at semicolons into
 * entries, and party and monster entries at blanks into "key:value" tokens. The map comes first,
 * because without it parsing stops with toStartMap set; later errors are logged and cost just the
 * piece concerned. Monsters are read before the layout, which is sized by their number. The pieces
 * are views into the argument text, so that text has to outlive them, while the results hold
 * values of their own.
 */
#include "host/TestPlayArguments.h"

#include "platform/Log.h"

#include <algorithm>
#include <charconv>

namespace Morva::Engine {

using Common::Guid;
using Platform::Log;

namespace {

// Every piece between the separators, empty ones included, as the tool writes them.
std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
    // The result has at least one piece: an empty text gives one empty piece, and "a;;b" gives
    // "a", "" and "b". Callers rely on this when they read piece 0 without a size check.
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, end - start));
        // After a trailing separator start equals the text's size. The next search then finds
        // nothing and substr still accepts that position, so "a," ends with an empty piece.
        start = end + 1;
    }
}

void skipped(std::string_view what, std::string_view token) {
    Log::warning("Test play: " + std::string(what) + " skipped: \"" + std::string(token) + "\"");
}

// This just logs. The caller still has to set toStartMap and return.
void startMapInstead(const std::string& why) {
    Log::warning("Test play: /BattleTest " + why +
                 "; the battle test runs on the start map, with nothing else set up");
}

// A whole decimal integer, nothing before or after it.
std::optional<int> parseInt(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it can't use, so the end check is what rejects
    // "12x". A leading blank or '+' fails, "-5" parses, and a number beyond the int range comes
    // back as an error in ec.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// "key:value" (anything after a second ':' is ignored); none for a token without ':'.
std::optional<KeyValue> splitToken(std::string_view token) {
    const std::size_t colon = token.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view value = token.substr(colon + 1);
    // "Level:5:7" gives the value "5". Without a second ':' find returns npos and substr keeps the
    // whole value, which may be empty, as in "Level:".
    value = value.substr(0, value.find(':'));
    return KeyValue{token.substr(0, colon), value};
}

// Runs `onToken` for every "key:value" token of every ';'-separated entry, then `onEntryEnd`.
template <typename OnToken, typename OnEntryEnd>
void forEachToken(std::string_view part, std::string_view what, OnToken onToken, OnEntryEnd onEntryEnd) {
    for (std::string_view entry : split(part, ";")) {
        for (std::string_view token : split(entry, " ")) {
            // Blanks in a row produce empty pieces, which are passed over without a log line.
            if (token.empty()) continue;
            if (const auto kv = splitToken(token))
                onToken(kv->key, kv->value, token);
            else
                skipped(what, token);
        }
        // Runs for entries without tokens too, so an empty part still ends one entry.
        onEntryEnd();
    }
}

// A key's position here is its index in TestPlayHero::equipment, so reordering these names moves
// items to other slots.
constexpr std::string_view EQUIPMENT_KEYS[TestPlayHero::EQUIPMENT_SLOTS] = {"Weapon", "Shield", "Head",
                                                                            "Armor",  "Acc1",   "Acc2"};

std::vector<TestPlayHero> parseParty(std::string_view part) {
    std::vector<TestPlayHero> party;
    // True while party.back() is the hero that the following tokens belong to.
    bool hasHero = false;
    forEachToken(
        part, "party token",
        [&](std::string_view key, std::string_view value, std::string_view token) {
            if (key == "GUID") {
                const auto guid = Guid::Parse(value);
                // A GUID that fails to parse also ends the hero before it. Otherwise the failed
                // hero's level and equipment would land on that earlier hero.
                hasHero = guid.has_value();
                if (!hasHero) {
                    skipped("hero GUID", token);
                    return;
                }
                party.push_back(TestPlayHero{});
                party.back().guid = *guid;
                return;
            }
            const auto slot = std::find(std::begin(EQUIPMENT_KEYS), std::end(EQUIPMENT_KEYS), key);
            const bool isEquipment = slot != std::end(EQUIPMENT_KEYS);
            if (key != "Level" && !isEquipment) return; // other keys mean nothing here
            if (!hasHero) {
                skipped("party token without a hero", token);
                return;
            }
            TestPlayHero& hero = party.back();
            if (key == "Level") {
                const auto level = parseInt(value);
                if (!level) {
                    skipped("hero level", token);
                    return;
                }
                // "Level:150" becomes 99 and "Level:0" becomes 1. A second level token for the
                // same hero replaces the first.
                hero.level = std::clamp(*level, TestPlayHero::MIN_LEVEL, TestPlayHero::MAX_LEVEL);
                return;
            }
            const auto guid = Guid::Parse(value);
            if (!guid) {
                skipped("equipment GUID", token);
                return;
            }
            // "Head" is found at position 2 and so fills equipment[2].
            hero.equipment[static_cast<std::size_t>(slot - std::begin(EQUIPMENT_KEYS))] = *guid;
        },
        [&] {
            // The check keeps back() from being called on an empty party, and keeps an entry
            // without a hero from marking one of an earlier entry.
            if (hasHero) party.back().endsEntry = true;
            hasHero = false;
        });
    return party;
}

void parseMonsters(std::string_view part, BattleTestArguments& out) {
    forEachToken(
        part, "monster token",
        [&](std::string_view key, std::string_view value, std::string_view token) {
            // Monsters and areas go to separate lists, each in the order read. Entry ends have no
            // effect here, so one entry may name several monsters.
            if (key != "GUID" && key != "AREA-GUID") return;
            const auto guid = Guid::Parse(value);
            if (!guid)
                skipped("monster GUID", token);
            else if (key == "GUID")
                out.BattleMonsters.push_back(*guid);
            else
                out.areaGuids.push_back(*guid);
        },
        [] {});
}

// Piece `index` of `pieces` as a decimal integer; 0 (logged) when missing or not a number.
int intPiece(const std::vector<std::string_view>& pieces, std::size_t index, std::string_view what,
             std::string_view text) {
    if (index < pieces.size())
        if (const auto value = parseInt(pieces[index])) return *value;
    skipped(what, text);
    return 0;
}

std::vector<LayoutPoint> parseLayout(std::string_view part, std::size_t monsters) {
    // Monsters beyond the last entry keep the point (0, 0), and entries beyond the last monster
    // are dropped without a log line.
    std::vector<LayoutPoint> layout(monsters);
    const auto entries = split(part, ";");
    for (std::size_t i = 0; i < monsters && i < entries.size(); ++i) {
        // "POS:10:20" splits into "POS", "10" and "20". Piece 0 is passed over in every entry, so
        // x and y are pieces 1 and 2.
        const auto pieces = split(entries[i], " :");
        layout[i].x = intPiece(pieces, 1, "layout x", entries[i]);
        layout[i].y = intPiece(pieces, 2, "layout y", entries[i]);
    }
    return layout;
}

BattleBgSettings parseBackground(std::string_view part) {
    BattleBgSettings bg;
    const auto pieces = split(part, " :");
    // Piece 1 is the GUID and pieces 2 and 3 are the centre. A bad GUID leaves bgRom empty, but
    // the centre is still read.
    if (pieces.size() > 1) bg.bgRom = Guid::Parse(pieces[1]);
    if (!bg.bgRom) skipped("background GUID", part);
    bg.centerX = intPiece(pieces, 2, "background centre x", part);
    bg.centerY = intPiece(pieces, 3, "background centre y", part);
    return bg;
}

} // namespace

BattleTestArguments TestPlayArguments::parseBattleTest(std::string_view argument) {
    BattleTestArguments out;
    // The head is the 11 characters of "/BattleTest" and one blank, so an argument of 12
    // characters or fewer has no set-up after it.
    if (argument.size() <= BATTLE_TEST_HEAD) {
        startMapInstead("names no battle map");
        out.toStartMap = true;
        return out;
    }
    std::string text(argument);
    std::erase(text, '"');
    // Quotes alone past the head leave nothing to set up.
    const std::string_view rest = std::string_view(text).substr(std::min(text.size(), BATTLE_TEST_HEAD));
    // parts[0] exists even when rest is empty; it then fails as a GUID and leads to the start map.
    const auto parts = split(rest, ",");

    const auto map = Guid::Parse(parts[0]);
    if (!map) {
        // Without its map a battle test has no battle settings to draw from.
        startMapInstead("names no battle map GUID (\"" + std::string(parts[0]) + "\")");
        out.toStartMap = true;
        return out;
    }
    out.mapGuid = *map;
    if (parts.size() > 1) out.party = parseParty(parts[1]);
    if (parts.size() > 2) parseMonsters(parts[2], out);

    // Map, party and monsters are fixed by position, while these two are known by their prefix and
    // may come in either order from the fourth part on. If one is repeated, the last wins.
    std::optional<std::string_view> layoutPart, bgPart;
    for (std::size_t i = 3; i < parts.size(); ++i) {
        if (parts[i].starts_with("POS:"))
            layoutPart = parts[i];
        else if (parts[i].starts_with("BG:"))
            bgPart = parts[i];
        else
            skipped("battle test part", parts[i]);
    }
    if (layoutPart) out.layout = parseLayout(*layoutPart, out.BattleMonsters.size());
    if (bgPart) out.battleBg = parseBackground(*bgPart);
    return out;
}

std::vector<TestPlayStep> TestPlayArguments::parse(const std::vector<std::string>& arguments) {
    std::vector<TestPlayStep> steps;
    for (const std::string& argument : arguments) {
        // No prefix begins another, so the order of these tests doesn't matter. Text after a skip
        // prefix is ignored, and a repeated argument adds a repeated step.
        if (argument.starts_with(SKIP_LOGO))
            steps.push_back({TestPlayStep::Kind::SkipLogo, std::nullopt});
        else if (argument.starts_with(SKIP_TITLE))
            steps.push_back({TestPlayStep::Kind::SkipTitle, std::nullopt});
        else if (argument.starts_with(BATTLE_TEST))
            steps.push_back({TestPlayStep::Kind::BattleTest, parseBattleTest(argument)});
    }
    return steps;
}

std::vector<TestPlayStep> TestPlayArguments::parse(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    // A null argv gives no steps, and null entries are passed over because a std::string can't be
    // built from a null pointer.
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i]) arguments.emplace_back(argv[i]);
    return parse(arguments);
}

} // namespace Morva::Engine
