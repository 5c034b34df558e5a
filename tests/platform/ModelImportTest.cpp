// Models read by assimp into scene objects (the demo's own files), copies of them, and the 3D
// pass's refusal of meshes whose streams do not line up.
#include "platform/Animation.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"
#include "platform/MeshRenderer.h"
#include "platform/ModelImporter.h"
#include "platform/Renderer3D.h"
#include "platform/RunState.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace Morva::Platform {
namespace {

// Reads the whole file as raw bytes. Binary mode matters because a text-mode read could alter
// bytes on some platforms. A file that cannot be opened gives an empty vector and no error here,
// so the caller's check on the import has to catch it.
std::vector<std::uint8_t> demoFile(const std::string& file) {
    std::ifstream in(std::string(MORVA_TEST_BINARY_DIR) + "/demo/" + file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test starts with a new scene for its objects and ends with the run state reset, so objects
// left undestroyed by one test do not reach the next.
class ModelImportTest : public ::testing::Test {
protected:
    void SetUp() override { SceneManager::main().createScene("models"); }
    void TearDown() override { resetRunState(); }
};

TEST_F(ModelImportTest, TheHeroComesWithItsSkeletonMirroredMeshesAndClipTimesInSeconds) {
    auto hero = ModelAsset::import(demoFile("res/character/3d/hero/hero.fbx"), "fbx", "hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->nodes.front().name, "hero");
    EXPECT_NEAR(hero->nodes.front().scale.x, 0.01f, 1e-5f);
    ASSERT_EQ(hero->parts.size(), 2u);
    for (const auto& part : hero->parts) {
        EXPECT_EQ(part.bones.size(), 7u);
        EXPECT_TRUE(part.mesh->skinned());
        // Identical corners were joined: 24 a box at most, all of them indexed.
        EXPECT_LE(part.mesh->positions.size(), 24u * 6);
        // The indices are read three at a time as triangles, so a remainder would mean a torn
        // face.
        EXPECT_EQ(part.mesh->indices.size() % 3, 0u);
    }
    // A set makes the check independent of the order in which the importer lists the two parts.
    std::set<std::string> materials;
    for (const auto& part : hero->parts)
        materials.insert(part.materials.front()->name);
    EXPECT_EQ(materials, (std::set<std::string>{"cloth", "skin"}));

    SceneObject* o = hero->instantiate(nullptr, "copy");
    // The file's left arm (x = +0.3) is on our −x: the model's space is mirrored in x.
    EXPECT_NEAR(o->findInHierarchy("arm_l", true)->localPosition().x, -0.3f, 1e-4f);

    // The motion file counts 24 ticks a second; its clip is one second long.
    auto walk = ModelAsset::import(demoFile("res/character/3d/hero/motion/hero_walk.fbx"), "fbx", "walk");
    ASSERT_NE(walk, nullptr);
    ASSERT_EQ(walk->clips.size(), 1u);
    // At 24 ticks a second, tick 24 has to come out as 24 / 24 = 1 second. The clip's duration and
    // its key times are checked separately, since converting one and not the other would make the
    // motion run past its end or stop early.
    EXPECT_NEAR(walk->clips[0]->duration, 1.0f, 1e-3f);
    ASSERT_FALSE(walk->clips[0]->channels.empty());
    EXPECT_NEAR(walk->clips[0]->channels[0].rotations.back().time, 1.0f, 1e-3f);
}

// A clone has to point at bones in its own hierarchy, while the mesh and the materials stay shared
// with the original. Asking for material(0) is what splits a material off; sharedMaterial(0)
// leaves the sharing alone.
TEST_F(ModelImportTest, ACopyBendsWithItsOwnBonesAndSharesMaterialsUntilItAsks) {
    auto hero = ModelAsset::import(demoFile("res/character/3d/hero/hero.fbx"), "fbx", "hero");
    ASSERT_NE(hero, nullptr);
    SceneObject* original = hero->instantiate(nullptr, "hero");
    SceneObject* copy = original->clone(nullptr);
    ASSERT_NE(copy, nullptr);
    auto* a = original->findInHierarchy("body", true)->getComponent<SkinnedMeshRenderer>();
    auto* b = copy->findInHierarchy("body", true)->getComponent<SkinnedMeshRenderer>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->bones.size(), b->bones.size());
    // The names match but the pointers differ, and looking the name up under the copy leads to the
    // same bone. A copy that kept the original's pointers would be bent by the original's pose.
    for (size_t i = 0; i < b->bones.size(); ++i) {
        EXPECT_NE(a->bones[i], b->bones[i]);
        EXPECT_EQ(b->bones[i]->name(), a->bones[i]->name());
        EXPECT_EQ(copy->findInHierarchy(b->bones[i]->name(), true), b->bones[i]);
    }
    EXPECT_EQ(a->mesh, b->mesh);
    EXPECT_EQ(a->sharedMaterial(0), b->sharedMaterial(0));
    // The first call makes an instance named after the shared material. The second call below must
    // return that same pointer, or changes made through an earlier one would be lost.
    Material* own = b->material(0);
    EXPECT_NE(own, a->sharedMaterial(0).get());
    EXPECT_EQ(own->name, "cloth (Instance)");
    EXPECT_EQ(b->material(0), own);

    // A copy made under the original's own child does not copy itself again.
    const size_t below = original->descendants(true).size();
    // The new parent lies inside the tree being cloned, so the tree grows during the copy. The
    // count was taken beforehand: a clone that walked into its own output would end up with more
    // descendants than that.
    SceneObject* inner = original->clone(original->findChild("body"));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->descendants(true).size(), below);
}

TEST_F(ModelImportTest, BytesThatAreNoModelGiveNone) {
    std::vector<std::string> errors;
    // The sink holds a reference to the local vector, so it is taken off again before the ASSERT
    // below, which can leave the test early.
    Log::setSink([&](LogLevel level, std::string_view m) {
        if (level == LogLevel::Error) errors.emplace_back(m);
    });
    const std::vector<std::uint8_t> junk = {'n', 'o', 't', ' ', 'f', 'b', 'x'};
    EXPECT_EQ(ModelAsset::import(junk, "fbx", "junk"), nullptr);
    Log::setSink({});
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("junk"), std::string::npos);
}

// Each case draws the mesh intact first, expecting one draw call, so that the zero afterwards can
// be put down to the spoiled stream and not to a mesh that was never in view.
TEST_F(ModelImportTest, AMeshWhoseStreamsDoNotLineUpIsNotDrawn) {
    SceneObject* camera = SceneManager::main().createObject("camera");
    auto* cam = camera->addComponent<Camera>();
    struct Case {
        const char* name;
        // The mesh has three vertices, so index 99 points past the end, two normals are one too
        // few, and a single colour is too few as well. The intact mesh is given no colours and
        // still draws: a stream may be absent, but not partly filled.
        std::function<void(Mesh&)> spoil;
    } cases[] = {{"index past the end", [](Mesh& m) { m.indices.back() = 99; }},
                 {"short normals", [](Mesh& m) { m.normals.pop_back(); }},
                 {"short colours", [](Mesh& m) { m.colors.assign(1, Color{}); }}};
    GraphicsOptions options;
    options.headless = true;
    auto device = GraphicsDevice::create(options);
    ASSERT_NE(device, nullptr);
    Renderer3D renderer;
    for (const Case& c : cases) {
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = {{0, 0, 5}, {0, 1, 5}, {1, 0, 5}};
        mesh->indices = {0, 1, 2};
        mesh->recalculateNormals();
        mesh->markChanged();
        SceneObject* o = SceneManager::main().createObject(c.name);
        auto* r = o->addComponent<MeshRenderer>();
        r->mesh = mesh;
        r->setSharedMaterial(0, std::make_shared<Material>());
        renderer.render(*cam, SceneManager::main(), device->frame());
        EXPECT_EQ(renderer.lastStats().drawCalls, 1) << c.name;
        c.spoil(*mesh);
        mesh->markChanged();
        renderer.render(*cam, SceneManager::main(), device->frame());
        EXPECT_EQ(renderer.lastStats().drawCalls, 0) << c.name;
        // The object is removed before the next case, so the next count of one comes from the new
        // mesh alone.
        o->destroy();
        SceneManager::main().endFrame();
    }
}

} // namespace
} // namespace Morva::Platform
