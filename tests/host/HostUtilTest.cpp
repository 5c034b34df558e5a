// The scene bridge: roots, the map/battle switch, the exchange of pre-built map scenes, the
// placement markers and the matrix conversion.
#include "host/HostUtil.h"

#include "data/GameSettings.h"
#include "data/rom/Map.h"
#include "host/HostResolution.h"
#include "host/ObjectInfo.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Morva::Common {
namespace {

using Platform::Scene;
using Platform::SceneManager;
using Platform::SceneObject;
using Platform::Vec3;

// Drives HostUtil against the process-wide SceneManager, with small scenes built by callbacks.
// SetUp loads the entry scene that holds the roots; a test then calls Initialize, directly or
// through divide, before it relies on them. In divided-map mode the tests start a load or unload
// and poll it frame by frame, checking which scene each root ends up in and when the map scene
// goes away. The map and battle halves each keep their own current scene, so the order of
// changeScene, load and unload calls matters. The last test needs no roots and checks the matrix
// conversion alone.
constexpr Guid MAP_GUID = Guid::fromText("0a1b2c3d-4e5f-6789-abcd-ef0123456789");

// The scene "Entry" with its five roots, and map scenes with a static part and placed objects.
class HostUtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneManager& s = scenes();
        s.addToBuild("Assets/Entry.scene", [](Scene& scene) {
            for (std::string_view name : HostUtil::ROOT_NAMES)
                scene.createObject(std::string(name));
        });
        ASSERT_TRUE(s.loadScene("Entry"));
        Engine::HostResolution::ClearFrameRateList();
    }

    static SceneManager& scenes() { return SceneManager::main(); }
    static SceneObject* root(HostUtil::ParentType t) { return HostUtil::parent(t); }

    // A map scene whose static root holds two placed models of one path and a terrain cluster.
    static int addMapScene(const std::string& name) {
        // The returned build index is what getCurrentScene reports for this scene, so tests keep
        // it for comparison.
        return scenes().addToBuild(HostUtil::mapScenePath(name), [](Scene& scene) {
            SceneObject* fixed = scene.createObject(std::string(HostUtil::STATIC_ROOT_NAME));
            // Two objects share one path so that a test can tell handing out each object once from
            // finding the same one again.
            for (int i = 0; i < 2; ++i) {
                auto* info = fixed->createChild("tree")->addComponent<Engine::ObjectInfo>();
                info->objectType = Engine::ObjectInfo::ObjectType::Model;
                info->modelPath = "model/tree.fbx";
            }
            auto* terrain = fixed->createChild("cluster")->addComponent<Engine::ObjectInfo>();
            terrain->objectType = Engine::ObjectInfo::ObjectType::Terrain;
            terrain->terrainClusterNo = 3;
        });
    }

    // Polls like the map loading routine, one host frame between polls; the frames it took.
    template <class Poll> static int framesUntil(Poll poll) {
        // The poll comes before the frame, so 0 means it was done without any frame passing. A
        // poll may itself move the work on, as isLoadScene does when it allows activation. Ten
        // failed polls give -1 instead of an endless loop.
        for (int frame = 0; frame < 10; ++frame) {
            if (poll()) return frame;
            scenes().update(0);
            scenes().endFrame();
        }
        return -1;
    }

    static void divide() {
        // The flag must be set before Initialize, because the map root is set up differently by
        // mode: it stays "MapScene" without the flag and becomes "lumo_dynamic_map" with it.
        Rom::GameSettings::IsDivideMapScene = true;
        HostUtil::Initialize();
    }
};

TEST_F(HostUtilTest, ObjectsGoUnderTheRootOfTheCurrentHalf) {
    HostUtil::Initialize();
    // In the map half, a request for OBJECT lands under ROOT; after the switch to battle the same
    // request lands under OBJECT itself. SOUND has its own root, and CAMERA leaves the new object
    // without a parent.
    SceneObject* model = HostUtil::createObject(HostUtil::ParentType::OBJECT, "model");
    SceneObject* sound = HostUtil::createObject(HostUtil::ParentType::SOUND, "se");
    SceneObject* loose = HostUtil::createObject(HostUtil::ParentType::CAMERA, "loose");
    EXPECT_EQ(model->parent(), root(HostUtil::ParentType::ROOT));
    EXPECT_EQ(sound->parent(), root(HostUtil::ParentType::SOUND));
    EXPECT_EQ(loose->parent(), nullptr);

    HostUtil::changeScene(HostUtil::BATTLE, false);
    EXPECT_FALSE(root(HostUtil::ParentType::ROOT)->activeSelf());
    EXPECT_TRUE(root(HostUtil::ParentType::OBJECT)->activeSelf());
    SceneObject* actor = HostUtil::createObject(HostUtil::ParentType::OBJECT, "actor");
    EXPECT_EQ(actor->parent(), root(HostUtil::ParentType::OBJECT));
    // Outside divided-map mode the roots keep their names.
    EXPECT_EQ(root(HostUtil::ParentType::ROOT)->name(), "MapScene");

    // The shared list of descendants, inactive ones only when asked.
    actor->createChild("hidden")->setActive(false);
    // Only "actor" counts here; its inactive child "hidden" makes the second count 2.
    EXPECT_EQ(HostUtil::getChildren(root(HostUtil::ParentType::OBJECT), false).size(), 1u);
    EXPECT_EQ(HostUtil::getChildren(root(HostUtil::ParentType::OBJECT), true).size(), 2u);
    // The match is a grandchild of the root and inactive, so the search covers both.
    EXPECT_NE(HostUtil::findChild(root(HostUtil::ParentType::OBJECT), "hidden"), nullptr);
}

TEST_F(HostUtilTest, WithoutAMapRootNothingIsRecorded) {
    // A second scene is created first so that one is still loaded when "Entry" and its roots are
    // gone.
    scenes().createScene("Other");
    scenes().unloadScene(scenes().sceneByName("Entry"));
    HostUtil::Initialize();
    // With the map root missing, the other roots stay null too, yet createObject still returns an
    // object, just without a parent.
    EXPECT_EQ(root(HostUtil::ParentType::SOUND), nullptr);
    EXPECT_EQ(HostUtil::createObject(HostUtil::ParentType::OBJECT, "model")->parent(), nullptr);
}

TEST_F(HostUtilTest, ChangeSceneToTheCurrentTypeDoesNothing) {
    divide();
    int refinds = 0;
    HostUtil::addRefind([&] { ++refinds; });
    // The 10 is a marker: it stays the newest sample if changeScene returns early and turns into
    // 60 if the window is restarted.
    Engine::HostResolution::AddFrameRateList(10);

    HostUtil::changeScene(HostUtil::MAP, false);
    EXPECT_EQ(refinds, 0);
    EXPECT_EQ(Engine::HostResolution::frameRateList().back(), 10); // no resolution step

    HostUtil::changeScene(HostUtil::BATTLE, false);
    EXPECT_EQ(refinds, 1);
    EXPECT_EQ(Engine::HostResolution::frameRateList().back(), 60);
    EXPECT_EQ(HostUtil::currentSceneType(), HostUtil::BATTLE);
}

TEST_F(HostUtilTest, AMapSceneIsNamedAfterTheGuidAndWaitsForItsActivation) {
    divide();
    EXPECT_EQ(root(HostUtil::ParentType::ROOT)->name(), "lumo_dynamic_map");
    // The name is the text form of MAP_GUID. The map below sets no mapSceneName, so the guid alone
    // has to lead to this scene.
    const int index = addMapScene("0a1b2c3d-4e5f-6789-abcd-ef0123456789");
    Rom::Map map;
    map.guId = MAP_GUID;

    HostUtil::loadSceneAsync(map);
    // The index is recorded as soon as the load is requested, before the scene has finished
    // loading.
    EXPECT_EQ(HostUtil::getCurrentScene(), index);
    // Held back at 0.9 until the first poll allows it, loaded in the frame after.
    EXPECT_EQ(framesUntil(HostUtil::isLoadScene), 2);
    Scene* mapScene = scenes().sceneByBuildIndex(index);
    ASSERT_NE(mapScene, nullptr);
    EXPECT_EQ(scenes().activeScene(), mapScene);
    // The root for dynamic objects moves into the loaded map scene, and the entry scene's camera
    // is switched off while that scene is in use.
    EXPECT_EQ(root(HostUtil::ParentType::ROOT)->scene(), mapScene);
    EXPECT_TRUE(HostUtil::isSceneActive(index));
    EXPECT_FALSE(root(HostUtil::ParentType::CAMERA)->activeSelf());

    // Each placed object is handed out once.
    EXPECT_NE(HostUtil::findPlacedModelObject("model/tree.fbx"), nullptr);
    EXPECT_NE(HostUtil::findPlacedModelObject("model/tree.fbx"), nullptr);
    // Both trees are taken by now, so a third request for the same path finds nothing.
    EXPECT_EQ(HostUtil::findPlacedModelObject("model/tree.fbx"), nullptr);
    EXPECT_EQ(HostUtil::findTerrainObject(2), nullptr);
    EXPECT_NE(HostUtil::findTerrainObject(3), nullptr);
    EXPECT_EQ(HostUtil::findTerrainObject(3), nullptr);
}

TEST_F(HostUtilTest, MapAndBattleSharingOneSceneUnloadItOnlyForTheLastUser) {
    divide();
    const int index = addMapScene("harbour");
    Rom::Map map;
    map.mapSceneName = "harbour";
    HostUtil::loadSceneAsync(map);
    ASSERT_EQ(framesUntil(HostUtil::isLoadScene), 2);

    HostUtil::changeScene(HostUtil::BATTLE, false);
    // Each half records its own use of the scene. The battle half finds it loaded, so the first
    // poll succeeds and only its OBJECT root has to move over.
    HostUtil::loadSceneAsync(map); // already loaded: only recorded
    EXPECT_EQ(framesUntil(HostUtil::isLoadScene), 0);
    EXPECT_EQ(root(HostUtil::ParentType::OBJECT)->scene()->buildIndex(), index);

    // The battle half lets go first. The map half still uses the scene, so it stays loaded and
    // only the OBJECT root returns to "Entry".
    HostUtil::unloadSceneAsync();
    EXPECT_EQ(framesUntil(HostUtil::isUnloadScene), 0);
    EXPECT_NE(scenes().sceneByBuildIndex(index), nullptr);
    EXPECT_EQ(root(HostUtil::ParentType::OBJECT)->scene()->name(), "Entry");

    HostUtil::changeScene(HostUtil::MAP, false);
    // Switching back brings up the map half's own record, which the battle unload left alone.
    // Unloading now removes the last user, so the scene goes and the record becomes -1.
    EXPECT_EQ(HostUtil::getCurrentScene(), index);
    HostUtil::unloadSceneAsync();
    EXPECT_EQ(framesUntil(HostUtil::isUnloadScene), 0);
    EXPECT_EQ(scenes().sceneByBuildIndex(index), nullptr);
    EXPECT_EQ(HostUtil::getCurrentScene(), -1);
    // The map root went home before the unload and survives it; the entry camera is back.
    scenes().endFrame();
    ASSERT_NE(root(HostUtil::ParentType::ROOT), nullptr);
    EXPECT_EQ(root(HostUtil::ParentType::ROOT)->scene()->name(), "Entry");
    EXPECT_TRUE(root(HostUtil::ParentType::CAMERA)->activeSelf());
}

TEST_F(HostUtilTest, AMissingMapSceneIsLoggedAndTheMapIsBuiltFromItsCells) {
    divide();
    Rom::Map map;
    // The name differs from mapSceneName in case, so the logged path shows that mapSceneName is
    // the one used.
    map.name = "Harbour";
    map.mapSceneName = "harbour";
    Platform::LogCapture log;
    HostUtil::loadSceneAsync(map);
    EXPECT_TRUE(log.contains("Assets/map/harbour.scene"));
    EXPECT_EQ(HostUtil::getCurrentScene(), -1);
    // With no scene to wait for, both polls must succeed at once, or a routine polling them would
    // never go on.
    EXPECT_EQ(framesUntil(HostUtil::isLoadScene), 0);
    HostUtil::unloadSceneAsync();
    EXPECT_EQ(framesUntil(HostUtil::isUnloadScene), 0);
    EXPECT_EQ(root(HostUtil::ParentType::ROOT)->scene()->name(), "Entry");
}

TEST_F(HostUtilTest, MatricesPlaceObjectsWithXAndYMirrored) {
    constexpr float eps = 1e-5f;
    auto near = [](Vec3 a, Vec3 b) {
        return std::abs(a.x - b.x) < eps && std::abs(a.y - b.y) < eps && std::abs(a.z - b.z) < eps;
    };
    SceneObject* object = scenes().createObject("placed");

    HostUtil::calcTransformFromMatrix(*object, BrisalMath::Matrix4::translate(1, 2, 3));
    // Translation (1, 2, 3) becomes (-1, -2, 3): x and y change sign and z is kept.
    EXPECT_TRUE(near(object->position(), {-1, -2, 3}));
    EXPECT_TRUE(near(object->localScale(), Vec3::one()));

    // A second row of zeros: the up direction is the host's, the forward one the third row's.
    BrisalMath::Matrix4 flat;
    // The scale comes from the row lengths: (0, 0, 2) gives 2, the zero row 0 and (1, 0, 0) gives
    // 1. The zero row has no direction to normalise, which is why up needs a fallback.
    flat.m = {0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    HostUtil::calcTransformFromMatrix(*object, flat);
    EXPECT_TRUE(near(object->rotation() * Vec3::up(), Vec3::up()));
    EXPECT_TRUE(near(object->rotation() * Vec3::forward(), Vec3::right()));
    EXPECT_TRUE(near(object->localScale(), {2, 0, 1}));
}

} // namespace
} // namespace Morva::Common
