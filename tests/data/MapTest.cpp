// Maps: their stored form under every map version, the writer the 3D battle copies maps with,
// the damaged forms, the chip tables, the vertex cache, and the encounter settings, battle
// backgrounds and cameras they embed.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/RunState.h"
#include "data/resource/BattleBackground.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapChipOld.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace Morva::Test {
namespace {

using Common::EndOfData;
using Common::FormatError;
using Common::Rom::FirstPersonCameraSettings;
using Common::Rom::Map;
using Common::Rom::ThirdPersonCameraSettings;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// Sixteen equal bytes make a GUID that is easy to tell apart, and two tests below find their place
// in a stored map by searching for such a run.
Guid id(std::uint8_t n) {
    Guid g;
    g.bytes.fill(n);
    return g;
}

const Guid kEventA = id(0xA1), kEventB = id(0xA2), kMonster = id(0xB1), kObject = id(0xC1), kChip = id(0xD1),
           kStairChip = id(0xD2), kBgChip = id(0xD3), kBattleBg = id(0xE1), kSound = id(0xE2);

// ---- New records and the grid ----

TEST(MapRecord, NewRecordsHaveTheirDefaults) {
    Map m;
    EXPECT_EQ(m.Width(), 30);
    EXPECT_EQ(m.Height(), 30);
    EXPECT_EQ(m.getTerrainHeight(29, 29), 1);
    EXPECT_EQ(m.getTerrainAttrib(0, 0), 0);
    EXPECT_EQ(m.dirLightColor, (Map::Color{214, 202, 188, 255}));
    EXPECT_EQ(m.ambLightColor, (Map::Color{188, 174, 156, 255}));
    EXPECT_FLOAT_EQ(m.shadowRotateY, -0.7f);
    EXPECT_FLOAT_EQ(m.shadowRotateX, -1.2f);
    EXPECT_TRUE(m.skyFollowPlayer);
    EXPECT_FALSE(m.tpCamera || m.fpCamera);

    const Map::BattleSetting& s = m.mapBattleSetting;
    EXPECT_EQ(std::tie(s.encountMinSteps, s.encountMaxSteps, s.encountPercent, s.maxMonsters),
              std::make_tuple(15, 25, 100, 3));
    EXPECT_TRUE(s.useDefaultBattleBgm);
    EXPECT_EQ(Map::Encount{}.weight, 10);
    Map::AreaBattleSetting area;
    EXPECT_TRUE(area.enable);
    EXPECT_EQ(area.encountMaxSteps, 25);
    // Empty() is not a default setting: its minimum steps and monster count are 0, where a new
    // setting has 15 and 3.
    EXPECT_EQ(Map::BattleSetting::Empty().encountMinSteps, 0);
    EXPECT_EQ(Map::BattleSetting::Empty().maxMonsters, 0);

    // The narrow 3.5 degree field of view far from the target is intended.
    ThirdPersonCameraSettings tp;
    EXPECT_EQ(
        std::vector<float>({tp.xAngle, tp.yAngle, tp.zAngle, tp.distance, tp.fov, tp.x, tp.y, tp.height}),
        std::vector<float>({-48, 0, 0, 70, 3.5f, -1, 0, 0}));
    FirstPersonCameraSettings fp;
    EXPECT_FLOAT_EQ(fp.fov, 30);
    EXPECT_FLOAT_EQ(fp.eyeHeight, 0.9f);
}

TEST(MapRecord, CellsOutsideTheMapReadZeroAndIgnoreWrites) {
    Map m;
    m.setSize(4, 3);
    // The arguments are x, y, attribute and height, so this cell gets attribute 7 and height -2.
    m.setTerrain(3, 2, 7, -2);
    // With a width of 4 the last column is 3; x = 4 is the first cell outside, and the write must
    // not wrap into the next row.
    m.setTerrain(4, 0, 9, 9);
    m.setTerrain(0, -1, 9, 9);
    EXPECT_EQ(m.getTerrainAttrib(3, 2), 7);
    EXPECT_EQ(m.getTerrainHeight(3, 2), -2);
    EXPECT_EQ(m.getTerrainHeight(4, 0), 0);
    EXPECT_EQ(m.getTerrainHeight(0, -1), 0);
    EXPECT_TRUE(m.outOfData(0, 3));

    // Growing keeps the old cells; the new ones get height 1 and attribute 0.
    m.setSize(5, 5);
    EXPECT_EQ(m.getTerrainAttrib(3, 2), 7);
    EXPECT_EQ(m.getTerrainHeight(4, 4), 1);
    EXPECT_EQ(m.getTerrainAttrib(4, 4), 0);
    m.setSize(2, 2);
    EXPECT_EQ(m.Width(), 2);
    EXPECT_EQ(m.getTerrainHeight(3, 2), 0);
}

TEST(MapRecord, ColoursOutsideTheirRangeAreWrittenAsBytes) {
    Map m;
    // Each channel is held to 0..1 and stored as a whole number of 255ths: 2 becomes 1, -1 and NaN
    // become 0, and 0.5 x 255 = 127.5 is cut to 127.
    m.bgcolor = {2, -1, std::nanf(""), 0.5f};
    auto copy = roundTrip(m);
    EXPECT_EQ(copy->bgcolor, (Map::ColorF{1, 0, 0, 127 / 255.0f}));
}

TEST(MapRecord, PlacedThingsByIndexCellAndGuid) {
    Map m;
    m.addEvent({{2, 3}, kEventA});
    m.addEvent({{2, 3}, kEventB});
    EXPECT_EQ(m.getEvent(2, 3)->guId, kEventA) << "the event placed first";
    EXPECT_EQ(m.getEvent(kEventB), m.getEvent(1));
    EXPECT_EQ(m.getEvent(2), nullptr);
    EXPECT_EQ(m.getEvent(-1), nullptr);
    EXPECT_EQ(m.getEvent(0, 0), nullptr);
    m.removeEvent(m.getEvent(kEventA));
    EXPECT_EQ(m.getEvent(2, 3)->guId, kEventB);
    EXPECT_EQ(m.getMapObject(0), nullptr);
    EXPECT_EQ(m.getStair(0), nullptr);
}

// ---- Stored form ----

// A map with something in every field the writer stores.
Map sampleMap() {
    Map m;
    m.name = "Harbour";
    m.category = "towns";
    m.modifiedTime = 638000000000000000;
    m.setSize(3, 2);
    // The attributes 1 and 2 of these cells are indexes into the chip table filled below, and this
    // is what makes the writer keep chips 1 and 2.
    m.setTerrain(0, 0, 1, 5);
    m.setTerrain(2, 1, 2, -3);
    m.addEvent({{1, 1}, kEventA});
    m.addEvent({{2, 0}, kEventB});
    auto boat = std::make_shared<Map::MapObjectRef>();
    boat->x = 2;
    boat->y = 1;
    boat->r = 270;
    boat->guId = kObject;
    // The default object goes in first, so boat has index 1; the group below lists them the other
    // way round, as 1 and 0, to show that a group keeps its own order.
    m.addMapObject(std::make_shared<Map::MapObjectRef>());
    m.addMapObject(boat);
    m.addStair({{0, 1}, 3, 1});
    Map::ObjectGroup group;
    group.mapobjects = {boat, m.mapobjects[0]};
    m.groups.push_back(group);
    m.mapBattleSetting.encountMinSteps = 5;
    m.mapBattleSetting.encountMaxSteps = 9;
    m.mapBattleSetting.encounts = {{4, kMonster}, {1, id(0xB2)}};
    m.mapBattleSetting.battleBg = kBattleBg;
    m.mapBattleSetting.useDefaultBattleBgm = false;
    m.mapBattleSetting.battleBgm = kSound;
    Map::AreaBattleSetting area;
    area.areaRect = {1, 0, 2, 2};
    area.enable = false;
    area.encountPercent = 40;
    m.areaBattleSettings.push_back(area);
    m.mapBgm = kSound;
    m.fixCamera = true;
    m.fixCameraMode = true;
    m.cameraMode = Map::CameraControlMode::NORMAL;
    m.tpCamera = ThirdPersonCameraSettings{-30, 45, 0, 12, 20, 1, 2, 3};
    m.outsideType = Map::OutsideType::MAPCHIP;
    // Colours are stored in 255ths. 0.2 is 51/255 and the fog's 0.6 is 153/255, so they come back
    // equal and can be compared exactly.
    m.bgcolor = {1, 0.2f, 0, 1};
    m.bgChip = kBgChip;
    m.envEffect = Map::EnvironmentEffectType::SNOW;
    m.bgType = Map::BgType::MODEL;
    m.skyModel = Map::MAPBG_DICT_ID_TO_GUID[2];
    m.fogColor = {0, 0, 1, 0.6f};
    m.skyPos = {1, 2, 3};
    m.skyFollowPlayer = false;
    // Lights are read back with an alpha of 255 whatever was stored, so another alpha here would
    // not survive the round trip.
    m.dirLightColor = {10, 20, 30, 255};
    m.lightOnForBuildings = true;
    m.shadowRotateX = 0.5f;
    m.chipList.set(1, kChip);
    m.chipList.set(2, id(0xD4));
    // Entry 9 is used by no cell; it is written because it is the bgChip of a map whose outside is
    // made of chips.
    m.chipList.set(9, kBgChip);
    m.chipListRev.set(kChip, 1);
    m.stairList.set(3, kStairChip);
    m.mapSceneName = "harbour_scene";
    m.mapSceneNameModified = true;
    return m;
}

TEST(MapRecord, RoundTripKeepsEveryStoredField) {
    Map m = sampleMap();
    // The versions here are those of the database around the map; the map record stores a version
    // of its own.
    auto copy = roundTrip(m, {Common::RomVersion::CURRENT, Common::RomVersion::HEADER_GUID_FIRST_AFTER + 1},
                          [](const Map& a, const Map& b) {
                              EXPECT_EQ(b.heightMap, a.heightMap);
                              EXPECT_EQ(b.attribMap, a.attribMap);
                              EXPECT_EQ(b.category, "towns");
                              // loadedTime is not a stored field of its own: it takes the
                              // modifiedTime read from the record.
                              EXPECT_EQ(b.loadedTime, a.modifiedTime);
                              EXPECT_EQ(b.events, a.events);
                              ASSERT_EQ(b.mapobjects.size(), 2u);
                              EXPECT_EQ(*b.mapobjects[1], *a.mapobjects[1]);
                              EXPECT_EQ(b.stairs, a.stairs);
                              EXPECT_EQ(b.mapBattleSetting.encounts, a.mapBattleSetting.encounts);
                              EXPECT_EQ(b.mapBattleSetting.battleBg, kBattleBg);
                              ASSERT_EQ(b.areaBattleSettings.size(), 1u);
                              EXPECT_EQ(b.areaBattleSettings[0].areaRect, a.areaBattleSettings[0].areaRect);
                              EXPECT_FALSE(b.areaBattleSettings[0].enable);
                              ASSERT_TRUE(b.tpCamera);
                              EXPECT_FLOAT_EQ(b.tpCamera->height, 3);
                              EXPECT_FALSE(b.fpCamera);
                              EXPECT_EQ(b.bgcolor, a.bgcolor);
                              EXPECT_EQ(b.fogColor, a.fogColor);
                              EXPECT_EQ(b.dirLightColor, a.dirLightColor);
                              EXPECT_EQ(b.skyModel, a.skyModel);
                              EXPECT_EQ(b.bgType, Map::BgType::MODEL);
                              EXPECT_EQ(b.skyPos, a.skyPos);
                              EXPECT_EQ(b.envEffect, Map::EnvironmentEffectType::SNOW);
                              EXPECT_EQ(b.mapSceneName, "harbour_scene");
                              EXPECT_TRUE(b.mapSceneNameModified);
                              // The group shares the map's own objects.
                              ASSERT_EQ(b.groups.size(), 1u);
                              // The two lines below compare pointers, not contents: a group that
                              // made its own equal objects would fail.
                              ASSERT_EQ(b.groups[0].mapobjects.size(), 2u);
                              EXPECT_EQ(b.groups[0].mapobjects[0], b.mapobjects[1]);
                              EXPECT_EQ(b.groups[0].mapobjects[1], b.mapobjects[0]);
                          });
    // Of the chip table only the entries a cell or the outside uses; of the stair table those
    // a stair uses.
    std::vector<std::int32_t> chips;
    for (const auto& [index, chip] : copy->chipList)
        chips.push_back(index);
    EXPECT_EQ(chips, (std::vector<std::int32_t>{1, 2, 9}));
    EXPECT_EQ(*copy->chipListRev.find(kChip), 1);
    EXPECT_EQ(copy->stairList.size(), 1u);
    // Cell (2, 1) was the one place that used attribute 2, so chip 2 drops out of the written
    // table, and without stairs the stair table goes too.
    m.setTerrainAttrib(2, 1, 0);
    m.stairs.clear();
    auto unused = loadAs<Map>(savedBytes(m));
    EXPECT_FALSE(unused->chipList.contains(2));
    EXPECT_TRUE(unused->chipList.contains(9)) << "the outside chip stays";
    EXPECT_TRUE(unused->stairList.empty());

    Common::Catalog catalog;
    EXPECT_NE(roundTripInCatalog(catalog, m), nullptr);
}

TEST(MapRecord, GroupsKeepOnlyObjectsStillOnTheMap) {
    Map m = sampleMap();
    m.groups[0].mapobjects = {std::make_shared<Map::MapObjectRef>()}; // not on the map
    BinaryWriter w;
    // A group is stored as positions in the object list of currentMap, so this static has to point
    // at the map while a group is saved by hand, and is put back to null afterwards.
    Map::ObjectGroup::currentMap = &m;
    m.groups[0].save(w);
    Map::ObjectGroup::currentMap = nullptr;
    EXPECT_TRUE(w.stream().buffer().empty()) << "no objects left: an empty chunk";

    LogCapture log;
    auto copy = roundTrip(m);
    ASSERT_EQ(copy->groups.size(), 1u);
    EXPECT_TRUE(copy->groups[0].mapobjects.empty());
    EXPECT_EQ(Map::ObjectGroup::currentMap, nullptr);
}

TEST(MapRecord, FirstPersonCameraFollowsTheCameraMode) {
    Map m = sampleMap();
    // The sample map has third-person settings alone. In VIEW mode the writer looks for
    // first-person ones, finds none and stores no camera, so the third-person settings are not
    // read back either.
    m.cameraMode = Map::CameraControlMode::VIEW;
    EXPECT_TRUE(loadAs<Map>(savedBytes(m))->tpCamera == std::nullopt) << "no first-person camera to write";
    m.fpCamera = FirstPersonCameraSettings{};
    m.fpCamera->fov = 60;
    auto copy = roundTrip(m);
    ASSERT_TRUE(copy->fpCamera);
    EXPECT_FLOAT_EQ(copy->fpCamera->fov, 60);
    EXPECT_FALSE(copy->tpCamera);
    EXPECT_EQ(copy->origCameraMode, Map::CameraControlMode::VIEW);
}

// ---- Older map versions, hand-built ----

// The fields of a map as each version stores them, with the values the tests expect back.
struct StoredMap {
    // The map's own version, from 1 to 8, which decides the fields and cell widths that storedMap
    // writes.
    std::int32_t version = 8;
    // The single step count and, below it, the encounter count of the old form; storedMap uses
    // both below version 7 and ignores them from 7 on.
    std::int32_t steps = 20;
    std::int32_t oldEntries = 1;
    // The height of cell (0, 0). It is cut to a byte below version 5, so 200 fits there, while -1
    // needs version 5 or later.
    std::int32_t firstHeight = 3;
    // 0 stands for third person and 1 for first person; it also decides how the floats of camera
    // are understood.
    std::int32_t cameraMode = 0;
    // A camera chunk's floats; none for no camera.
    std::optional<std::vector<float>> camera;
    bool endAfterLights = false;
};

// The body shared by plain and area settings, without the GUID and name that version 8 puts in
// front. In order: steps, percent 60, one encounter of weight 8, at most 4 monsters, the
// background with its centre at 6 and 7, then the battle music. An area adds its rectangle 1, 2,
// 3, 4 and an enable flag of false.
void writeSettingContent(BinaryWriter& w, std::int32_t minSteps, std::int32_t maxSteps, bool area) {
    w.WriteInt32(minSteps);
    w.WriteInt32(maxSteps);
    w.WriteInt32(60);
    w.WriteInt32(1);
    w.WriteInt32(8);
    w.WriteGuid(kMonster);
    w.WriteInt32(4);
    w.WriteGuid(kBattleBg);
    w.WriteInt32(6);
    w.WriteInt32(7);
    w.WriteBoolean(false);
    w.WriteGuid(kSound);
    w.WriteGuid(Guid{});
    if (area) {
        for (std::int32_t v : {1, 2, 3, 4})
            w.WriteInt32(v);
        w.WriteBoolean(false);
    }
}

Bytes storedMap(const StoredMap& s) {
    const std::int32_t v = s.version;
    BinaryWriter w;
    w.WriteGuid(id(0x01));
    w.WriteString("old");
    w.WriteInt32(v);
    // Each version condition here must match the reader's. The record has no field names, so one
    // field too many or too few shifts everything behind it.
    if (v > 5) w.WriteString("towns");
    if (v >= 4) w.WriteInt64(99);
    // The second entry places the first event again.
    w.WriteInt32(3);
    for (auto [x, y, e] : {std::tuple{1, 2, kEventA}, std::tuple{3, 4, kEventA}, std::tuple{5, 6, kEventB}}) {
        w.WriteInt32(x);
        w.WriteInt32(y);
        w.WriteGuid(e);
    }
    // Below version 7 the map holds one step count and a list of encounters instead of a setting.
    // The 7 comes back as the weight, while -99 appears nowhere in what the tests expect.
    if (v < 7) {
        w.WriteInt32(s.steps);
        w.WriteInt32(s.oldEntries);
        for (std::int32_t i = 0; i < s.oldEntries; ++i) {
            w.WriteInt32(7);
            w.WriteInt32(-99);
            w.WriteGuid(kMonster);
        }
    } else {
        auto setting = [&](bool area) {
            // Version 7 writes the setting bare; version 8 wraps it in a chunk that starts with a
            // GUID and a name. The steps are given as 30 and 10, the wrong way round, for the
            // reader to swap.
            if (v == 7) return writeSettingContent(w, 30, 10, area);
            Common::ChunkCount c(w);
            w.WriteGuid(id(0x02));
            w.WriteString("");
            writeSettingContent(w, 30, 10, area);
            c.finish();
        };
        setting(false);
        w.WriteInt32(1);
        setting(true);
    }
    w.WriteInt32(2); // outside: chip
    for (std::int32_t c : {255, 0, 51, 255})
        w.WriteInt32(c);
    // The size test searches for this GUID to find the width behind it, so its bytes must not turn
    // up earlier in the record.
    w.WriteGuid(id(0x03));
    w.WriteInt32(2);
    w.WriteInt32(1);
    // The map is 2 wide and 1 high, so each grid has two cells: heights firstHeight and 1, then
    // attributes 4 and 0. Cells are single bytes below version 5 and Int16 from there on.
    for (int grid = 0; grid < 2; ++grid)
        for (std::int32_t cell : {grid == 0 ? s.firstHeight : 4, grid == 0 ? 1 : 0}) {
            if (v < 5)
                w.WriteByte(static_cast<std::uint8_t>(cell));
            else
                w.WriteInt16(static_cast<std::int16_t>(cell));
        }
    // One object at (1, 0). From version 2 on, the count, both coordinates and the rotation make
    // 16 bytes in front of the GUID, a distance that the test of the cut chunk relies on.
    w.WriteInt32(1);
    w.WriteInt32(1);
    w.WriteInt32(0);
    if (v > 1) w.WriteInt32(90);
    w.WriteGuid(kObject);
    w.WriteInt32(1);
    w.WriteInt32(0);
    w.WriteInt32(1);
    w.WriteInt32(3);
    if (v > 2) w.WriteInt32(2);
    // Lights as alpha, red, green, blue, cut to bytes.
    for (std::int32_t c : {10, 300, -5, 20, 0, 1, 2, 3})
        w.WriteInt32(c);
    // The record then ends on the blue of the ambient light, which lets a test cut bytes from
    // inside that light.
    if (s.endAfterLights) return w.stream().buffer();
    // Below version 7 the battle background, music and monster count lie here, spread over the
    // record; from 7 on they belong to the battle setting, and of this part just the map's sounds
    // and the fixCamera flag remain.
    if (v < 7) w.WriteGuid(kBattleBg);
    w.WriteGuid(kSound);
    w.WriteGuid(Guid{});
    if (v < 7) {
        w.WriteGuid(kSound);
        w.WriteGuid(id(0xE3));
        w.WriteInt32(5);
        w.WriteBoolean(true);
        w.WriteBoolean(false);
    } else {
        w.WriteBoolean(true);
    }
    // Each table is a count followed by pairs of index and GUID: chip 4 is the attribute of cell
    // (0, 0), and stair chip 3 the one named by the stair above.
    w.WriteInt32(1);
    w.WriteInt32(4);
    w.WriteGuid(kChip);
    w.WriteInt32(1);
    w.WriteInt32(3);
    w.WriteGuid(kStairChip);
    w.WriteBoolean(true);
    w.WriteGuid(kBgChip);
    w.WriteInt32(1);
    w.WriteInt32(3); // old background id
    w.WriteSingle(0.5f);
    w.WriteSingle(0.25f);
    for (std::int32_t c : {0, 255, 0, 255})
        w.WriteInt32(c);
    w.WriteBoolean(true);
    w.WriteInt32(s.cameraMode);
    w.WriteBoolean(s.camera.has_value());
    if (s.camera) {
        // A camera chunk starts with its length in bytes, 4 for each float; two floats give 8 and
        // four give 16.
        w.WriteInt32(static_cast<std::int32_t>(s.camera->size() * 4));
        for (float f : *s.camera)
            w.WriteSingle(f);
    }
    if (v <= 6) {
        w.WriteInt32(8);
        w.WriteInt32(9);
    }
    // One group: the object at 0, and a position beyond the list.
    w.WriteInt32(1);
    // The group's length in bytes: a count and two positions, three Int32 values, make 12.
    w.WriteInt32(12);
    w.WriteInt32(2);
    w.WriteInt32(0);
    w.WriteInt32(5);
    w.WriteInt32(0); // background: colour
    w.WriteGuid(Guid{});
    for (float f : {1.0f, 2.0f, 3.0f})
        w.WriteSingle(f);
    w.WriteBoolean(false);
    w.WriteString("scene");
    w.WriteBoolean(true);
    return w.stream().buffer();
}

TEST(MapRecord, EveryMapVersionReadsItsOwnLayout) {
    struct Case {
        std::int32_t version;
        std::int32_t firstHeight; // as stored: a byte before version 5
    };
    // 200 and 255 check that a byte is not taken as signed before version 5; -1 checks that the
    // wider cells are signed from 5 on.
    for (Case c : {Case{1, 200}, Case{2, 3}, Case{4, 255}, Case{5, -1}, Case{6, 3}, Case{7, 3}, Case{8, 3}}) {
        SCOPED_TRACE("map version " + std::to_string(c.version));
        StoredMap s;
        s.version = c.version;
        s.firstHeight = c.firstHeight;
        Bytes bytes = storedMap(s);
        auto m = std::make_unique<Map>();
        Common::BinaryReaderWrapper r{std::span<const std::uint8_t>(bytes)};
        LogCapture log;
        m->load(r);
        // Being at the end means that the reader took as many bytes as storedMap wrote for this
        // version, with none left over.
        EXPECT_TRUE(r.atEnd());
        const std::int32_t v = c.version;

        EXPECT_EQ(m->category, v > 5 ? "towns" : "");
        EXPECT_EQ(m->modifiedTime, v >= 4 ? 99 : 0);
        EXPECT_EQ(m->loadedTime, m->modifiedTime);
        ASSERT_EQ(m->events.size(), 2u) << "an event placed twice keeps its first place";
        EXPECT_EQ(m->events[0].x, 1);
        EXPECT_EQ(m->events[1].guId, kEventB);

        const Map::BattleSetting& b = m->mapBattleSetting;
        if (v < 7) {
            EXPECT_EQ(std::pair(b.encountMinSteps, b.encountMaxSteps), std::pair(15, 25));
            EXPECT_EQ(b.encounts, (std::vector<Map::Encount>{{7, kMonster}}));
            EXPECT_EQ(b.battleBg, kBattleBg);
            EXPECT_EQ(std::tie(b.battleBgm, b.maxMonsters, b.useDefaultBattleBgm),
                      std::make_tuple(kSound, 5, false));
            EXPECT_EQ(std::pair(b.battleBgCenterX, b.battleBgCenterY), std::pair(8, 9));
            EXPECT_TRUE(m->areaBattleSettings.empty());
        } else {
            // Stored inverted, read back in order.
            EXPECT_EQ(std::pair(b.encountMinSteps, b.encountMaxSteps), std::pair(10, 30));
            EXPECT_EQ(b.encountPercent, 60);
            EXPECT_EQ(b.encounts, (std::vector<Map::Encount>{{8, kMonster}}));
            EXPECT_EQ(std::tie(b.battleBg, b.maxMonsters, b.battleBgCenterX, b.battleBgm),
                      std::make_tuple(kBattleBg, 4, 6, kSound));
            ASSERT_EQ(m->areaBattleSettings.size(), 1u);
            EXPECT_EQ(m->areaBattleSettings[0].areaRect, (Map::AreaBattleSetting::Rect{1, 2, 3, 4}));
            EXPECT_FALSE(m->areaBattleSettings[0].enable);
            EXPECT_EQ(m->areaBattleSettings[0].encounts.size(), 1u);
        }
        EXPECT_TRUE(m->fixCamera);

        EXPECT_EQ(m->outsideType, Map::OutsideType::MAPCHIP);
        EXPECT_FLOAT_EQ(m->bgcolor.B, 0.2f);
        EXPECT_EQ(m->Width(), 2);
        EXPECT_EQ(m->Height(), 1);
        EXPECT_EQ(m->getTerrainHeight(0, 0), c.firstHeight) << "bytes before version 5, signed after";
        EXPECT_EQ(m->getTerrainHeight(1, 0), 1);
        EXPECT_EQ(m->getTerrainAttrib(0, 0), 4);
        ASSERT_EQ(m->mapobjects.size(), 1u);
        EXPECT_EQ(m->mapobjects[0]->r, v > 1 ? 90 : 0);
        EXPECT_EQ(m->mapobjects[0]->guId, kObject);
        ASSERT_EQ(m->stairs.size(), 1u);
        EXPECT_EQ(m->stairs[0].stat, v > 2 ? 2 : Map::ILLEGAL_STAIR_STAT);
        // Stored as 10, 300, -5, 20: the alpha of 10 is replaced by 255, the red of 300 is held at
        // 255 and the green of -5 at 0.
        EXPECT_EQ(m->dirLightColor, (Map::Color{255, 0, 20, 255}));
        EXPECT_EQ(m->ambLightColor, (Map::Color{1, 2, 3, 255}));
        EXPECT_EQ(m->mapBgm, kSound);
        EXPECT_EQ(*m->chipList.find(4), kChip);
        EXPECT_EQ(*m->stairListRev.find(kStairChip), 3);
        EXPECT_TRUE(m->lightOnForBuildings);
        EXPECT_EQ(m->envEffect, Map::EnvironmentEffectType::RAIN);
        EXPECT_FLOAT_EQ(m->shadowRotateX, 0.5f);
        EXPECT_FLOAT_EQ(m->shadowRotateY, 0.25f);
        EXPECT_FLOAT_EQ(m->fogColor.G, 1);
        EXPECT_TRUE(m->fixCameraMode);
        // The old background id is replaced by the stored background type and sky model.
        EXPECT_EQ(m->bgType, Map::BgType::COLOR);
        EXPECT_TRUE(m->skyModel.isEmpty());
        ASSERT_EQ(m->groups.size(), 1u);
        ASSERT_EQ(m->groups[0].mapobjects.size(), 1u) << "a position outside the list is skipped";
        EXPECT_EQ(m->groups[0].mapobjects[0], m->mapobjects[0]);
        EXPECT_FALSE(m->skyFollowPlayer);
        EXPECT_EQ(m->mapSceneName, "scene");
        EXPECT_FALSE(m->isReadOnly());
        // The repeated event and the group position outside the list are passed over without a log
        // message.
        EXPECT_TRUE(log.messages().empty());

        // Whatever it was read from, a map is written as the current version and reads back
        // the same.
        roundTrip(*m);
    }
}

TEST(MapRecord, OldStepCountsBecomeARange) {
    // The results are three quarters and five quarters of the count, fractions dropped and held to
    // 1..100: 7 gives 5.25 and 8.75, so 5 and 8; 100 gives 75 and 125, so 75 and 100; 0 gives 1
    // and 1.
    for (auto [steps, lo, hi] :
         {std::tuple{20, 15, 25}, std::tuple{7, 5, 8}, std::tuple{0, 1, 1}, std::tuple{100, 75, 100}}) {
        StoredMap s;
        s.version = 6;
        s.steps = steps;
        auto m = loadAs<Map>(storedMap(s));
        EXPECT_EQ(std::pair(m->mapBattleSetting.encountMinSteps, m->mapBattleSetting.encountMaxSteps),
                  std::pair(lo, hi))
            << "steps " << steps;
    }
}

TEST(MapRecord, AnOldEncounterListOver64EntriesEndsTheMap) {
    StoredMap s;
    s.version = 6;
    s.oldEntries = 65;
    // No exception comes out: reading stops at the list, and the size, the grid and the outside
    // keep the values of a new map.
    auto m = loadAs<Map>(storedMap(s));
    EXPECT_EQ(m->events.size(), 2u) << "what came before stays";
    EXPECT_EQ(m->mapBattleSetting.encountMinSteps, 15);
    EXPECT_TRUE(m->mapBattleSetting.encounts.empty());
    EXPECT_EQ(m->Width(), 30);
    EXPECT_EQ(m->getTerrainHeight(0, 0), 1);
    EXPECT_EQ(m->outsideType, Map::OutsideType::NOTHING);

    s.oldEntries = 64;
    EXPECT_EQ(loadAs<Map>(storedMap(s))->mapBattleSetting.encounts.size(), 64u);
}

TEST(MapRecord, CameraChunksByModeAndLength) {
    StoredMap s;
    s.cameraMode = 1;
    // Two floats are a whole first-person chunk: field of view, then eye height.
    s.camera = std::vector<float>{50, 1.5f};
    auto m = loadAs<Map>(storedMap(s));
    ASSERT_TRUE(m->fpCamera);
    EXPECT_FALSE(m->tpCamera);
    EXPECT_FLOAT_EQ(m->fpCamera->fov, 50);
    EXPECT_FLOAT_EQ(m->fpCamera->eyeHeight, 1.5f);
    EXPECT_EQ(m->cameraMode, Map::CameraControlMode::VIEW);
    EXPECT_EQ(m->origCameraMode, Map::CameraControlMode::VIEW);

    // A third-person chunk of four floats keeps the defaults of the rest.
    s.cameraMode = 0;
    s.camera = std::vector<float>{-20, 90, 5, 40};
    LogCapture log;
    m = loadAs<Map>(storedMap(s));
    ASSERT_TRUE(m->tpCamera);
    EXPECT_FALSE(m->fpCamera);
    const ThirdPersonCameraSettings& tp = *m->tpCamera;
    EXPECT_EQ(
        std::vector<float>({tp.xAngle, tp.yAngle, tp.zAngle, tp.distance, tp.fov, tp.x, tp.y, tp.height}),
        std::vector<float>({-20, 90, 5, 40, 3.5f, -1, 0, 0}));
    EXPECT_FALSE(log.messages().empty()) << "the short chunk is logged";
    EXPECT_EQ(m->mapSceneName, "scene") << "the map reads on after the chunk";
}

// ---- Damaged maps ----

TEST(MapRecord, ARecordThatEndsEarlyKeepsItsDefaults) {
    StoredMap s;
    s.endAfterLights = true;
    Bytes bytes = storedMap(s);
    // The ambient light is the last 16 bytes. Taking 8 leaves its alpha and red but not green and
    // blue, and the test wants the light left alone rather than half set.
    bytes.resize(bytes.size() - 8); // inside the ambient light
    Map m;
    Common::BinaryReaderWrapper r{std::span<const std::uint8_t>(bytes)};
    EXPECT_THROW(m.load(r), EndOfData);
    EXPECT_EQ(m.dirLightColor, (Map::Color{255, 0, 20, 255}));
    EXPECT_EQ(m.ambLightColor, Map{}.ambLightColor) << "the light not read keeps its default";
    EXPECT_EQ(m.stairs.size(), 1u);
    EXPECT_TRUE(m.skyFollowPlayer);
    EXPECT_FLOAT_EQ(m.shadowRotateX, -1.2f);
}

TEST(MapRecord, SizesOutsideTheLimitOrBeyondTheDataAreFormatErrors) {
    // A map ending right after its size, whose grids would then follow.
    auto sized = [](std::int32_t w, std::int32_t d, std::size_t cellBytes) {
        StoredMap s;
        Bytes bytes = storedMap(s);
        // The size sits right before the grids; rewrite it and leave cellBytes of grid data.
        BinaryWriter head;
        head.WriteGuid(id(0x03));
        const Bytes marker = head.stream().buffer();
        // The search finds the start of the GUID, and 16 more bytes lead to the width. What
        // follows from there is replaced by the new size and cellBytes zeros.
        auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end()) + 16;
        bytes.erase(at, bytes.end());
        BinaryWriter tail;
        tail.WriteInt32(w);
        tail.WriteInt32(d);
        tail.WriteBytes(Bytes(cellBytes, 0));
        bytes.insert(bytes.end(), tail.stream().buffer().begin(), tail.stream().buffer().end());
        return bytes;
    };
    struct Case {
        std::int32_t w, d;
        std::size_t bytes;
        bool error;
    };
    // The limit is 256 a side. 0x10000 x 0x10000 is 2^32, which would wrap to 0 in 32 bits and
    // pass a check of the product alone. A full map needs two grids of 256 x 256 cells at 2 bytes,
    // 262144 together, so one byte less is an error; 0 x 0 is allowed.
    for (Case c : {Case{257, 1, 4096, true}, Case{1, 257, 4096, true}, Case{-1, 4, 4096, true},
                   Case{0x10000, 0x10000, 0, true}, Case{256, 256, 4 * 256 * 256 - 1, true},
                   Case{256, 256, 4 * 256 * 256, false}, Case{0, 0, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.d));
        Bytes bytes = sized(c.w, c.d, c.bytes);
        Map m;
        Common::BinaryReaderWrapper r{std::span<const std::uint8_t>(bytes)};
        if (c.error) {
            EXPECT_THROW(m.load(r), FormatError);
            EXPECT_EQ(m.Width(), 30) << "the grids are not replaced";
            EXPECT_EQ(m.events.size(), 2u);
        } else {
            EXPECT_THROW(m.load(r), EndOfData) << "the grids are read, then the data ends";
            EXPECT_EQ(m.Width(), c.w);
        }
    }

    // In a database file the map is kept with what was read before the bad size.
    Bytes bad = sized(300, 2, 0);
    Common::Catalog catalog;
    LogCapture log;
    MemoryStream file(RawDatabase().chunk(Common::Catalog::SIGNATURE_MAP, bad).bytes());
    ASSERT_EQ(catalog.load(file, Common::Catalog::NEVER), 0);
    Map* kept = catalog.getItemFromGuid<Map>(id(0x01));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Width(), 30);
    EXPECT_TRUE(log.contains("outside 0..256"));
}

TEST(MapRecord, ListsReachingIntoTheZerosOfACutChunkMakeNoEntriesThere) {
    // A file that ends right after a map's object count of 50 million, its chunk claiming
    // almost 2 GB: the rest reads as zeros, and no object is made of them.
    Bytes bytes = storedMap(StoredMap{});
    const Bytes object(kObject.bytes.begin(), kObject.bytes.end());
    // The object's GUID lies 16 bytes behind the start of the count: the count itself, two
    // coordinates and the rotation, 4 bytes each.
    const std::size_t count = static_cast<std::size_t>(
        std::search(bytes.begin(), bytes.end(), object.begin(), object.end()) - bytes.begin() - 16);
    bytes.resize(count + 4);
    const std::int32_t huge = 50'000'000;
    std::memcpy(bytes.data() + count, &huge, 4);
    // The last argument is the length the chunk claims, 0x7FFF0000, far more than the bytes that
    // follow.
    MemoryStream file(RawDatabase().chunk(Common::Catalog::SIGNATURE_MAP, bytes, 0x7FFF0000).bytes());
    Common::Catalog catalog;
    LogCapture log;
    EXPECT_EQ(catalog.load(file, Common::Catalog::NEVER), 0);
    Map* m = catalog.getItemFromGuid<Map>(id(0x01));
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->mapobjects.empty());
    EXPECT_EQ(m->Width(), 2) << "what was stored is kept";
}

// ---- Read-only maps and the search for an event ----

TEST(MapRecord, MapsOfTheSystemResourcesAreReadOnlyAndNeverFoundForAnEvent) {
    Common::Catalog catalog;
    Map user = sampleMap();
    Map system = sampleMap();
    system.guId = id(0x55);
    system.events = {{{0, 0}, kEventA}};
    // The source mode is a static that applies to items made from here on, so it is set to system
    // for the first clone and put back to user before the second.
    Common::Resource::ResourceItem::sCurrentSourceMode = Common::Resource::ResourceSource::RES_SYSTEM;
    catalog.addItem(Common::Rom::RomItem::Clone<Map>(&system), Common::Catalog::NEVER);
    Common::Resource::ResourceItem::sCurrentSourceMode = Common::Resource::ResourceSource::RES_USER;
    catalog.addItem(Common::Rom::RomItem::Clone<Map>(&user), Common::Catalog::NEVER);

    EXPECT_TRUE(catalog.getItemFromGuid<Map>(system.guId)->isReadOnly());
    EXPECT_FALSE(catalog.getItemFromGuid<Map>(user.guId)->isReadOnly());
    EXPECT_EQ(catalog.getFilteredItemList<Map>(std::string(Map::READ_ONLY_CATEGORY)).size(), 1u);
    // Both maps hold kEventA and the system map was added first, so getting the user map shows
    // that read-only maps are passed over.
    EXPECT_EQ(Common::Util::searchEventContainsMap(catalog, kEventA),
              catalog.getItemFromGuid<Map>(user.guId));
    EXPECT_EQ(Common::Util::searchEventContainsMap(catalog, kObject), nullptr);
}

// ---- Chip tables from an old chip set ----

TEST(MapRecord, ChipTablesComeFromTheOldChipSetWhenTheMapStoresNone) {
    // This test works on shared statics, namely the resource directory, the file list and the
    // catalog instance, so it resets the run state before and after.
    Common::resetRunState();
    Common::Catalog::sResourceDir = "assets/resources/";
    Common::FileUtil::initializeFromText("D\tres\nD\tres/set\nD\tres/set/terrain\nD\tres/set/stair\n"
                                         "F\tres/set/terrain/001_sand.png\tres/set/terrain/\n"
                                         "F\tres/set/terrain/002_sea_wv.png\tres/set/terrain/\n"
                                         "F\tres/set/stair/003_steps_st.png\tres/set/stair/\n");
    Common::Catalog catalog;
    Common::Catalog::sInstance = &catalog;
    auto old = std::make_unique<Common::Resource::MapChipOld>();
    old->setPath(".\\res\\set");
    const Guid setId = old->guId;
    catalog.addItem(std::move(old), Common::Catalog::NEVER);
    auto addChip = [&](const std::string& path, bool wave) {
        auto chip = std::make_unique<Common::Resource::MapChip>();
        chip->setPath(path);
        chip->wave = wave;
        const Guid g = chip->guId;
        catalog.addItem(std::move(chip), Common::Catalog::NEVER);
        return g;
    };
    const Guid sand = addChip(".\\res\\set\\terrain\\001_sand.png", false);
    addChip(".\\res\\set\\terrain\\002_sea_wv.png", true);
    const Guid steps = addChip(".\\res\\set\\stair\\003_steps_st.png", false);

    Map m;
    // The map's own tables are empty, so asking for them builds them from the chip set. The
    // indexes match the numbers in the file names: 001_sand is chip 1 and 003_steps_st is stair 3.
    m.chipSet = setId;
    ASSERT_EQ(m.getChipListRev().size(), 1u) << "the wave chip is left out";
    EXPECT_EQ(*m.getChipList().find(1), sand);
    EXPECT_EQ(*m.getStairList().find(3), steps);
    EXPECT_EQ(*m.getStairListRev().find(steps), 3);

    Map stored;
    stored.chipSet = setId;
    // With an entry of its own the map keeps a table of one; sand is not added to it from the chip
    // set.
    stored.chipList.set(7, kChip);
    EXPECT_EQ(stored.getChipList().size(), 1u) << "a stored table is used as it is";
    Common::resetRunState();
}

// ---- Vertex cache ----

TEST(MapRecord, VertexCacheDropsTheOldestStoredKey) {
    // The cache is shared between maps through statics, so entries left by another test would
    // upset the counts.
    Map::clearAllCaches();
    Map a, b;
    auto list = [](int n) { return std::make_shared<std::vector<int>>(1, n); };
    for (int i = 0; i < Map::MAX_CACHE_NUM; ++i)
        a.setCache(i, 0, list(i));
    a.setCache(0, 0, list(100)); // stored again: now the newest
    // A key belongs to its map, so (0, 0) of b is new. Key (0, 0) of a has just been renewed,
    // which leaves (1, 0) as the oldest and the one to go.
    b.setCache(0, 0, list(200)); // the 513th key
    EXPECT_EQ(Map::cacheLog().size(), 512u);
    EXPECT_EQ(a.getCache(1, 0), nullptr) << "the oldest stored key went";
    ASSERT_NE(a.getCache(0, 0), nullptr);
    // The cache hands back a pointer without the list's type, so the caller must know what it
    // stored; 100 shows that the second list replaced the first.
    EXPECT_EQ(std::static_pointer_cast<std::vector<int>>(a.getCache(0, 0))->front(), 100);
    EXPECT_EQ(b.getCache(0, 1), nullptr);

    // Drops the 511 lists of a and leaves the one of b.
    a.clearCache();
    EXPECT_EQ(Map::cacheLog().size(), 1u);
    EXPECT_NE(b.getCache(0, 0), nullptr);
    Map::clearAllCaches();
    EXPECT_EQ(b.getCache(0, 0), nullptr);
}

TEST(MapRecord, VertexCacheKeepsItsBytesBounded) {
    Map::clearAllCaches();
    Map a, b;
    auto list = [](int n) { return std::make_shared<std::vector<int>>(1, n); };
    const std::size_t quarter = Map::MAX_CACHE_BYTES / 4;
    for (int i = 0; i < 4; ++i)
        a.setCache(i, 0, list(i), quarter);
    EXPECT_EQ(Map::cacheBytes(), Map::MAX_CACHE_BYTES) << "up to the bound is kept";
    a.setCache(0, 0, list(10), quarter); // stored again: its bytes are counted once
    EXPECT_EQ(Map::cacheBytes(), Map::MAX_CACHE_BYTES);
    // Storing (0, 0) again left the order 1, 2, 3, 0. The new list brings the total to five
    // quarters plus 1; dropping 1 still leaves one byte too many, so 2 goes as well.
    b.setCache(0, 0, list(20), quarter + 1);
    EXPECT_EQ(a.getCache(1, 0), nullptr) << "the oldest stored went";
    EXPECT_EQ(a.getCache(2, 0), nullptr) << "and the next, until the bytes fit";
    EXPECT_NE(a.getCache(0, 0), nullptr);
    EXPECT_NE(a.getCache(3, 0), nullptr);
    EXPECT_EQ(Map::cacheBytes(), 2 * quarter + quarter + 1);

    // Twice the bound can never fit, so dropping goes on until the new list alone is left, and
    // that one is not dropped.
    b.setCache(1, 0, list(30), 2 * Map::MAX_CACHE_BYTES);
    ASSERT_EQ(Map::cacheLog().size(), 1u) << "a list over the bound alone stays, the others go";
    EXPECT_NE(b.getCache(1, 0), nullptr);
    b.clearCache();
    EXPECT_EQ(Map::cacheBytes(), 0u);
    a.setCache(5, 0, list(5), quarter);
    Map::clearAllCaches();
    EXPECT_EQ(Map::cacheBytes(), 0u);
}

// ---- Battle settings ----

TEST(BattleSettingRecord, StepsAreClampedAndPutInOrder) {
    struct Case {
        std::int32_t min, max, wantMin, wantMax;
    };
    // Both numbers are held to 1..100 and put in order: -5 and 500 become 1 and 100, while 30 and
    // 10 change places.
    for (Case c : {Case{0, 150, 1, 100}, Case{30, 10, 10, 30}, Case{-5, 500, 1, 100}, Case{7, 7, 7, 7}}) {
        BinaryWriter w;
        writeSettingContent(w, c.min, c.max, false);
        Map::BattleSetting s;
        Bytes bytes = w.stream().buffer();
        BinaryReader r(bytes);
        s.Load(r);
        EXPECT_EQ(std::pair(s.encountMinSteps, s.encountMaxSteps), std::pair(c.wantMin, c.wantMax))
            << c.min << ", " << c.max;
    }

    // A setting that ends between its steps keeps both defaults: never a minimum above the
    // maximum.
    BinaryWriter w;
    // 90 is a minimum without a maximum. Keeping it beside the default maximum of 25 would give a
    // range that runs backwards.
    w.WriteInt32(90);
    Bytes cut = w.stream().buffer();
    BinaryReader r(cut);
    Map::BattleSetting s;
    EXPECT_THROW(s.Load(r), EndOfData);
    EXPECT_EQ(std::pair(s.encountMinSteps, s.encountMaxSteps), std::pair(15, 25));
}

TEST(BattleSettingRecord, RoundTripsAndAreas) {
    Map::AreaBattleSetting area;
    area.name = "forest";
    area.encountMinSteps = 3;
    area.encounts = {{2, kMonster}, {9, id(0xB2)}};
    area.battleBgs = kSound;
    area.areaRect = {4, 5, 0, 3};
    auto copy = roundTrip(area, {9, 6}, [](const Map::AreaBattleSetting& a, const Map::AreaBattleSetting& b) {
        EXPECT_EQ(b.encounts, a.encounts);
        EXPECT_EQ(b.areaRect, a.areaRect);
        EXPECT_EQ(b.battleBgs, kSound);
    });
    EXPECT_FALSE(copy->areaRect.Contains(4, 5)) << "an area of width 0 holds no cell";
    // The rectangle is x, y, width and height with open far edges: it holds x 4 and 5 and y 5 to
    // 7, so x 6 and y 8 are outside.
    Map::AreaBattleSetting::Rect rect{4, 5, 2, 3};
    EXPECT_TRUE(rect.Contains(5, 7));
    EXPECT_FALSE(rect.Contains(6, 7));
    EXPECT_FALSE(rect.Contains(5, 8));

    Map::BattleSetting plain = *copy;
    EXPECT_EQ(roundTrip(plain)->encounts, area.encounts);
}

TEST(BattleSettingRecord, OnlyMonstersOfTheCatalogAreAvailable) {
    Common::Catalog catalog;
    auto monster = std::make_unique<Common::Rom::Monster>();
    monster->guId = kMonster;
    catalog.addItem(std::move(monster), Common::Catalog::NEVER);
    Map::BattleSetting s;
    s.encounts = {{1, id(0x77)}, {2, kMonster}, {3, Guid{}}, {4, kMonster}};
    EXPECT_EQ(s.getAvailableEncounts(catalog), (std::vector<Map::Encount>{{2, kMonster}, {4, kMonster}}));
    // Entries are counted, not kinds of monster: both name kMonster and still make 2.
    EXPECT_EQ(s.getAvailableMonsterCount(catalog), 2);
    EXPECT_EQ(s.encounts.size(), 4u) << "the missing monsters stay in the list";
}

TEST(BattleSettingRecord, BattleBackgroundsConvertForTheBattleType) {
    EXPECT_EQ(Map::BATTLEBG_DICT_2D_TO_3D.size(), 71u);
    EXPECT_EQ(Map::BATTLEBG_DICT_3D_TO_2D.size(), 22u);

    Common::Catalog catalog;
    auto image = std::make_unique<Common::Resource::BattleBackground>();
    const Guid imageId = image->guId;
    catalog.addItem(std::move(image), Common::Catalog::NEVER);
    auto stage = std::make_unique<Map>();
    const Guid stageId = stage->guId;
    catalog.addItem(std::move(stage), Common::Catalog::NEVER);
    using BattleType = Common::Rom::GameSettings::BattleType;
    const Guid listed2D = Guid::fromText("4fc25e2d-f086-4152-90fe-20046fa51d8b");
    const Guid listed3D = Guid::fromText("583e5d5c-2f45-4561-a85a-57ab8b90164f");
    struct Case {
        BattleType type;
        Guid bg, want;
    };
    // For 3D a listed 2D background is replaced by its table entry, an empty GUID or an image by
    // the default, and a map or a GUID the catalog does not hold stays. For 2D the table runs the
    // other way, a map becomes an empty GUID, and an image or an empty GUID stays.
    for (const Case& c :
         {Case{BattleType::MODERN, listed2D, listed3D},
          Case{BattleType::MODERN, Guid{}, Map::DEFAULT_3D_BATTLEBG},
          Case{BattleType::MODERN, imageId, Map::DEFAULT_3D_BATTLEBG},
          Case{BattleType::MODERN, stageId, stageId}, Case{BattleType::MODERN, kSound, kSound},
          Case{BattleType::CLASSIC, listed3D, Guid::fromText("7fc243a3-ebdf-49ec-b92e-1760004be599")},
          Case{BattleType::CLASSIC, stageId, Guid{}}, Case{BattleType::CLASSIC, imageId, imageId},
          Case{BattleType::CLASSIC, Guid{}, Guid{}}}) {
        // The conversion takes the battle type from the catalog's settings, so it is set before
        // the call.
        catalog.getGameSettings()->battleType = c.type;
        EXPECT_EQ(Map::doConvertBattleBg(catalog, c.bg), c.want)
            << (c.type == BattleType::MODERN ? "3D " : "2D ") << c.bg.ToString();
    }

    // The setting keeps the converted background: the second call keeps the 3D default.
    catalog.getGameSettings()->battleType = BattleType::MODERN;
    Map::BattleSetting s;
    EXPECT_EQ(Map::getBattleBg(catalog, s), Map::DEFAULT_3D_BATTLEBG);
    EXPECT_EQ(s.battleBg, Map::DEFAULT_3D_BATTLEBG);
    EXPECT_EQ(Map::getBattleBg(catalog, s), Map::DEFAULT_3D_BATTLEBG);
}

} // namespace
} // namespace Morva::Test
