// The components of pre-built map scenes, on a scene the test makes (the built display mode
// places none): billboards, the weather object, fog by camera mode, the animation restart, the
// terrain chip steps and texture scrolling.
#include "field/MapSceneComponents.h"
#include "MapWorld.h"
#include "platform/Animation.h"
#include "platform/Camera.h"
#include "platform/Light.h"
#include "platform/Material.h"
#include "platform/MeshRenderer.h"
#include "platform/ParticleSystem.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Morva::Test {
namespace {

using Platform::Quat;
using Platform::SceneManager;
using Platform::SceneObject;

// Runs one whole frame of the main scene, the update and then its end. The scene manager is
// shared, so every object made there takes part.
void frame(float elapsed = 1.0f / 60) {
    SceneManager::main().update(elapsed);
    SceneManager::main().endFrame();
}

// Compares rotations and not components: q and -q are the same turn, so the dot product of two
// unit quaternions is taken without its sign. Identity against (0, 0, 0, -1) gives -1, whose
// absolute value 1 counts as equal.
bool sameTurn(const Quat& a, const Quat& b) {
    return std::fabs(std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) - 1) < 1e-4f;
}

TEST(MapSceneComponents, BillboardsShareTheCameraHeadingAndKeepTheirTurnWhenLookedStraightDown) {
    SceneObject* camera = SceneManager::main().createObject("Main Camera");
    camera->addComponent<Platform::Camera>();
    // The pitch of 30 must not reach the billboards. Only the heading of 90 counts, and facing
    // back along it gives 90 + 180 = 270.
    camera->setRotation(Quat::euler(30, 90, 0));
    SceneObject* a = SceneManager::main().createObject("a");
    SceneObject* b = SceneManager::main().createObject("b");
    // The turn is set before the component is added, and it has to last: b ends at 270 + 45 = 315
    // degrees about the vertical axis.
    b->setRotation(Quat::euler(0, 45, 0));
    a->addComponent<BillBoard>();
    b->addComponent<BillBoard>();
    frame();
    // Both face back along the camera's heading, each with its own turn on top.
    EXPECT_TRUE(sameTurn(a->rotation(), Quat::euler(0, 270, 0)));
    EXPECT_TRUE(sameTurn(b->rotation(), Quat::euler(0, 270, 0) * Quat::euler(0, 45, 0)));
    // The shared rotation is back to no turn when the frame is over, so code outside the frame
    // can't read the camera's heading from it.
    EXPECT_TRUE(sameTurn(BillBoard::sRotation, Quat::identity()));

    // A camera looking straight down has no horizontal direction to take a heading from. Each
    // billboard then shows just its own turn, and the 270 of the previous frame doesn't linger.
    camera->setRotation(Quat::euler(90, 0, 0));
    frame();
    EXPECT_TRUE(sameTurn(a->rotation(), Quat::identity()));
    EXPECT_TRUE(sameTurn(b->rotation(), Quat::euler(0, 45, 0)));
}

TEST(MapSceneComponents, TheWeatherWaitsTwoFramesAndWithoutAGameStaysWhereItIs) {
    SceneObject* weather = SceneManager::main().createObject("weather");
    weather->setPosition({1, 2, 3});
    auto* rain = weather->createChild("rain")->addComponent<Platform::ParticleSystem>();
    // The rain is started beforehand, so finding it stopped after the first frame shows that the
    // component stopped it. It plays again in the third frame.
    rain->play();
    weather->addComponent<EnvironmentEffect>();
    frame();
    EXPECT_FALSE(rain->isPlaying());
    frame();
    EXPECT_FALSE(rain->isPlaying());
    frame();
    EXPECT_TRUE(rain->isPlaying());
    EXPECT_FLOAT_EQ(weather->position().x, 1);
    EXPECT_FLOAT_EQ(weather->position().z, 3);
}

TEST(MapSceneComponents, FogFollowsTheMapsCameraMode) {
    MapWorld w;
    MapWorld::Map* map = w.addMap(4, 4);
    w.mount();
    SceneObject* o = SceneManager::main().createObject("fog");
    o->addComponent<Fog>();
    // No map loaded: nothing changes.
    Platform::RenderSettings::fogStart = 1;
    frame();
    EXPECT_FLOAT_EQ(Platform::RenderSettings::fogStart, 1);

    w.load(*map);
    struct Case {
        MapWorld::Map::CameraControlMode mode;
        float start, end;
    };
    // The last row expects the very values the loop presets, which means that a mode without fog
    // distances of its own leaves the settings alone.
    const Case cases[] = {{MapWorld::Map::CameraControlMode::VIEW, 20, 70},
                          {MapWorld::Map::CameraControlMode::NORMAL, 75, 135},
                          {MapWorld::Map::CameraControlMode::UNKNOWN, 5, 6}};
    for (const Case& c : cases) {
        map->cameraMode = c.mode;
        // The render settings are static and outlive each case. Without this preset the UNKNOWN
        // case would still see 75 and 135 from the case before it.
        Platform::RenderSettings::fogStart = 5;
        Platform::RenderSettings::fogEnd = 6;
        frame();
        EXPECT_FLOAT_EQ(Platform::RenderSettings::fogStart, c.start);
        EXPECT_FLOAT_EQ(Platform::RenderSettings::fogEnd, c.end);
    }
}

TEST(MapSceneComponents, AnimationsRestartEachTimeTheirObjectIsEnabled) {
    SceneObject* o = SceneManager::main().createObject("door");
    auto* animator = o->addComponent<Platform::Animator>();
    auto* motion = o->addComponent<AnimationMotion>();
    motion->IsLoop = false;
    animator->setBool("loop", true);
    frame();
    EXPECT_EQ(animator->lastTrigger, "init");
    // The trigger name stays until it is cleared, so clearing it is what lets the next frame show
    // that an object that simply stays enabled is not restarted.
    animator->lastTrigger.clear();
    frame();
    EXPECT_EQ(animator->lastTrigger, "");
    o->setActive(false);
    // A frame passes while the object is off, so that switching it off and on again doesn't fall
    // within a single frame.
    frame();
    o->setActive(true);
    frame();
    EXPECT_EQ(animator->lastTrigger, "init");
}

TEST(MapSceneComponents, TerrainChipsStepAtMostOnceAFrame) {
    AnimationTerrain terrain;
    AnimationTerrain_ChipVariations chip;
    chip.TextureSize = {144, 48};
    terrain.ChipVariations.push_back(chip);
    // One second is enough for three steps, but only one is taken. It uses up 0.33 and leaves 0.67
    // for later frames.
    terrain.update(1.0f);
    EXPECT_EQ(terrain.mCurrentUvIndex, 1);
    EXPECT_NEAR(terrain.mElapsedTime, 0.67f, 1e-5);
    // No time is added here; the remainder pays for the steps: 0.67 to 0.34, then 0.34 to 0.01,
    // which brings the index from 1 to 3.
    terrain.update(0);
    terrain.update(0);
    EXPECT_EQ(terrain.mCurrentUvIndex, 3);
    // The 0.01 that is left is less than a step, so the index stays.
    terrain.update(0);
    EXPECT_EQ(terrain.mCurrentUvIndex, 3);
}

TEST(MapSceneComponents, TextureScrollingAndSteppedFrames) {
    AnimationUV uv;
    uv.IsStopAnimation = true;
    uv.StopAnimationU = 4;
    uv.StopAnimationV = 2;
    uv.StopAnimationFrames = 8;
    uv.StopAnimationInterval = 0.5f;
    // 2.6 / 0.5 gives step 5. On a grid 4 wide that is column 1 of row 1, so u is 1/4, and v is
    // 0.5 with 2 rows. At 4.1 the step is 8, which wraps round the 8 frames to column 0.
    EXPECT_FLOAT_EQ(uv.offsetAt(2.6f).x, 0.25f);
    EXPECT_FLOAT_EQ(uv.offsetAt(2.6f).y, 0.5f);
    EXPECT_FLOAT_EQ(uv.offsetAt(4.1f).x, 0);
    // No interval, frames or grid: no animation, and no division.
    uv.StopAnimationU = 0;
    EXPECT_FLOAT_EQ(uv.offsetAt(2.6f).x, 0);
    EXPECT_FLOAT_EQ(uv.offsetAt(2.6f).y, 1);
    // Each value is restored before the next is zeroed, so every check has a single cause for the
    // resting offset (0, 1).
    uv.StopAnimationU = 4;
    uv.StopAnimationFrames = 0;
    EXPECT_FLOAT_EQ(uv.offsetAt(2.6f).y, 1);
    uv.StopAnimationFrames = 8;
    uv.StopAnimationInterval = 0;
    EXPECT_FLOAT_EQ(uv.offsetAt(2.6f).y, 1);

    // Smooth scrolling on the object's mesh, from the time before this frame's.
    SceneObject* o = SceneManager::main().createObject("river");
    auto* mesh = o->addComponent<Platform::MeshRenderer>();
    mesh->setSharedMaterials({std::make_shared<Platform::Material>()});
    auto* scroll = o->addComponent<AnimationUV>();
    scroll->SpeedUV = {0.5f, 0};
    // The second frame scrolls by the time that stood before it: 0.5 * 0.5 = 0.25. Counting that
    // frame's own half second as well would give 0.5.
    frame(0.5f);
    frame(0.5f);
    EXPECT_FLOAT_EQ(mesh->material(0)->textureOffset.x, 0.25f);
}

} // namespace
} // namespace Morva::Test
