#pragma once
// Terrain chips and map objects with fixed GUIDs, and maps that use them, shared by the loaded
// map's fuzz target and its seed writer. The chips cover every flag the cell model and the
// builders read (liquid, square, wave, not walkable, stairs, slopes, an animated chip); the
// objects a foothold, a roofed house, a long object and one with a wide footprint. The maps
// cover the three outside kinds, every stair state and invalid ones, and odd heights and
// attributes.
#include "data/Catalog.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapObject.h"
#include "data/rom/Map.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Sample {

inline Common::Guid mapSampleGuid(std::uint8_t kind, std::uint8_t n) {
    Common::Guid g;
    g.bytes.fill(n);
    g.bytes[0] = kind;
    g.bytes[1] = 0x6d;
    return g;
}

struct SampleChip {
    const char* file;
    int frames, parts;
    bool stairType, stair, liquid, square, wave, walkable;
};
// Terrain chips are kind 1, stair chips kind 2 (by their position in this table).
inline constexpr SampleChip kSampleChips[] = {
    {"grass", 1, 3, false, false, false, false, false, true},
    {"water", 3, 2, false, false, true, false, false, false},
    {"stone", 1, 3, false, false, false, true, false, true},
    {"wave", 2, 1, false, false, true, false, true, true},
    {"wall", 1, 2, false, false, false, true, false, false},
    {"stairs", 1, 3, true, true, false, false, false, true},
    {"slope", 1, 2, true, false, false, false, false, true},
    {"thin stairs", 1, 1, true, true, false, false, false, true},
};
inline constexpr int kSampleChipCount = sizeof(kSampleChips) / sizeof(kSampleChips[0]);

inline Common::Guid sampleChipGuid(int i) {
    return mapSampleGuid(kSampleChips[i].stairType ? 2 : 1, static_cast<std::uint8_t>(i));
}
// Objects are kind 3.
inline Common::Guid sampleObjectGuid(int i) {
    return mapSampleGuid(3, static_cast<std::uint8_t>(i));
}

// The chip records, their images at imageDir + "/" + file + ".png" (the caller makes the files),
// and the objects.
inline void addSampleMapRecords(Common::Catalog& catalog, const std::string& imageDir) {
    for (int i = 0; i < kSampleChipCount; ++i) {
        const SampleChip& s = kSampleChips[i];
        auto chip = std::make_unique<Common::Resource::MapChip>();
        chip->guId = sampleChipGuid(i);
        chip->name = s.file;
        chip->path = imageDir + "/" + s.file + ".png";
        chip->type = s.stairType ? Common::Resource::MapChip::ChipType::STAIR_OR_SLOPE
                                 : Common::Resource::MapChip::ChipType::TERRAIN;
        chip->stair = s.stair;
        chip->slope = s.stairType && !s.stair;
        chip->liquid = s.liquid;
        chip->squareShape = s.square;
        chip->wave = s.wave;
        chip->walkable = s.walkable;
        catalog.addItem(std::move(chip), Common::Catalog::ALWAYS);
    }
    struct Shape {
        int half, maxx;
        bool foothold, roof;
        int reach, height;
    };
    const Shape shapes[] = {{32, 0, true, false, 1, 2},
                            {32, 1, false, true, 2, 3},
                            {32, 200, false, false, 0, 1},
                            {128, 0, false, true, 100, 1}};
    for (int i = 0; i < 4; ++i) {
        const Shape& s = shapes[i];
        auto mo = std::make_unique<Common::Resource::MapObject>();
        mo->guId = sampleObjectGuid(i);
        mo->name = "object " + std::to_string(i);
        mo->resetCollision(s.half);
        for (int dx = -s.reach; dx <= s.reach; ++dx)
            for (int dz = -s.reach; dz <= s.reach; dz += s.reach > 2 ? 7 : 1)
                mo->setCell(s.half + dx, s.half + dz,
                            {static_cast<std::uint16_t>(s.height), s.roof && dx == 0});
        mo->isFoothold = s.foothold;
        mo->maxx = s.maxx;
        catalog.addItem(std::move(mo), Common::Catalog::ALWAYS);
    }
}

// A w x d map of the given outside whose chip and stair tables list every sample chip.
inline std::unique_ptr<Common::Rom::Map> sampleMap(std::uint8_t n, int w, int d,
                                                   Common::Rom::Map::OutsideType outside) {
    using Common::Rom::Map;
    auto map = std::make_unique<Map>();
    map->guId = mapSampleGuid(4, n);
    map->name = "map " + std::to_string(n);
    map->setSize(w, d);
    map->outsideType = outside;
    int terrain = 0, stairs = 0;
    for (int i = 0; i < kSampleChipCount; ++i) {
        if (kSampleChips[i].stairType) {
            map->stairList.set(stairs, sampleChipGuid(i));
            map->stairListRev.set(sampleChipGuid(i), stairs++);
        } else {
            map->chipList.set(terrain, sampleChipGuid(i));
            map->chipListRev.set(sampleChipGuid(i), terrain++);
        }
    }
    return map;
}

inline void sampleStair(Common::Rom::Map& map, int x, int z, int gfxId, int stat) {
    Common::Rom::Map::StairRef s;
    s.x = x;
    s.y = z;
    s.gfxId = gfxId;
    s.stat = stat;
    map.addStair(s);
}

inline void sampleObject(Common::Rom::Map& map, int object, int x, int z, int r) {
    auto ref = std::make_shared<Common::Rom::Map::MapObjectRef>();
    ref->x = x;
    ref->y = z;
    ref->r = r;
    ref->guId = sampleObjectGuid(object);
    map.addMapObject(std::move(ref));
}

// The seeds' maps.
inline std::vector<std::unique_ptr<Common::Rom::Map>> sampleMaps() {
    using Common::Rom::Map;
    std::vector<std::unique_ptr<Map>> maps;

    // An island: terraces, a pond, every stair state, objects of each kind and rotation.
    auto island = sampleMap(0, 20, 18, Map::OutsideType::MAPCHIP);
    island->bgChip = sampleChipGuid(1);
    for (int z = 0; z < 18; ++z)
        for (int x = 0; x < 20; ++x) {
            const int h = 1 + (x > 12) + (z > 10) + (x > 16 && z > 14);
            const int attrib = (x >= 3 && x <= 5 && z >= 3 && z <= 5) ? 1 : (x + z) % 3 == 0 ? 2 : 0;
            island->setTerrain(x, z, attrib, h);
        }
    for (int s = 0; s < 12; ++s)
        sampleStair(*island, 1 + s, 10, s % 3, s);
    sampleStair(*island, 14, 2, 0, Map::ILLEGAL_STAIR_STAT);
    sampleStair(*island, 14, 2, 1, 2);
    sampleStair(*island, 15, 12, 2, 40);
    for (int i = 0; i < 8; ++i)
        sampleObject(*island, i % 4, 2 + 2 * i, 15 - i, i - 2);
    maps.push_back(std::move(island));

    // A repeating field across cluster borders.
    auto field = sampleMap(1, 17, 9, Map::OutsideType::REPEAT);
    for (int z = 0; z < 9; ++z)
        for (int x = 0; x < 17; ++x)
            field->setTerrain(x, z, x % 4 == 3 ? 1 : 0, 1 + (x * 7 + z * 3) % 4);
    sampleStair(*field, 0, 0, 1, 1);
    sampleStair(*field, 16, 8, 0, -100);
    sampleObject(*field, 1, 16, 4, 3);
    maps.push_back(std::move(field));

    // Odd values: heights below zero and far above the editor's, attributes no chip carries.
    auto odd = sampleMap(2, 5, 5, Map::OutsideType::NOTHING);
    const int heights[] = {0, -3, 90, 20, 1};
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x)
            odd->setTerrain(x, z, (x * z) % 7 - 1, heights[(x + z) % 5]);
    sampleStair(*odd, 2, 2, 9, 11);
    sampleStair(*odd, -1, 7, 0, 0);
    sampleObject(*odd, 2, 4, 4, 1);
    sampleObject(*odd, 3, 0, 0, 2);
    maps.push_back(std::move(odd));
    return maps;
}

} // namespace Morva::Sample
