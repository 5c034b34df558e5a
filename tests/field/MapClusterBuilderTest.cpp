// The triangles of terrain clusters: top and side faces, rounding, shade and occlusion, liquid
// surfaces and their closing strips, the world's edge, the geometry cache, the water sheet and
// the stair and slope meshes.
#include "field/MapClusterBuilder.h"
#include "MapWorld.h"
#include "host/adapter/Texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::MapClusterBuilder;
using Engine::MapData;
using Map = Common::Rom::Map;
using Vertex = MapClusterBuilder::Vertex;

// A 16 x 16 map of height 1 whose cells all carry chip 0 (and 1 where a test puts it).
class ClusterTest : public ::testing::Test {
protected:
    // Chips and images are added before mount, and a test that adds more must mount again. The
    // repeating outside continues the ground past the border, so a flat map has no side faces at
    // its edges.
    void SetUp() override {
        ground = w.addChip(w.addImage("ground", 1, 3, 1), 100);
        water = w.addChip(w.addImage("water", 1, 2, 2), 101);
        water->liquid = true;
        stairs = w.addStairChip(w.addImage("stairs", 1, 3, 3), 102, true);
        slope = w.addStairChip(w.addImage("slope", 1, 2, 4), 103, false);
        w.mount();
        map = w.addMap(16, 16);
        map->outsideType = Map::OutsideType::REPEAT;
        // Each chip is entered in both directions, index to id and id to index, and the two must
        // agree. Stairs have a table of their own, so index 0 means ground in one and the stairs
        // chip in the other.
        map->chipList.set(0, ground->guId), map->chipListRev.set(ground->guId, 0);
        map->chipList.set(1, water->guId), map->chipListRev.set(water->guId, 1);
        map->stairList.set(0, stairs->guId), map->stairListRev.set(stairs->guId, 0);
        map->stairList.set(1, slope->guId), map->stairListRev.set(slope->guId, 1);
    }
    // Loads the map as it stands, so terrain and stairs must be set before the call. The reference
    // leads into the drawer's cluster and not to a copy: a later rebuild changes what it shows.
    const std::vector<Vertex>& build() {
        w.load(*map);
        return w.drawer.getClusterByClusterIndex(0, 0)->vertices();
    }
    // The triangles (first vertex index) whose three vertices all pass.
    static std::vector<std::size_t> triangles(const std::vector<Vertex>& v,
                                              const std::function<bool(const Vertex&)>& keep) {
        // The list holds three vertices per triangle, without an index buffer. Testing i + 2 also
        // keeps an empty list from being read.
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i + 2 < v.size(); i += 3)
            if (keep(v[i]) && keep(v[i + 1]) && keep(v[i + 2])) found.push_back(i);
        return found;
    }
    // Both edges are included, with a small tolerance, so a vertex on a shared edge lies in both
    // cells. Callers therefore test whole triangles or add conditions on height, normal or mask
    // coordinate.
    static bool inCell(const Vertex& v, int x, int z) {
        return v.pos.x >= x - 1e-4f && v.pos.x <= x + 1 + 1e-4f && v.pos.z >= z - 1e-4f &&
               v.pos.z <= z + 1 + 1e-4f;
    }
    static bool near(float a, float b) { return std::abs(a - b) < 1e-4f; }

    MapWorld w;
    MapWorld::MapChip *ground = nullptr, *water = nullptr, *stairs = nullptr, *slope = nullptr;
    Map* map = nullptr;
};

TEST_F(ClusterTest, AFlatMapHasEightTopTrianglesACellWithFullShade) {
    const auto& v = build();
    // Each cell's top is a fan of eight triangles around its centre, and the first vertex in the
    // list is the centre of cell (0, 0).
    ASSERT_EQ(v.size(), 16u * 16u * 8u * 3u);
    for (const Vertex& vertex : v) {
        // Shade grows with height: 0.7 + 0.03 * 1 = 0.73 at height 1.
        EXPECT_NEAR(vertex.color.r, 0.73f, 1e-5);
        EXPECT_EQ(vertex.color.a, 0);
        EXPECT_NEAR(vertex.normal.y, 1, 1e-6);
        EXPECT_EQ(vertex.pos.y, 1);
    }
    // The mask coordinate addresses the cell's texel; the top face spans the chip's top slice.
    const Vertex& centre = v[0];
    // Cell 0 is sampled in the middle of its texel, hence the half, on a mask 512 texels wide.
    EXPECT_NEAR(centre.tc2.x, 0.5f / 512, 1e-7);
    const auto tl = w.drawer.getTerrainTexCoordTopLeft(0, 0);
    const auto br = w.drawer.getTerrainTexCoordBottomRight(0, 0);
    // The chip's 48 pixels are used from 0.1 to 47.9, so that filtering does not pull in colour
    // from the neighbouring chip. The vertical coordinate is flipped, so the top of the atlas is
    // near 1.
    EXPECT_NEAR(tl.x, 0.1f / 512, 1e-6);
    EXPECT_NEAR(tl.y, 1 - 0.1f / w.drawer.getMapTexture()->getHeight(), 1e-6);
    EXPECT_NEAR(br.x, 47.9f / 512, 1e-6);
    EXPECT_NEAR(centre.tc.x, (tl.x + br.x) / 2, 1e-6);
}

TEST_F(ClusterTest, AColumnGetsSideFacesShadedByHeightAndOcclusion) {
    map->setTerrainHeight(5, 5, 3);
    // Square chips keep their full corners; rounding would move the column's edges and change the
    // positions tested here.
    ground->squareShape = true;
    const auto& v = build();
    const auto column = triangles(v, [](const Vertex& x) { return inCell(x, 5, 5) && x.pos.y >= 1 - 1e-4f; });
    // Top (8) and two layers of four sides (32); the bottom layer has none.
    const auto tops = triangles(v, [&](const Vertex& x) { return inCell(x, 5, 5) && x.pos.y == 3; });
    EXPECT_EQ(tops.size(), 8u);
    std::size_t sides = 0;
    // A horizontal normal tells the side faces from the top. Two layers of four sides with four
    // triangles each make 32.
    for (std::size_t i : column)
        if (std::abs(v[i].normal.y) < 1e-6) {
            ++sides;
            for (int k = 0; k < 3; ++k) {
                const Vertex& s = v[i + static_cast<std::size_t>(k)];
                // The shade is 0.79 at y = 3 and 0.76 at y = 2. At y = 1, where the column meets
                // the ground, 0.73 is halved to 0.365.
                const float shade = std::min(0.03f * s.pos.y + 0.7f, 1.0f);
                EXPECT_NEAR(s.color.r, shade * (s.pos.y == 1 ? 0.5f : 1.0f), 1e-5) << s.pos.y;
            }
        }
    EXPECT_EQ(sides, 32u);
    for (std::size_t i : tops)
        EXPECT_NEAR(v[i].color.r, 0.79f, 1e-5);
    // The ground cell west of the column: the shared corner is three-quarters lit, the middle of
    // the shared edge half.
    auto groundVertex = [&](float x, float z) {
        for (const Vertex& g : v)
            if (near(g.pos.x, x) && near(g.pos.z, z) && g.pos.y == 1 && inCell(g, 4, 5) && g.pos.x < 5.01f)
                return g.color.r;
        return -1.0f;
    };
    EXPECT_NEAR(groundVertex(5, 5), 0.73f * 0.75f, 1e-5);
    EXPECT_NEAR(groundVertex(5, 5.5f), 0.73f * 0.5f, 1e-5);
}

TEST_F(ClusterTest, RoundedChipsCutTheCornersOfExposedRings) {
    // The ground chip is left at its default shape, which is the rounded one.
    map->setTerrainHeight(5, 5, 3);
    const auto& v = build();
    auto hasPoint = [&](float x, float y, float z) {
        return std::any_of(v.begin(), v.end(), [&](const Vertex& p) {
            return near(p.pos.x, x) && near(p.pos.y, y) && near(p.pos.z, z);
        });
    };
    for (float y : {3.0f, 2.0f}) {
        // The corner is cut by an eighth of a cell on both axes, at the top ring and at the ring
        // between the two layers. No other cell is this high, so these points can belong to
        // nothing but the column.
        EXPECT_TRUE(hasPoint(5.125f, y, 5.125f)) << y;
        EXPECT_FALSE(hasPoint(5, y, 5)) << y;
    }
    // The lowest side faces reach the full corners at y = 1.
    EXPECT_TRUE(hasPoint(5, 1, 5));
}

TEST_F(ClusterTest, AStairClimbingTowardAHigherCellHidesItsSide) {
    map->setTerrainHeight(5, 5, 2);
    map->setTerrainHeight(5, 4, 1);
    // The stair stands on height 1 directly before the cell of height 2 and climbs toward it, so
    // its high end covers the face between them.
    MapWorld::stair(*map, 5, 4, 0, static_cast<int>(MapData::STAIR_STAT::POS_Z));
    ground->squareShape = true;
    const auto& v = build();
    // Collects triangles lying in the plane between the two cells. Stair meshes have a mask
    // coordinate near 1, so the limit of 0.9 leaves them out and keeps the terrain's own faces.
    auto farFace = [&] {
        return triangles(v,
                         [&](const Vertex& x) {
                             return near(x.pos.z, 5) && x.pos.x >= 5 && x.pos.x <= 6 && x.pos.y >= 1 &&
                                    x.tc2.x < 0.9f;
                         })
            .size();
    };
    EXPECT_EQ(farFace(), 0u);
    map->stairs[0].stat = static_cast<int>(MapData::STAIR_STAT::NEG_Z);
    // Without clearing the cache, setRomImpl would take the stored triangles, and the turned stair
    // would have no effect.
    map->clearCache();
    w.drawer.setRomImpl(map, false).runToEnd();
    const auto& rebuilt = w.drawer.getClusterByClusterIndex(0, 0)->vertices();
    // The stair now climbs away from the higher cell, so its one exposed layer is built again: a
    // single side of four triangles.
    EXPECT_EQ(triangles(rebuilt,
                        [&](const Vertex& x) {
                            return near(x.pos.z, 5) && x.pos.x >= 5 && x.pos.x <= 6 && x.pos.y >= 1 &&
                                   x.tc2.x < 0.9f && std::abs(x.normal.z) > 0.9f;
                        })
                  .size(),
              4u);
}

TEST_F(ClusterTest, ALiquidCellLiesLowerAndClosesEachDrySideOnce) {
    // The whole map is raised to 2, so the liquid cell has dry ground of equal height on all four
    // sides and a lower layer beneath it.
    for (int z = 0; z < 16; ++z)
        for (int x = 0; x < 16; ++x)
            map->setTerrainHeight(x, z, 2);
    map->setTerrainAttrib(5, 5, 1);
    const auto& v = build();
    // The liquid surface lies 0.1 below its cell's height, here at 1.9.
    const auto surface = triangles(
        v, [](const Vertex& x) { return inCell(x, 5, 5) && x.normal.y > 0.9f && near(x.pos.y, 1.9f); });
    EXPECT_EQ(surface.size(), 8u);
    // Four closing triangles, which reach half a cell under the dry ground; the lower layer
    // repeats the test and adds none.
    const auto caps =
        triangles(v, [](const Vertex& x) { return near(x.pos.y, 1.9f) && x.tc2.x == 0 && x.tc2.y == 0; });
    ASSERT_EQ(caps.size(), 4u);
    for (std::size_t i : caps) {
        // The second vertex is the tip that reaches under the neighbour: (5.5, 4.5) or (5.5, 6.5)
        // along z, (4.5, 5.5) or (6.5, 5.5) along x.
        const auto& middle = v[i + 1].pos;
        EXPECT_TRUE(near(middle.x, 5.5f) ? near(middle.z, 4.5f) || near(middle.z, 6.5f)
                                         : near(middle.x, 4.5f) || near(middle.x, 6.5f));
    }
}

TEST_F(ClusterTest, TheBackgroundChipFillsBeyondTheMapAndEdgesMeetTheWaterSheet) {
    MapWorld::MapChip* sea = w.addChip(w.addImage("sea", 1, 1, 5), 104);
    sea->liquid = true;
    // The new chip was added after the fixture had mounted the world, so it is mounted again
    // before a map uses it.
    w.mount();
    // Twenty is no multiple of the cluster size of 16, so cluster (1, 1) holds both map cells and
    // cells beyond the edge.
    Map* island = w.addMap(20, 20, 9100);
    island->outsideType = Map::OutsideType::MAPCHIP;
    island->bgChip = sea->guId;
    // The sea chip is deliberately left out of the table and named just as the background; loading
    // has to enter it at the next free index.
    island->chipList.set(0, ground->guId), island->chipListRev.set(ground->guId, 0);
    w.load(*island);
    // The background chip was added to the map's table and the atlas rebuilt after the build.
    EXPECT_EQ(island->chipListRev.find(sea->guId) ? *island->chipListRev.find(sea->guId) : -1, 1);
    EXPECT_EQ(w.drawer.chipSetInfo.chipVariations.size(), 2u);

    const auto& corner = w.drawer.getClusterByClusterIndex(1, 1)->vertices();
    const auto tl = w.drawer.getTerrainTexCoordTopLeft(1, 0);
    // A left edge above 0 shows that the background chip has its own place in the atlas and does
    // not share that of chip 0.
    EXPECT_GT(tl.x, 0);
    const auto outside = triangles(corner, [](const Vertex& x) { return x.pos.x >= 20 && x.pos.z >= 20; });
    // The cluster covers cells 16 to 31 and the map ends at 20, so 12 x 12 cells lie outside on
    // both axes, each with a full top of eight triangles.
    EXPECT_EQ(outside.size(), 12u * 12u * 8u);
    // The background is liquid, so its surface lies at 1 - 0.1.
    for (std::size_t i : outside)
        EXPECT_NEAR(corner[i].pos.y, 0.9f, 1e-5);
    EXPECT_NEAR(corner[outside.front()].tc.x, (tl.x + w.drawer.getTerrainTexCoordBottomRight(1, 0).x) / 2,
                1e-6);

    const auto& origin = w.drawer.getClusterByClusterIndex(0, 0)->vertices();
    // Alpha 1 marks the strips closing the world's edge. A corner cell borders the outside on two
    // sides, an edge cell on one and an inner cell on none.
    auto edgeStrips = [&](const std::vector<Vertex>& v, int x, int z) {
        return triangles(
                   v,
                   [&](const Vertex& p) { return near(p.pos.y, 0.9f) && p.color.a == 1 && inCell(p, x, z); })
            .size();
    };
    EXPECT_EQ(edgeStrips(origin, 0, 0), 2u);
    EXPECT_EQ(edgeStrips(origin, 5, 0), 1u);
    EXPECT_EQ(edgeStrips(origin, 5, 5), 0u);

    const Engine::WaterMesh* sheet = w.drawer.getWaterMesh();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->vb, nullptr);
    // 1536 vertices are 512 triangles. The sheet lies at 0.9, the same height as the strips, so
    // the two meet without a gap.
    EXPECT_EQ(sheet->vtx.size(), 1536u);
    EXPECT_NEAR(sheet->vtx[0].pos.y, 0.9f, 1e-6);
}

TEST_F(ClusterTest, ACachedClusterIsCleanUntilInvalidated) {
    build();
    const auto* first = &w.drawer.getClusterByClusterIndex(0, 0)->vertices();
    // A second visit takes the stored list as it is.
    map->setTerrainHeight(3, 3, 5);
    w.drawer.setRomImpl(map, false).runToEnd();
    MapClusterBuilder* again = w.drawer.getClusterByClusterIndex(0, 0);
    EXPECT_EQ(&again->vertices(), first);
    EXPECT_FALSE(again->geomInvalid);
    const std::size_t stored = again->vertices().size();
    // On a valid cluster this does nothing, so the raised cell still does not appear.
    again->updateGeometry();
    EXPECT_EQ(again->vertices().size(), stored);
    // Marks the geometry as outdated without rebuilding it; the following updateGeometry does the
    // work. The raised cell then adds side faces, so the list grows.
    again->geomInvalidate();
    again->updateGeometry();
    EXPECT_GT(again->vertices().size(), stored);
    // The vertex buffer must be refilled along with the list, or drawing would use the old count.
    EXPECT_EQ(again->vb->vtxcount, static_cast<int>(again->vertices().size()));
}

// The six stair and slope meshes on a cell of height 2: their triangle counts, their placement
// and their texture coordinates.
TEST_F(ClusterTest, StairsAndSlopesReplaceTheTopFace) {
    struct Case {
        int gfx, stat;
        std::size_t triangles;
    };
    // The graphic index chooses between the stairs chip (0) and the slope chip (1), and the three
    // states give each a different mesh. The last number is the mesh's triangle count.
    const Case cases[] = {{0, 1, 26}, {0, 5, 34}, {0, 9, 34}, {1, 1, 6}, {1, 5, 4}, {1, 9, 8}};
    for (const Case& c : cases) {
        // Both the stored geometry and the previous case's stair must go, or the cell would keep a
        // mesh from the case before.
        map->clearCache();
        map->stairs.clear();
        map->setTerrainHeight(5, 7, 2);
        MapWorld::stair(*map, 5, 7, c.gfx, c.stat);
        const auto& v = build();
        // The mask coordinate 0.998046875 is 511/512; stair and slope vertices share it instead of
        // addressing their cell's texel, which makes them easy to pick out.
        const auto onCell =
            triangles(v, [](const Vertex& x) { return near(x.tc2.x, 0.998046875f) && x.pos.y >= 2 - 1e-4f; });
        EXPECT_EQ(onCell.size(), c.triangles) << c.gfx << " " << c.stat;
        for (std::size_t i : onCell)
            EXPECT_TRUE(inCell(v[i], 5, 7) && inCell(v[i + 1], 5, 7) && inCell(v[i + 2], 5, 7));
        // No flat terrain top may remain at height 2, as it would lie in the same place as the
        // mesh. The limit on the mask coordinate keeps the stair's own level treads from counting.
        EXPECT_TRUE(triangles(v, [](const Vertex& x) {
                        return inCell(x, 5, 7) && near(x.pos.y, 2) && x.normal.y > 0.99f && x.tc2.x < 0.5f;
                    }).empty());
    }
}

TEST_F(ClusterTest, StairsTurnByStateAndTakeTheirChipsSlots) {
    map->setTerrainHeight(5, 7, 2);
    MapWorld::stair(*map, 5, 7, 0, static_cast<int>(MapData::STAIR_STAT::POS_Z));
    const auto& v = build();
    // Copies the vertices out, so posZ stays valid when the later rebuild replaces the cluster's
    // list.
    auto stairVertices = [](const std::vector<Vertex>& list) {
        std::vector<Vertex> found;
        for (const Vertex& x : list)
            if (near(x.tc2.x, 0.998046875f)) found.push_back(x);
        return found;
    };
    const auto posZ = stairVertices(v);
    ASSERT_FALSE(posZ.empty());
    // The first fan's centre (0, 0, 0) and its first profile point (0, 1, 0): turned by pi.
    EXPECT_NEAR(posZ[0].pos.x, 6, 1e-5);
    EXPECT_NEAR(posZ[0].pos.y, 2, 1e-5);
    EXPECT_NEAR(posZ[0].pos.z, 8, 1e-5);
    EXPECT_NEAR(posZ[1].pos.y, 3, 1e-5);
    EXPECT_NEAR(posZ[1].pos.z, 8, 1e-5);
    // Part 2's slot, one pixel in from its left and 47 down.
    const auto& slot = w.drawer.chipSetInfo.stairVariations[0].uvlist[2];
    const float ha = static_cast<float>(w.drawer.getMapTexture()->getHeight());
    // Slots are in pixels and are divided by the atlas size, 512 wide and ha high, with the
    // vertical axis flipped.
    EXPECT_NEAR(posZ[0].tc.x, (1 + slot.x) / 512, 1e-6);
    EXPECT_NEAR(posZ[0].tc.y, 1 - (47 + slot.y) / ha, 1e-6);
    // Shaded by height like the terrain: 0.7 + 0.03 * 2.
    EXPECT_NEAR(posZ[0].color.r, 0.76f, 1e-5);

    map->clearCache();
    map->stairs[0].stat = static_cast<int>(MapData::STAIR_STAT::NEG_Z);
    const auto negZ = stairVertices(build());
    // NEG_Z is the mesh's unturned position, so the same profile point stays at the cell's own
    // corner (5, 7).
    EXPECT_NEAR(negZ[1].pos.x, 5, 1e-5);
    EXPECT_NEAR(negZ[1].pos.z, 7, 1e-5);

    // A slope chip with two parts still gives the stair mesh part 0 where part 2 is missing, and
    // a stair-table index without a chip gives no coordinates.
    const auto straight = w.drawer.getStairTexCoord(1);
    ASSERT_EQ(straight.size(), 44u);
    const auto& slopeSlot = w.drawer.chipSetInfo.stairVariations[1].uvlist[0];
    EXPECT_NEAR(straight[0].x, (1 + slopeSlot.x) / 512, 1e-6);
    EXPECT_EQ(w.drawer.getRidgeStairTexCoord(1).size(), 60u);
    EXPECT_EQ(w.drawer.getValleyStairTexCoord(1).size(), 60u);
    EXPECT_EQ(w.drawer.getSlopeTexCoord(1).size(), 8u);
    for (const auto& tc : w.drawer.getValleyStairTexCoord(7))
        EXPECT_TRUE(tc.x == 0 && tc.y == 0);
    // The slope chip is in the stair table but does not count as a stair, and an index without a
    // chip is answered with false as well.
    EXPECT_FALSE(w.drawer.isStair(1));
    EXPECT_FALSE(w.drawer.isStair(7));
}

} // namespace
} // namespace Morva::Test
