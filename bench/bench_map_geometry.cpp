// The cell grids and every cluster's triangles of a 256 x 256 map: rolling ground of heights 1 to
// 6 with cliffs, ponds, square and rounded chips, a stair or slope on most cells with one higher
// side, and 400 placed objects (footholds and houses with roofs), its outside the background
// chip; and the same map levelled to plain ground with its objects. Counted in cells a second, a
// whole rebuild per iteration.
#include "data/Catalog.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapObject.h"
#include "data/rom/Map.h"
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "platform/Log.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

using namespace Morva;
using Common::Resource::MapChip;
using Common::Resource::MapObject;
using Map = Common::Rom::Map;

Common::Guid guid(int n) {
    Common::Guid g;
    g.bytes[0] = static_cast<std::uint8_t>(n);
    g.bytes[1] = static_cast<std::uint8_t>(n >> 8);
    g.bytes[15] = 0xbe;
    return g;
}

struct MapBench {
    static constexpr int SIZE = 256;
    Common::Catalog catalog;
    Map* map = nullptr;
    Engine::MapData drawer;

    explicit MapBench(bool rough) {
        // Chips without images: the look-ups and flags work the same, the atlas stays small.
        auto addChip = [&](int n, bool liquid, bool square, bool stairType, bool stair) {
            auto chip = std::make_unique<MapChip>();
            chip->guId = guid(n);
            chip->path = "res/map/none.png";
            chip->liquid = liquid;
            chip->squareShape = square;
            chip->stair = stair;
            if (stairType) chip->type = MapChip::ChipType::STAIR_OR_SLOPE;
            catalog.addItem(std::move(chip), Common::Catalog::ALWAYS);
        };
        addChip(1, false, false, false, false); // grass
        addChip(2, false, true, false, false);  // stone
        addChip(3, true, false, false, false);  // water
        addChip(4, false, false, true, true);   // stairs
        addChip(5, false, false, true, false);  // slope
        addChip(6, true, false, false, false);  // sea
        auto addObject = [&](int n, bool foothold, int height, bool roof) {
            auto mo = std::make_unique<MapObject>();
            mo->guId = guid(n);
            mo->resetCollision(32);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dz = -1; dz <= 1; ++dz)
                    mo->setCell(32 + dx, 32 + dz, {static_cast<std::uint16_t>(height), roof && dx == 0});
            mo->isFoothold = foothold;
            mo->maxx = 1;
            catalog.addItem(std::move(mo), Common::Catalog::ALWAYS);
        };
        addObject(20, true, 1, false);
        addObject(21, false, 3, true);

        auto owned = std::make_unique<Map>();
        map = owned.get();
        map->guId = guid(100);
        map->setSize(SIZE, SIZE);
        map->outsideType = Map::OutsideType::MAPCHIP;
        map->bgChip = guid(6);
        for (int i = 0; i < 3; ++i)
            map->chipList.set(i, guid(1 + i)), map->chipListRev.set(guid(1 + i), i);
        map->chipList.set(3, guid(6)), map->chipListRev.set(guid(6), 3);
        for (int i = 0; i < 2; ++i)
            map->stairList.set(i, guid(4 + i)), map->stairListRev.set(guid(4 + i), i);
        for (int z = 0; z < SIZE; ++z)
            for (int x = 0; x < SIZE; ++x) {
                const float v = rough ? 3.5f + 2.5f * std::sin(x * 0.11f) * std::cos(z * 0.07f) : 2.0f;
                const int h = static_cast<int>(v);
                int attrib = (x / 8 + z / 8) % 2;
                if (v < 1.6f) attrib = 2;
                map->setTerrain(x, z, attrib, std::max(1, h));
            }
        // A stair on every cell with exactly one higher side neighbour; its state is found by the
        // load.
        for (int z = 1; z + 1 < SIZE; ++z)
            for (int x = 1; x + 1 < SIZE; ++x) {
                const int h = map->getTerrainHeight(x, z);
                const int up =
                    (map->getTerrainHeight(x + 1, z) == h + 1) + (map->getTerrainHeight(x - 1, z) == h + 1) +
                    (map->getTerrainHeight(x, z + 1) == h + 1) + (map->getTerrainHeight(x, z - 1) == h + 1);
                if (up != 1 || (x + z) % 3 == 0) continue;
                Map::StairRef s;
                s.x = x;
                s.y = z;
                s.gfxId = (x + z) % 2;
                s.stat = Map::ILLEGAL_STAIR_STAT;
                map->addStair(s);
            }
        for (int i = 0; i < 400; ++i) {
            auto ref = std::make_shared<Map::MapObjectRef>();
            ref->x = (i * 37) % SIZE;
            ref->y = (i * 91) % SIZE;
            ref->r = i % 4;
            ref->guId = guid(20 + i % 2);
            map->addMapObject(std::move(ref));
        }
        catalog.addItem(std::move(owned), Common::Catalog::ALWAYS);
        drawer.catalog = &catalog;
        drawer.setRomImpl(map, false).runToEnd();
    }

    std::size_t vertexCount() const {
        std::size_t n = 0;
        for (int x = 0; x < drawer.getClusterHCount(); ++x)
            for (int z = 0; z < drawer.getClusterDCount(); ++z)
                n += drawer.getClusterByClusterIndex(x, z)->vertices().size();
        return n;
    }
};

void BM_MapGridsAndClusters(benchmark::State& s) {
    Platform::Log::setEnabled(false);
    MapBench b(s.range(0) != 0);
    for (auto _ : s) {
        b.drawer.updateMapHeightAndWalkableState(true);
        for (int x = 0; x < b.drawer.getClusterHCount(); ++x)
            for (int z = 0; z < b.drawer.getClusterDCount(); ++z) {
                Engine::MapClusterBuilder* c = b.drawer.getClusterByClusterIndex(x, z);
                c->geomInvalidate();
                c->updateGeometry();
            }
    }
    s.SetItemsProcessed(s.iterations() * MapBench::SIZE * MapBench::SIZE);
    s.counters["stairs"] = static_cast<double>(b.map->stairs.size());
    s.counters["vertices"] = static_cast<double>(b.vertexCount());
}
BENCHMARK(BM_MapGridsAndClusters)->ArgName("rough")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The whole loading routine, cached clusters dropped first.
void BM_MapLoad(benchmark::State& s) {
    Platform::Log::setEnabled(false);
    MapBench b(true);
    for (auto _ : s) {
        b.map->clearCache();
        b.drawer.setRomImpl(b.map, false).runToEnd();
    }
    s.SetItemsProcessed(s.iterations() * MapBench::SIZE * MapBench::SIZE);
}
BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
