/*
 * Turns a running game into text by appending to one string stream, so the order of the calls is
 * the order of the text. describeState writes the scene first and then adds what describeGameData
 * gives: the party, then the system data. describeGameData needs no running game, only the data
 * and a catalog to look names up in. The helpers keep nothing between calls. Switches that are
 * off, zero variables and empty strings are left out, so a line that appears or vanishes is itself
 * a change of state.
 */
#include "game/StateDump.h"

#include "battle/BattleSequenceManager.h"
#include "battle/BattleSimulator.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/StartSettings.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "ui/MenuController.h"
#include "ui/TitleScene.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>
#include <tuple>
#include <vector>

namespace Morva::Game {
namespace {

using Common::Catalog;
using Common::Guid;
using Common::GameData::GameDataManager;
using Common::GameData::Hero;
using Common::GameData::Party;
using Common::GameData::SystemData;
using Engine::GameMain;

// The name of an enum value from a table in the enum's order; the number when it is outside.
template <class E, std::size_t N> std::string enumName(E value, const char* const (&names)[N]) {
    // The signed 64-bit cast lets a negative value fail the first test instead of wrapping to a
    // huge index. With the four directions, 3 gives "right" and 4 gives "4".
    const auto index = static_cast<std::int64_t>(value);
    return index >= 0 && index < static_cast<std::int64_t>(N) ? names[index] : std::to_string(index);
}

// In these tables the position is the enum's value. A value added in the middle of an enum needs
// its name at the same place here, or the names after it shift by one.
const char* const kScenes[] = {"NONE", "LOGO", "TITLE", "MAP", "BATTLE_TEST"};
const char* const kTitleStates[] = {"FADEIN", "TITLE", "CONTINUE", "FADEOUT_FOR_CONTINUE", "FADEOUT_FOR_NEWGAME",
                                    "CONFIG"};
const char* const kMenuStates[] = {"closed",       "MAIN",          "ITEM",        "ITEMTARGET", "SKILL",
                                   "SKILLLIST",  "SKILLTARGET",   "EQUIP",       "EQUIPLIST",  "EQUIPITEMLIST",
                                   "STATUS",     "STATUSLIST",    "SAVE",        "SAVE_DIRECT", "ASKSAVE",
                                   "ASKSAVE_DIRECT", "LOAD",      "EXIT",        "CONFIG"};
const char* const kDirections[] = {"up", "down", "left", "right"};
// Sized by the slot count rather than by its entries: if EQUIPMENT_SLOTS grows, names must be
// added, because the extra elements would be null pointers and must not reach the stream.
const char* const kSlots[Hero::EQUIPMENT_SLOTS] = {"weapon", "shield", "head", "body", "accessory 1",
                                                   "accessory 2"};

// An event's name with its GUID (two events of a map may share a name).
std::string eventName(const Catalog& catalog, const Guid& guid) {
    // The catalog may have no record for the GUID, or one without a name; the GUID in braces then
    // stands alone.
    const Common::Rom::RomItem* record = catalog.getItemFromGuid(guid);
    const std::string name = record && !record->name.empty() ? "\"" + record->name + "\" " : std::string();
    return name + "{" + guid.ToString() + "}";
}

// The flags are a bit set, so several can hold at once: poison with sleep gives "poison, sleep".
// The order is the table's, and a flag needs an entry there to be shown.
std::string ailments(Hero::StatusAilments flags) {
    static const std::pair<Hero::StatusAilments, const char*> kNames[] = {
        {Hero::StatusAilments::POISON, "poison"},           {Hero::StatusAilments::SLEEP, "sleep"},
        {Hero::StatusAilments::PARALYSIS, "paralysis"},     {Hero::StatusAilments::CONFUSION, "confusion"},
        {Hero::StatusAilments::FASCINATION, "fascination"}, {Hero::StatusAilments::DOWN, "down"}};
    std::string text;
    for (const auto& [flag, name] : kNames)
        if ((flags & flag) != Hero::StatusAilments::NONE) text += (text.empty() ? "" : ", ") + std::string(name);
    return text.empty() ? "none" : text;
}

// The scene's number and the scene object are tested together before a part is described, since
// either can be set without the other.
void describeScene(std::ostream& out, const GameMain& game) {
    out << "scene: " << enumName(game.getScenes(), kScenes) << "\n";
    if (game.getScenes() == GameMain::Scenes::TITLE && game.titleScene)
        out << "title: " << enumName(game.titleScene->state, kTitleStates) << "\n";
    const Engine::MapScene* field = game.mapScene.get();
    // Everything below reads the map scene, so any other scene ends here.
    if (game.getScenes() != GameMain::Scenes::MAP || !field) return;
    // The menu's state is a static of the controller, not a part of this map scene.
    out << "menu: " << enumName(Engine::MenuController::state, kMenuStates) << "\n";
    const Engine::GameSituation::Field situation = field->situation();
    if (situation.messageOpen) out << "window: message\n";
    if (situation.choicesOpen) out << "window: choices\n";
    // The line is built in pieces: the battle flag can be set while there is no sequence manager,
    // and then the state in brackets is left out.
    if (field->isBattle) {
        out << "battle: in progress";
        if (field->battleSequenceManager)
            out << " (" << Engine::BattleSimulator::stateName(field->battleSequenceManager->GetBattleState()) << ")";
        out << "\n";
    }
    if (field->isGameOver) out << "game over: yes\n";
    if (field->map)
        out << "map: " << field->map->name << " {" << field->map->guId.ToString() << "}\n";
    else
        out << "map: none\n";
    // The cell comes from x and z, rounded down with floor because a plain cast rounds toward
    // zero: -0.5 belongs to cell -1, but the cast alone would give 0.
    if (const Engine::MapCharacter* hero = field->hero)
        out << "hero cell: " << static_cast<int>(std::floor(hero->x)) << ", "
            << static_cast<int>(std::floor(hero->z)) << " facing " << enumName(hero->getDirection(), kDirections)
            << "\n";
}

// Entries of the member list are used without a null test, so each must be a real hero; the hero's
// record and the item in a slot may be null.
void describeParty(std::ostream& out, const Party& party) {
    out << "party: " << party.members.size() << " members, " << party.others.size() << " in reserve\n";
    int index = 0;
    for (const auto& hero : party.members) {
        // The name is asked of the party by the record's GUID, so a member without a record gets a
        // fixed text instead.
        const std::string name = hero->rom ? party.getHeroName(hero->rom->guId) : std::string("(no record)");
        out << "member " << ++index << ": " << name << "\n";
        out << "  level " << hero->level << ", exp " << hero->exp << "\n";
        out << "  hp " << hero->hitpoint << "/" << hero->maxHitpoint << ", mp " << hero->magicpoint << "/"
            << hero->maxMagicpoint << "\n";
        out << "  power " << hero->power << ", vitality " << hero->vitality << ", magic " << hero->magic
            << ", speed " << hero->speed << "\n";
        out << "  ailments: " << ailments(hero->statusAilments) << "\n";
        // Remembers whether a slot was written, so that "none" comes once after the loop and not
        // for each empty slot.
        bool equipped = false;
        for (int slot = 0; slot < Hero::EQUIPMENT_SLOTS; ++slot)
            if (const Common::Rom::Item* item = hero->equipments[slot]) {
                out << "  " << kSlots[slot] << ": " << item->name << "\n";
                equipped = true;
            }
        if (!equipped) out << "  equipment: none\n";
    }
    bool items = false;
    // A stack without an item is skipped and does not count as one, so a list of nothing but such
    // stacks still gives "items: none".
    for (const Party::ItemStack& stack : party.items)
        if (stack.item) {
            out << "item: " << stack.item->name << " x" << stack.num << "\n";
            items = true;
        }
    if (!items) out << "items: none\n";
    out << "money: " << party.money << "\n";
}

// A name from a settings table, in quotes after the number; nothing when it has none.
template <class Names> std::string named(const Names* names, int index) {
    // The result starts with a space so that it can follow the number directly: switch 5 gives
    // `switch 5 "Door": on` with a name and `switch 5: on` without one.
    if (!names) return {};
    const std::string* name = (*names)[static_cast<std::size_t>(index)];
    return name && !name->empty() ? " \"" + *name + "\"" : std::string();
}

void describeSystem(std::ostream& out, const SystemData& system, Catalog& catalog) {
    // May be null: the values are still written then, just without their names.
    const Common::Rom::GameSettings* settings = catalog.getGameSettings();
    for (int i = 0; i < SystemData::MAX_SWITCH; ++i)
        if (system.Switches[i])
            out << "switch " << i << named(settings ? &settings->switchNames : nullptr, i) << ": on\n";
    for (int i = 0; i < SystemData::MAX_VARIABLE; ++i)
        if (system.Variables[i] != 0)
            out << "variable " << i << named(settings ? &settings->variableNames : nullptr, i) << ": "
                << system.Variables[i] << "\n";
    // A save slot keeps every string variable, those never set as empty ones: only a text counts.
    for (int i = 0; i < SystemData::MAX_STRING_VARIABLE; ++i)
        if (system.StrVariables[i] && !system.StrVariables[i]->empty())
            out << "string " << i << named(settings ? &settings->strVariableNames : nullptr, i) << ": \""
                << *system.StrVariables[i] << "\"\n";

    // The events' own switches and variables, by event and index, in a fixed order.
    struct Local {
        std::string event;
        bool isSwitch;
        int index;
        std::int32_t value;
        // The two isSwitch operands are swapped between the sides on purpose: this puts true
        // before false, so an event's switches come before its variables. The event's text decides
        // first and the index last.
        bool operator<(const Local& o) const {
            return std::tie(event, o.isSwitch, index) < std::tie(o.event, isSwitch, o.index);
        }
    };
    // Rows are gathered and sorted before writing, so the text does not depend on the order in
    // which the system data's containers are walked.
    std::vector<Local> local;
    // The stored index is offset by LOCAL_BASE; taking it off gives the event's own number, so
    // LOCAL_BASE + 2 is written as 2. The value 1 only fills the field, as a switch is written as
    // "on".
    for (const auto& [key, on] : system.LocalSwitches)
        if (on) local.push_back({eventName(catalog, key.first), true, key.second - SystemData::LOCAL_BASE, 1});
    for (const auto& [key, value] : system.LocalVariables)
        if (value != 0)
            local.push_back({eventName(catalog, key.first), false, key.second - SystemData::LOCAL_BASE, value});
    std::sort(local.begin(), local.end());
    for (const Local& l : local) {
        out << "event " << l.event << (l.isSwitch ? " switch " : " variable ") << l.index << ": ";
        if (l.isSwitch)
            out << "on\n";
        else
            out << l.value << "\n";
    }

    // Play time counted at 60 frames a second: 2.5 gives 150. Rounding keeps a sum that lands just
    // below a whole frame from losing it, and a time that is not finite becomes 0 because llround
    // has no defined result for it.
    const std::int64_t frames = std::isfinite(system.playTime) ? std::llround(system.playTime * 60.0) : 0;
    out << "play time: " << system.GetPlayTime() << " (" << frames << " frames)\n";
}

} // namespace

// Either part may be missing; with neither the result is an empty string.
std::string describeGameData(const GameDataManager& data, Catalog& catalog) {
    std::ostringstream out;
    if (data.party) describeParty(out, *data.party);
    if (data.system) describeSystem(out, *data.system, catalog);
    return out.str();
}

std::string describeState(const GameMain& game) {
    std::ostringstream out;
    describeScene(out, game);
    // describeGameData takes both by reference, so both must exist. The scene lines already
    // written are kept.
    if (!game.data || !game.catalog) {
        out << "game state: none\n";
        return out.str();
    }
    out << describeGameData(*game.data, *game.catalog);
    return out.str();
}

} // namespace Morva::Game
