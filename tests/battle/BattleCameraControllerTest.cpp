#include "battle/BattleActor.h"
#include "battle/BattleCameraController.h"
#include "field/MapCharacter.h"
#include "game/GameMain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Morva::Engine;
using BrisalMath::Matrix4;
using BrisalMath::Vector2;
using BrisalMath::Vector3;
using BrisalMath::Vector4;
using Pose = BattleCameraController::Pose;
using TweenType = BattleCameraController::TweenType;

namespace {

// xAngle, yAngle, zAngle, distance, fov, x, y, height.
Pose pose(float yAngle, float height = 0) { return Pose{-20, yAngle, 0, 30, 10, 1, 2, height}; }

void expectPose(const Pose& got, const Pose& want, const std::string& what) {
    EXPECT_FLOAT_EQ(got.xAngle, want.xAngle) << what;
    EXPECT_FLOAT_EQ(got.yAngle, want.yAngle) << what;
    EXPECT_FLOAT_EQ(got.zAngle, want.zAngle) << what;
    EXPECT_FLOAT_EQ(got.distance, want.distance) << what;
    EXPECT_FLOAT_EQ(got.fov, want.fov) << what;
    EXPECT_FLOAT_EQ(got.x, want.x) << what;
    EXPECT_FLOAT_EQ(got.y, want.y) << what;
    EXPECT_FLOAT_EQ(got.height, want.height) << what;
}

} // namespace

// The camera turns along the shorter arc: the end yaw is moved by a whole turn when the two
// yaws lie more than half a turn apart, and the move ends there.
TEST(BattleCameraControllerTest, TurnsAlongTheShorterArc) {
    struct Case {
        float from, to, end, half;
    };
    for (const Case c : {Case{350, 10, 370, 360}, Case{10, 350, -10, 0}, Case{0, 180, 180, 90},
                         Case{0, 270, -90, -45}, Case{90, 100, 100, 95}}) {
        BattleCameraController cam(pose(c.from));
        cam.push(pose(c.to), 10, TweenType::LINEAR);
        cam.update(5);
        EXPECT_FLOAT_EQ(cam.Now().yAngle, c.half) << c.from << " -> " << c.to;
        cam.update(5);
        EXPECT_FLOAT_EQ(cam.Now().yAngle, c.end) << c.from << " -> " << c.to;
    }
}

// A plain push lifts the pose by the centre height; the point form aims at the point with its
// own yaw and ignores that height.
TEST(BattleCameraControllerTest, PlainPushAddsTheCentreHeightThePointFormDoesNot) {
    BattleCameraController cam;
    cam.setMapCenterHeight(3 + 1);
    cam.set(pose(0, 2), 0);
    cam.update(1);
    EXPECT_FLOAT_EQ(cam.Now().height, 6);

    cam.set(pose(0, 2), 0, Vector3{7, 1.5f, 9}, 45);
    cam.update(1);
    Pose want = pose(45, 3.5f);
    want.x = 7;
    want.y = 9;
    expectPose(cam.Now(), want, "aimed at a point");
}

// Aimed at an actor, the look-at point is its drawn position (step offsets included) lifted by
// the pose's height, and a monster is seen from the party's side; the centre height is not
// added.
TEST(BattleCameraControllerTest, AimingAtAnActor) {
    struct Case {
        int frontDir;
        float yAngle, wantYAngle;
    };
    for (const Case c : {Case{1, 339, 339}, Case{-1, 339, 159}, Case{-1, 90, 270}, Case{-1, -200, -20}}) {
        BattleActor actor;
        actor.frontDir = c.frontDir;
        MapCharacter& body = *actor.mapChr;
        body.x = 10;
        body.z = 12;
        body.y = 2;
        body.offsetX = 0.25f;
        body.offsetY = 0.5f;
        body.offsetZ = -0.5f;
        // Starting at the wanted yaw keeps the shorter-arc rule out of the way.
        BattleCameraController cam(pose(c.wantYAngle));
        cam.setMapCenterHeight(100);
        cam.set(pose(c.yAngle, 1), 0, actor);
        cam.update(1);
        Pose want = pose(c.wantYAngle, 1 + 2.5f + 0.5f * body.getHeight());
        want.x = 10.25f;
        want.y = 11.5f;
        expectPose(cam.Now(), want, "front " + std::to_string(c.frontDir) + " yaw " + std::to_string(c.yAngle));
    }
}

// Queuing starts nothing; the next update does, from the pose reached so far. Between start
// and end every field but zAngle is eased; once the count reaches the length the pose is the
// end pose exactly, zAngle included, and the controller is idle again.
TEST(BattleCameraControllerTest, MovesEaseAndEndOnTheEndPose) {
    const Pose start{-10, 20, 5, 40, 10, 0, 0, 0};
    const Pose end{-30, 60, 90, 20, 30, 4, 8, 12};
    BattleCameraController cam(start);
    cam.push(end, 10, TweenType::LINEAR);
    EXPECT_FALSE(cam.isMoving());
    expectPose(cam.Now(), start, "queued, not started");

    cam.update(5);
    expectPose(cam.Now(), Pose{-20, 40, 5, 30, 20, 2, 4, 6}, "half way");
    cam.update(4);
    EXPECT_FLOAT_EQ(cam.Now().zAngle, 5) << "the roll is not eased";
    cam.update(1);
    expectPose(cam.Now(), end, "at the end");
    EXPECT_FALSE(cam.isMoving());
    EXPECT_TRUE(cam.queue().empty());

    // A long frame past the end still lands on the end pose, not beyond it.
    cam.push(start, 3, TweenType::EASE_IN);
    cam.update(4);
    expectPose(cam.Now(), start, "overshooting frame");

    // Length 0 is a cut on the first update, even while the game is paused (a step of 0).
    cam.set(end, 0);
    cam.update(0);
    expectPose(cam.Now(), end, "cut");
}

// A move whose length is no number ends at once: a camera stuck in it would hold a waiting
// battle forever.
TEST(BattleCameraControllerTest, ALengthThatIsNoNumberEndsAtOnce) {
    BattleCameraController cam(pose(0));
    cam.push(pose(90), std::numeric_limits<float>::quiet_NaN(), TweenType::LINEAR, BattleCameraController::TAG_FORCE_WAIT);
    cam.update(1);
    expectPose(cam.Now(), pose(90), "NaN length");
    EXPECT_EQ(cam.CurrentTag(), "");
}

// set abandons the running move; the next one starts where the camera is, without a jump.
TEST(BattleCameraControllerTest, SetStartsFromThePoseReachedSoFar) {
    BattleCameraController cam(pose(0));
    cam.push(pose(100), 10, TweenType::LINEAR);
    cam.push(pose(200), 10, TweenType::LINEAR);
    cam.update(5);
    ASSERT_FLOAT_EQ(cam.Now().yAngle, 50);
    cam.set(pose(150), 10, TweenType::LINEAR);
    EXPECT_EQ(cam.queue().size(), 1u);
    EXPECT_FALSE(cam.isMoving());
    EXPECT_FLOAT_EQ(cam.Now().yAngle, 50) << "clearing keeps the pose";
    cam.update(5);
    EXPECT_FLOAT_EQ(cam.Now().yAngle, 100);
}

// The frame step of the game drives the plain update.
TEST(BattleCameraControllerTest, UpdateStepsByTheFrameLength) {
    GameMain::setElapsedTime(1.0f / 30.0f);
    BattleCameraController cam(pose(0));
    cam.push(pose(40), 4, TweenType::LINEAR);
    cam.update();
    GameMain::setElapsedTime(GameMain::INITIAL_ELAPSED);
    EXPECT_FLOAT_EQ(cam.Now().yAngle, 20);
}

TEST(BattleCameraControllerTest, Easings) {
    struct Case {
        TweenType type;
        float t, e;
    };
    for (const Case c : {Case{TweenType::LINEAR, 0.5f, 0.5f}, Case{TweenType::EASE_IN, 0.5f, 0.25f},
                         Case{TweenType::EASE_OUT, 0.5f, 0.75f}, Case{TweenType::EASE_IN_OUT, 0.5f, 0.5f},
                         Case{TweenType::EASE_IN_OUT, 0.25f, 0.125f}, Case{TweenType::EASE_IN_OUT, 0.75f, 0.875f},
                         Case{TweenType::EASE_OUT, 1, 1}, Case{TweenType::EASE_IN, 0, 0},
                         Case{static_cast<TweenType>(9), 0.3f, 0.3f}})
        EXPECT_FLOAT_EQ(BattleCameraController::ease(c.type, c.t), c.e)
            << static_cast<int>(c.type) << " at " << c.t;
    // A new entry eases out.
    EXPECT_EQ(BattleCameraController::CameraControlEntry{}.tweenType, TweenType::EASE_OUT);
}

// "WAIT" is reported while such a move is at the head: at once when queued onto an empty
// queue, and only after the untagged move before it has ended.
TEST(BattleCameraControllerTest, CurrentTagIsTheHeadMoves) {
    const std::string wait = BattleCameraController::TAG_FORCE_WAIT;
    BattleCameraController cam;
    EXPECT_EQ(cam.CurrentTag(), "");
    cam.push(pose(0), 10, TweenType::EASE_OUT, wait);
    EXPECT_EQ(cam.CurrentTag(), wait) << "before its first update";

    cam.set(pose(0), 40);
    cam.push(pose(0), 10, TweenType::EASE_OUT, wait);
    std::vector<std::string> tags;
    for (int frame = 0; frame < 52; ++frame) {
        tags.push_back(cam.CurrentTag());
        cam.update(1);
    }
    // Frames 0..39 run the first move; the second starts on frame 40 and ends on frame 49.
    for (int frame = 0; frame < 52; ++frame)
        EXPECT_EQ(tags[frame], frame >= 40 && frame <= 49 ? wait : "") << "frame " << frame;
}

// The presets are the settings' poses around the middle of the centre cell, each from its own
// settings pose.
TEST(BattleCameraControllerTest, PresetsAreTheSettingsAroundTheCentreCell) {
    using BC = BattleCameraController::BattleCamera;
    using P = BattleCameraController::Presets;
    struct Case {
        Pose BC::*setting;
        Pose P::*preset;
    };
    const Case cases[] = {{&BC::start, &P::INITIAL_CAMERA},           {&BC::normal, &P::NORMAL_CAMERA},
                          {&BC::attackStart, &P::ATTACK_START_CAMERA}, {&BC::attackEnd, &P::ATTACK_END_CAMERA},
                          {&BC::skillStart, &P::MAGIC_START_CAMERA},   {&BC::skillEnd, &P::MAGIC_USER_CAMERA},
                          {&BC::itemStart, &P::ITEM_START_CAMERA},     {&BC::itemEnd, &P::ITEM_USER_CAMERA},
                          {&BC::resultStart, &P::RESULT_START_CAMERA}, {&BC::resultEnd, &P::RESULT_END_CAMERA}};
    BC btc;
    float n = 1;
    for (const Case& c : cases) {
        btc.*c.setting = Pose{-n, n, n, n, n, n, -n, n};
        ++n;
    }
    const P ps = BattleCameraController::makePresets(btc, Vector2{14, 5});
    n = 1;
    for (const Case& c : cases) {
        expectPose(ps.*c.preset, Pose{-n, n, n, n, n, n + 14.5f, -n + 5.5f, n}, "preset " + std::to_string(n));
        ++n;
    }
}

TEST(BattleCameraControllerTest, NearAndFarPlanes) {
    struct Case {
        float distance, nearPlane, farPlane;
    };
    for (const Case c : {Case{40, 1, 120}, Case{50, 1, 150}, Case{70, 20, 210}, Case{10, 1, 100}, Case{20, 1, 100}}) {
        EXPECT_FLOAT_EQ(BattleCameraController::nearPlane(c.distance), c.nearPlane) << c.distance;
        EXPECT_FLOAT_EQ(BattleCameraController::farPlane(c.distance), c.farPlane) << c.distance;
        Matrix4 proj, view;
        BattleCameraController::createCameraMatrix(proj, view, Pose{-30, 10, 0, c.distance, 20, 0, 0, 0}, 1.5f);
        const Matrix4 want = Matrix4::perspectiveFOV(20 * 3.1415927f / 180, 1.5f, c.nearPlane, c.farPlane);
        for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(proj.m[i], want.m[i]) << c.distance << " element " << i;
    }
}

// The view puts the look-at point straight ahead at the pose's distance, whatever the angles;
// the eye lies behind the look-at point along the yaw, and above it for a pitch down.
TEST(BattleCameraControllerTest, ViewLooksAtThePoint) {
    struct Case {
        float xAngle, yAngle, distance;
    };
    for (const Case c : {Case{0, 0, 10}, Case{-19, 339, 30}, Case{-89, 0, 100}, Case{-35, 90, 32}, Case{0, 180, 3.5f}}) {
        const Pose p{c.xAngle, c.yAngle, 77, c.distance, 7, 14.5f, 15.5f, 1};
        Matrix4 proj, view;
        Vector3 offset;
        BattleCameraController::createCameraMatrix(proj, view, p, 16.0f / 9, &offset);
        const Vector4 at = view * Vector3{p.x, -p.height, p.y};
        EXPECT_NEAR(at.x, 0, 1e-3) << c.yAngle;
        EXPECT_NEAR(at.y, 0, 1e-3) << c.yAngle;
        EXPECT_NEAR(std::fabs(at.z), c.distance, 1e-3) << c.yAngle;
        EXPECT_NEAR(std::hypot(offset.x, offset.y, offset.z), c.distance, 1e-3);
    }
    Vector3 offset;
    Matrix4 proj, view;
    BattleCameraController::createCameraMatrix(proj, view, Pose{0, 0, 0, 10, 7, 0, 0, 0}, 1, &offset);
    EXPECT_NEAR(offset.x, 0, 1e-5);
    EXPECT_NEAR(offset.y, 0, 1e-5);
    EXPECT_NEAR(offset.z, 10, 1e-5);
    BattleCameraController::createCameraMatrix(proj, view, Pose{0, 90, 0, 10, 7, 0, 0, 0}, 1, &offset);
    EXPECT_NEAR(std::fabs(offset.x), 10, 1e-4);
    BattleCameraController::createCameraMatrix(proj, view, Pose{-90, 0, 0, 10, 7, 0, 0, 0}, 1, &offset);
    // The adapter's vertical axis points down: the eye looking straight down is 10 above.
    EXPECT_NEAR(offset.y, -10, 1e-4);
    EXPECT_NEAR(offset.z, 0, 1e-4);
}
