/*
 * Builds a catalog and then a game state from loop counters and constants, so that repeated runs
 * set the same values. Ids are computed by fixedGuid instead of being stored, which lets the
 * settings name heroes before those are added and lets fullState name records without a lookup.
 * Call fillSlotDatabase first: fullState initialises its state from the catalog and then renames,
 * equips with items and levels up heroes by those same ids.
 */
#pragma once
// A small database with fixed GUIDs and a saved state that uses all of it, shared by the save
// slots' fuzz target, its seed writer and the save benchmark: game settings with a start party
// of four, 99 items, skills and a weapon. fullState() sets every switch, variable and string
// variable, fills 99 item stacks and the start settings.
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <memory>
#include <string>

namespace Morva::Sample {

// Byte 0 holds the kind and the remaining bytes hold n, so two ids are equal only if both
// arguments are: kind 2 with n 5 gives 2, 5, 5 and so on.
inline Common::Guid fixedGuid(std::uint8_t kind, std::uint8_t n) {
    Common::Guid g;
    g.bytes.fill(n);
    g.bytes[0] = kind;
    return g;
}

// Heroes are kind 1, items 2, skills 3, the map 4.
inline void fillSlotDatabase(Common::Catalog& catalog) {
    using namespace Common::Rom;
    auto settings = std::make_unique<GameSettings>();
    settings->guId = fixedGuid(0, 1);
    for (std::uint8_t i = 0; i < 4; ++i)
        settings->party.push_back(fixedGuid(1, i));
    settings->money = 500;
    settings->startMap = fixedGuid(4, 0);
    settings->startX = 3;
    settings->startY = 5;
    catalog.addItem(std::move(settings), Common::Catalog::ALWAYS);
    for (std::uint8_t i = 0; i < 8; ++i) {
        auto s = std::make_unique<Skill>();
        s->guId = fixedGuid(3, i);
        s->name = "skill " + std::to_string(i);
        catalog.addItem(std::move(s), Common::Catalog::ALWAYS);
    }
    for (std::uint8_t i = 0; i < 99; ++i) {
        auto item = std::make_unique<Item>();
        item->guId = fixedGuid(2, i);
        item->name = "item " + std::to_string(i);
        // Item 0 is the weapon and items 1 to 3 are armour with defence 3, 6 and 9; the others
        // keep the default type.
        if (i == 0) {
            item->type = ItemType::WEAPON;
            item->equipable = std::make_unique<Item::Equipable>();
            item->weapon = std::make_unique<Item::Weapon>();
            item->weapon->attack = 20;
        } else if (i < 4) {
            item->type = ItemType::ARMOR;
            item->equipable = std::make_unique<Item::Equipable>();
            item->equipable->defense = i * 3;
        }
        catalog.addItem(std::move(item), Common::Catalog::ALWAYS);
    }
    for (std::uint8_t i = 0; i < 4; ++i) {
        auto h = std::make_unique<Hero>();
        h->guId = fixedGuid(1, i);
        h->name = "hero " + std::to_string(i);
        h->level = 1 + i * 10;
        h->levelGrowthRate = i;
        // Skills are learnt at levels 1, 5, 9 and so on up to 29. Hero 0 at level 1 reaches just
        // the first, hero 3 at level 31 reaches all eight.
        for (std::uint8_t s = 0; s < 8; ++s)
            h->skillLearnLevelsList.emplace_back(fixedGuid(3, s), 1 + s * 4);
        h->equipments.weapon = fixedGuid(2, 0);
        // The remainder keeps the index within the armour, items 1 to 3, so hero 3 wears the same
        // item as hero 0.
        h->equipments.body = fixedGuid(2, static_cast<std::uint8_t>(1 + i % 3));
        catalog.addItem(std::move(h), Common::Catalog::ALWAYS);
    }
}

inline std::unique_ptr<Common::GameData::GameDataManager> fullState(Common::Catalog& catalog) {
    using namespace Common::GameData;
    auto state = std::make_unique<GameDataManager>();
    state->inititalize(catalog);
    Party& party = *state->party;
    // Stack sizes run from 1 to 50 and then from 1 to 49.
    for (std::uint8_t i = 0; i < 99; ++i)
        party.AddItem(fixedGuid(2, i), 1 + i % 50);
    party.setHeroName(fixedGuid(1, 0), "Renamed");
    // Kinds 5, 6 and 7 have no records in the catalog; they only fill id fields of the state.
    party.AddChangedGraphic(fixedGuid(1, 1), fixedGuid(5, 1), fixedGuid(5, 2));
    // Needs a party of at least two.
    party.members[1]->AddExp(10000, catalog);

    SystemData& system = *state->system;
    for (int i = 0; i < SystemData::MAX_SWITCH; ++i)
        system.SetSwitch(i, i % 3 != 0);
    // Gives both signs: variables 0 to 5 are negative (the last is -405) and variable 6 is 7514.
    for (int i = 0; i < SystemData::MAX_VARIABLE; ++i)
        system.SetVariable(i, i * 7919 - 40000);
    for (int i = 0; i < SystemData::MAX_STRING_VARIABLE; ++i)
        system.StrVariables[static_cast<std::size_t>(i)] = "string variable " + std::to_string(i);
    // Each local slot gets an owner id of kind 6. The cast keeps the low byte, so owners repeat
    // after 256 slots while the slot number still differs.
    for (int i = 0; i < SystemData::MAX_LOCAL_VARIABLE; ++i) {
        system.SetSwitch(SystemData::LOCAL_BASE + i, true, fixedGuid(6, static_cast<std::uint8_t>(i)));
        system.SetVariable(SystemData::LOCAL_BASE + i, i, fixedGuid(6, static_cast<std::uint8_t>(i)));
    }
    system.update(12345.5);

    StartSettings& start = *state->start;
    start.height = 2;
    start.dir = 1;
    start.events.emplace();
    for (std::uint8_t i = 0; i < 6; ++i) {
        Event e;
        e.guId = fixedGuid(6, i);
        e.motion = "wait";
        e.x = i;
        e.scriptRunning = i % 2 == 0;
        e.scriptStack = {1, 2, i};
        e.scriptCur = 3;
        start.events->push_back(e);
    }
    start.camera.emplace();
    start.camera->dist = 10;
    start.sprites.emplace();
    Sprite picture;
    picture.guid = fixedGuid(7, 1);
    picture.color = {255, 128, 0, 255};
    start.sprites->push_back(picture);
    Followers::Entry follower;
    follower.partyIndex = 1;
    start.followers.list.push_back(follower);
    start.gameOverSettings.gameOverType = GameOverSettings::GameOverType::RIVIVAL;
    return state;
}

} // namespace Morva::Sample
