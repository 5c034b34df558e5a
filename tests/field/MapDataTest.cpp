// The loaded map's cell model: the chip atlas and its animation, turned footprints and the
// object registry, the cell grids, stair standing heights, wrapping, the loading steps and the
// automatic stair states.
#include "MapWorld.h"
#include "field/MapClusterBuilder.h"
#include "host/ModifiedModel.h"
#include "host/adapter/Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Engine::HeightMapResult;
using Engine::MapData;
using Map = Common::Rom::Map;

// The atlas pixel at (x, y) from its top-left.
Platform::Rgba8 atlasPixel(const MapData& d, int x, int y) {
    return d.getMapTexture()->pixels()->pixel(x, y);
}

// Nine terrain parts take slots 0 to 8 and the three stair parts follow without a gap, so the
// stair begins in the last slot of the first row and wraps into the second. A change to the
// packing order shifts the texture coordinates of both tables.
TEST(MapDataAtlas, PacksTerrainPartsThenStairPartsTenToARow) {
    MapWorld w;
    std::vector<MapWorld::MapChip*> chips;
    for (int i = 0; i < 3; ++i)
        chips.push_back(w.addChip(w.addImage("t" + std::to_string(i), 2, 3, i + 1), 100 + i));
    MapWorld::MapChip* stair = w.addStairChip(w.addImage("s", 1, 3, 9), 200, true);
    w.mount();
    Map* map = w.addMap(4, 4);
    for (int i = 0; i < 3; ++i)
        map->chipList.set(i, chips[static_cast<std::size_t>(i)]->guId),
            map->chipListRev.set(chips[static_cast<std::size_t>(i)]->guId, i);
    // The stair table is a pair of maps, index to id and id to index, just as the terrain table
    // is. The test fills them by hand, so both directions have to be set together for the loader
    // to see one consistent entry.
    map->stairList.set(0, stair->guId);
    map->stairListRev.set(stair->guId, 0);
    w.load(*map);

    ASSERT_NE(w.drawer.getMapTexture(), nullptr);
    EXPECT_EQ(w.drawer.getMapTexture()->getWidth(), 512);
    // Twelve slots of 48 pixels at ten to a row need 480 by 96 pixels, which fit in 512 by 128.
    EXPECT_EQ(w.drawer.getMapTexture()->getHeight(), 128);
    const auto& terrain = w.drawer.chipSetInfo.chipVariations;
    ASSERT_EQ(terrain.size(), 3u);
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p) {
            const auto slot = terrain[static_cast<std::size_t>(c)].uvlist[static_cast<std::size_t>(p)];
            // Slots are counted across chips: part 1 of chip 2 is slot 3 * 2 + 1 = 7, so its left
            // edge is at 336.
            EXPECT_EQ(slot.x, 48.0f * (3 * c + p));
            EXPECT_EQ(slot.y, 0);
            // Frame 0 of that part fills the slot.
            EXPECT_EQ(atlasPixel(w.drawer, static_cast<int>(slot.x) + 5, 5), tileColour(0, p, c + 1));
        }
    const auto& stairs = w.drawer.chipSetInfo.stairVariations;
    ASSERT_EQ(stairs.size(), 1u);
    // Slots 9, 10 and 11: 9 * 48 = 432 is the last place in row 0, and the next two begin row 1 at
    // y = 48.
    const std::vector<BrisalMath::Vector2> expected = {{432, 0}, {0, 48}, {48, 48}};
    ASSERT_EQ(stairs[0].uvlist.size(), 3u);
    for (std::size_t p = 0; p < 3; ++p) {
        EXPECT_EQ(stairs[0].uvlist[p].x, expected[p].x);
        EXPECT_EQ(stairs[0].uvlist[p].y, expected[p].y);
        // The offset of 47 reads the far corner of the 48-pixel slot, so a tile copied one pixel
        // short or shifted would show up here. The terrain check above samples near the near
        // corner instead.
        EXPECT_EQ(
            atlasPixel(w.drawer, static_cast<int>(expected[p].x) + 47, static_cast<int>(expected[p].y) + 47),
            tileColour(0, static_cast<int>(p), 9));
    }
}

TEST(MapDataAtlas, EmptyTablesGiveABlankSquareAndNarrowOrShortImagesGetNoSlots) {
    MapWorld w;
    // 40 pixels is less than one 48-pixel tile, in width here and in height for the next chip, so
    // neither image yields a whole part. The third chip names a path for which the test adds no
    // image.
    MapWorld::MapChip* narrow = w.addChip(w.addImageOfSize("narrow", 40, 96, 1), 100);
    MapWorld::MapChip* shortChip = w.addChip(w.addImageOfSize("short", 96, 40, 2), 101);
    MapWorld::MapChip* missing = w.addChip("assets/resources/res/map/none.png", 102);
    w.mount();
    Map* empty = w.addMap(2, 2, 9001);
    w.load(*empty);
    EXPECT_EQ(w.drawer.getMapTexture()->getWidth(), 256);
    EXPECT_EQ(w.drawer.getMapTexture()->getHeight(), 256);
    EXPECT_TRUE(w.drawer.chipSetInfo.chipVariations.empty());
    EXPECT_TRUE(w.drawer.chipSetInfo.stairVariations.empty());

    Map* map = w.addMap(2, 2, 9002);
    int i = 0;
    for (auto* chip : {narrow, shortChip, missing})
        map->chipList.set(i, chip->guId), map->chipListRev.set(chip->guId, i), ++i;
    w.load(*map);
    ASSERT_EQ(w.drawer.chipSetInfo.chipVariations.size(), 3u);
    // The chips without slots still keep their entries. That keeps chipVariations aligned with the
    // chip indices, so a later chip would not slide into the place of an unusable one.
    for (const auto& chip : w.drawer.chipSetInfo.chipVariations)
        EXPECT_TRUE(chip.uvlist.empty());
    // Indices 0 to 2 have an entry with an empty slot list, and 7 has no entry. Both lookups must
    // answer 0 rather than index past the end of a list.
    for (int index : {0, 1, 2, 7}) {
        EXPECT_EQ(w.drawer.getTerrainTexCoordTopLeft(index, 0).x, 0) << index;
        EXPECT_EQ(w.drawer.getTerrainTexCoordBottomRight(index, 1).y, 0) << index;
    }
}

// Leftover time is carried from call to call, so the frame shown depends on the whole sequence of
// steps, and the rows below can't be reordered or run alone.
TEST(MapDataAtlas, AnimatedChipsStepOneFrameEveryThirdOfASecondAtMostOncePerCall) {
    MapWorld w;
    MapWorld::MapChip* still = w.addChip(w.addImage("still", 1, 1, 1), 100);
    MapWorld::MapChip* flowing = w.addChip(w.addImage("flowing", 3, 2, 2), 101);
    w.mount();
    Map* map = w.addMap(2, 2);
    map->chipList.set(0, still->guId), map->chipListRev.set(still->guId, 0);
    map->chipList.set(1, flowing->guId), map->chipListRev.set(flowing->guId, 1);
    w.load(*map);
    // Clears whatever the load may have left in the timer, since the first step of 0.2 s has to
    // stay below the frame time.
    w.drawer.elapsedTime = 0;
    // Reads back the frame on show from the pixels: the red channel of the test tiles, divided by
    // 10, gives the frame number. Both parts of the flowing chip are checked this way, as they
    // have to change together.
    auto shown = [&](int part) {
        const auto slot = w.drawer.chipSetInfo.chipVariations[1].uvlist[static_cast<std::size_t>(part)];
        return static_cast<int>(
            atlasPixel(w.drawer, static_cast<int>(slot.x) + 1, static_cast<int>(slot.y) + 1).r / 10);
    };
    const auto stillSlot = w.drawer.chipSetInfo.chipVariations[0].uvlist[0];
    struct Step {
        float elapsed;
        int frame;
    };
    // 1 s in one call advances one frame and carries 0.67 s, which the next two calls use up.
    const Step steps[] = {{0.2f, 0}, {0.2f, 1}, {0.33f, 2}, {0.1f, 2}, {1.0f, 0}, {0, 1}, {0, 2}, {0, 2}};
    for (const Step& s : steps) {
        // A call with 0 s still spends carried time. Before the 1 s step 0.17 s is left, so that
        // step reaches 1.17 s, shows frame 0 and keeps 0.84 s; the zero steps then leave 0.51 s
        // and 0.18 s, and the last one changes nothing.
        w.drawer.Update(s.elapsed);
        EXPECT_EQ(shown(0), s.frame) << s.elapsed;
        EXPECT_EQ(shown(1), s.frame) << s.elapsed;
        EXPECT_EQ(atlasPixel(w.drawer, static_cast<int>(stillSlot.x) + 1, 1), tileColour(0, 0, 1));
    }
    // The steps add up to 1.83 s, and five frame changes of 0.33 s use 1.65 s. The tolerance is
    // tight enough to tell 0.33 from an exact third, which would leave about 0.163 s.
    EXPECT_NEAR(w.drawer.elapsedTime, 0.18f, 1e-4);
}

// The object's own cell sits at (32, 32) of the 64 x 64 window. Each turn takes an offset (dx, dz)
// to (dz, -dx), so (1, 0) goes to (0, -1), (-1, 0) and (0, 1). Angles outside 0 to 3 wrap: -1 acts
// as 3 and 5 as 1.
TEST(MapDataFootprint, TurnsAboutTheObjectsOwnCell) {
    MapWorld w;
    MapWorld::MapObject* mo = w.addObject(300, {{1, 0, 5}});
    struct Case {
        int angle, x, y;
    };
    for (Case c : {Case{0, 33, 32}, Case{1, 32, 31}, Case{2, 31, 32}, Case{3, 32, 33}, Case{-1, 32, 33},
                   Case{5, 32, 31}}) {
        const HeightMapResult r = w.drawer.heightMapRotate(*mo, c.angle);
        EXPECT_EQ(r.get(c.x, c.y).height, 5) << c.angle;
        // Counting the filled cells makes sure that the turn moved the single cell and left no
        // copy at its former place.
        int occupied = 0;
        for (int i = 0; i < HeightMapResult::BLOCK_OFFSET; ++i)
            occupied += r.get(i).height > 0;
        EXPECT_EQ(occupied, 1) << c.angle;
    }
    // Turned once, the grid's column 0 comes from beyond its last row: it is empty.
    std::vector<MapWorld::FootCell> full;
    for (int dx = -32; dx < 32; ++dx)
        for (int dz = -32; dz < 32; ++dz)
            full.push_back({dx, dz, 1});
    // This footprint fills the whole window, offsets -32 to 31 on both axes. One turn would need
    // dx = 32 to fill z = 0, which the footprint doesn't have, while z = 1 comes from dx = 31.
    MapWorld::MapObject* block = w.addObject(301, full);
    const HeightMapResult turned = w.drawer.heightMapRotate(*block, 1);
    for (int x = 0; x < 64; ++x) {
        EXPECT_EQ(turned.get(x, 0).height, 0) << x;
        EXPECT_EQ(turned.get(x, 1).height, 1) << x;
    }
}

// A result has to own its cells: callers may hold many at once and write to one. The object's own
// cell stays at (32, 32) under every turn, so one position serves for all angles.
TEST(MapDataFootprint, HeldWindowsStayIntactAndTheCacheKeepsItsOwnCopy) {
    MapWorld w;
    MapWorld::MapObject* mo = w.addObject(300, {{0, 0, 2}});
    std::vector<HeightMapResult> held;
    for (int i = 0; i < 17; ++i)
        held.push_back(w.drawer.heightMapRotate(*mo, i % 4));
    // Results 4, 8, 12 and 16 were made with the same angle as this one, so they would show the 9
    // if equal requests shared storage. The fresh request at the end checks the same for the
    // cached copy.
    held[0].set(32, 32, {9, true});
    for (std::size_t i = 1; i < held.size(); ++i)
        EXPECT_EQ(held[i].get(32, 32).height, 2) << i;
    EXPECT_EQ(w.drawer.heightMapRotate(*mo, 0).get(32, 32).height, 2);
}

// The footprint has one cell, yet the object is registered on three: the reach comes from the last
// argument of addObject, here 2, and not from the footprint. Turned once, +x becomes -z, so (10,
// 10) is joined by (10, 9) and (10, 8).
TEST(MapDataRegistry, AnObjectCoversItsCellAndTheNextMaxxCellsAlongItsTurnedAxis) {
    MapWorld w;
    MapWorld::MapObject* longOne = w.addObject(300, {{0, 0, 1}}, false, 2);
    MapWorld::MapObject* other = w.addObject(301, {{0, 0, 1}});
    w.mount();
    Map* map = w.addMap(20, 20);
    MapWorld::place(*map, longOne->guId, 10, 10, 1);
    MapWorld::place(*map, longOne->guId, 3, 3, 7);
    MapWorld::place(*map, other->guId, 10, 10);
    MapWorld::place(*map, Common::Guid{}, 5, 5); // names no object: not registered
    w.load(*map);
    const auto& registry = w.drawer.getMapObjectList();
    // The registry gives null for a cell without objects, which counts as 0 here.
    auto onCell = [&](int x, int z) {
        const auto* list = registry.getMapObjects({x, z});
        return list ? list->size() : 0u;
    };
    EXPECT_EQ(onCell(10, 10), 2u);
    EXPECT_EQ(onCell(10, 9), 1u);
    EXPECT_EQ(onCell(10, 8), 1u);
    EXPECT_EQ(onCell(10, 7), 0u);
    EXPECT_EQ(onCell(3, 3), 1u);
    // An angle of 7 must not be read as angle 0, which would have put the object on (4, 3) as
    // well.
    EXPECT_EQ(onCell(4, 3), 0u);
    EXPECT_EQ(onCell(5, 5), 0u);
    // Both objects on (10, 10) share its entry, in placement order.
    const auto* shared = registry.getMapObjects({10, 10});
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ((*shared)[0]->mo, longOne);
    EXPECT_EQ((*shared)[1]->mo, other);
    EXPECT_EQ(registry.MapObjectsSamePosition.front().MapPositionXZ, std::make_pair(10, 10));
}

// A 6 x 6 map of height 1 with a foothold and a house.
class MapDataGrids : public ::testing::Test {
protected:
    // Index 3 is the one terrain attribute with a chip behind it, and only cell (5, 5) uses it.
    // The map isn't loaded here: each test first places its own objects and stairs and then loads,
    // because the grids are built from what the map holds at that time.
    void SetUp() override {
        blocked = w.addChip(w.addImage("blocked", 1, 1, 1), 100);
        blocked->walkable = false;
        w.mount();
        map = w.addMap(6, 6);
        map->chipList.set(3, blocked->guId), map->chipListRev.set(blocked->guId, 3);
        map->setTerrain(5, 5, 3, 1);
    }
    MapWorld w;
    MapWorld::MapChip* blocked = nullptr;
    Map* map = nullptr;
};

// Heights build up in two layers. Footholds raise the ground from 1 to 1 + 2 = 3, and each other
// object then stands on the level of its own cell, even where its footprint reaches over lower
// ground.
TEST_F(MapDataGrids, FootholdsRaiseTheGroundAndObjectsStandOnIt) {
    MapWorld::MapObject* platform = w.addObject(300, {{0, 0, 2, true}, {1, 0, 2}}, true);
    MapWorld::MapObject* crate = w.addObject(301, {{0, 0, 1}, {0, 1, 4, true}});
    MapWorld::MapObject* low = w.addObject(302, {{0, 1, 4, false}, {0, 2, 3}});
    MapWorld::place(*map, platform->guId, 2, 2);
    MapWorld::place(*map, crate->guId, 2, 2);
    MapWorld::place(*map, low->guId, 2, 2);
    w.load(*map);
    const MapData& d = w.drawer;
    // The third argument is a height to compare with the terrain; -1 matches nothing here, so the
    // answer is the plain foothold level.
    EXPECT_EQ(d.getFurnitureHeight(2, 2, -1), 3);
    EXPECT_EQ(d.getFurnitureHeight(3, 2, -1), 3);
    EXPECT_EQ(d.getFurnitureHeight(2, 3, -1), 1);
    // The crate stands on the platform's top; its cells rise from there.
    EXPECT_EQ(d.getCollisionHeight(2, 2), 4);
    // The crate stands at 3 on (2, 2) and its second cell rises 4 from there, giving 7, although
    // the ground under (2, 3) is only 1. The third object reaches 3 + 4 = 7 on the same cell, a
    // tie.
    EXPECT_EQ(d.getCollisionHeight(2, 3), 7);
    // An equal top keeps the earlier cell's roof flag; a lone cell of the third object sets its own.
    EXPECT_TRUE(d.getCellIsRoof(2, 3));
    EXPECT_EQ(d.getCollisionHeight(2, 4), 6);
    EXPECT_FALSE(d.getCellIsRoof(2, 4));
    EXPECT_FALSE(d.getCellIsRoof(3, 2));
    for (auto [x, z] : {std::pair{2, 2}, {3, 2}, {2, 3}, {2, 4}})
        EXPECT_TRUE(d.isWalkable(x, z)) << x << "," << z;
    // A terrain chip that is not walkable, and an attribute no chip carries (walkable).
    EXPECT_FALSE(d.isWalkable(5, 5));
    EXPECT_TRUE(d.isWalkable(0, 0));
    // With a height one above the terrain under a registered object, that height.
    EXPECT_EQ(d.getFurnitureHeight(2, 2, 2), 2);
    // 5 is not one above the terrain height of 1, so the foothold level of 3 comes back.
    EXPECT_EQ(d.getFurnitureHeight(2, 2, 5), 3);
}

// Each query has its own answer outside a map that doesn't repeat: the furniture height is 1
// there, while terrain and collision are 0 and the stair state is -1. Callers can't test for one
// common value.
TEST_F(MapDataGrids, OutsideCellsAnswerTheirFixedValuesAndRepeatingMapsWrap) {
    map->setTerrainHeight(5, 2, 4);
    w.load(*map);
    const MapData& d = w.drawer;
    EXPECT_EQ(d.getAdjustedHeight(6.5f, 2.5f), MapData::OUTSIDE_HEIGHT);
    EXPECT_EQ(d.getFurnitureHeight(6, 2, -1), 1);
    EXPECT_EQ(d.getTerrainHeight(-1, 2), 0);
    EXPECT_EQ(d.getCollisionHeight(-1, 2), 0);
    EXPECT_FALSE(d.getCellIsRoof(-1, 2));
    EXPECT_EQ(d.getStairStat(-1, 2), -1);

    map->outsideType = Map::OutsideType::REPEAT;
    MapWorld::stair(*map, 5, 2, 0, static_cast<int>(MapData::STAIR_STAT::POS_X));
    // The map is already loaded, so the second argument has to be true to force a new load;
    // otherwise the call would do nothing.
    w.drawer.setRom(map, true).runToEnd();
    EXPECT_EQ(d.getTerrainHeight(-1, 2), 4);
    // -7 lies more than one map width away and still has to land on column 5, as -7 + 2 * 6 = 5.
    EXPECT_EQ(d.getCollisionHeight(-7, 2), 4);
    for (float x : {5.2f, 5.5f, 5.9f})
        EXPECT_FLOAT_EQ(d.getAdjustedHeight(x + 6, 2.25f), d.getAdjustedHeight(x, 2.25f)) << x;
    // -0.5 wraps to 5.5, the middle of the stair cell: terrain height 4 plus 0.6 for the centre of
    // a stair.
    EXPECT_FLOAT_EQ(d.getAdjustedHeight(-0.5f, 2.5f), 4.6f);
    // Walkability does not wrap, even on a repeating map: column -1 is refused although column 5,
    // which it repeats, is walkable.
    EXPECT_FALSE(d.isWalkable(-1, 2));
    EXPECT_TRUE(d.isWalkable(5, 2));
}

TEST_F(MapDataGrids, StairsSetTheStandingHeightByState) {
    map->setTerrainHeight(2, 2, 3);
    MapWorld::stair(*map, 2, 2, 0, Map::ILLEGAL_STAIR_STAT);
    // Pre-built scenes would keep an invalid state; the built load replaces it, so check it
    // through the grids before any geometry.
    w.drawer.setRomImpl(map, false).runToEnd();
    // The height query reads the state from the map at each call, so writing it here takes effect
    // without a load. The case loop below relies on that too.
    map->stairs[0].stat = Map::ILLEGAL_STAIR_STAT;
    EXPECT_FLOAT_EQ(w.drawer.getAdjustedHeight(2.5f, 2.5f), 3);
    EXPECT_FLOAT_EQ(w.drawer.getAdjustedHeight(2.1f, 2.9f), 3);

    // (state, dx, dz, height above the base) at points of the cell; h = 0.6 at its centre.
    struct Case {
        int s;
        float dx, dz, expected;
    };
    // States 0 to 3 are plain slopes: 0.6 plus dz, -dz, dx or -dx. States 4 to 7 take the lower of
    // two slopes and stop at 0.6, so state 4 at (-0.25, 0.2) gives 0.6 - 0.25 = 0.35. States 8 to
    // 11 take the higher of two and don't fall below 0.6, so state 8 at (-0.2, 0.25) gives 0.85.
    const Case cases[] = {
        {0, 0, 0.25f, 0.85f},      {0, 0, -0.5f, 0.1f},      {1, 0, -0.5f, 1.1f},
        {1, 0, 0.49f, 0.11f},      {2, 0.25f, 0, 0.85f},     {3, 0.25f, 0, 0.35f},
        {4, -0.25f, 0.2f, 0.35f},  {4, 0.2f, -0.25f, 0.35f}, {4, 0.2f, 0.2f, 0.6f},
        {5, 0.25f, -0.2f, 0.35f},  {5, -0.2f, -0.2f, 0.6f},  {6, 0.2f, 0.25f, 0.35f},
        {7, -0.2f, -0.25f, 0.35f}, {8, 0.25f, -0.4f, 0.85f}, {8, -0.2f, 0.25f, 0.85f},
        {8, -0.2f, -0.2f, 0.6f},   {9, -0.25f, 0.4f, 0.85f}, {10, -0.2f, -0.25f, 0.85f},
        {11, -0.25f, 0, 0.85f},    {11, 0.1f, 0.25f, 0.85f},
    };
    for (const Case& c : cases) {
        map->stairs[0].stat = c.s;
        EXPECT_NEAR(w.drawer.getAdjustedHeight(2.5f + c.dx, 2.5f + c.dz), 3 + c.expected, 1e-5) << c.s;
    }
    // The first stair placed on a cell decides.
    map->stairs[0].stat = 1;
    MapWorld::stair(*map, 2, 2, 0, 0);
    EXPECT_FLOAT_EQ(w.drawer.getAdjustedHeight(2.5f, 2.5f), 3.6f);
    // The centre is 3.6 for either stair, so only this point tells them apart: state 1 gives 3 +
    // 1.1 = 4.1 at the -z edge, where state 0 would give 3.1.
    EXPECT_FLOAT_EQ(w.drawer.getAdjustedHeight(2.5f, 2.0f), 4.1f);
}

TEST_F(MapDataGrids, OnARoofCellACharacterKeepsTheLevelNearerItsHeight) {
    // A roofed foothold of height 2 on (3, 3), and a house whose roof stands 3 over (1, 4).
    MapWorld::MapObject* deck = w.addObject(300, {{0, 0, 2, true}}, true);
    // The house is not a foothold, so its roof counts for collision but gives no second level to
    // stand on. That is why the cases at (1.5, 4.5) answer 1 even for a character at height 4.
    MapWorld::MapObject* house = w.addObject(301, {{0, 0, 3, true}});
    MapWorld::place(*map, deck->guId, 3, 3);
    MapWorld::place(*map, house->guId, 1, 4);
    w.load(*map);
    struct Case {
        float x, z, y, expected;
    };
    const Case cases[] = {
        {3.5f, 3.5f, 1.0f, 1}, // under the deck: the ground is nearer
        {3.5f, 3.5f, 3.0f, 3}, // on the deck
        {3.5f, 3.5f, 2.8f, 2}, // one above the ground under a registered object counts as its level
        {3.5f, 3.5f, 0.5f, 3}, // below 1 off the ground level: the standing height
        {1.5f, 4.5f, 0.5f, 1}, // inside the house
        {1.5f, 4.5f, 4.0f, 1}, {1.5f, 1.5f, 3.0f, 1}, // no roof
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(w.drawer.getRoofAdjustedHeight(c.x, c.z, c.y), c.expected)
            << c.x << "," << c.z << " at " << c.y;
    // Without the character's height, the same cell answers with the top of the house, 1 + 3 = 4.
    EXPECT_FLOAT_EQ(w.drawer.getAdjustedHeight(1.5f, 4.5f), 4);
}

TEST_F(MapDataGrids, LoadsReportProgressAndReuseTheGridsOfAMapOfTheSameSize) {
    std::vector<std::string> states;
    // The listener records each report as one string and returns true each time.
    w.drawer.progressListener = [&](int progress, int max, const std::string& state) {
        states.push_back(std::to_string(progress) + "/" + std::to_string(max) + " " + state);
        return true;
    };
    Map* wide = w.addMap(20, 6, 9001);
    w.drawer.setRom(wide, false).runToEnd();
    // The maximum changes from 100 in the first report to 4 afterwards, so a progress display has
    // to take it anew from each call. The count runs on through both phases: two terrain steps,
    // then two geometry steps.
    EXPECT_EQ(states, (std::vector<std::string>{"0/100 ", "1/4 Terrain 1/2", "2/4 Terrain 2/2",
                                                "3/4 Geometry 1/2", "4/4 Geometry 2/2"}));
    EXPECT_EQ(w.drawer.getRom(), wide);
    states.clear();
    w.drawer.setRom(wide, false).runToEnd();
    // Loading the map that is already current, without force, reports nothing at all. The forced
    // load after it goes through the full five reports again.
    EXPECT_TRUE(states.empty());
    w.drawer.setRom(wide, true).runToEnd();
    EXPECT_EQ(states.size(), 5u);

    // A map of another size gets new grids; one of the same size keeps them.
    w.drawer.setRomImpl(map, false).runToEnd();
    // Comparing the address of the grid's storage shows whether it was allocated again. It is
    // taken after the change from 20 x 6 to 6 x 6, so the next load finds a grid of its own size.
    const int* grid = w.drawer.furnitureHeight.data();
    Map* same = w.addMap(6, 6, 9002);
    w.drawer.setRomImpl(same, false).runToEnd();
    EXPECT_EQ(w.drawer.furnitureHeight.data(), grid);
    EXPECT_EQ(w.drawer.getSize().x, 6);
}

TEST_F(MapDataGrids, AResetOvertakesAPendingLoad) {
    // The load is kept as a steps object and advanced by hand, which leaves it unfinished when
    // Reset comes. resume returns true while work remains; after the reset it has to return false
    // and build no clusters into the emptied drawer.
    MapData::LoadSteps steps = w.drawer.setRomImpl(map, false);
    EXPECT_TRUE(steps.resume());
    w.drawer.Reset();
    EXPECT_FALSE(steps.resume());
    EXPECT_EQ(w.drawer.getClusterHCount(), 0);
}

// getStairDirAuto on a cell of height 2 at (5, 5) of a 10 x 10 map of height 2: the neighbours
// raised to 3, and the neighbours holding stairs.
TEST(MapDataStairs, AutomaticStatesFollowTheHigherGroundAround) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> higher;
        std::vector<std::pair<int, int>> stairs;
        int expected;
    };
    // A single higher side sets the slope toward it, and with three higher sides the stair rises
    // away from the open one. Diagonals alone give the corner states 4, 6 and 7, and stairs on two
    // adjoining sides give 8 or 9. With two adjoining higher sides the z direction wins over +x,
    // and 0 is the answer when nothing fits.
    const Case cases[] = {
        {"+x alone", {{1, 0}}, {}, 2},
        {"-z alone", {{0, -1}}, {}, 1},
        {"three sides, -x open", {{1, 0}, {0, 1}, {0, -1}}, {}, 2},
        {"three sides, +z open", {{1, 0}, {-1, 0}, {0, -1}}, {}, 1},
        {"diagonal +x +z", {{1, 1}}, {}, 4},
        {"diagonal -x +z", {{-1, 1}}, {}, 7},
        {"diagonal +x -z", {{1, -1}}, {}, 6},
        {"stairs on -z and -x", {}, {{0, -1}, {-1, 0}}, 8},
        {"stairs on +z and +x", {}, {{0, 1}, {1, 0}}, 9},
        {"stairs on +z and -z", {}, {{0, 1}, {0, -1}}, 0},
        {"nothing around", {}, {}, 0},
        {"+x and -z higher, no stairs", {{1, 0}, {0, -1}}, {}, 1},
        {"+z and +x higher", {{0, 1}, {1, 0}}, {}, 0},
        {"two higher is not one higher", {}, {}, 0},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps raised cells and stairs from leaking into the next one.
        MapWorld w;
        Map* map = w.addMap(10, 10);
        for (int z = 0; z < 10; ++z)
            for (int x = 0; x < 10; ++x)
                map->setTerrainHeight(x, z, 2);
        for (auto [dx, dz] : c.higher)
            map->setTerrainHeight(5 + dx, 5 + dz, 3);
        // The higher list can only raise a cell by one, so this case is picked out by its label.
        // Changing the label in the table without changing it here would leave flat ground and the
        // case would still pass.
        if (std::string(c.what) == "two higher is not one higher") map->setTerrainHeight(6, 5, 4);
        for (auto [dx, dz] : c.stairs)
            MapWorld::stair(*map, 5 + dx, 5 + dz, 0, 0);
        w.load(*map);
        EXPECT_EQ(w.drawer.getStairDirAuto(5, 5), c.expected) << c.what;
    }
    // Outside the map counts as height 1: a cell of height 0 at the edge rises toward it.
    MapWorld w;
    Map* map = w.addMap(4, 4);
    for (int z = 0; z < 4; ++z)
        for (int x = 0; x < 4; ++x)
            map->setTerrainHeight(x, z, 0);
    w.load(*map);
    // Cell (1, 0) has neighbours inside the map on both x sides, so -z is the only side facing the
    // outside, and its height of 1 is one above the cell's 0. That gives state 1, the rise toward
    // -z.
    EXPECT_EQ(w.drawer.getStairDirAuto(1, 0), 1);
}

// The replacement is the automatic state for the cell: (4, 3) is one higher on the -z side of the
// first stair, which gives 1, and the flat ground around the second gives 0. Not every odd value
// is replaced: 12, one past the last state, is, but -1 is kept.
TEST(MapDataStairs, TheBuiltLoadReplacesInvalidStates) {
    MapWorld w;
    Map* map = w.addMap(8, 8);
    map->setTerrainHeight(4, 3, 2);
    MapWorld::stair(*map, 4, 4, 0, Map::ILLEGAL_STAIR_STAT);
    MapWorld::stair(*map, 1, 1, 0, 12);
    MapWorld::stair(*map, 2, 2, 0, -1);
    w.load(*map);
    EXPECT_EQ(map->stairs[0].stat, 1);
    EXPECT_EQ(map->stairs[1].stat, 0);
    EXPECT_EQ(map->stairs[2].stat, -1);
}

TEST(MapDataChips, AddingAChipTakesTheLowestFreeIndexAndRebuildsTheAtlas) {
    MapWorld w;
    MapWorld::MapChip* a = w.addChip(w.addImage("a", 1, 1, 1), 100);
    MapWorld::MapChip* b = w.addChip(w.addImage("b", 1, 1, 2), 101);
    MapWorld::MapChip* stairChip = w.addStairChip(w.addImage("s", 1, 3, 3), 102, true);
    w.mount();
    Map* map = w.addMap(4, 4);
    map->chipList.set(1, a->guId), map->chipListRev.set(a->guId, 1);
    w.load(*map);
    // The chip sits at index 1 on purpose, leaving 0 free, so that the later addition shows
    // whether gaps are filled before the table grows.
    EXPECT_EQ(w.drawer.getChipIndex(a, false), 1);
    // With false the call only looks the chip up and answers -1 if it isn't listed. With true it
    // adds the chip, except for null, which still gives -1.
    EXPECT_EQ(w.drawer.getChipIndex(b, false), -1);
    EXPECT_EQ(w.drawer.getChipIndex(nullptr, true), -1);
    EXPECT_EQ(w.drawer.getChipIndex(b, true), 0);
    EXPECT_EQ(w.drawer.chipSetInfo.chipVariations.size(), 2u);
    // Stair chips are numbered in a table of their own, so this one also gets index 0 although a
    // terrain chip already holds that number. An index means nothing without knowing which table
    // it belongs to.
    EXPECT_EQ(w.drawer.getChipIndex(stairChip, true), 0);
    EXPECT_EQ(map->stairList.size(), 1u);
    EXPECT_TRUE(w.drawer.isStair(0));
}

} // namespace
} // namespace Morva::Test
