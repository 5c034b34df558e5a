#include "demo/DemoEvents.h"
#include "demo/DemoScript.h"

#include "data/GameSettings.h"
#include "data/rom/Event.h"
#include "data/rom/Map.h"
#include "data/rom/Script.h"

#include <cstdio>
#include <string>

namespace Morva::Demo {

// The lines after an opener go one level deeper, ELSE and BRANCH a level up; the shop, inn and
// boss commands open no level (their blocks are found by their ELSE or ENDIF at their own
// level), so a closer never goes above the top.
std::unique_ptr<Common::Rom::Script> makeScript(int id, const std::string& name, Common::Rom::Script::Trigger trigger,
                                                const std::vector<Line>& lines) {
    auto script = std::make_unique<Common::Rom::Script>();
    script->guId = demoId(id);
    script->name = name;
    script->trigger = trigger;
    std::int32_t depth = 0;
    for (const Line& line : lines) {
        const bool closes = Common::Rom::ScriptCommands::CommandValues::isScopeEndedType(line.type, true);
        if (closes && depth > 0) --depth;
        auto command = script->commands.add(line.type, depth);
        for (const Arg& arg : line.args) {
            switch (arg.kind) {
            case Arg::Kind::INT:
                command.pushAttr(arg.number);
                break;
            case Arg::Kind::TEXT:
                command.pushAttr(std::string_view(arg.text));
                break;
            case Arg::Kind::ID:
                command.pushAttr(demoId(arg.number));
                break;
            case Arg::Kind::NONE:
                command.pushAttr(Common::Guid{});
                break;
            }
        }
        // Openers, ELSE and BRANCH deepen the lines after them.
        if (Common::Rom::ScriptCommands::CommandValues::isScopedType(line.type, true)) ++depth;
    }
    return script;
}

Common::Rom::Event::Condition switchOnCondition(std::int32_t index) {
    Common::Rom::Event::Condition condition;
    condition.type = Common::Rom::Event::Condition::Type::COND_TYPE_SWITCH;
    condition.index = index;
    condition.option = 0;
    return condition;
}

namespace {

namespace Rom = Common::Rom;
using Rom::Event;
using Rom::Script;
using FuncType = Script::Command::FuncType;
using Trigger = Script::Trigger;

// ---- Scripts ----

// Window alignment of the demo's messages (the bottom of the screen).
constexpr std::int32_t kMessageBottom = 2;
// Game-wide switches the demo uses.
constexpr std::int32_t kSwitchChestOpened = 0;
constexpr std::int32_t kSwitchTalkedToGuide = 1;
constexpr std::int32_t kSwitchStorySeen = 2;
// Game-wide variables the demo uses.
constexpr std::int32_t kVariableRipples = 0;

Line message(std::string s) {
    return {FuncType::MESSAGE, {text(std::move(s)), num(kMessageBottom)}};
}

// The guide's second option rolls the credits over the splash picture, and the game goes back to
// the title after them (EXIT kind 0), as at the end of a game.
const std::vector<Line> kGuideTalk = {
    message("Welcome to the lake, traveller."),
    {FuncType::CHOICES,
     {num(3), text("Tell me about this place"), text("Who made this place?"), text("Goodbye")}},
    message("A chest waits by the water, and the door in the north\nleads down to the cellar."),
    {FuncType::SWITCH, {num(kSwitchTalkedToGuide), num(0)}},
    {FuncType::BRANCH, {num(1)}},
    // Credits (mode 1) over a picture (background 1).
    {FuncType::TELOP,
     {text("Morva Demo\n\nMaps, people and music\nmade by the demo builder\n\nThank you for playing"), num(1),
      ref(Ids::SPLASH_IMAGE), num(1)}},
    {FuncType::EXIT, {num(0)}},
    {FuncType::BRANCH, {num(2)}},
    message("Safe travels."),
    {FuncType::ENDIF, {}},
};

const std::vector<Line> kChestClosedTalk = {
    {FuncType::PLAYSE, {ref(Ids::SE_ITEM)}},
    message("You open the chest. Inside lie the Cellar key\nand two herbs!"),
    // Item: the key, a constant 1, added; then two herbs, the journey's first.
    {FuncType::ITEM, {ref(Ids::ITEM_KEY), num(0), num(1), num(1)}},
    {FuncType::ITEM, {ref(Ids::ITEM_HERB), num(0), num(2), num(1)}},
    {FuncType::SWITCH, {num(kSwitchChestOpened), num(0)}},
};

// Third-person camera shots: vertical and horizontal angle (each x 1000) at the game's field of
// view and distance, over 800 ms, turning the shorter way (rule 0). The lakeside's view looks
// down at 48 degrees facing north; the trick turns it a quarter round and lower.
Line cameraShot(std::int32_t xangle, std::int32_t yangle) {
    return {FuncType::CAMERA,
            {num(0), num(xangle * 1000), num(yangle * 1000), num(3500), num(70000), num(800), num(0)}};
}

// The traveller shows a trick: a step aside and back, the camera turning round, the ground
// shaking, a flash, a picture that fades in, grows and fades out, and a burst on the traveller.
const std::vector<Line> kTravellerTalk = {
    message("The rain keeps me here a while longer.\nShall I show you a trick?"),
    // Walk: left one step and back (steps, fixed direction, abort on fail, pass through).
    {FuncType::WALK, {num(2), num(1), num(0), num(1), num(0)}},
    {FuncType::WALK, {num(3), num(1), num(0), num(1), num(0)}},
    {FuncType::ROTATE, {num(5)}}, // toward the hero
    cameraShot(-30, 90),
    // Shake (time, strength, wait) and flash (time).
    {FuncType::SCREEN_SHAKE, {num(500), num(1), num(1)}},
    {FuncType::SCREEN_FLASH, {num(400)}},
    // Picture 1: the splash at half size at (480, 200), type 0, fading in; then it grows and
    // goes down a little over 30 frames, and fades out.
    {FuncType::SPPICTURE,
     {num(1), ref(Ids::SPLASH_IMAGE), num(50), num(static_cast<std::int32_t>(0xFFFFFFFFu)), num(1), num(480),
      num(200), num(0), num(1)}},
    {FuncType::SPMOVE,
     {num(1), num(80), num(30), num(0), num(static_cast<std::int32_t>(0xFFFFFFFFu)), num(1), num(480),
      num(220)}},
    {FuncType::SPHIDE, {num(1), num(1)}},
    // The burst on this event (target 0).
    {FuncType::EFFECT, {num(0), ref(Ids::EFFECT_BURST)}},
    cameraShot(-48, 0),
    message("Ta-da!"),
};

const std::vector<Line> kChestOpenTalk = {
    message("The chest is empty."),
};

// The door opens for whoever carries the key, then takes them to the cellar. A script that
// changes the map goes on on the map entered, and fades it in there.
const std::vector<Line> kDoorTouch = {
    {FuncType::IFITEM, {ref(Ids::ITEM_KEY), num(1), num(0)}},
    {FuncType::PLAYSE, {ref(Ids::SE_DECIDE)}},
    {FuncType::SCREEN_FADE, {num(300), num(1), num(1)}},
    {FuncType::PLMOVE, {ref(Ids::MAP_CELLAR), num(3), num(5), num(1)}},
    {FuncType::SCREEN_FADE, {num(300), num(0), num(1)}},
    {FuncType::ELSE, {}},
    message("The door is locked."),
    {FuncType::ENDIF, {}},
};

const std::vector<Line> kCellarDoorTouch = {
    {FuncType::SCREEN_FADE, {num(300), num(1), num(1)}},
    {FuncType::PLMOVE, {ref(Ids::MAP_START), num(15), num(2), num(2)}},
    {FuncType::SCREEN_FADE, {num(300), num(0), num(1)}},
};

// Scripts that run by themselves: a greeting when the lakeside is entered, a story, the lake's
// ripples in the background, and a common event that keeps time on every map.
const std::vector<Line> kWelcomeAuto = {
    {FuncType::WAIT, {num(1), num(0)}},
};

// Once the guide has told of the chest, the screen fades, the title music plays, Aldo and Mira
// talk it over, a caption names the chapter, and the map's music comes back.
Line dialogue(std::string s, int speaker) {
    // Text, window alignment, (unread), the left and right speaker's picture and its face type,
    // and who speaks (0 left).
    return {FuncType::DIALOGUE,
            {text(std::move(s)), num(kMessageBottom), num(0), ref(Ids::HERO_FACE), num(0),
             ref(Ids::HERO_FACE), num(1), num(speaker)}};
}
const std::vector<Line> kStoryAuto = {
    {FuncType::SCREEN_FADE, {num(500), num(1), num(1)}},
    {FuncType::PLAYBGM, {ref(Ids::BGM_TITLE)}},
    {FuncType::SCREEN_FADE, {num(500), num(0), num(1)}},
    dialogue("Aldo: A chest by the water, and a locked door...", 0),
    dialogue("Mira: Then the key must be in the chest. Let's look!", 1),
    // A caption on a half-transparent band (background 0).
    {FuncType::TELOP, {text("Chapter 1: The Cellar Key"), num(0), noRecord(), num(0)}},
    // No music record, the map-music flag set: the lakeside's music again.
    {FuncType::PLAYBGM, {noRecord(), num(100), num(100), num(1)}},
    {FuncType::SWITCH, {num(kSwitchStorySeen), num(0)}},
};

// The lake's ripples in the background: a loop that counts them in a variable, one a second.
const std::vector<Line> kRipplesParallel = {
    {FuncType::LOOP, {}},
    // Variable (destination kind 0) kVariableRipples, a constant 1 (source 0) added (operator 1).
    {FuncType::VARIABLE, {num(0), num(kVariableRipples), num(0), num(1), num(1)}},
    {FuncType::WAIT, {num(60), num(0)}},
    {FuncType::ENDLOOP, {}},
};
const std::vector<Line> kClockParallel = {
    {FuncType::WAIT, {num(120), num(0)}},
};


// ---- Events: one row per page ----

struct PageRow {
    const char* name;
    // The page's graphic; kNoGraphic for none.
    int graphic;
    Trigger trigger;
    const std::vector<Line>* lines;
    // A game-wide switch that must be on for the page, or -1.
    std::int32_t switchOn = -1;
    Event::Priority priority = Event::Priority::EQUAL;
    const char* motion = "";
};

struct EventRow {
    int id;
    const char* name;
    std::vector<PageRow> pages;
};

constexpr int kNoGraphic = -1;

const EventRow kStartEvents[] = {
    {Ids::EVENT_FIRST, "Guide", {{"talk", Ids::GUIDE_SHEET, Trigger::TALK, &kGuideTalk}}},
    {Ids::EVENT_FIRST + 10,
     "Chest",
     {{"closed", Ids::CHEST_SHEET, Trigger::TALK, &kChestClosedTalk},
      {"opened", Ids::CHEST_OPEN_SHEET, Trigger::TALK, &kChestOpenTalk, kSwitchChestOpened}}},
    {Ids::EVENT_FIRST + 20, "North door", {{"door", Ids::DOOR_SHEET, Trigger::HIT, &kDoorTouch}}},
    // A traveller shown by the rigged model, breathing in its "idle" motion.
    {Ids::EVENT_FIRST + 40,
     "Traveller",
     {{"rest", Ids::HERO_MODEL, Trigger::TALK, &kTravellerTalk, -1, Event::Priority::EQUAL, "idle"}}},
    // Greets the lakeside's visitor; once the guide has told of the chest its second page plays the
    // story, and its third keeps it from playing again.
    {Ids::EVENT_FIRST + 50,
     "Welcome",
     {{"greet", kNoGraphic, Trigger::AUTO, &kWelcomeAuto},
      {"story", kNoGraphic, Trigger::AUTO, &kStoryAuto, kSwitchTalkedToGuide},
      {"told", kNoGraphic, Trigger::AUTO, &kWelcomeAuto, kSwitchStorySeen}}},
    {Ids::EVENT_FIRST + 60, "Ripples", {{"ripple", kNoGraphic, Trigger::PARALLEL, &kRipplesParallel}}},
};
const EventRow kCommonEvent = {
    Ids::EVENT_FIRST + 70, "Clock", {{"tick", kNoGraphic, Trigger::PARALLEL, &kClockParallel}}};
const EventRow kCellarEvents[] = {
    {Ids::EVENT_FIRST + 30, "Cellar stairs", {{"door", Ids::DOOR_SHEET, Trigger::HIT, &kCellarDoorTouch}}},
};

// Adds the event and the scripts of its pages (each script right after its event, as the map
// files hold them) and returns the event.
Event* addEvent(RecordList& records, const EventRow& row) {
    auto event = std::make_unique<Event>();
    event->guId = demoId(row.id);
    event->name = row.name;
    Event* placed = event.get();
    records.push_back(std::move(event));
    int scriptId = row.id + 1;
    for (const PageRow& page : row.pages) {
        Event::Sheet sheet;
        sheet.name = page.name;
        sheet.graphic = page.graphic == kNoGraphic ? Common::Guid{} : demoId(page.graphic);
        sheet.direction = 1;
        sheet.priority = page.priority;
        sheet.fixDirection = page.graphic != Ids::GUIDE_SHEET;
        sheet.graphicMotion = page.motion;
        if (page.switchOn >= 0) sheet.condList.push_back(switchOnCondition(page.switchOn));
        auto script =
            makeScript(scriptId++, std::string(row.name) + " " + page.name, page.trigger, *page.lines);
        sheet.script = script->guId;
        placed->sheetList.push_back(std::move(sheet));
        records.push_back(std::move(script));
    }
    return placed;
}

// ---- The ground ----

constexpr int kGrass = Ids::CHIP_FIRST + 0, kDirt = Ids::CHIP_FIRST + 1, kWater = Ids::CHIP_FIRST + 2,
              kStone = Ids::CHIP_FIRST + 3, kStairs = Ids::CHIP_FIRST + 4, kWall = Ids::CHIP_FIRST + 5,
              kSand = Ids::CHIP_FIRST + 6, kRamp = Ids::CHIP_FIRST + 7, kMarsh = Ids::CHIP_FIRST + 8,
              kSea = Ids::CHIP_FIRST + 9;
constexpr std::int32_t kAutoStair = Rom::Map::ILLEGAL_STAIR_STAT;
constexpr std::int32_t kOutsideRepeat = 1, kOutsideChip = 2;

// A hill in the west meadow: a plateau one step up, climbed by straight stairs, a ramp, outer
// corner (ridge) and inner corner (valley) stairs; the load picks the states left to it.
void addHill(MapPlan& map, std::vector<int>& heights) {
    auto at = [&](int x, int z) -> int& { return heights[static_cast<std::size_t>(z * map.width + x)]; };
    for (int z = 16; z <= 22; ++z)
        for (int x = 3; x <= 9; ++x)
            at(x, z) = 1;
    for (int z = 18; z <= 20; ++z)
        for (int x = 5; x <= 7; ++x)
            at(x, z) = 2;
    at(8, 18) = 2;
    map.stairs.insert(map.stairs.end(), {
                                            {4, 19, kRamp, kAutoStair}, // rises toward +x
                                            {4, 18, kStairs, 2},
                                            {4, 20, kStairs, 2},
                                            {5, 17, kStairs, 0},
                                            {6, 17, kStairs, kAutoStair}, // rises toward +z
                                            {7, 17, kStairs, 0},
                                            {8, 17, kStairs, 0},
                                            {4, 17, kStairs, 4}, // outer corner, high at +x +z
                                            {9, 17, kStairs, 7}, // outer corner, high at -x +z
                                            {8, 19, kStairs, 9}, // inner corner, rising to -x and -z
                                            {9, 18, kRamp, 3},
                                            {8, 20, kStairs, 3},
                                            {5, 21, kStairs, 1},
                                            {6, 21, kRamp, 1},
                                            {7, 21, kStairs, 1},
                                            {8, 21, kStairs, 5}, // outer corner, high at -x -z
                                        });
}

// The start map: a meadow rising to a stone terrace in the north (reached by stairs), a lake in
// the south-east with a sand shore, and a dirt path between them.
MapPlan startMap(RecordList& records) {
    MapPlan map;
    map.id = Ids::MAP_START;
    map.name = "Lakeside";
    map.width = map.depth = 32;
    map.bgm = Ids::BGM_FIELD;
    map.encounters = {{Ids::MONSTER_SLIME, Ids::MONSTER_HORNET}, 30};
    map.outside = kOutsideChip;
    map.bgChip = kSea;
    for (int z = 0; z < map.depth; ++z)
        for (int x = 0; x < map.width; ++x) {
            int chip = kGrass, height = 1;
            const int lx = x - 22, lz = z - 22;
            const int lake = lx * lx + lz * lz;
            if (z < 6) {
                chip = kStone;
                height = 2;
            } else if (z == 6 && x >= 14 && x <= 16) {
                // Stairs at the meadow's level rising north onto the terrace, a level higher.
                chip = kStone;
                height = 1;
                map.stairs.push_back({x, z, kStairs, 1});
            } else if (z == 6) {
                chip = kWall;
                height = 2;
            } else if (lake < 36) {
                chip = kWater;
                height = 0;
            } else if (lake < 56) {
                chip = kSand;
            } else if (x == 15 || (z == 14 && x < 15)) {
                chip = kDirt;
            } else if (x >= 2 && x <= 3 && z >= 24 && z <= 25) {
                chip = kStone; // a rock two steps high: a cliff
                height = 3;
            } else if (x >= 10 && x <= 12 && z >= 24 && z <= 26) {
                chip = kMarsh; // poisonous ground
            } else if ((x + z) % 11 == 0 && x < 10) {
                height = 2; // low mounds in the west meadow
            }
            if (x == 0 || z == 0 || x == map.width - 1 || z == map.depth - 1) {
                chip = kWall;
                height = 4;
            }
            map.chips.push_back(chip);
            map.heights.push_back(height);
        }
    addHill(map, map.heights);
    // A house with a roofed footprint north of the lake, a deck to stand on in the west, trees, a
    // signboard by the path and a fountain near the start.
    map.objects = {{Ids::OBJECT_HOUSE, 25, 10, 0},  {Ids::OBJECT_PLATFORM, 9, 9, 0},
                   {Ids::OBJECT_TREE, 12, 8, 0},    {Ids::OBJECT_TREE, 5, 13, 1},
                   {Ids::OBJECT_TREE, 18, 11, 0},   {Ids::OBJECT_SIGN, 14, 13, 0},
                   {Ids::OBJECT_FOUNTAIN, 6, 10, 0}};
    // Rain under an overcast sky, with a grey fog in the distance.
    map.weather = static_cast<std::int32_t>(Rom::Map::EnvironmentEffectType::RAIN);
    map.sky = Ids::SKY_DOME;
    map.fog[0] = 0.62f;
    map.fog[1] = 0.66f;
    map.fog[2] = 0.72f;
    map.fog[3] = 1;
    map.events = {{addEvent(records, kStartEvents[0]), 12, 14}, {addEvent(records, kStartEvents[1]), 20, 15},
                  {addEvent(records, kStartEvents[2]), 15, 1},  {addEvent(records, kStartEvents[3]), 10, 12},
                  {addEvent(records, kStartEvents[4]), 1, 30},  {addEvent(records, kStartEvents[5]), 22, 22}};
    return map;
}

// The cellar: a small stone room, seen through the hero's eyes.
MapPlan cellarMap(RecordList& records) {
    MapPlan map;
    map.id = Ids::MAP_CELLAR;
    map.name = "Cellar";
    map.camera = Rom::Map::CameraControlMode::VIEW;
    map.width = map.depth = 8;
    map.bgm = Ids::BGM_FIELD;
    for (int z = 0; z < map.depth; ++z)
        for (int x = 0; x < map.width; ++x) {
            const bool edge = x == 0 || z == 0 || x == map.width - 1 || z == map.depth - 1;
            map.chips.push_back(edge ? kWall : kStone);
            map.heights.push_back(edge ? 3 : 1);
        }
    map.events = {{addEvent(records, kCellarEvents[0]), 3, 6}};
    return map;
}

// A small meadow that repeats beyond its edges: walking off one side comes back on the other.
MapPlan meadowMap() {
    MapPlan map;
    map.id = Ids::MAP_MEADOW;
    map.name = "Endless Meadow";
    map.width = map.depth = 12;
    map.bgm = Ids::BGM_FIELD;
    map.outside = kOutsideRepeat;
    for (int z = 0; z < map.depth; ++z)
        for (int x = 0; x < map.width; ++x) {
            const bool pond = x >= 7 && x <= 9 && z >= 2 && z <= 3;
            const bool mound = x >= 2 && x <= 3 && z >= 6 && z <= 8;
            map.chips.push_back(pond ? kWater : (x + z) % 5 == 0 ? kDirt : kGrass);
            map.heights.push_back(pond ? 0 : mound ? 2 : 1);
        }
    map.stairs = {{1, 7, kRamp, kAutoStair}, {4, 7, kStairs, kAutoStair}, {2, 9, kStairs, kAutoStair}};
    return map;
}

// ---- Writing the maps ----

// The map record of the plan: its grids, the chip and stair tables, the placed stairs and
// events, encounters and music. A cell's attribute is its chip's row in the chip table.
std::unique_ptr<Rom::Map> makeMap(const MapPlan& plan) {
    auto map = std::make_unique<Rom::Map>();
    map->guId = demoId(plan.id);
    map->name = plan.name;
    map->setSize(plan.width, plan.depth);
    for (std::int32_t z = 0; z < plan.depth; ++z)
        for (std::int32_t x = 0; x < plan.width; ++x) {
            const std::size_t cell = static_cast<std::size_t>(z) * plan.width + x;
            const int chip = plan.chips[cell];
            map->setTerrain(x, z, chip - Ids::CHIP_FIRST, plan.heights[cell]);
            map->chipList.set(chip - Ids::CHIP_FIRST, demoId(chip));
        }
    for (const PlacedStair& stair : plan.stairs) {
        map->stairList.set(stair.chip - Ids::CHIP_FIRST, demoId(stair.chip));
        Rom::Map::StairRef ref;
        ref.x = stair.x;
        ref.y = stair.z;
        ref.gfxId = stair.chip - Ids::CHIP_FIRST;
        ref.stat = stair.stat;
        map->addStair(ref);
    }
    for (const PlacedObject& placed : plan.objects) {
        auto ref = std::make_shared<Rom::Map::MapObjectRef>();
        ref->x = placed.x;
        ref->y = placed.z;
        ref->r = placed.r;
        ref->guId = demoId(placed.object);
        map->addMapObject(std::move(ref));
    }
    map->outsideType = static_cast<Rom::Map::OutsideType>(plan.outside);
    if (plan.bgChip != 0) {
        map->bgChip = demoId(plan.bgChip);
        map->chipList.set(plan.bgChip - Ids::CHIP_FIRST, demoId(plan.bgChip));
    }
    for (const PlacedEvent& placed : plan.events) {
        Rom::Map::EventRef ref;
        ref.x = placed.x;
        ref.y = placed.z;
        ref.guId = placed.event->guId;
        map->addEvent(ref);
    }
    map->mapBgm = demoId(plan.bgm);
    map->envEffect = static_cast<Rom::Map::EnvironmentEffectType>(plan.weather);
    if (plan.sky != 0) {
        map->bgType = Rom::Map::BgType::MODEL;
        map->skyModel = demoId(plan.sky);
    }
    map->fogColor = {plan.fog[0], plan.fog[1], plan.fog[2], plan.fog[3]};
    map->cameraMode = map->origCameraMode = plan.camera;
    auto& battle = map->mapBattleSetting;
    battle.encounts.clear();
    for (int monster : plan.encounters.monsters)
        battle.encounts.push_back({Rom::Map::defaultEncountWeight, demoId(monster)});
    if (plan.encounters.monsters.empty()) battle.encountPercent = 0;
    if (plan.encounters.steps > 0) {
        battle.encountMinSteps = plan.encounters.steps * Rom::Map::defaultEncountMinStepPercent / 100;
        battle.encountMaxSteps = plan.encounters.steps * Rom::Map::defaultEncountMaxStepPercent / 100;
    }
    return map;
}

// The map files, "map/map_000.lmr" on: each holds its map record, then each event placed on it
// followed by the scripts of its pages.
void writeMapRecords(DemoDatabase& db, const std::vector<MapPlan>& plans,
                     std::vector<RecordList> eventsOfMaps) {
    for (std::size_t i = 0; i < plans.size(); ++i) {
        char file[40]; // room for any index, so the name is never cut
        std::snprintf(file, sizeof file, "map/map_%03zu.lmr", i);
        DatabaseFile mapFile{file, {}, false};
        mapFile.records.push_back(makeMap(plans[i]));
        for (auto& record : eventsOfMaps[i])
            mapFile.records.push_back(std::move(record));
        db.maps.push_back(std::move(mapFile));
    }
}

} // namespace

std::unique_ptr<Rom::Map> makeMapRecord(const MapPlan& plan) {
    return makeMap(plan);
}

void buildMaps(DemoDatabase& db) {
    std::vector<RecordList> records(3);
    std::vector<MapPlan> plans;
    plans.push_back(startMap(records[0]));
    plans.push_back(cellarMap(records[1]));
    plans.push_back(meadowMap());
    // The common event is kept with the start map's events; the settings name it.
    const Event* common = addEvent(records[0], kCommonEvent);
    for (auto& record : db.settings.records)
        if (auto* gs = dynamic_cast<Rom::GameSettings*>(record.get())) gs->commonEvents = {common->guId};
    writeMapRecords(db, plans, std::move(records));
}

} // namespace Morva::Demo
