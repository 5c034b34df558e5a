// Reads arbitrary bytes as a map record, loads it into the cell model with every cluster's
// triangles, and asks every cell's queries. The sample chips (with images) and map objects are
// in the catalog the map names them from. Maps are held to 64 x 64 cells so that an input costs
// little; their sizes are otherwise the record's own.
#include "../tools/MapSample.h"
#include "data/BinaryReader.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "platform/AssetStore.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "support/AllocationLimit.h"
#include "support/FuzzGame.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <unistd.h>

namespace {

using namespace Morva;
using Common::Rom::Map;

// A record with a longer side is dropped right after it is read, before any cluster is built: 64
// passes, 65 does not. The query loop also visits a border of one cell, so it makes at most 66 x
// 66 = 4356 rounds.
constexpr int kMaxSide = 64;

std::filesystem::path gameFolder;
std::unique_ptr<Common::Catalog> catalog;

// Writes one PNG for each sample chip, with animation frames across and parts down in cells of 48
// pixels: 3 frames and 5 parts would give 144 x 240. Each file also gets a line in the index, so
// that it can be found by name. gameFolder must be set before the call, and the folder is mounted
// once all images are in it.
void writeChipImages() {
    std::string index = "D\tres\nD\tres/map\n";
    std::filesystem::create_directories(gameFolder / "res/map");
    for (const auto& chip : Sample::kSampleChips) {
        Platform::Image img(chip.frames * 48, chip.parts * 48);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.setPixel(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 90, 255});
        const auto bytes = img.encodePng();
        std::ofstream(gameFolder / "res/map" / (std::string(chip.file) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        index += "F\tres/map/" + std::string(chip.file) + ".png\tres/map/\n";
    }
    // Stops the run at start-up rather than letting every input go on without chip images.
    if (!Platform::AssetStore::mount(gameFolder.string())) std::abort();
    Common::CatalogDirs::sResourceDir = "assets/resources/";
    Common::FileUtil::initializeFromText(index);
}

} // namespace

// The order matters: the folder is chosen before the images are written into it. The catalog is
// built once and shared by all inputs, and its records name the images under the same res/map
// folder that the index lists, behind the resource prefix.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MorvaFuzz::installAllocationLimit();
    Platform::Log::setSink([](Platform::LogLevel, std::string_view) {});
    gameFolder = MorvaFuzz::tempGameFolder("map");
    writeChipImages();
    catalog = std::make_unique<Common::Catalog>();
    Sample::addSampleMapRecords(*catalog, "assets/resources/res/map");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Map map;
    MorvaFuzz::loadLeniently(map, data, size);
    if (map.Width() > kMaxSide || map.Height() > kMaxSide) return 0;
    {
        // The enclosing block ends the drawer's life before the map caches are cleared at the end.
        Engine::MapData drawer;
        drawer.catalog = catalog.get();
        // The load is run to its end here, so the queries below see a complete map.
        drawer.setRom(&map, false).runToEnd();
        const int w = map.Width(), d = map.Height();
        for (int z = -1; z <= d; ++z)
            for (int x = -1; x <= w; ++x) {
                // Uneven fractions keep the point off cell borders and diagonals. The loops start
                // at -1 and end at w and d, so x = -1 asks at -0.63, just outside the map.
                const float fx = static_cast<float>(x) + 0.37f, fz = static_cast<float>(z) + 0.71f;
                const float h = drawer.getAdjustedHeight(fx, fz);
                if (std::isnan(h)) __builtin_trap();
                drawer.getRoofAdjustedHeight(fx, fz, h);
                drawer.getFurnitureHeight(x, z, static_cast<int>(drawer.getTerrainHeight(x, z)) + 1);
                drawer.isWalkable(x, z);
                drawer.getCellIsRoof(x, z);
                // Inside the map each cell must belong to a cluster; in the border around it null
                // is allowed.
                if (drawer.getClusterByPosition(x, z) == nullptr && x >= 0 && z >= 0 && x < w && z < d)
                    __builtin_trap();
            }
        for (int x = 0; x < drawer.getClusterHCount(); ++x)
            for (int z = 0; z < drawer.getClusterDCount(); ++z) {
                const auto& list = drawer.getClusterByClusterIndex(x, z)->vertices();
                // Three vertices make a triangle, so a remainder means an incomplete one.
                if (list.size() % 3 != 0) __builtin_trap();
                for (const auto& v : list)
                    if (!std::isfinite(v.pos.x) || !std::isfinite(v.pos.y) || !std::isfinite(v.normal.x))
                        __builtin_trap();
            }
        // An empty map has no middle cell to ask about.
        if (w > 0 && d > 0) drawer.getStairDirAuto(w / 2, d / 2);
        // The loop ends at the first null reference; a reference whose GUID names no map object in
        // the catalog is passed over.
        for (int i = 0; Map::MapObjectRef* ref = map.getMapObject(i); ++i)
            if (auto* mo = catalog->getItemFromGuid<Common::Resource::MapObject>(ref->guId))
                drawer.heightMapRotate(*mo, ref->r);
        drawer.Update(0.5f);
        drawer.Destroy();
    }
    // A static call: the caches don't belong to this one map, so they are cleared to keep one
    // input's entries from reaching the next.
    Map::clearAllCaches();
    return 0;
}
