#pragma once
// The demo's maps: their events with the scripts of the pages, and the plan of each map's ground.
#include "data/rom/Map.h"
#include "demo/DemoContent.h"

#include <cstdint>
#include <vector>

namespace Morva::Demo {

// An event placed on a map cell.
struct PlacedEvent {
    Common::Rom::RomItem* event;
    std::int32_t x, z;
};

// Random encounters of a map: the monsters met, and the steps between meetings.
struct EncounterPlan {
    std::vector<int> monsters;
    std::int32_t steps = 0;
};

// A stair on a cell: the stair chip drawn, and the way it rises (the field's stair states:
// 0 toward +z, 1 toward -z, 2 toward +x, 3 toward -x, 4 to 7 outer corners, 8 to 11 inner
// corners; -100 leaves it to the map load, which picks it from the ground around).
struct PlacedStair {
    std::int32_t x, z;
    int chip;
    std::int32_t stat;
};

// A map object on a cell, turned by r quarter turns.
struct PlacedObject {
    int object;
    std::int32_t x, z, r;
};

// What a map holds: its size, a chip and a height for each cell (row by row, z outer), its
// stairs, music, encounters and events.
struct MapPlan {
    int id = 0;
    const char* name = "";
    std::int32_t width = 0, depth = 0;
    std::vector<std::int32_t> chips;   // chip ids (Ids::CHIP_FIRST + row of the chip table)
    std::vector<std::int32_t> heights; // ground height in steps
    std::vector<PlacedStair> stairs;
    std::vector<PlacedObject> objects;
    // What lies beyond the edge (the map record's outside types) and the chip there.
    std::int32_t outside = 0;
    int bgChip = 0;
    int bgm = 0;
    EncounterPlan encounters;
    std::vector<PlacedEvent> events;
    // The weather kind (the map record's), the sky dome's id (0: the background colour) and the
    // fog colour (components 0..1; alpha 0: none).
    std::int32_t weather = 0;
    int sky = 0;
    float fog[4] = {0, 0, 0, 0};
    // The camera mode the map starts in (the map record's).
    Common::Rom::Map::CameraControlMode camera = Common::Rom::Map::CameraControlMode::NORMAL;
};

// Adds the events and their scripts of the maps and writes the map files.
void buildMaps(DemoDatabase& db);

// The map record of a plan, as buildMaps makes it (the 3D variant's stage map is made this way).
std::unique_ptr<Common::Rom::Map> makeMapRecord(const MapPlan& plan);

} // namespace Morva::Demo
