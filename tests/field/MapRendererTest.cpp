// The map's drawing, recorded: the order of the draw pass, the water ring around a map whose
// outside is a chip, the copies of a repeating map, fog on each kind of surface, the light's
// range and placement, the weather kinds, and placed objects whose models do not load.
#include "MapWorld.h"
#include "data/resource/MapObject.h"
#include "field/EnvironmentEffect.h"
#include "field/MapData.h"
#include "host/ModifiedModel.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Light.h"
#include "host/adapter/Render.h"
#include "host/adapter/Shader.h"
#include "platform/Light.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Test {
namespace {

using BrisalGfx::BLENDTYPE;
using BrisalMath::Matrix4;
using BrisalMath::Vector3;
using Engine::MapData;

// A render target that keeps what it was asked to draw.
class RecordingRender : public BrisalGfx::Render {
public:
    struct Draw {
        std::string what; // the shader's name, or "callback"
        BLENDTYPE blend = BLENDTYPE::kOPAQUE;
        float x = 0, z = 0;
        BrisalGfx::Color fog;
    };
    void draw(BrisalGfx::DrawInfo& di) override {
        draws.push_back(
            {di.shader ? di.shader->name : "", di.blendType, di.m_l2w.m30(), di.m_l2w.m32(), di.fogColor});
    }
    void setClearColor(float r, float g, float b, float a) override { clear = {r, g, b, a}; }
    void setLight(BrisalGfx::Light* l) override { lit = l != nullptr; }
    void setAmbientColor(const Vector3&) override {}

    int count(const std::string& what) const {
        int n = 0;
        for (const Draw& d : draws)
            n += d.what == what;
        return n;
    }

    std::vector<Draw> draws;
    BrisalGfx::Color clear{-1, -1, -1, -1};
    bool lit = false;
};

class MapRendererTest : public testing::Test {
protected:
    void SetUp() override {
        chip = w.addChip(w.addImage("grass", 1, 3, 1), 100);
        sea = w.addChip(w.addImage("sea", 1, 3, 2), 101);
        sea->liquid = true;
    }
    // A w x d map of the grass chip; its outside is the sea chip.
    MapWorld::Map* addMap(int width, int depth) {
        MapWorld::Map* map = w.addMap(width, depth);
        map->chipList.set(0, chip->guId);
        map->chipListRev.set(chip->guId, 0);
        map->outsideType = MapWorld::Map::OutsideType::MAPCHIP;
        map->bgChip = sea->guId;
        return map;
    }
    // Draws the loaded map once from a camera 10 units behind the focus point.
    void drawOnce(RecordingRender& r) {
        r.setViewMatrix(Matrix4::perspectiveFOV(3.1415927f / 2, 1, 1, 1000), Matrix4::translate(0, 0, -10));
        w.drawer.afterViewPositionFixProc(r);
        w.drawer.draw(r);
    }

    MapWorld w;
    MapWorld::MapChip* chip = nullptr;
    MapWorld::MapChip* sea = nullptr;
};

TEST_F(MapRendererTest, WaterRingThenTerrainThenTheCharacters) {
    MapWorld::Map* map = addMap(40, 24);
    map->bgcolor = {0.25f, 0.5f, 0.75f, 1};
    w.mount();
    w.load(*map);
    RecordingRender r;
    w.drawer.subscribeDrawCallBack([&](BrisalGfx::Render&, bool shadow) {
        RecordingRender::Draw d;
        d.what = shadow ? "shadow callback" : "callback";
        r.draws.push_back(d);
    });
    drawOnce(r);

    EXPECT_TRUE(r.lit);
    EXPECT_FLOAT_EQ(r.clear.g, 0.5f);
    // Tiles of 16 cells from -128 on, up to 160 along x and 144 along z, whose origin lies
    // outside the map; the cells x 40..47 of the cluster column at 32 are the terrain's.
    std::set<std::pair<int, int>> tiles, expected;
    for (const auto& d : r.draws)
        if (d.what == "map") tiles.insert({static_cast<int>(d.x), static_cast<int>(d.z)});
    for (int z = -128; z < 24 + 128; z += 16)
        for (int x = -128; x < 40 + 128; x += 16)
            if (x < 0 || z < 0 || x >= 40 || z >= 24) expected.insert({x, z});
    EXPECT_EQ(tiles, expected);
    EXPECT_EQ(r.count("map"), 19 * 18 - 6);
    EXPECT_EQ(tiles.count({32, 0}), 0u);

    // The order: water, terrain, the characters last.
    ASSERT_FALSE(r.draws.empty());
    std::vector<std::string> order;
    for (const auto& d : r.draws)
        if (order.empty() || order.back() != d.what) order.push_back(d.what);
    EXPECT_EQ(order, (std::vector<std::string>{"map", "terrain", "callback"}));
}

TEST_F(MapRendererTest, ARepeatingMapDrawsNineCopiesOfItsTerrainAndNoWater) {
    MapWorld::Map* map = addMap(16, 16);
    map->outsideType = MapWorld::Map::OutsideType::REPEAT;
    w.mount();
    w.load(*map);
    RecordingRender r;
    drawOnce(r);
    EXPECT_EQ(r.count("map"), 0);
    std::set<std::pair<int, int>> copies;
    for (const auto& d : r.draws)
        if (d.what == "terrain") copies.insert({static_cast<int>(d.x), static_cast<int>(d.z)});
    EXPECT_EQ(copies.size(), 9u);
    // The centre copy once: one cluster, its opaque buffer.
    EXPECT_EQ(r.count("terrain"), 9);
}

TEST_F(MapRendererTest, FogIsTheMapsColourExceptOnAdditiveSurfaces) {
    MapWorld::Map* map = addMap(8, 8);
    map->fogColor = {0.8f, 0.4f, 0.2f, 1};
    w.mount();
    w.load(*map);
    RecordingRender r;
    drawOnce(r);
    ASSERT_GT(r.count("terrain"), 0);
    for (const auto& d : r.draws)
        if (d.what == "terrain") {
            EXPECT_FLOAT_EQ(d.fog.r, 0.8f);
            EXPECT_FLOAT_EQ(d.fog.a, 1);
        }
    // The fog's start and end are the projected depths of 75 and 135 units.
    const Matrix4 p = Matrix4::perspectiveFOV(3.1415927f / 2, 1, 1, 1000);
    auto depth = [&](float z) {
        const auto c = p * Vector3(0, 0, z);
        return c.z / c.w;
    };
    EXPECT_FLOAT_EQ(MapData::fognear, depth(-75));
    EXPECT_FLOAT_EQ(MapData::fogfar, depth(-135));
    w.drawer.isExpandViewRange = true;
    w.drawer.updateFogParam(p);
    EXPECT_FLOAT_EQ(MapData::fognear, depth(-20));
    EXPECT_FLOAT_EQ(MapData::fogfar, depth(-200));

    BrisalGfx::DrawInfo additive, alpha;
    additive.setBlend(BLENDTYPE::kADD);
    alpha.setBlend(BLENDTYPE::kALPHA);
    MapData::setFogParam(additive);
    MapData::setFogParam(alpha);
    EXPECT_EQ(additive.fogColor.r, 0);
    EXPECT_EQ(additive.fogColor.a, 0);
    EXPECT_FLOAT_EQ(alpha.fogColor.g, 0.4f);
    EXPECT_FLOAT_EQ(alpha.fogNear, MapData::fognear);
}

TEST_F(MapRendererTest, TheLightsRangeFollowsTheViewAndItsPlacementStaysFinite) {
    Platform::SceneObject* sun =
        Platform::SceneManager::main().createObject(BrisalGfx::Light::LIGHT_OBJECT_NAME);
    auto* light = sun->addComponent<Platform::Light>();
    MapWorld::Map* map = addMap(8, 8);
    w.mount();
    w.load(*map);
    // A 90-degree view from 10 units away spans 10 units each way at the focus point.
    RecordingRender r;
    drawOnce(r);
    EXPECT_NEAR(light->range, 30, 1e-3);
    w.drawer.isExpandViewRange = true;
    drawOnce(r);
    EXPECT_FLOAT_EQ(light->range, 45);

    for (float rx : {0.0f, -0.0f, 1e-30f, -1.2f}) {
        map->shadowRotateX = rx;
        const Matrix4 m = w.drawer.getLightMatrix();
        for (float v : m.m)
            EXPECT_TRUE(std::isfinite(v)) << rx;
    }
}

TEST(MapWeather, KindsOneToSixHaveAnEffectOthersNone) {
    for (int kind = 0; kind <= 8; ++kind)
        EXPECT_EQ(Engine::EnvironmentEffect::definitionOf(kind).has_value(), kind >= 1 && kind <= 6) << kind;
    EXPECT_EQ(*Engine::EnvironmentEffect::definitionOf(1), "res\\character\\3D\\particle\\ef001_Rain.ptcl");
}

TEST_F(MapRendererTest, ObjectsWhoseModelsDoNotLoadOrLieOutsideTheResourcesShowTheirBox) {
    MapWorld::Map* map = addMap(8, 8);
    MapWorld::MapObject* missing = w.addObject(300, {{0, 0, 1}});
    missing->path = "assets/resources/res/mapobject/none.fbx";
    MapWorld::MapObject* outside = w.addObject(301, {{0, 0, 1}});
    outside->path = "assets/resources/../../../etc/passwd.fbx";
    MapWorld::place(*map, missing->guId, 2, 2);
    MapWorld::place(*map, outside->guId, 4, 4);
    w.mount();
    w.load(*map);
    ASSERT_EQ(w.drawer.mapobjects.size(), 2u);
    for (const auto& o : w.drawer.mapobjects) {
        EXPECT_EQ(o->minst, nullptr);
        EXPECT_NE(o->mTentativeBox, nullptr);
    }
    RecordingRender r;
    drawOnce(r);
    EXPECT_FLOAT_EQ(w.drawer.mapobjects[1]->lastPosition.x, 4);
}

} // namespace
} // namespace Morva::Test
