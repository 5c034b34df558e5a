#pragma once
// What the demo game holds: its resources (each with its generated file), its database records,
// grouped by the database file they are written to, and the ids that tie them together.
#include "data/Guid.h"
#include "data/RomItem.h"
#include "demo/DemoPack.h"

#include <memory>
#include <string>
#include <vector>

namespace Morva::Demo {

// The demo's fixed GUIDs, so that every build writes the same files.
Common::Guid demoId(int n);

// Ids of the records other records name (the resources and records tables use them).
namespace Ids {
enum : int {
    SETTINGS = 1,
    HERO = 10,
    HERO_SHEET,
    HERO_FACE,
    GUIDE_SHEET,
    CHEST_SHEET,
    CHEST_OPEN_SHEET,
    DOOR_SHEET,
    HERO_MODEL, // the rigged hero as a character graphic, its motions in "motion/"
    CMD_ATTACK = 20,
    CMD_SKILL,
    CMD_ITEM,
    CMD_GUARD,
    CMD_ESCAPE,
    ITEM_HERB = 30,
    ITEM_SWORD,
    ITEM_VEST,
    ITEM_KEY,
    SKILL_SPARK = 40,
    MONSTER_SLIME = 50,
    MONSTER_HORNET,
    MONSTER_SLIME_IMAGE,
    MONSTER_HORNET_IMAGE,
    EFFECT_BURST = 60,
    EFFECT_BURST_SHEET,
    EFFECT_HIT,
    EFFECT_HIT_SHEET,
    EFFECT_HIT_SOUND,
    EFFECT_POISON,
    EFFECT_POISON_SHEET,
    EFFECT_POISON_SOUND,
    BGM_TITLE = 70,
    BGM_FIELD,
    BGM_BATTLE,
    WINDOW_MESSAGE = 80,
    WINDOW_MENU,
    WINDOW_CHOICES,
    WINDOW_SELECT,
    WINDOW_UNSELECTED,
    SPLASH_IMAGE = 85,
    // The eleven system sound effects.
    SE_BUY = 90,
    SE_CANCEL,
    SE_DECIDE,
    SE_ITEM,
    SE_SELECT,
    SE_SKILL,
    SE_LEVELUP,
    SE_ESCAPE,
    SE_DEFEAT,
    SE_TEXT_INPUT,
    SE_TEXT_DELETE,
    HERO_MIRA = 110, // the two heroes who walk behind the first
    HERO_MIRA_SHEET,
    HERO_TOBIN,
    HERO_TOBIN_SHEET,
    CHIP_FIRST = 120, // the terrain chips follow in a row
    OBJECT_HOUSE = 140,
    OBJECT_PLATFORM,
    OBJECT_TREE,
    OBJECT_SIGN,     // a billboard: it turns to the camera
    OBJECT_FOUNTAIN, // its definition file scrolls the water and steps the lamp
    SKY_DOME = 150,
    MAP_START = 200,
    MAP_CELLAR,
    MAP_MEADOW,
    EVENT_FIRST = 300, // events and their scripts
};
} // namespace Ids

using RecordList = std::vector<std::unique_ptr<Common::Rom::RomItem>>;

// A database file and the records written into it, in order.
struct DatabaseFile {
    std::string path;
    RecordList records;
    // The resource files carry the list of resources whose files are missing (none here).
    bool missingList = false;
};

struct DemoDatabase {
    DatabaseFile settings{"gamesettings.lmr", {}};
    DatabaseFile heroes{"hero.lmr", {}};
    DatabaseFile items{"item.lmr", {}};
    DatabaseFile skills{"skill.lmr", {}};
    DatabaseFile monsters{"monster.lmr", {}};
    DatabaseFile effects{"effect.lmr", {}};
    DatabaseFile resources{"resourceitem.lmr", {}, true};
    // The common system resources the game's settings name.
    DatabaseFile systemResources{"samples/common/resourceitem.lmr", {}, true};
    std::vector<DatabaseFile> maps;

    std::vector<DatabaseFile*> files();
};

// A new record of kind T with the demo id and the name, appended to the file; the file owns it.
template <class T> T& addRecord(DatabaseFile& file, int id, const std::string& name) {
    auto record = std::make_unique<T>();
    record->guId = demoId(id);
    record->name = name;
    T& ref = *record;
    file.records.push_back(std::move(record));
    return ref;
}

// Generates every resource file into the pack and adds the resource records. False when a file
// cannot be made or written.
bool buildResources(DemoPack& pack, DemoDatabase& db);
// The game settings, heroes and battle commands, items, the skill, monsters and the effects.
void buildRecords(DemoDatabase& db);
// Writes every database file of db into the pack.
bool writeDatabase(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
