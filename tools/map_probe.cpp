// Prints the cell model of a game's maps as the field loads them:
//   map_probe GAME [MAP] [--step X,Z,X2,Z2]
// GAME is a game folder or zip; MAP a map's name or GUID (every map when left out). For each map:
// its size, outside, chip atlas and clusters, then one block per grid, a row per z from the far
// edge: the terrain height, the ground height (footholds included), the collision height, the
// walkable cells ('.' walkable, '#' not), the roof cells ('^') and the stair states ('a' + state
// for 0..11, '.' none). With --step, last the step rule's result for a character standing on cell
// (X, Z) that steps to the neighbouring cell (X2, Z2): INVALID, VALID or VALID_SLOPE_TO_SLOPE.
#include "data/Catalog.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "game/Boot.h"
#include "host/adapter/Texture.h"
#include "platform/Log.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// A step asked for on the command line: from (x, z) to (x2, z2).
struct Step {
    int x = 0, z = 0, x2 = 0, z2 = 0;
};

const char* resultName(Engine::MapCharacter::CheckResult r) {
    switch (r) {
    case Engine::MapCharacter::CheckResult::INVALID:
        return "INVALID";
    case Engine::MapCharacter::CheckResult::VALID:
        return "VALID";
    case Engine::MapCharacter::CheckResult::VALID_SLOPE_TO_SLOPE:
        return "VALID_SLOPE_TO_SLOPE";
    default:
        return "NONE";
    }
}

void printStep(const Engine::MapData& drawer, const Step& step) {
    Engine::MapCharacter walker;
    walker.setPosition(static_cast<float>(step.x), static_cast<float>(step.z));
    walker.y = walker.getAdjustedYPosition(&drawer);
    int dx = step.x2 - step.x, dz = step.z2 - step.z;
    const auto r = Engine::MapCharacter::checkWalkable(&walker, dx, dz, &drawer, nullptr, false, false);
    std::printf("step (%d, %d) at height %g -> (%d, %d): %s\n", step.x, step.z, walker.y, step.x2, step.z2,
                resultName(r));
}

void probe(Common::Catalog& catalog, Map& map, const std::optional<Step>& step) {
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
    if (step) printStep(drawer, *step);
    std::printf("\n");
    drawer.Destroy();
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    std::optional<Step> step;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a != "--step") {
            args.push_back(a);
            continue;
        }
        Step s;
        char tail = 0;
        if (i + 1 >= argc ||
            std::sscanf(argv[i + 1], "%d,%d,%d,%d%c", &s.x, &s.z, &s.x2, &s.z2, &tail) != 4) {
            std::fprintf(stderr, "map_probe: --step takes X,Z,X2,Z2\n");
            return 2;
        }
        step = s;
        ++i;
    }
    if (args.empty() || args.size() > 2) {
        std::fprintf(stderr, "usage: map_probe GAME [MAP] [--step X,Z,X2,Z2]\n");
        return 2;
    }
    Platform::Log::setEnabled(false);
    std::unique_ptr<Common::Catalog> catalog = Host::bootDatabase({args[0], std::nullopt});
    if (!catalog) {
        std::fprintf(stderr, "map_probe: %s holds no game\n", args[0].c_str());
        return 1;
    }
    const std::string wanted = args.size() == 2 ? args[1] : "";
    int shown = 0;
    for (Map* map : catalog->getFilteredItemList<Map>()) {
        if (!wanted.empty() && map->name != wanted && map->guId.ToString() != wanted) continue;
        probe(*catalog, *map, step);
        ++shown;
    }
    if (shown == 0) {
        std::fprintf(stderr, "map_probe: no map %s\n",
                     wanted.empty() ? "in the game" : ("named " + wanted).c_str());
        return 1;
    }
    return 0;
}
