// The CPU particle system: emission, ageing, the simulation space, lifetime curves and gradients,
// sheet tiles, draw order, and start and stop.
#include "platform/ParticleSystem.h"

#include "platform/Scene.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Morva::Platform {
namespace {

// Each test gets one emitter in a scene of its own, reached through ps; the fixed seed makes the
// particles' random draws repeat from run to run.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = scenes.createScene("Particles");
        obj = scene->createObject("emitter");
        ps = obj->addComponent<ParticleSystem>();
        ps->reseed(7);
    }
    // Advances in equal steps. The small margin absorbs rounding in the summed t: for 0.5 s at 0.1
    // s the loop makes five steps, where a sum landing just under 0.5 would otherwise add a sixth.
    void run(float seconds, float step = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += step)
            ps->simulate(step);
    }
    SceneManager scenes;
    Scene* scene = nullptr;
    SceneObject* obj = nullptr;
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesDieAtTheEndOfTheirLife) {
    ps->emission.rateOverTime = 10;
    ps->main.startLifetime = MinMax::constant(1);
    ps->play();
    run(0.5f);
    EXPECT_EQ(ps->particles().size(), 5u);
    run(2.0f);
    // The count settles at rate times lifetime, 10 x 1; a particle right at its birth or death may
    // tip it by one.
    EXPECT_NEAR(static_cast<double>(ps->particles().size()), 10, 1);
    ps->stop();
    // Stopping ends emission but lets living particles age out, so the run has to be longer than
    // their life of 1 s.
    run(1.1f);
    EXPECT_TRUE(ps->particles().empty());

    // Prewarm starts as if a whole cycle had run.
    ps->main.prewarm = true;
    // The cycle is longer than a life, so play() alone must already show the settled count of 10.
    ps->main.duration = 2;
    ps->play();
    EXPECT_NEAR(static_cast<double>(ps->particles().size()), 10, 1);
    ps->clear();
    EXPECT_TRUE(ps->particles().empty());
}

TEST_F(ParticleSystemTest, WorldSpaceParticlesStayWhereTheyWereEmitted) {
    ps->emission.rateOverTime = 10;
    ps->main.startSpeed = MinMax::constant(0);
    ps->shape.shapeType = ShapeType::Box;
    // A box of no size and a speed of zero put the particle exactly on the emitter's origin, so
    // the quad corners below depend on the simulation space alone.
    ps->shape.scale = {0, 0, 0};
    ps->main.simulationSpace = SimulationSpace::World;
    ps->play();
    run(0.1f);
    ASSERT_EQ(ps->particles().size(), 1u);
    obj->setPosition({5, 0, 0});
    auto quads = ps->buildQuads(Vec3::right(), Vec3::up());
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_NEAR(quads[0].position.x, -0.5f, 1e-5); // left edge of a unit quad at the origin

    // The same particle is now read relative to the emitter: 5 - 0.5 gives the left edge at 4.5.
    ps->main.simulationSpace = SimulationSpace::Local; // now it follows the emitter
    quads = ps->buildQuads(Vec3::right(), Vec3::up());
    EXPECT_NEAR(quads[0].position.x, 4.5f, 1e-5);
}

TEST_F(ParticleSystemTest, LifetimeModulesAndSheetTiles) {
    // Colour and alpha have separate keys: red fades to blue while alpha falls from 1 to 0. Past
    // the last key the end values hold, and a gradient without keys is opaque white.
    Gradient g{{{{1, 0, 0, 1}, 0}, {{0, 0, 1, 1}, 1}}, {{1, 0}, {0, 1}}};
    Color mid = g.evaluate(0.5f);
    EXPECT_FLOAT_EQ(mid.r, 0.5f);
    EXPECT_FLOAT_EQ(mid.a, 0.5f);
    EXPECT_EQ(g.evaluate(2), (Color{0, 0, 1, 0}));
    EXPECT_EQ(Gradient{}.evaluate(0.3f), (Color{1, 1, 1, 1}));

    ps->emission.rateOverTime = 10;
    ps->main.startLifetime = MinMax::constant(1);
    ps->main.startSize = MinMax::constant(2);
    ps->colorOverLifetime = {true, g};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.separateAxes = true;
    // Halfway through life the x curve gives 2, so the start size of 2 becomes 4; the single y key
    // keeps the height at 2.
    ps->sizeOverLifetime.x.keys = {{0, 1}, {1, 3}};
    ps->sizeOverLifetime.y.keys = {{0, 1}};
    ps->textureSheetAnimation.enabled = true;
    ps->textureSheetAnimation.numTilesX = 4;
    ps->textureSheetAnimation.numTilesY = 2;
    ps->textureSheetAnimation.startFrame = MinMax::constant(0.75f); // tile 6: column 2, row 1
    ps->renderer.sortMode = SortMode::YoungestInFront;
    ps->play();
    // The oldest particle comes from the first 0.1 s step, so after six steps it is 0.5 s old,
    // half its life.
    run(0.6f);
    ASSERT_GE(ps->particles().size(), 2u);
    const Particle& oldest = ps->particles().front();
    EXPECT_NEAR(oldest.normalizedAge(), 0.5f, 1e-4);
    EXPECT_NEAR(ps->currentSize(oldest).x, 4, 1e-4);
    EXPECT_NEAR(ps->currentSize(oldest).y, 2, 1e-4);
    EXPECT_NEAR(ps->currentColor(oldest).r, 0.5f, 1e-4);

    auto quads = ps->buildQuads(Vec3::right(), Vec3::up());
    // Column 2 of 4 starts at u 0.5 and row 1 of 2 at v 0.5; the opposite corner is one tile
    // further, at 0.75 and 1.
    EXPECT_FLOAT_EQ(quads[0].u, 0.5f);
    EXPECT_FLOAT_EQ(quads[0].v, 0.5f);
    EXPECT_FLOAT_EQ(quads[2].u, 0.75f);
    EXPECT_FLOAT_EQ(quads[2].v, 1.0f);
    // Youngest last, drawn over the rest.
    EXPECT_NEAR(quads[0].color.r, 0.5f, 1e-4);
    EXPECT_GT(quads.back().color.r, 0.5f);
}

TEST_F(ParticleSystemTest, OutlandishSettingsStayWithinTheEmittersCapacity) {
    ps->emission.rateOverTime = std::numeric_limits<float>::infinity();
    ps->main.startLifetime = MinMax::constant(std::numeric_limits<float>::quiet_NaN());
    ps->play();
    run(0.2f);
    EXPECT_TRUE(ps->particles().empty()); // no life, no particle

    // With a real lifetime the endless rate fills the emitter up to maxParticles and no further,
    // and a sheet without columns still yields four vertices per particle.
    ps->main.startLifetime = MinMax::constant(1);
    ps->textureSheetAnimation.enabled = true;
    ps->textureSheetAnimation.numTilesX = 0;
    ps->textureSheetAnimation.startFrame = MinMax::constant(std::numeric_limits<float>::infinity());
    run(0.2f);
    EXPECT_EQ(static_cast<int>(ps->particles().size()), ps->main.maxParticles);
    EXPECT_EQ(ps->buildQuads(Vec3::right(), Vec3::up()).size(), 4u * ps->particles().size());
}

} // namespace
} // namespace Morva::Platform
