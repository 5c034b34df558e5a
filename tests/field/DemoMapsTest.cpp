// The demo game's maps load into the cell model and their clusters: the progress texts in order,
// the stair states left to the load, the cached clusters of a second visit, and the start map's
// hill, house, deck, marsh, flowing water and sea.
#include "data/Catalog.h"
#include "data/rom/Map.h"
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "game/Boot.h"
#include "host/adapter/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::MapData;
using Map = Common::Rom::Map;

const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";

class DemoMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kDemo + "/assets")) << "the build makes the demo in " << kDemo;
        catalog = Host::bootDatabase({kDemo, std::nullopt});
        ASSERT_NE(catalog, nullptr);
        drawer.catalog = catalog.get();
    }
    Map* map(const char* name) { return catalog->getItemFromName<Map>(name); }

    std::unique_ptr<Common::Catalog> catalog;
    MapData drawer;
};

TEST_F(DemoMapsTest, EachMapLoadsInStepsAndComesFromTheCacheOnASecondVisit) {
    for (const char* name : {"Lakeside", "Cellar", "Endless Meadow"}) {
        Map* m = map(name);
        ASSERT_NE(m, nullptr) << name;
        const bool hadAutoStairs =
            std::any_of(m->stairs.begin(), m->stairs.end(),
                        [](const Map::StairRef& s) { return s.stat == Map::ILLEGAL_STAIR_STAT; });
        std::vector<std::string> states;
        drawer.progressListener = [&](int, int, const std::string& state) {
            states.push_back(state);
            return true;
        };
        drawer.setRomImpl(m, false).runToEnd();
        const int clusters = drawer.getClusterHCount() * drawer.getClusterDCount();
        std::vector<std::string> expected{""};
        for (const char* step : {"Terrain", "Geometry"})
            for (int i = 1; i <= clusters; ++i)
                expected.push_back(std::string(step) + " " + std::to_string(i) + "/" +
                                   std::to_string(clusters));
        EXPECT_EQ(states, expected) << name;
        for (const auto& stair : m->stairs)
            EXPECT_TRUE(stair.stat >= -1 && stair.stat <= 11) << name << " " << stair.x << "," << stair.y;
        EXPECT_EQ(hadAutoStairs, std::string(name) != "Cellar") << name;

        std::vector<const void*> lists;
        for (int i = 0; i < clusters; ++i) {
            const auto& v =
                drawer.getClusterByClusterIndex(i / drawer.getClusterDCount(), i % drawer.getClusterDCount())
                    ->vertices();
            EXPECT_FALSE(v.empty()) << name;
            lists.push_back(&v);
        }
        drawer.setRomImpl(m, false).runToEnd();
        for (int i = 0; i < clusters; ++i) {
            auto* cluster =
                drawer.getClusterByClusterIndex(i / drawer.getClusterDCount(), i % drawer.getClusterDCount());
            EXPECT_EQ(&cluster->vertices(), lists[static_cast<std::size_t>(i)]) << name;
            EXPECT_FALSE(cluster->geomInvalid);
        }
    }
}

TEST_F(DemoMapsTest, TheStartMapHasItsHillHouseDeckMarshWaterAndSea) {
    Map* start = map("Lakeside");
    ASSERT_NE(start, nullptr);
    drawer.setRomImpl(start, false).runToEnd();
    // The ramp and the stair left to the load rise toward the plateau.
    EXPECT_EQ(drawer.getStairStat(4, 19), static_cast<int>(MapData::STAIR_STAT::POS_X));
    EXPECT_EQ(drawer.getStairStat(6, 17), static_cast<int>(MapData::STAIR_STAT::POS_Z));
    EXPECT_NEAR(drawer.getAdjustedHeight(4.9f, 19.5f), 2.0f, 0.01f);
    // The house stands 3 over the ground with roofed cells and an open door cell; the deck raises
    // the ground.
    EXPECT_EQ(drawer.getCollisionHeight(25, 10), 4);
    EXPECT_TRUE(drawer.getCellIsRoof(25, 10));
    EXPECT_FALSE(drawer.getCellIsRoof(25, 11));
    EXPECT_EQ(drawer.getFurnitureHeight(10, 10, -1), 2);
    EXPECT_TRUE(drawer.isWalkable(10, 10));
    // Poison ground, a cliff two steps high, and water that flows through three frames.
    auto* marsh = drawer.getTerrainInfo(start->getTerrainAttrib(11, 25));
    ASSERT_NE(marsh, nullptr);
    EXPECT_TRUE(marsh->poison);
    EXPECT_EQ(drawer.getTerrainHeight(3, 24) - drawer.getTerrainHeight(4, 24), 2);
    bool flowing = false;
    for (const auto& chip : drawer.chipSetInfo.chipVariations)
        flowing = flowing || (chip.info->liquid && chip.width == 144 && chip.uvlist.size() == 2);
    EXPECT_TRUE(flowing);
    // The sea beyond the edge: liquid, with the water sheet at 0.9.
    ASSERT_NE(drawer.getBgChip(), nullptr);
    EXPECT_TRUE(drawer.getBgChip()->liquid);
    ASSERT_NE(drawer.getWaterMesh(), nullptr);
    EXPECT_NEAR(drawer.getWaterMesh()->vtx.at(0).pos.y, 0.9f, 1e-6);
    // The meadow repeats.
    Map* meadow = map("Endless Meadow");
    ASSERT_NE(meadow, nullptr);
    EXPECT_EQ(meadow->outsideType, Map::OutsideType::REPEAT);
}

} // namespace
} // namespace Morva::Test
