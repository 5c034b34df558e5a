#pragma once
// The 3D battle stage's camera: one third-person pose that moves along a queue of timed, eased
// moves. The stage viewer queues the moves of the battle's opening, of every attack, skill and
// item use, and of the result; a move tagged "WAIT" holds the battle's flow while it is at the
// head of the queue. Queuing never starts a move: the next update does, from the pose reached
// so far, so a set (or clearQueue) abandons a running move without a jump.
//
// Also here, as pure functions of a pose: the ten presets built from the game settings' battle
// camera, and a pose's projection and view in the adapter's conventions (those of the field
// camera). Math only: nothing is drawn, nothing loaded. Main thread only.
#include "data/GameSettings.h"
#include "data/rom/ThirdPersonCameraSettings.h"
#include "host/adapter/BrisalMath.h"

#include <deque>
#include <string>

namespace Morva::Engine {

class BattleActor;

class BattleCameraController {
public:
    using Pose = Common::Rom::ThirdPersonCameraSettings;
    using BattleCamera = Common::Rom::GameSettings::BattleCamera;
    using TweenType = BattleCamera::TweenType;

    // One queued move.
    class CameraControlEntry {
    public:
        // The pose at the moment the move began; filled when it becomes active.
        Pose startParam;
        // The target pose (the controller's own copy).
        Pose endParam;
        // The move's length in frames of 60 fps.
        float endTime = 0;
        TweenType tweenType = TweenType::EASE_OUT;
        // Empty for most moves.
        std::string tag;
    };

    // The ten poses the stage moves between, in stage coordinates (see centeredPose).
    struct Presets {
        Pose INITIAL_CAMERA, NORMAL_CAMERA, ATTACK_START_CAMERA, ATTACK_END_CAMERA, MAGIC_START_CAMERA,
            MAGIC_USER_CAMERA, ITEM_START_CAMERA, ITEM_USER_CAMERA, RESULT_START_CAMERA, RESULT_END_CAMERA;
    };

    // The tag of a move that holds the battle's flow while it is at the head.
    static constexpr const char* TAG_FORCE_WAIT = "WAIT";

    // ---- Life ----

    // The pose record's own defaults, idle, empty queue.
    BattleCameraController();
    // The same, with the initial pose as the current one (no centre height added).
    explicit BattleCameraController(const Pose& initial);

    // ---- Queuing ----

    // The height added to every plainly pushed pose: the stage sets the ground height at the
    // field centre plus 1.
    void setMapCenterHeight(float h) { defaultHeight = h; }
    // A move to the pose lifted by the centre height.
    void push(const Pose& pose, float time, TweenType tweenType = TweenType::EASE_OUT, const std::string& tag = {});
    // A move aimed at an actor: the look-at point on the actor's drawn position, lifted by the
    // pose's height and half the actor's graphic; a monster (negative frontDir) is seen from the
    // opposite side (yaw + 180). The centre height is not added.
    void push(const Pose& pose, float time, const BattleActor& actor, TweenType tweenType = TweenType::EASE_OUT,
              const std::string& tag = {});
    // A move aimed at a 3D point (x, height, z) with the given yaw; the centre height is not added.
    void push(const Pose& pose, float time, const BrisalMath::Vector3& point, float yAngle,
              TweenType tweenType = TweenType::EASE_OUT, const std::string& tag = {});
    // clearQueue, then the matching push; the actor and point forms ease out, untagged. Time 0
    // is a cut.
    void set(const Pose& pose, float time, TweenType tweenType = TweenType::EASE_OUT, const std::string& tag = {});
    void set(const Pose& pose, float time, const BattleActor& actor);
    void set(const Pose& pose, float time, const BrisalMath::Vector3& point, float yAngle);
    // Empties the queue and makes the controller idle; the current pose stays.
    void clearQueue();

    // ---- Reading ----

    // The current pose (the controller's own).
    const Pose& Now() const { return nowParam; }
    // The head move's tag; empty when the queue is empty.
    std::string CurrentTag() const;
    // Whether a move is running (nowCount >= 0).
    bool isMoving() const { return nowCount >= 0; }
    const std::deque<CameraControlEntry>& queue() const { return cameraQueue; }

    // ---- Frame ----

    // One frame of the frame step's length (GameMain::getRelativeParam60FPS).
    void update();
    // One frame of that many 60-fps frames.
    void update(float frames);

    // ---- Pure functions ----

    // The easing of t in 0..1; LINEAR (and any unknown value) leaves t.
    static float ease(TweenType tweenType, float t);
    // The game settings' pose with the middle of the centre cell added to its look-at point:
    // the settings hold offsets from there, the stage needs stage coordinates.
    static Pose centeredPose(const Pose& pose, const BrisalMath::Vector2& centerOfField);
    // The ten presets of the settings around that centre cell.
    static Presets makePresets(const BattleCamera& btc, const BrisalMath::Vector2& centerOfField);
    // The pose's projection and view at an aspect ratio. zAngle is ignored. eyeOffset, when
    // given, receives the eye's offset from the look-at point (for head-mounted camera data);
    // the up vector is UP.
    static void createCameraMatrix(BrisalMath::Matrix4& proj, BrisalMath::Matrix4& view, const Pose& pose,
                                   float aspect, BrisalMath::Vector3* eyeOffset = nullptr);
    static constexpr BrisalMath::Vector3 UP{0, 1, 0};
    // The near and far planes of a camera at that distance.
    static float nearPlane(float distance);
    static float farPlane(float distance);

    // ---- State ----

    Pose nowParam;
    // Frames elapsed in the head move; -1 while idle.
    float nowCount = -1;
    std::deque<CameraControlEntry> cameraQueue;
    float defaultHeight = 0;

private:
    void enqueue(const Pose& endParam, float time, TweenType tweenType, const std::string& tag);
    // The head move starts from the current pose, its end yaw moved to the shorter arc.
    void startHead();
};

} // namespace Morva::Engine
