// Particle definitions read into emitters: the keywords, the reading state that one emitter
// leaves to the next, the texture folder, the cache and the play/stop check of the handler.
#include "host/adapter/ParticleRoot.h"

#include "../data/PackagedFolder.h"
#include "data/CatalogDirs.h"
#include "data/FileUtil.h"
#include "game/RunState.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Material.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneManager.h"

#include "support/BridgeRoots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace BrisalGfx {
namespace {

using Morva::Common::HostUtil;
namespace P = Morva::Platform;

// Small definition texts go through the particle reader here, and the emitter settings that come
// out are checked. The fixture packages a text with two pictures, indexes them, loads a root by
// its backslash path and builds one instance, whose child objects carry the particle systems.
// Packaging has to come before loading, since the root finds its file through that index. Two
// tests go further: one shares roots through the graphics cache, the other steps the scene manager
// to see emitters start and stop.
constexpr std::string_view DEF_PATH = ".\\res\\character\\3D\\particle\\ef001_Rain.ptcl";

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Morva::Test::loadBridgeRoots());
        // The texture test expects resolved paths to begin with this folder. The reset in TearDown
        // puts the default back.
        Morva::Common::CatalogDirs::sResourceDir = "assets/resources/";
    }
    // The mount, the file index and the resource folder are process-wide, so without this reset
    // they would reach the next test.
    void TearDown() override { Morva::Game::resetRunState(); }

    // Packages the definition (and a texture) and indexes them.
    void package(const std::string& text) {
        auto png = P::Image(2, 2).encodePng();
        game.add("res/character/3d/particle/ef001_rain.ptcl", text);
        game.add("res/character/3d/particle/textures/rain.png", std::string(png.begin(), png.end()));
        // This picture exists and is indexed, but lies two folders above the textures:
        // particle/textures/../../secret.png is exactly this file. A refused lookup is therefore
        // due to the folder rule and not to an absent file.
        game.add("res/character/3d/secret.png", std::string(png.begin(), png.end()));
        // KeywordEffects packages once per case within one fixture, so only the first call mounts
        // and later calls just add the files again.
        if (!mounted) game.mount();
        mounted = true;
        // Tab-separated index: D lines name folders, F lines a file and its parent folder. The
        // paths are lowercase with forward slashes, the form the root turns DEF_PATH into.
        Morva::Common::FileUtil::initializeFromText(
            "D\tres/character/3d/particle\nD\tres/character/3d/particle/textures\n"
            "F\tres/character/3d/particle/ef001_rain.ptcl\tres/character/3d/particle/\n"
            "F\tres/character/3d/particle/textures/rain.png\tres/character/3d/particle/textures/\n"
            "F\tres/character/3d/secret.png\tres/character/3d/\n");
    }

    // The emitters an instance of the text gets, in file order.
    std::vector<P::ParticleSystem*> emittersOf(const std::string& text) {
        package(text);
        // The assignment drops the instance of an earlier call, so do not keep its emitter
        // pointers past this line.
        instance = std::make_unique<ParticleInstance>(ParticleRoot::load(std::string(DEF_PATH)));
        std::vector<P::ParticleSystem*> out;
        for (P::SceneObject* child : instance->instance->children())
            if (auto* ps = child->getComponent<P::ParticleSystem>()) out.push_back(ps);
        return out;
    }
    // A function that returns a reference cannot use a fatal assertion, so a wrong count is only
    // recorded. With no emitter at all, the static default keeps the reference valid and the
    // caller's checks can still run.
    P::ParticleSystem& only(const std::string& text) {
        auto all = emittersOf(text);
        EXPECT_EQ(all.size(), 1u);
        static P::ParticleSystem none;
        return all.empty() ? none : *all.front();
    }

    // Declared before the instance and so destroyed after it, as members go in reverse order.
    Morva::Test::PackagedFolder game;
    bool mounted = false;
    std::unique_ptr<ParticleInstance> instance;
};

// Numbers count from 0, so a keyword inserted into the table shifts those behind it and the
// numbers here. The spelling "angluarVelocity" is the one definitions use; the usual spelling
// gives -1 like any unknown word. "name" is no table keyword, although a name line is what begins
// an emitter.
TEST_F(ParticleTest, KeywordsAreExactAndNumberedInTableOrder) {
    EXPECT_EQ(ParticleRoot::keywordNumber("emitterType"), 0);
    EXPECT_EQ(ParticleRoot::keywordNumber("angluarVelocity"), 34);
    EXPECT_EQ(ParticleRoot::keywordNumber("positionOffset"), 41);
    EXPECT_EQ(ParticleRoot::keywordNumber("angularVelocity"), -1);
    EXPECT_EQ(ParticleRoot::keywordNumber("EmitterType"), -1);
    EXPECT_EQ(ParticleRoot::keywordNumber("name"), -1);
}

// Two emitters in one text: the second leaves out type, base lifetime and smallest size, which
// shows what is remembered between them and what starts afresh.
TEST_F(ParticleTest, TheReadingStateCarriesOverFromOneEmitterToTheNext) {
    auto emitters = emittersOf("name first\n"
                               "emitterType point\n"
                               "emitterSize 5 5 5\n"
                               "particleLifeTime 2\n"
                               "minSize 0.5\n"
                               "maxSize 1\n"
                               "name second\n"
                               "emitterSize 3 3 3\n"
                               "particleLifeRandom 0\n"
                               "maxSize 2\n");
    ASSERT_EQ(emitters.size(), 2u);
    const P::ParticleSystem& a = *emitters[0];
    const P::ParticleSystem& b = *emitters[1];
    EXPECT_EQ(a.object()->name(), "first");
    EXPECT_EQ(a.shape.shapeType, P::ShapeType::Box);
    EXPECT_EQ(a.shape.randomDirectionAmount, 1);
    EXPECT_EQ(a.main.simulationSpace, P::SimulationSpace::World);
    // For a point emitter the size line does not count: 5 5 5 still ends as 0.01 on each axis.
    EXPECT_EQ(a.shape.scale, (P::Vec3{0.01f, 0.01f, 0.01f}));
    // A base lifetime alone sets nothing on the emitter.
    EXPECT_EQ(a.main.startLifetime.mode, P::MinMax::Mode::Constant);
    // Compared with a fresh module, so that a changed platform default does not break the test.
    EXPECT_EQ(a.main.startLifetime.max, P::MainModule{}.startLifetime.max);
    // Sizes are doubled on the way in: minSize 0.5 gives 1 and maxSize 1 gives 2.
    EXPECT_FLOAT_EQ(a.main.startSize.min, 1);
    EXPECT_FLOAT_EQ(a.main.startSize.max, 2);
    EXPECT_TRUE(a.main.prewarm);
    EXPECT_EQ(a.main.startSpeed.max, 0);

    // The second emitter inherits the remembered type, base lifetime and smallest size, but
    // not the first one's emitter settings.
    EXPECT_EQ(b.main.simulationSpace, P::SimulationSpace::Local);
    // Space and shape are set by an emitterType line, and this emitter has none, so they keep
    // their initial values. The remembered point type still acts on the size line below, turning 3
    // 3 3 into 0.01.
    EXPECT_EQ(b.shape.shapeType, P::ShapeType::Sphere);
    EXPECT_EQ(b.shape.scale, (P::Vec3{0.01f, 0.01f, 0.01f}));
    // The random line is what writes the lifetime. It takes the base 2 remembered from the first
    // emitter, and a spread of 0 still gives two constants, both 2.
    EXPECT_EQ(b.main.startLifetime.mode, P::MinMax::Mode::TwoConstants);
    EXPECT_FLOAT_EQ(b.main.startLifetime.min, 2);
    EXPECT_FLOAT_EQ(b.main.startLifetime.max, 2);
    // The maxSize line writes both ends: the remembered 0.5 doubled is 1, the new 2 doubled is 4.
    EXPECT_FLOAT_EQ(b.main.startSize.min, 1);
    EXPECT_FLOAT_EQ(b.main.startSize.max, 4);
}

TEST_F(ParticleTest, KeywordEffects) {
    struct Case {
        const char* text;
        std::function<void(const P::ParticleSystem&)> check;
    };
    // Each text holds the lines of a single emitter. In the two gravity cases, -10 on y gives a
    // modifier of 1, while -10 on x leaves it 0.
    const std::vector<Case> cases = {
        {"gravity 0 -10 0", [](auto& p) { EXPECT_FLOAT_EQ(p.main.gravityModifier, 1); }},
        {"gravity -10 0 0", [](auto& p) { EXPECT_FLOAT_EQ(p.main.gravityModifier, 0); }},
        {"emitterType cone\nemitterSize 1 2 3",
         [](auto& p) {
             EXPECT_EQ(p.shape.shapeType, P::ShapeType::Sphere);
             EXPECT_EQ(p.main.simulationSpace, P::SimulationSpace::World);
             // Unlike the point type, a cone takes its size as written.
             EXPECT_EQ(p.shape.scale, (P::Vec3{1, 2, 3}));
         }},
        {"billboard FALSE",
         [](auto& p) {
             // The value is read without regard to case: FALSE turns the billboard into a quad
             // mesh.
             EXPECT_EQ(p.renderer.renderMode, P::RenderMode::Mesh);
             EXPECT_EQ(p.renderer.meshName, "Quad Mesh");
             EXPECT_EQ(p.renderer.alignment, P::RenderAlignment::Local);
             EXPECT_EQ(p.renderer.sortMode, P::SortMode::YoungestInFront);
         }},
        {"billboard true", [](auto& p) { EXPECT_EQ(p.renderer.renderMode, P::RenderMode::Billboard); }},
        {"startAlphaTime 0.5\nendAlphaTime 0.5\nstartBrightness 0.5\nstartBrightnessTime "
         "0.5\nendBrightnessTime 0.5",
         [](auto& p) {
             const auto& g = p.colorOverLifetime.color;
             ASSERT_TRUE(p.colorOverLifetime.enabled);
             // Start and end time both fall on the middle key at 0.5, so they move out to 0 and 1
             // and the three keys stay apart.
             ASSERT_EQ(g.alphaKeys.size(), 3u);
             EXPECT_FLOAT_EQ(g.alphaKeys[0].time, 0);
             EXPECT_FLOAT_EQ(g.alphaKeys[1].time, 0.5f);
             EXPECT_FLOAT_EQ(g.alphaKeys[2].time, 1);
             EXPECT_EQ(g.colorKeys[0].color, (P::Color{0.5f, 0.5f, 0.5f, 1}));
             EXPECT_FLOAT_EQ(g.colorKeys[2].time, 1);
         }},
        {"startAlphaTime 0.2\nendAlphaTime 0.8\nendBrightnessTime 1",
         [](auto& p) {
             const auto& g = p.colorOverLifetime.color;
             // Times clear of the middle key are kept as given.
             EXPECT_FLOAT_EQ(g.alphaKeys[0].time, 0.2f);
             EXPECT_FLOAT_EQ(g.alphaKeys[1].time, 0.5f);
             EXPECT_FLOAT_EQ(g.alphaKeys[2].time, 0.8f);
         }},
        {"randomColorCount 2\nrandomColor0 1 0 0 1\nrandomColor1 0 1 0 1\nrandomColor2 0 0 1 1\n"
         "randomColor3 0 0 1 1",
         [](auto& p) {
             ASSERT_TRUE(p.main.startColorRandom);
             const auto& keys = p.main.startColorGradient.colorKeys;
             // Each colour takes two keys and a quarter of the range. A count of 2 gives four
             // keys, the first colour ending at 0.2499 and the second at 0.4999; randomColor2 and
             // randomColor3 are left out. The count of 99 below stops at eight keys, which is four
             // colours.
             ASSERT_EQ(keys.size(), 4u);
             EXPECT_FLOAT_EQ(keys[1].time, 0.2499f);
             EXPECT_FLOAT_EQ(keys[3].time, 0.4999f);
             // 0.8 lies behind the last key, so the second colour holds.
             EXPECT_EQ(p.main.startColorGradient.evaluate(0.8f), (P::Color{0, 1, 0, 1}));
         }},
        {"randomColorCount 0\nrandomColor0 1 0 0 1\nrandomColor3 0 0 1 1",
         [](auto& p) {
             // With a count of 0 none of the given colours is used and the result is white.
             EXPECT_EQ(p.main.startColorGradient.evaluate(0.7f), (P::Color{1, 1, 1, 1}));
         }},
        {"randomColorCount 99\nrandomColor3 0 0 1 1",
         [](auto& p) { EXPECT_EQ(p.main.startColorGradient.colorKeys.size(), 8u); }},
        {"angle 0 0 0\nangleRandRange 360 0 0",
         [](auto& p) {
             // Base 180 and range 359.9 about x: from 0.05 to 359.95 degrees before conversion.
             EXPECT_TRUE(p.main.startRotation3D);
             // Half the range goes to each side: 180 - 179.95 is 0.05 and 180 + 179.95 is 359.95.
             // With a full 360 the ends would be 0 and 360, which are the same angle.
             EXPECT_EQ(p.main.startRotationX.mode, P::MinMax::Mode::TwoConstants);
             EXPECT_NEAR(p.main.startRotationY.min, 0, 1e-3);
         }},
        {"texPatternH 4\ntexPatternV 2\ntexPatternStart 2\ntexPatternEnd 2\ntexPatternCycle",
         [](auto& p) {
             const auto& sheet = p.textureSheetAnimation;
             EXPECT_TRUE(sheet.enabled);
             EXPECT_EQ(sheet.startFrame.mode, P::MinMax::Mode::Constant);
             // The sheet has 4 * 2 = 8 frames, and frame 2 is 2 / 8 = 0.25. Equal start and end
             // give one constant.
             EXPECT_FLOAT_EQ(sheet.startFrame.max, 0.25f);
             EXPECT_EQ(sheet.frameOverTime.max, 0);
         }},
        {"texPatternH 4\ntexPatternV 2\ntexPatternStart 2\ntexPatternEnd 6",
         [](auto& p) {
             EXPECT_FLOAT_EQ(p.textureSheetAnimation.startFrame.min, 0.25f);
             // Different ends give a range, here 2 / 8 to 6 / 8.
             EXPECT_FLOAT_EQ(p.textureSheetAnimation.startFrame.max, 0.75f);
         }},
        {"linearVelocity 1 2 -4\nlinearVelocityRandom 1",
         [](auto& p) {
             EXPECT_TRUE(p.velocityOverLifetime.enabled);
             // The spread is relative to the value, half of it to each side: 2 * 0.5 = 1 and 2 *
             // 1.5 = 3.
             EXPECT_FLOAT_EQ(p.velocityOverLifetime.y.min, 1);
             EXPECT_FLOAT_EQ(p.velocityOverLifetime.y.max, 3);
             // For -4 the same factor gives -4 * 0.5 = -2, so min is the end nearer to zero, not
             // the lower number.
             EXPECT_FLOAT_EQ(p.velocityOverLifetime.z.min, -2);
         }},
        {"startScale 1 2 3\nmiddleScale 4 5 6\nendScale 7 8 9\nstartScaleTime 0\nendScaleTime 0",
         [](auto& p) {
             ASSERT_TRUE(p.sizeOverLifetime.separateAxes);
             ASSERT_EQ(p.sizeOverLifetime.y.keys.size(), 3u);
             // An end time of 0 does not put the end key before the middle one: the order stays
             // start, middle, end, and the last key carries the y of endScale.
             EXPECT_FLOAT_EQ(p.sizeOverLifetime.y.keys[1].time, 0.5f);
             EXPECT_FLOAT_EQ(p.sizeOverLifetime.y.keys[2].value, 8);
         }},
        {"angluarVelocity 180 0 0\npositionOffset 1 2 3\nemitterAmount 1,5\nbaseSpeed x",
         [](auto& p) {
             // Degrees in the text, radians on the emitter: 180 becomes pi.
             EXPECT_NEAR(p.rotationOverLifetime.x.max, 3.1415927f, 1e-5);
             EXPECT_EQ(p.object()->localPosition(), (P::Vec3{1, 2, 3}));
             EXPECT_EQ(p.emission.rateOverTime, 0); // '.' is the only decimal separator
             // A word that is not a number counts as 0.
             EXPECT_EQ(p.main.startSpeed.max, 0);
         }},
        {"emitterAmount  7\nbaseSpeed\t3",
         [](auto& p) {
             EXPECT_EQ(p.emission.rateOverTime, 0); // two spaces: word 1 is empty
             EXPECT_EQ(p.main.startSpeed.max, 0);   // a tab separates nothing
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The name line opens the emitter; without it the lines would belong to none. A fatal
        // assertion inside a check leaves only that check, so the remaining cases still run.
        c.check(only(std::string("name e\n") + c.text));
        instance.reset();
    }
}

TEST_F(ParticleTest, LinesOutsideAnEmitterAndLineEndings) {
    // \r\n, \r and \n each end a line, and the last line needs no ending. The first emitterAmount
    // stands before any emitter and has no effect, and a name line without a name begins none.
    auto emitters = emittersOf("# rain\r\nemitterAmount 9\ruseDirection\nname\nname a\r\nemitterAmount 3\r"
                               "name b\nbogus 1 2 3\n\nemitterAmount 4");
    ASSERT_EQ(emitters.size(), 2u);
    // useDirection belongs to the whole definition, so it counts even before the first emitter.
    EXPECT_TRUE(instance->getUseDirection());
    EXPECT_EQ(emitters[0]->emission.rateOverTime, 3);
    EXPECT_EQ(emitters[1]->emission.rateOverTime, 4);
    EXPECT_EQ(emitters[1]->object()->name(), "b");
}

TEST_F(ParticleTest, TexturesComeOnlyFromTheDefinitionsTextureFolder) {
    package("");
    const std::string def = ParticleRoot(std::string(DEF_PATH)).path;
    EXPECT_EQ(def, "res/character/3d/particle/ef001_rain.ptcl");
    auto found = ParticleRoot::resolveTexturePath(def, "rain.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, "assets/resources/res/character/3d/particle/textures/rain.png");
    EXPECT_EQ(ParticleRoot::resolveTexturePath(def, "RAIN"), found); // resources go without extension
    EXPECT_FALSE(ParticleRoot::resolveTexturePath(def, "../../secret.png"));
    EXPECT_FALSE(ParticleRoot::resolveTexturePath(def, "..\\..\\secret.png"));
    EXPECT_FALSE(ParticleRoot::resolveTexturePath(def, "/etc/passwd"));
    EXPECT_FALSE(ParticleRoot::resolveTexturePath(def, "c:secret.png"));
    // An allowed name that is not in the index gives nothing either.
    EXPECT_FALSE(ParticleRoot::resolveTexturePath(def, "snow.png"));
}

TEST_F(ParticleTest, TheCacheCountsInstancesAndEachInstanceReadsTheFileAgain) {
    package("name a\nname b\n");
    // The dictionary of loaded particles belongs to the graphics instance, which has to exist
    // before the first load.
    Morva::Engine::Graphics::Initialize("", false, false);
    auto one = Morva::Engine::Graphics::LoadParticle(std::string(DEF_PATH));
    auto two = Morva::Engine::Graphics::LoadParticle(std::string(DEF_PATH));
    ASSERT_TRUE(one && two);
    // Both loads share one root, which counts them, while each instance has child objects of its
    // own.
    EXPECT_EQ(one->basedef, two->basedef);
    EXPECT_EQ(one->basedef->refcount, 2);
    EXPECT_EQ(one->instance->childCount(), 2u);
    EXPECT_EQ(two->instance->childCount(), 2u);
    EXPECT_NE(one->instance->children()[0], two->instance->children()[0]);
    EXPECT_EQ(one->instance->name(), "res/character/3d/particle/ef001_rain.ptcl");

    // Kept aside so that the count can still be read once both instances are unloaded.
    auto root = one->basedef;
    Morva::Engine::Graphics::UnloadParticle(one);
    EXPECT_TRUE(one->instance == nullptr);
    // The entry stays while the second instance still uses the root; it goes with the last unload.
    EXPECT_EQ(Morva::Engine::Graphics::instance()->mParticleDictionary.size(), 1u);
    Morva::Engine::Graphics::UnloadParticle(two);
    EXPECT_EQ(root->refcount, 0);
    EXPECT_TRUE(Morva::Engine::Graphics::instance()->mParticleDictionary.empty());

    // A missing file gives an instance without emitters, not null, so callers can update and draw
    // it as usual.
    auto missing = Morva::Engine::Graphics::LoadParticle("res/none.ptcl");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->instance->childCount(), 0u);
}

TEST_F(ParticleTest, EmittersPlayWhileDrawnAndVanishInTheFirstFrameWithoutADraw) {
    // The random line is needed even at 0, because a base lifetime alone does not reach the
    // emitter.
    auto emitters = emittersOf("name a\nemitterAmount 20\nparticleLifeTime 2\nparticleLifeRandom 0\n");
    ASSERT_EQ(emitters.size(), 1u);
    auto& scenes = P::SceneManager::main();
    instance->update(0.016f, BrisalMath::Matrix4::translate(1, 2, 3));
    // x changes sign between the game's matrix and the scene.
    EXPECT_EQ(instance->instance->localPosition(), (P::Vec3{-1, 2, 3}));

    instance->draw(nullptr);
    scenes.update(1.0f / 60);
    EXPECT_TRUE(emitters[0]->isPlaying());
    // At 20 a second, one frame of 1/60 makes a third of a particle, so a filled emitter here
    // shows the prewarm.
    EXPECT_FALSE(emitters[0]->particles().empty()); // prewarmed

    // A draw counts for one scene step only and has to be repeated before each.
    instance->draw(nullptr);
    scenes.update(1.0f / 60);
    EXPECT_TRUE(emitters[0]->isPlaying());

    scenes.update(1.0f / 60); // not drawn
    EXPECT_FALSE(emitters[0]->isPlaying());
    EXPECT_TRUE(emitters[0]->particles().empty());
}

// Takes degrees and returns radians, with negative turns brought into the positive range, so -90
// comes out as 270. The root only serves the call; its file is not loaded.
TEST_F(ParticleTest, EulerConversionTurnsAboutMirroredAxes) {
    ParticleRoot root("x.ptcl");
    auto near = [](BrisalMath::Vector3 v, float x, float y, float z) {
        EXPECT_NEAR(v.x, x, 1e-4);
        EXPECT_NEAR(v.y, y, 1e-4);
        EXPECT_NEAR(v.z, z, 1e-4);
    };
    near(root.calcEulerRotateXYZ({0, 0, 0}), 0, 0, 0);
    // 90 degrees about -x is 270 about x; likewise about -z.
    near(root.calcEulerRotateXYZ({90, 0, 0}), 270 * 3.1415927f / 180, 0, 0);
    // y keeps its direction, so 90 stays a quarter turn.
    near(root.calcEulerRotateXYZ({0, 90, 0}), 0, 3.1415927f / 2, 0);
    near(root.calcEulerRotateXYZ({0, 0, 90}), 0, 0, 270 * 3.1415927f / 180);
}

} // namespace
} // namespace BrisalGfx
