// Prints the cell model of a game's maps as the field loads them:
//   map_probe GAME [MAP]
// GAME is a game folder or zip; MAP a map's name or GUID (every map when left out). For each map:
// its size, outside, chip atlas and clusters, then one block per grid, a row per z from the far
// edge: the terrain height, the ground height (footholds included), the collision height, the
// walkable cells ('.' walkable, '#' not), the roof cells ('^') and the stair states ('a' + state
// for 0..11, '.' none).
#include "data/Catalog.h"
#include "data/rom/Map.h"
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "game/Boot.h"
#include "host/adapter/Texture.h"
#include "platform/Log.h"

#include <cstdio>
#include <functional>
#include <string>

namespace {

using namespace Morva;
using Common::Rom::Map;

void printGrid(const char* title, const Map& map, const std::function<std::string(int, int)>& cell) {
    std::printf("%s\n", title);
    for (int z = 0; z < map.Height(); ++z) {
        std::string row;
        for (int x = 0; x < map.Width(); ++x)
            row += cell(x, z);
        std::printf("  %s\n", row.c_str());
    }
}

// A height as one character: 0-9, then a-z for 10-35, '+' above, '-' below 0.
std::string heightChar(float h) {
    const int v = static_cast<int>(h);
    if (v < 0) return "-";
    if (v < 10) return std::string(1, static_cast<char>('0' + v));
    if (v < 36) return std::string(1, static_cast<char>('a' + v - 10));
    return "+";
}

void probe(Common::Catalog& catalog, Map& map) {
    Engine::MapData drawer;
    drawer.catalog = &catalog;
    drawer.setRomImpl(&map, false).runToEnd();
    std::size_t vertices = 0;
    for (int x = 0; x < drawer.getClusterHCount(); ++x)
        for (int z = 0; z < drawer.getClusterDCount(); ++z)
            vertices += drawer.getClusterByClusterIndex(x, z)->vertices().size();
    const auto& atlas = drawer.getMapTexture();
    static const char* const outside[] = {"nothing", "repeat", "background chip"};
    const int outsideIndex = static_cast<int>(map.outsideType);
    std::printf("map \"%s\" %s: %d x %d, outside %s, %zu stairs, %d objects\n", map.name.c_str(),
                map.guId.ToString().c_str(), map.Width(), map.Height(),
                outsideIndex >= 0 && outsideIndex <= 2 ? outside[outsideIndex] : "?", map.stairs.size(),
                map.getMapObjectNum());
    std::printf("atlas %d x %d with %zu terrain and %zu stair chips; %d x %d clusters, %zu vertices\n",
                atlas ? atlas->getWidth() : 0, atlas ? atlas->getHeight() : 0,
                drawer.chipSetInfo.chipVariations.size(), drawer.chipSetInfo.stairVariations.size(),
                drawer.getClusterHCount(), drawer.getClusterDCount(), vertices);
    printGrid("terrain height", map, [&](int x, int z) { return heightChar(drawer.getTerrainHeight(x, z)); });
    printGrid("ground height", map,
              [&](int x, int z) { return heightChar(drawer.getFurnitureHeight(x, z, -1)); });
    printGrid("collision height", map,
              [&](int x, int z) { return heightChar(drawer.getCollisionHeight(x, z)); });
    printGrid("walkable", map,
              [&](int x, int z) { return std::string(drawer.isWalkable(x, z) ? "." : "#"); });
    printGrid("roof", map, [&](int x, int z) { return std::string(drawer.getCellIsRoof(x, z) ? "^" : "."); });
    printGrid("stairs", map, [&](int x, int z) {
        const int s = drawer.getStairStat(x, z);
        return s >= 0 && s <= 11 ? std::string(1, static_cast<char>('a' + s)) : std::string(".");
    });
    std::printf("\n");
    drawer.Destroy();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: map_probe GAME [MAP]\n");
        return 2;
    }
    Platform::Log::setEnabled(false);
    std::unique_ptr<Common::Catalog> catalog = Host::bootDatabase({argv[1], std::nullopt});
    if (!catalog) {
        std::fprintf(stderr, "map_probe: %s holds no game\n", argv[1]);
        return 1;
    }
    const std::string wanted = argc == 3 ? argv[2] : "";
    int shown = 0;
    for (Map* map : catalog->getFilteredItemList<Map>()) {
        if (!wanted.empty() && map->name != wanted && map->guId.ToString() != wanted) continue;
        probe(*catalog, *map);
        ++shown;
    }
    if (shown == 0) {
        std::fprintf(stderr, "map_probe: no map %s\n",
                     wanted.empty() ? "in the game" : ("named " + wanted).c_str());
        return 1;
    }
    return 0;
}
