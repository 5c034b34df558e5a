// Models of the demo placed and played through the adapter: placements, motions, the static
// batches' table, the lights, the draw states, and a lit, fogged frame of the walking hero beside
// a tree on terrain in the rain compared with its committed image (MORVA_UPDATE_GOLDEN=1 writes it
// anew).
#include "GameHarness.h"

#include "data/GameSettings.h"
#include "field/MapCharacter.h"
#include "game/EntryScene.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "host/ModifiedModel.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Light.h"
#include "host/adapter/Model.h"
#include "host/adapter/ParticleRoot.h"
#include "host/adapter/Render.h"
#include "platform/Camera.h"
#include "platform/Image.h"
#include "platform/Light.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Morva::Host::Testing {
namespace {

using BrisalGfx::ModelData;
using BrisalGfx::ModelInstance;
using BrisalMath::Matrix4;
using Engine::Graphics;
using Engine::MapCharacter;
using Platform::Vec3;

const std::string kHero = "res/character/3d/hero/hero.fbx";
const std::string kTree = "res/mapobject/tree/tree.fbx";
const std::string kRain = "assets/resources/samples/common/res/character/3D/particle/ef001_Rain.ptcl";
const std::string kGolden = std::string(MORVA_SOURCE_DIR) + "/tests/host/golden/model_scene.png";

// A placement matrix of the game: rows 0-2 the axes (scaled), row 3 the position.
Matrix4 placement(float x, float y, float z, float scale = 1) {
    Matrix4 m;
    m.m = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, scale, 0, x, y, z, 1};
    return m;
}

// The ground's height: flat within 6 units of (0, 2), hills beyond.
float terrainHeight(float x, float z) {
    const float d = std::max(0.0f, std::hypot(x, z - 2) - 6);
    return d * 0.15f * (1.2f + std::sin(x * 0.4f) * std::cos(z * 0.3f));
}

// A 40 x 40 ground of 2-unit cells in a checker of two greens.
std::vector<BrisalGfx::VertexPositionNormalTextureColor> terrainVertices() {
    const BrisalGfx::Color light{0.5f, 0.62f, 0.36f, 1}, dark{0.4f, 0.52f, 0.3f, 1};
    std::vector<BrisalGfx::VertexPositionNormalTextureColor> out;
    for (int i = -10; i < 10; ++i)
        for (int j = -10; j < 10; ++j) {
            const BrisalGfx::Color c = (i + j) % 2 == 0 ? light : dark;
            auto v = [&](int a, int b) {
                const float x = 2.0f * a, z = 2.0f * b;
                return BrisalGfx::VertexPositionNormalTextureColor{
                    c, {0, 1, 0}, {x, terrainHeight(x, z), z}, {0, 0}};
            };
            for (auto [a, b] :
                 {std::pair{i, j}, {i + 1, j + 1}, {i, j + 1}, {i, j}, {i + 1, j}, {i + 1, j + 1}})
                out.push_back(v(a, b));
        }
    return out;
}

void expectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-3f);
    EXPECT_NEAR(a.y, b.y, 1e-3f);
    EXPECT_NEAR(a.z, b.z, 1e-3f);
}

class ModelSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        game = std::make_unique<GameHarness>();
        game->frames(2);
    }
    void TearDown() override { game.reset(); }
    std::unique_ptr<GameHarness> game;
};

TEST_F(ModelSceneTest, APlacedCopyMirrorsXAndTakesItsTemplateScaleTimesAHundred) {
    auto model = ModelData::load(kHero);
    ASSERT_NE(model->object(), nullptr);
    EXPECT_EQ(model->object()->name(), "(Template)hero");
    EXPECT_FALSE(model->object()->activeSelf());
    ModelInstance inst(model);
    ASSERT_NE(inst.object(), nullptr);
    EXPECT_EQ(inst.object()->name(), "(Cloned)hero");
    EXPECT_EQ(model->refcount, 1);

    // The matrix's scale of 2 is replaced by the template's own (0.01) × 100.
    inst.setL2W(placement(1, 2, 3, 2));
    expectNear(inst.object()->localScale(), {1, 1, 1});
    expectNear(inst.object()->position(), {-1, 2, 3});

    // A node's matrix comes back with x mirrored again: the game sees its own space.
    const Matrix4 hips = inst.getNodeMatrix("hips");
    const Vec3 world = inst.object()->findInHierarchy("hips", true)->position();
    EXPECT_NEAR(hips.m30(), -world.x, 1e-3f);
    EXPECT_NEAR(hips.m[13], world.y, 1e-3f);
    EXPECT_NEAR(hips.m[14], world.z, 1e-3f);
    EXPECT_EQ(inst.getNodeMatrix("no such node").m, Matrix4().m);

    inst.Release();
    EXPECT_EQ(model->refcount, 0);
}

TEST_F(ModelSceneTest, ACopyBelongsToTheHalfItIsMadeInAndHidesWhileTheOtherShows) {
    using Common::HostUtil;
    Platform::SceneObject* mapRoot = HostUtil::parent(HostUtil::ParentType::ROOT);
    Platform::SceneObject* battleRoot = HostUtil::parent(HostUtil::ParentType::OBJECT);
    ASSERT_NE(mapRoot, nullptr);
    ASSERT_NE(battleRoot, nullptr);
    ASSERT_EQ(HostUtil::currentSceneType(), HostUtil::MAP);
    auto model = ModelData::load(kTree);
    ModelInstance onField(model);
    ASSERT_NE(onField.object(), nullptr);
    EXPECT_EQ(onField.object()->parent(), mapRoot);

    HostUtil::changeScene(HostUtil::BATTLE, false);
    ModelInstance inBattle(model);
    ASSERT_NE(inBattle.object(), nullptr);
    EXPECT_EQ(inBattle.object()->parent(), battleRoot);
    EXPECT_FALSE(onField.object()->activeInHierarchy()) << "the field's tree does not show through the battle";
    EXPECT_TRUE(inBattle.object()->activeInHierarchy());

    HostUtil::changeScene(HostUtil::MAP, false);
    EXPECT_TRUE(onField.object()->activeInHierarchy()) << "and shows again after it";
    EXPECT_FALSE(inBattle.object()->activeInHierarchy());
    onField.Release();
    inBattle.Release();
}

TEST_F(ModelSceneTest, AMissingModelGivesAnEmptyTemplateThatIsNotListed) {
    const size_t listed = ModelData::models.size();
    auto model = ModelData::load("res/character/3d/nobody/nobody.fbx");
    ASSERT_NE(model->object(), nullptr);
    EXPECT_EQ(model->object()->name(), "(Template)res/character/3d/nobody/nobody");
    EXPECT_EQ(ModelData::models.size(), listed);
    ModelInstance inst(model);
    EXPECT_TRUE(inst.materialIndexes.empty());
    inst.playMotion("walk", 0); // finds nothing, and does not fail
}

TEST_F(ModelSceneTest, MaterialsAreFoundExactlyFirstThenByContainedName) {
    auto model = ModelData::load(kTree);
    int at = -1;
    // "bark.mtl" is compared as "bark"; "ark.mtl" only contains in the second pass.
    EXPECT_TRUE(model->getMaterialIndexStrict("bark.mtl", 1, 0, at));
    const int bark = at;
    EXPECT_FALSE(model->getMaterialIndexStrict("ark.mtl", 1, 0, at));
    EXPECT_TRUE(model->getMaterialIndexStrict("ark.mtl", 0, 0, at));
    EXPECT_EQ(at, bark);
    EXPECT_EQ(model->getMaterialIndex("leaves.mtl", 0), bark + 1);
    EXPECT_EQ(model->getMaterialIndex("stone.mtl", 0), 0);
}

TEST_F(ModelSceneTest, MotionNamesAndLoopingComeFromTheFileNames) {
    struct Case {
        const char* file;
        const char* name;
        bool loops;
    } cases[] = {{"hero_walk.fbx", "walk", true},
                 {"hero_o_attack.fbx", "attack", false},
                 {"motion/big_hero_idle.fbx", "idle", true},
                 {"plain.fbx", "plain", true}};
    for (const Case& c : cases) {
        EXPECT_EQ(MapCharacter::motionNameOf(c.file), c.name) << c.file;
        EXPECT_EQ(MapCharacter::motionLoops(c.file), c.loops) << c.file;
    }

    auto hero = Graphics::LoadModel(kHero);
    ASSERT_NE(hero, nullptr);
    std::vector<std::shared_ptr<Engine::ModifiedModelInstance>> motions;
    auto names = MapCharacter::loadSeparatedMotions(kHero, hero.get(), motions);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"idle", "walk"}));
    EXPECT_EQ(motions.size(), 2u);
    ASSERT_EQ(hero->inst->separatedMotions.count("walk"), 1u);
    EXPECT_EQ(hero->inst->separatedMotions["walk"].name, "hero_walk");
    EXPECT_TRUE(hero->inst->separatedMotions["walk"].loop);
    EXPECT_TRUE(MapCharacter::loadSeparatedMotions(kHero, nullptr, motions).empty());
}

TEST_F(ModelSceneTest, PlayingAMotionMovesTheSkeletonAndAskingAgainKeepsItRunning) {
    auto hero = Graphics::LoadModel(kHero);
    std::vector<std::shared_ptr<Engine::ModifiedModelInstance>> motions;
    MapCharacter::loadSeparatedMotions(kHero, hero.get(), motions);
    ModelInstance& inst = *hero->inst;
    inst.setL2W(placement(0, 0, 0));
    inst.playMotion("Walk", 0);
    ASSERT_NE(inst.dm, nullptr);
    EXPECT_EQ(inst.dm->lastMotionName, "res/character/3d/hero/motion/hero_walk");
    EXPECT_TRUE(inst.dm->isLoop);
    auto* animator = inst.object()->getComponent<Platform::Animator>();
    ASSERT_NE(animator, nullptr);
    ASSERT_NE(animator->clip(), nullptr);
    // The clip's keys were written in seconds: one stride a second.
    EXPECT_NEAR(animator->clip()->duration, 1.0f, 1e-3f);

    Platform::SceneObject* leg = inst.object()->findInHierarchy("leg_l", true);
    const Platform::Quat rest = leg->localRotation();
    game->frames(15); // a quarter second: the leg swings furthest
    EXPECT_GT(std::abs(leg->localRotation().x - rest.x), 0.1f);
    const float t = animator->time();
    inst.playMotion("walk", 0); // the same motion: it runs on, not from the start
    EXPECT_FLOAT_EQ(animator->time(), t);

    Graphics::UnloadModel(hero);
    for (auto& m : motions)
        Graphics::UnloadModel(m);
    EXPECT_TRUE(Graphics::mModelDictionary.empty());
}

TEST_F(ModelSceneTest, AStaticBatchForgetsObjectsOfAnUnloadedMap) {
    auto tree = Graphics::LoadModel(kTree);
    BrisalGfx::StaticModelBatcher batch(tree->modifiedModel->model, 0);
    auto object = std::make_unique<Engine::MapObjectInstance>();
    object->minst = tree;
    BrisalGfx::StaticModelBatcher::setNextDrawInstance(object.get());
    batch.addInstance(placement(4, 0, 2));
    Platform::SceneObject* placed = BrisalGfx::StaticModelBatcher::placedObjectOf(object.get());
    ASSERT_EQ(placed, tree->inst->object());
    expectNear(placed->position(), {-4, 0, 2});

    // The map goes: its objects are destroyed and released at the end of the frame.
    Graphics::UnloadModel(tree);
    game->frame();
    EXPECT_EQ(BrisalGfx::StaticModelBatcher::placedObjectOf(object.get()), nullptr);

    // A map object that goes away takes its entry along.
    auto again = Graphics::LoadModel(kTree);
    object->minst = again;
    BrisalGfx::StaticModelBatcher next(again->modifiedModel->model, 0);
    next.addInstance(placement(1, 0, 1));
    EXPECT_EQ(BrisalGfx::StaticModelBatcher::placedObjectOf(object.get()), again->inst->object());
    EXPECT_EQ(BrisalGfx::StaticModelBatcher::placedObjectCount(), 1u);
    object.reset();
    EXPECT_EQ(BrisalGfx::StaticModelBatcher::placedObjectCount(), 0u);
    Graphics::UnloadModel(again);
}

TEST_F(ModelSceneTest, DrawStatesAreMadePerMeshOnDemandAndOwnedByTheInstance) {
    auto tree = ModelData::load(kTree); // trunk and crown: meshes 0 and 1
    ModelInstance inst(tree);
    BrisalGfx::DrawInfo* crown = inst.getDrawInfo(1);
    ASSERT_NE(crown, nullptr);
    EXPECT_EQ(inst.getDrawInfo(1), crown);
    EXPECT_EQ(crown->indexCount, 1);
    EXPECT_EQ(crown->drawable, &inst);
    EXPECT_EQ(crown->funcType, BrisalGfx::FUNCTYPE::kLEQUAL);
    EXPECT_TRUE(crown->depthWrite);
    EXPECT_EQ(inst.getDrawInfo(2), nullptr);
    EXPECT_EQ(inst.drawInfos.size(), 1u);

    // A model without file still gives its first draw state, and only that.
    ModelInstance nobody(ModelData::load("res/character/3d/nobody/nobody.fbx"));
    EXPECT_NE(nobody.getDrawInfo(0), nullptr);
    EXPECT_EQ(nobody.getDrawInfo(1), nullptr);

    // A static batch hands out a fresh state on every call.
    BrisalGfx::StaticModelBatcher batch(tree, 0);
    auto a = batch.getDrawInfo(0), b = batch.getDrawInfo(0);
    EXPECT_NE(a.get(), b.get());
    EXPECT_EQ(a->funcType, BrisalGfx::FUNCTYPE::kLEQUAL);
    EXPECT_TRUE(a->depthWrite);
    EXPECT_EQ(a->drawable, nullptr);
}

TEST_F(ModelSceneTest, AnAlphaDrawStateTintsTheSkinnedMeshesByItsColourTimesAlpha) {
    BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender();
    ASSERT_NE(render, nullptr);
    ModelInstance hero(ModelData::load(kHero));
    auto* body = hero.object()->findInHierarchy("body", true)->getComponent<Platform::SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    auto bias = [&] { return body->material(0)->getColor("_BiasColor"); };
    const Platform::Color none{0, 0, 0, 0}, marked{0.1f, 0.2f, 0.3f, 0};
    body->material(0)->setColor("_BiasColor", marked);

    hero.draw(*render); // no draw state yet: nothing
    EXPECT_EQ(bias(), marked);
    BrisalGfx::DrawInfo* first = hero.getDrawInfo(0);
    first->setColor({1, 0.5f, 0.25f, 0.5f});
    render->draw(*first); // opaque: nothing
    EXPECT_EQ(bias(), marked);

    // Only the first state made counts, whatever state is drawn.
    BrisalGfx::DrawInfo other;
    other.drawable = &hero;
    first->setBlend(BrisalGfx::BLENDTYPE::kALPHA);
    render->draw(other);
    EXPECT_EQ(bias(), (Platform::Color{0.5f, 0.25f, 0.125f, 0}));
    hero.update(0);
    EXPECT_EQ(bias(), none);

    BrisalGfx::DrawInfo ownerless;
    ownerless.setBlend(BrisalGfx::BLENDTYPE::kALPHA);
    ownerless.setColor({1, 1, 1, 1});
    render->draw(ownerless);
    EXPECT_EQ(bias(), none);
}

TEST_F(ModelSceneTest, LoadedModelsDrawTheirUntexturedStatesWithOneNoTextureShader) {
    auto tree = Graphics::LoadModel(kTree);
    auto again = Graphics::LoadModel(kTree);
    auto hero = Graphics::LoadModel(kHero);
    ASSERT_TRUE(tree && again && hero);
    // Every mesh up to the first index without one has its state.
    EXPECT_EQ(tree->inst->drawInfos.size(), 2u);
    EXPECT_EQ(hero->inst->drawInfos.size(), 1u); // the skeleton's first bone carries no mesh
    const auto& shader = tree->inst->getDrawInfo(0)->shader;
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(tree->inst->getDrawInfo(1)->shader, shader);
    EXPECT_EQ(again->inst->getDrawInfo(0)->shader, shader);
    EXPECT_EQ(hero->inst->getDrawInfo(0)->shader, shader);
    for (auto& m : {tree, again, hero})
        Graphics::UnloadModel(m);
}

TEST_F(ModelSceneTest, LightingCallsActOnlyWhenLightsAreEnabled) {
    auto light = BrisalGfx::Light::createDirection({1, 1, 1, 1}, 0, Matrix4(), 0, 0, 0, 0);
    ASSERT_NE(BrisalGfx::Light::lightComponent, nullptr);
    light->setAmbLightColor({0.3f, 0.3f, 0.3f, 1});
    EXPECT_NEAR(Platform::RenderSettings::ambientLight.r, 0.399f, 1e-3f);
    light->setDirLightColor({1, 0.5f, 0.25f, 1});
    EXPECT_EQ(BrisalGfx::Light::lightComponent->color, (Platform::Color{1, 0.5f, 0.25f, 1}));

    Common::Rom::GameSettings::IsDivideMapScene = true; // pre-built map scenes bring their own
    light->setAmbLightColor({0.9f, 0.9f, 0.9f, 1});
    Common::Rom::GameSettings::IsDivideMapScene = false;
    EXPECT_NEAR(Platform::RenderSettings::ambientLight.r, 0.399f, 1e-3f);

    // The render target's ambient colour goes through the light it was given, and without one
    // changes nothing.
    BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender();
    ASSERT_NE(render, nullptr);
    render->setLight(nullptr);
    render->setAmbientColor({0.6f, 0.6f, 0.6f});
    EXPECT_NEAR(Platform::RenderSettings::ambientLight.r, 0.399f, 1e-3f);
    render->setLight(light.get());
    render->setAmbientColor({0.6f, 0.6f, 0.6f});
    EXPECT_NEAR(Platform::RenderSettings::ambientLight.r, 0.798f, 1e-3f);
    EXPECT_NEAR(Platform::RenderSettings::ambientLight.a, 1.33f, 1e-3f);
}

// The hero in mid-stride beside a tree on a terrain mesh, lit from above, fading into fog, in the
// demo's rain.
TEST_F(ModelSceneTest, TheWalkingHeroBesideATreeMatchesItsCommittedImage) {
    ASSERT_TRUE(game->hasDevice());
    Platform::SceneObject* camera = BrisalGfx::Render::getMainCameraObject();
    ASSERT_NE(camera, nullptr);
    camera->setPosition({0, 2.2f, -5.5f});
    camera->setRotation(Platform::Quat::lookRotation(Vec3{0, 1, 0} - Vec3{0, 2.2f, -5.5f}));
    camera->getComponent<Platform::Camera>()->setBackgroundColor({0.42f, 0.47f, 0.55f, 1});

    auto light = BrisalGfx::Light::createDirection({1, 1, 1, 1}, 0, Matrix4(), 0, 0, 0, 0);
    light->setDirLightColor({1, 0.95f, 0.85f, 1});
    light->setAmbLightColor({0.3f, 0.3f, 0.35f, 1});
    Platform::RenderSettings::fog = true;
    Platform::RenderSettings::fogColor = {0.42f, 0.47f, 0.55f, 1};
    Platform::RenderSettings::fogStart = 4;
    Platform::RenderSettings::fogEnd = 30;

    // The ground: a terrain mesh of the field's own vertices, flat where the hero and the tree
    // stand and rising into hills behind them, in a checker of two greens.
    BrisalGfx::DrawInfo terrain;
    terrain.setColor(BrisalGfx::Color::White);
    BrisalGfx::VertexBuffer vb;
    vb.setData(terrainVertices());
    terrain.setVertexBuffer(vb, 0, 1, 1);
    ASSERT_TRUE(terrain.terrains && terrain.terrains->size() == 1u);

    // The demo's rain, falling over the whole view; its drops are the same on every run.
    auto rain = Graphics::LoadParticle(kRain);
    ASSERT_NE(rain, nullptr);
    ASSERT_EQ(rain->instance->childCount(), 1u);
    auto* emitter = rain->instance->children()[0]->getComponent<Platform::ParticleSystem>();
    ASSERT_NE(emitter, nullptr);
    emitter->reseed(1);
    const Matrix4 above = placement(0, 3.5f, 1);
    rain->start(above);

    auto hero = Graphics::LoadModel(kHero);
    std::vector<std::shared_ptr<Engine::ModifiedModelInstance>> motions;
    MapCharacter::loadSeparatedMotions(kHero, hero.get(), motions);
    // Walking across the view, turned a little towards the camera.
    Matrix4 across = placement(0.3f, 0, 0);
    across.m = {0.34f, 0, 0.94f, 0, 0, 1, 0, 0, -0.94f, 0, 0.34f, 0, 0.3f, 0, 0, 1};
    hero->inst->setL2W(across);
    hero->inst->playMotion("walk", 0);
    auto tree = Graphics::LoadModel(kTree);
    tree->inst->setL2W(placement(-1.8f, 0, 2.5f));
    auto far = Graphics::LoadModel(kTree);
    far->inst->setL2W(placement(3, terrainHeight(3, 18), 18));

    // A second and a quarter: the rain has filled the view and the stride is at its widest again.
    for (int i = 0; i < 75; ++i) {
        rain->update(1.0f / 60, above);
        rain->draw(BrisalGfx::Render::getDefaultRender());
        game->frame();
    }
    const Platform::Image frame = game->device()->readFrame();
    // The freeze frame of a scene change is the main camera's picture, drawn again on its own.
    const auto freeze = captureMainCamera(960, 540);
    ASSERT_NE(freeze, nullptr);
    EXPECT_EQ(freeze->width(), 960);
    if (std::getenv("MORVA_UPDATE_GOLDEN")) {
        ASSERT_TRUE(frame.savePng(kGolden));
        GTEST_SKIP() << "wrote " << kGolden;
    }
    const std::optional<Platform::Image> golden = Platform::Image::loadFile(kGolden);
    ASSERT_TRUE(golden.has_value()) << kGolden << " is missing";
    ASSERT_EQ(golden->width(), frame.width());
    ASSERT_EQ(golden->height(), frame.height());
    // Edges may fall a pixel either way between rasteriser builds; shapes, light and fog may not.
    int off = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const Platform::Rgba8 a = frame.pixel(x, y), b = golden->pixel(x, y);
            off += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 24;
        }
    const std::string actual = std::string(MORVA_TEST_OUTPUT_DIR) + "/model_scene_actual.png";
    if (off > 0) frame.savePng(actual);
    EXPECT_LE(off, 300) << "pixels off by more than 24; see " << actual;
    Graphics::UnloadParticle(rain);
}

} // namespace
} // namespace Morva::Host::Testing
