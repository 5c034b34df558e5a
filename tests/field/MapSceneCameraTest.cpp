/*
 * Checks the field camera: how far and how fast keys move it, how scripted and quarter turns run,
 * which planes the projection gets, and where a character lands on the 960 x 540 screen. The key
 * and turn tests step the camera directly with UpdateCamera or updateCameraScroll, so the hero
 * does not walk meanwhile. The screen tests first refresh the scene's pp and vv through
 * createCameraMatrix, since the short form of GetCharacterScreenPos works from those. Key state
 * and the frame step are set through static calls and outlast a single scene.
 */
#include "field/WalkWorld.h"

#include "field/MapData.h"
#include "game/RunState.h"
#include "host/adapter/Render.h"
#include "platform/Camera.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Morva::Test {
namespace {

using Engine::Input;
using Engine::MapScene;
using Key = Input::KeyStates;
using Mode = Common::Rom::Map::CameraControlMode;
using Tp = Common::Rom::ThirdPersonCameraSettings;
using BrisalMath::Matrix4;

// Camera frames with these keys held and pressed (the input step is not taken, so they stay).
void cameraFrames(MapScene& scene, int count, Key keys) {
    for (int i = 0; i < count; ++i) {
        // The keys are set anew for each update and are still set when the function returns.
        Input::ChangeInput(keys);
        scene.UpdateCamera();
    }
}

// The map's own pitch and field of view bound what the player's keys reach.
TEST(FieldCamera, KeysStopAtTheMapsLimits) {
    struct Case {
        const char* name;
        Mode mode;
        float mapPitch, mapFov;
        Key key;
        // A pointer to member lets one table drive both the pitch and the field of view.
        float Engine::MapScene::*field;
        float start, expected;
    };
    // In normal mode the lower tilt limit is the larger of the map's pitch and -35: -20 wins over
    // -35, but -35 wins over -40. Zoom runs between the map's fov and a tenth of it, here 30 and
    // 3. First person ignores the map's 30 and uses 5 to 45. Its pitch wraps, so tilting up from 0
    // by 90 degrees reads 270.
    const Case cases[] = {
        {"tilt down stops at the map's flatter pitch", Mode::NORMAL, -20, 3.5f, Key::CAMERA_VERTICAL_ROT_DOWN,
         &MapScene::xangle, -60, -20},
        {"tilt down stops at -35 under a steeper map", Mode::NORMAL, -40, 3.5f, Key::CAMERA_VERTICAL_ROT_DOWN,
         &MapScene::xangle, -60, -35},
        {"tilt up stops just short of straight down", Mode::NORMAL, -40, 3.5f, Key::CAMERA_VERTICAL_ROT_UP,
         &MapScene::xangle, -60, -89.999f},
        {"first-person tilt up stops at 270", Mode::VIEW, -40, 3.5f, Key::CAMERA_VERTICAL_ROT_UP,
         &MapScene::xangle, 0, 270},
        {"zoom in stops at a tenth of the map's fov", Mode::NORMAL, -48, 30, Key::CAMERA_ZOOM_IN,
         &MapScene::fovy, 30, 3},
        {"zoom out stops at the map's fov", Mode::NORMAL, -48, 30, Key::CAMERA_ZOOM_OUT, &MapScene::fovy, 3,
         30},
        {"first-person zoom out stops at 45", Mode::VIEW, -48, 30, Key::CAMERA_ZOOM_OUT, &MapScene::fovy, 30,
         45},
        {"first-person zoom in stops at 5", Mode::VIEW, -48, 30, Key::CAMERA_ZOOM_IN, &MapScene::fovy, 30, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkWorld w;
        w.map->tpCamera = Tp(c.mapPitch, 0, 0, 70, c.mapFov, 0, 0, 0);
        w.scene->changeCameraMode(c.mode);
        (*w.scene).*c.field = c.start;
        // Far more frames than the range needs, so the value rests against its limit. Crossing the
        // 40 degrees from -60 to -20 would take just 0.02 degrees a frame.
        cameraFrames(*w.scene, 2000, c.key);
        EXPECT_NEAR((*w.scene).*c.field, c.expected, 1e-3);
    }
}

TEST(FieldCamera, ASecondOfTurningIsSixtyDegreesBehindAndOneHundredTwentyInFirstPerson) {
    // Sixty frames are one second. The same key turns the two modes in opposite senses: behind the
    // hero it takes off 1 degree a frame, and 0 - 60 wraps to 300; in first person it adds 2 a
    // frame, giving 120.
    const std::pair<Mode, float> cases[] = {{Mode::NORMAL, 300}, {Mode::VIEW, 120}};
    for (auto [mode, expected] : cases) {
        WalkWorld w;
        w.scene->changeCameraMode(mode);
        w.scene->yangle = 0;
        cameraFrames(*w.scene, 60, Key::CAMERA_HORIZONTAL_ROT_CLOCKWISE);
        EXPECT_NEAR(w.scene->yangle, expected, 0.01) << static_cast<int>(mode);
    }
}

TEST(FieldCamera, AFixedCameraTakesOnlyTheModeKeyAndAFixedModeNotEvenThat) {
    WalkWorld w;
    // The first flag holds the camera's angles and zoom, and the second holds the mode. They are
    // separate, so the mode key still works here.
    w.scene->setCamLockState(true, false);
    w.scene->yangle = 10;
    cameraFrames(*w.scene, 10, Key::CAMERA_HORIZONTAL_ROT_CLOCKWISE | Key::CAMERA_ZOOM_IN);
    EXPECT_EQ(w.scene->yangle, 10);
    cameraFrames(*w.scene, 1, Key::CAMERA_CONTROL_MODE_CHANGE);
    EXPECT_EQ(w.scene->CurrentCameraMode(), Mode::VIEW);
    EXPECT_FALSE(w.hero().isVisible()) << "the first-person view hides the hero";

    // With the flags swapped, the mode key would otherwise leave the first-person view, so staying
    // in VIEW shows the second flag at work.
    w.scene->setCamLockState(false, true);
    cameraFrames(*w.scene, 1, Key::CAMERA_CONTROL_MODE_CHANGE);
    EXPECT_EQ(w.scene->CurrentCameraMode(), Mode::VIEW);
}

// The grid control's quarter turn runs 3 degrees a frame and ends on the hero's facing plus the
// turn; a paused game (a zero frame step) holds it where it is.
TEST(FieldCamera, AQuarterTurnFromYaw350EndsAt90AndWaitsOutAPause) {
    WalkWorld w;
    w.hero().setDirection(Engine::MapCharacter::DIR_UP, true, true);
    w.scene->yangle = 350;
    // The target is the hero's facing plus the turn, 0 + 90 = 90, and not 350 + 90, which would
    // wrap to 80. The way there is 100 degrees, upwards through 360.
    w.scene->ScrollCameraY(90);
    EXPECT_TRUE(w.scene->IsCameraScroll());
    EXPECT_EQ(w.scene->getReferenceAngleY(), 90) << "characters go by where the turn ends";
    w.scene->updateCameraScroll();
    EXPECT_NEAR(w.scene->yangle, 353, 1e-3);

    // The frame step is shared by everything that reads it, so it must be set back to 1/60 before
    // the turn can go on.
    Engine::FrameStep::setElapsed(0);
    for (int i = 0; i < 5; ++i)
        w.scene->updateCameraScroll();
    EXPECT_NEAR(w.scene->yangle, 353, 1e-3);
    EXPECT_TRUE(w.scene->IsCameraScroll());

    Engine::FrameStep::setElapsed(1.0f / 60);
    // At 3 degrees a frame, 100 degrees take 34 frames, one of which has already run, so 40 is
    // enough and still ends a turn that never finishes. The last frame covers just 1 degree and
    // lands on 90 exactly; a full step would reach 92.
    for (int i = 0; i < 40 && w.scene->IsCameraScroll(); ++i)
        w.scene->updateCameraScroll();
    EXPECT_FALSE(w.scene->IsCameraScroll());
    EXPECT_EQ(w.scene->yangle, 90);
}

TEST(FieldCamera, AScriptsTurnRunsFourDegreesAFrameFromTheHerosFacing) {
    WalkWorld w;
    w.hero().setDirection(Engine::MapCharacter::DIR_LEFT, true, true);
    // This yaw is not where the turn starts. Facing left is 90 degrees, so the first frame gives
    // 90 - 4 = 86 rather than 26.
    w.scene->yangle = 30;
    w.scene->EventScrollCameraY(-90);
    w.scene->updateCameraScroll();
    EXPECT_NEAR(w.scene->yangle, 90 - 4, 1e-3);
    // Starts at 1 because the first update ran above. 90 / 4 is 22.5, so it takes 23 frames, with
    // 2 degrees left for the last.
    int frames = 1;
    while (w.scene->IsCameraScroll() && frames < 100) {
        w.scene->updateCameraScroll();
        ++frames;
    }
    EXPECT_EQ(frames, 23);
    EXPECT_EQ(w.scene->yangle, 0);
}

TEST(FieldCamera, YawTurnsIntoTheFacingOfItsQuarter) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    // Quarters are centred on 0, 90, 180 and 270 and include their lower edge: 45 already belongs
    // to 90. The direction codes do not follow the angle; in that order they are 0, 2, 1, 3.
    // Negative yaws wrap first, so -46 becomes 314 and gives 3, while -45 becomes 315 and gives 0.
    // Values that are not finite give 0.
    const std::pair<float, int> cases[] = {{0, 0},    {44.9f, 0}, {45, 2},  {134, 2}, {135, 1}, {224.9f, 1},
                                           {225, 3},  {314, 3},   {315, 0}, {-45, 0}, {-46, 3}, {720, 0},
                                           {-180, 1}, {nan, 0},   {inf, 0}, {-inf, 0}};
    for (auto [yaw, dir] : cases)
        EXPECT_EQ(MapScene::DegreeToCharacterDirection(yaw), dir) << yaw;
    // Converting a facing to degrees and back must return the same code, which ties the two
    // functions to one numbering.
    for (int dir = 0; dir < 4; ++dir) {
        Engine::MapCharacter chr;
        chr.setDirection(dir, true, true);
        EXPECT_EQ(MapScene::DegreeToCharacterDirection(MapScene::CharacterDirectionToDegree(&chr)), dir);
    }
}

// The planes read back from the projection: near = m32 / (m22 - 1), far = m32 / (m22 + 1).
TEST(FieldCamera, ThirdPersonPlanesFollowTheDistance) {
    // The rows agree with near = max(1, dist - 50) and far = max(100, 3 * dist). Distance 70 gives
    // 20 and 210; distance 20 would give -30 and 60, so both lower bounds apply.
    const struct { float dist, nearPlane, farPlane; } cases[] = {{40, 1, 120}, {70, 20, 210}, {20, 1, 100}};
    for (const auto& c : cases) {
        WalkWorld w;
        w.scene->dist = c.dist;
        Matrix4 p, v;
        w.scene->createCameraMatrix(p, v);
        EXPECT_NEAR(p.m32() / (p.m22() - 1), c.nearPlane, c.nearPlane * 1e-3) << c.dist;
        EXPECT_NEAR(p.m32() / (p.m22() + 1), c.farPlane, c.farPlane * 1e-3) << c.dist;
    }
    WalkWorld w;
    // First person has its own planes, 0.1 and 100, whatever the third-person distance is.
    w.scene->changeCameraMode(Mode::VIEW);
    Matrix4 p, v;
    w.scene->createCameraMatrix(p, v);
    EXPECT_NEAR(p.m32() / (p.m22() - 1), 0.1f, 1e-4);
    EXPECT_NEAR(p.m32() / (p.m22() + 1), 100, 0.1);
}

// Gives the host scene a camera and a render, so that matrices passed to the render move a real
// camera object whose view can be compared with the scene's own arithmetic. The scene manager is
// shared by the whole process, so TearDown resets the run state; by then the test body's WalkWorld
// has already been destroyed.
class DrawnCamera : public ::testing::Test {
protected:
    void SetUp() override {
        camera = Platform::SceneManager::main().createObject("Main Camera");
        camera->addComponent<Platform::Camera>();
        BrisalGfx::Render::InitializeRender(*Platform::SceneManager::main().createObject("Entry"));
    }
    void TearDown() override { Game::resetRunState(); }
    Platform::SceneObject* camera = nullptr;
};

// Where the host's camera, placed from the scene's matrices, draws a character's head, in pixels
// of the 960 x 540 canvas. The host scene mirrors x.
Platform::Vec3 drawnHead(const Platform::SceneObject& cameraObject, const Engine::MapCharacter& chr) {
    const auto* cam = cameraObject.getComponent<Platform::Camera>();
    const Platform::Mat4 vp = cam->projectionMatrix(960.0f / 540) * cam->worldToCameraMatrix();
    const BrisalMath::Vector3 at = chr.getPosition();
    // The head is taken 2 units above the character's position, and x is negated to match the
    // mirrored host scene.
    const Platform::Vec3 ndc = vp.transformPoint({-at.x, at.y + 2, at.z});
    // Maps -1..1 to pixels: 0 becomes 480 across and 270 down. The y term is subtracted because
    // pixels count downwards, so ndc.y = 1 is the top row, 0.
    return {(ndc.x * 0.5f + 0.5f) * 960, (0.5f - ndc.y * 0.5f) * 540, ndc.z};
}

TEST_F(DrawnCamera, TheScreenPositionOfAHeadIsWhereTheDrawnCameraShowsIt) {
    WalkWorld w;
    // A second character two cells to the hero's right and one behind, so that the head lies
    // away from the middle of the screen.
    Engine::MapCharacter other;
    other.setPosition(8, 7);
    other.y = 1;
    const struct {
        float yaw, pitch, fov;
    } views[] = {{0, -60, 5}, {0, -35, 5}, {45, -48, 3.5f}, {90, -70, 8}, {200, -40, 5}, {315, -89, 12}};
    for (const auto& view : views) {
        SCOPED_TRACE(testing::Message() << "yaw " << view.yaw << " pitch " << view.pitch);
        w.scene->yangle = view.yaw;
        w.scene->xangle = view.pitch;
        w.scene->fovy = view.fov;
        // Both sides must use one pair of matrices. Without this call after the angles change, the
        // screen position would come from the previous view while the render was given another.
        w.scene->createCameraMatrix(w.scene->pp, w.scene->vv);
        BrisalGfx::Render::getDefaultRender()->setViewMatrix(w.scene->pp, w.scene->vv);
        for (const Engine::MapCharacter* chr : {static_cast<const Engine::MapCharacter*>(&w.hero()),
                                                static_cast<const Engine::MapCharacter*>(&other)}) {
            int x = -1, y = -1;
            w.scene->GetCharacterScreenPos(chr, x, y, MapScene::EffectPosType::Head);
            const Platform::Vec3 drawn = drawnHead(*camera, *chr);
            // The drawn camera has twice the angle and the screen position a quarter of the
            // projected point: they agree while the angles are small.
            EXPECT_NEAR(x, drawn.x, 1.5);
            EXPECT_NEAR(y, drawn.y, 1.5);
        }
    }
    // At yaw 0 the camera looks towards -z: +x runs to the right, -z up the screen.
    w.scene->yangle = 0;
    // The field of view stays at the 12 left by the last view above.
    w.scene->xangle = -60;
    w.scene->createCameraMatrix(w.scene->pp, w.scene->vv);
    int hx = 0, hy = 0, ox = 0, oy = 0;
    w.scene->GetCharacterScreenPos(&w.hero(), hx, hy, MapScene::EffectPosType::Ground);
    Engine::MapCharacter east, north;
    east.setPosition(7, 6);
    north.setPosition(6, 5);
    // Equal heights leave the one-cell offset as the sole difference: east is +1 in x, north is -1
    // in z from the hero's (6, 6).
    east.y = north.y = w.hero().y;
    w.scene->GetCharacterScreenPos(&east, ox, oy, MapScene::EffectPosType::Ground);
    // Ten pixels is well above rounding, while the other axis may differ by at most one.
    EXPECT_GT(ox, hx + 10);
    EXPECT_NEAR(oy, hy, 1);
    w.scene->GetCharacterScreenPos(&north, ox, oy, MapScene::EffectPosType::Ground);
    EXPECT_LT(oy, hy - 10);
    EXPECT_NEAR(ox, hx, 1);
}

TEST(FieldCamera, ACharacterBehindTheCameraIsOffScreenAndABrokenProjectionGivesNumbers) {
    WalkWorld w;
    w.scene->createCameraMatrix(w.scene->pp, w.scene->vv);
    Engine::MapCharacter behind;
    // 294 units from the hero along +Z, well past the camera. Such a point still has a projection,
    // but a mirrored one, so both coordinates get the OFF_SCREEN marker instead.
    behind.setPosition(6, 300);
    int x = 0, y = 0;
    w.scene->GetCharacterScreenPos(&behind, x, y, MapScene::EffectPosType::Body);
    EXPECT_EQ(x, MapScene::OFF_SCREEN);
    EXPECT_EQ(y, MapScene::OFF_SCREEN);

    w.scene->GetCharacterScreenPos(&w.hero(), x, y, MapScene::EffectPosType::Ground);
    EXPECT_NEAR(x, 480, 2) << "the camera looks one unit above the hero's feet";
    int gx = 0, gy = 0;
    w.scene->GetCharacterScreenPos(&w.hero(), gx, gy, MapScene::EffectPosType::Body);
    // The body point sits at the height the camera looks at, so it falls on the middle row, 540 /
    // 2. The ground point lies lower by more than the fixed offset, because the feet also project
    // below the body.
    EXPECT_NEAR(gy, 270, 2);
    EXPECT_GT(y, gy + MapScene::EFFECT_2D_GROUND_OFFSET);

    // A projection without depth (w = 0) and a position that is not a number give no pixel to
    // convert: the point counts as the middle, never as undefined integers.
    Matrix4 zero;
    zero.m = {};
    w.hero().x = std::numeric_limits<float>::quiet_NaN();
    // This form takes its matrices as arguments, so the scene's own pp stays as it was. Before the
    // call, y still holds the ground point's row below the middle, so the 270 has to be written
    // here.
    w.scene->GetCharacterScreenPos(&w.hero(), x, y, zero, w.scene->vv, MapScene::EffectPosType::Head);
    EXPECT_EQ(x, 480);
    EXPECT_EQ(y, 270);
}

} // namespace
} // namespace Morva::Test
