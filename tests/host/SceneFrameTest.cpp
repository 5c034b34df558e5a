// A whole headless 3D frame of the demo: a terrain mesh made from a vertex buffer under the demo's
// rain effect, drawn through the main camera.
#include "GameHarness.h"

#include "game/EntryScene.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/ParticleRoot.h"
#include "platform/Image.h"
#include "platform/ParticleSystem.h"
#include "platform/RenderTarget.h"

#include <gtest/gtest.h>

namespace Morva::Host::Testing {
namespace {

using BrisalGfx::VertexPositionNormalTextureColor;
namespace P = Platform;

constexpr const char* RAIN = "assets/resources/samples/common/res/character/3D/particle/ef001_Rain.ptcl";

// A flat green square of 2 x size cells around the origin, two triangles.
std::vector<VertexPositionNormalTextureColor> ground(float size) {
    const BrisalGfx::Color green{0.2f, 0.8f, 0.3f, 1};
    auto v = [&](float x, float z) {
        return VertexPositionNormalTextureColor{green, {0, 1, 0}, {x, 0, z}, {0, 0}};
    };
    return {v(-size, -size), v(size, size), v(-size, size), v(-size, -size), v(size, -size), v(size, size)};
}

struct Counts {
    int green = 0;  // terrain
    int bright = 0; // rain drops, lighter than the sky and the ground
};

Counts count(const P::Image& image) {
    Counts c;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            P::Rgba8 p = image.pixel(x, y);
            if (p.g > 60 && p.g > p.r + 30 && p.g > p.b + 30) ++c.green;
            if (p.r >= 60 && p.b >= 60) ++c.bright; // neither the black sky nor the ground
        }
    return c;
}

TEST(SceneFrameTest, TerrainAndRainInOneHeadlessFrame) {
    GameHarness game;
    if (!game.hasDevice()) GTEST_SKIP() << "no headless graphics device";
    game.frames(3);

    P::SceneObject* cameraObject = Common::HostUtil::parent(Common::HostUtil::ParentType::CAMERA);
    ASSERT_TRUE(cameraObject);
    const P::Vec3 eye{0, 3, -12}, target{0, 3, 0};
    cameraObject->setPosition(eye);
    cameraObject->setRotation(P::Quat::lookRotation(target - eye));

    BrisalGfx::DrawInfo terrain;
    terrain.setColor(BrisalGfx::Color::White);
    BrisalGfx::VertexBuffer vb;
    vb.setData(ground(20));
    terrain.setVertexBuffer(vb, 0, 1, 1);

    auto rain = Engine::Graphics::LoadParticle(RAIN);
    ASSERT_TRUE(rain);
    ASSERT_EQ(rain->instance->childCount(), 1u);
    EXPECT_TRUE(rain->getUseDirection());
    auto* emitter = rain->instance->children()[0]->getComponent<P::ParticleSystem>();
    ASSERT_TRUE(emitter);
    emitter->reseed(1); // the same drops on every run

    auto shown = [&](int frames, bool drawn) {
        for (int i = 0; i < frames; ++i) {
            if (drawn) {
                rain->update(1.0f / 60, BrisalMath::Matrix4::identity());
                rain->draw(nullptr);
            }
            game.frame();
        }
        auto out = P::RenderTarget::create(320, 180);
        drawFrame(*out);
        return count(out->readPixels());
    };

    Counts raining = shown(30, true);
    EXPECT_TRUE(emitter->isPlaying());
    EXPECT_GT(raining.green, 320 * 180 / 10);
    EXPECT_GT(raining.bright, 20);

    Counts after = shown(2, false);
    EXPECT_FALSE(emitter->isPlaying());
    EXPECT_GT(after.green, 320 * 180 / 10);
    EXPECT_EQ(after.bright, 0);

    Engine::Graphics::UnloadParticle(rain);
}

} // namespace
} // namespace Morva::Host::Testing
