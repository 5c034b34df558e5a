// The battle camera's queue of moves, its easings, the presets and a pose's matrices.
#include "battle/BattleCameraController.h"

#include "battle/BattleActor.h"
#include "game/GameMain.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

using BrisalMath::Matrix4;
using BrisalMath::Vector2;
using BrisalMath::Vector3;

namespace {

// Poses hold their angles in degrees while the matrix functions take radians, so each angle is
// multiplied by this on its way into createCameraMatrix.
constexpr float DEG = 3.1415927f / 180;

} // namespace

// ---- Life ----

BattleCameraController::BattleCameraController() = default;

BattleCameraController::BattleCameraController(const Pose& initial) { nowParam.copyFrom(initial); }

// ---- Queuing ----

void BattleCameraController::enqueue(const Pose& endParam, float time, TweenType tweenType,
                                     const std::string& tag) {
    CameraControlEntry& e = cameraQueue.emplace_back();
    e.endParam.copyFrom(endParam);
    e.endTime = time;
    e.tweenType = tweenType;
    e.tag = tag;
}

void BattleCameraController::push(const Pose& pose, float time, TweenType tweenType, const std::string& tag) {
    Pose p;
    p.copyFrom(pose);
    p.height += defaultHeight;
    enqueue(p, time, tweenType, tag);
}

void BattleCameraController::push(const Pose& pose, float time, const BattleActor& actor, TweenType tweenType,
                                  const std::string& tag) {
    const Vector3 at = actor.getPos();
    Pose p;
    p.copyFrom(pose);
    // The pose's own look-at x and y are dropped. An actor's ground position is its x and z, and a
    // pose keeps that depth in its y.
    p.x = at.x;
    p.y = at.z;
    // With a pose height of 1, an actor at height 2 and a graphic 3 high, the look-at height
    // becomes 1 + 2 + 1.5 = 4.5.
    p.height += at.y + 0.5f * actor.Height();
    // A monster is framed from the party's side.
    if (actor.frontDir < 0) p.yAngle = std::fmod(p.yAngle + 180, 360.0f);
    enqueue(p, time, tweenType, tag);
}

void BattleCameraController::push(const Pose& pose, float time, const Vector3& point, float yAngle,
                                  TweenType tweenType, const std::string& tag) {
    Pose p;
    p.copyFrom(pose);
    p.x = point.x;
    p.y = point.z;
    p.height += point.y;
    p.yAngle = yAngle;
    enqueue(p, time, tweenType, tag);
}

void BattleCameraController::set(const Pose& pose, float time, TweenType tweenType, const std::string& tag) {
    // Clearing has to come first, or the new move would wait behind the old ones. It also destroys
    // the entries, so pose and tag must not refer into cameraQueue.
    clearQueue();
    push(pose, time, tweenType, tag);
}

void BattleCameraController::set(const Pose& pose, float time, const BattleActor& actor) {
    clearQueue();
    push(pose, time, actor);
}

void BattleCameraController::set(const Pose& pose, float time, const Vector3& point, float yAngle) {
    clearQueue();
    push(pose, time, point, yAngle);
}

void BattleCameraController::clearQueue() {
    cameraQueue.clear();
    // A count of 0 or more promises a started head move. Left standing, it would make the next
    // update read the front of an empty queue, or run a new move whose startParam was never
    // filled.
    nowCount = -1;
}

// ---- Reading ----

std::string BattleCameraController::CurrentTag() const {
    // The head reports its tag from the moment it is queued, even before an update has started it.
    return cameraQueue.empty() ? std::string() : cameraQueue.front().tag;
}

// ---- Frame ----

void BattleCameraController::startHead() {
    CameraControlEntry& head = cameraQueue.front();
    head.startParam.copyFrom(nowParam);
    nowCount = 0;
    const float d = head.startParam.yAngle - head.endParam.yAngle;
    // Shifts the target by one full turn when the direct way is the longer one: from 350 to 10, d
    // is 340, so the target becomes 370 and the yaw travels 20 degrees. The pose then rests at
    // 370; nothing wraps it back.
    if (std::fabs(d) > 180) head.endParam.yAngle += 360 * d / std::fabs(d);
}

void BattleCameraController::update() { update(GameMain::getRelativeParam60FPS()); }

void BattleCameraController::update(float frames) {
    // A waiting head is started and advanced in the same call, so there is no idle frame before it
    // moves.
    if (nowCount < 0) {
        if (cameraQueue.empty()) return;
        startHead();
    }
    CameraControlEntry& head = cameraQueue.front();
    nowCount += frames;
    // Not "nowCount >= endTime": a length that is no number ends the move at once instead of
    // leaving the camera (and a waiting battle) stuck in it.
    if (!(nowCount < head.endTime)) {
        // Copying the target lands the move exactly on it, however far the step overshot. The
        // surplus frames are dropped, and the next queued move starts only with the next update.
        nowParam.copyFrom(head.endParam);
        nowCount = -1;
        cameraQueue.pop_front();
        return;
    }
    // The check above guarantees endTime is greater than nowCount, so with steps that are not
    // negative the divisor is above 0 and the quotient stays below 1.
    const float e = ease(head.tweenType, nowCount / head.endTime);
    const Pose& s = head.startParam;
    const Pose& t = head.endParam;
    auto mix = [e](float a, float b) { return (1 - e) * a + e * b; };
    nowParam.xAngle = mix(s.xAngle, t.xAngle);
    nowParam.yAngle = mix(s.yAngle, t.yAngle);
    nowParam.fov = mix(s.fov, t.fov);
    nowParam.distance = mix(s.distance, t.distance);
    nowParam.x = mix(s.x, t.x);
    nowParam.y = mix(s.y, t.y);
    nowParam.height = mix(s.height, t.height);
}

// ---- Pure functions ----

float BattleCameraController::ease(TweenType tweenType, float t) {
    switch (tweenType) {
    case TweenType::EASE_IN:
        return t * t;
    case TweenType::EASE_OUT:
        return 1 - (1 - t) * (1 - t);
    case TweenType::EASE_IN_OUT:
        // The two halves meet at t = 0.5, where both give 0.5; at t = 0.75 the second gives 0.5 +
        // 0.5 * (1 - 0.25) = 0.875.
        if (t < 0.5f) return 2 * t * t;
        return 0.5f + 0.5f * (1 - (2 - 2 * t) * (2 - 2 * t));
    default:
        return t;
    }
}

BattleCameraController::Pose BattleCameraController::centeredPose(const Pose& pose, const Vector2& centerOfField) {
    Pose p;
    p.copyFrom(pose);
    // For centre cell (4, 6), a settings offset of (0, -2) becomes (4.5, 4.5). Height is left
    // alone; a plain push adds the centre height later.
    p.x += centerOfField.x + 0.5f;
    p.y += centerOfField.y + 0.5f;
    return p;
}

BattleCameraController::Presets BattleCameraController::makePresets(const BattleCamera& btc,
                                                                    const Vector2& centerOfField) {
    auto c = [&centerOfField](const Pose& pose) { return centeredPose(pose, centerOfField); };
    Presets ps;
    ps.INITIAL_CAMERA = c(btc.start);
    ps.NORMAL_CAMERA = c(btc.normal);
    ps.ATTACK_START_CAMERA = c(btc.attackStart);
    ps.ATTACK_END_CAMERA = c(btc.attackEnd);
    ps.MAGIC_START_CAMERA = c(btc.skillStart);
    ps.MAGIC_USER_CAMERA = c(btc.skillEnd);
    ps.ITEM_START_CAMERA = c(btc.itemStart);
    ps.ITEM_USER_CAMERA = c(btc.itemEnd);
    ps.RESULT_START_CAMERA = c(btc.resultStart);
    ps.RESULT_END_CAMERA = c(btc.resultEnd);
    return ps;
}

// The near plane must stay above 0 for a perspective projection: distance 60 gives 10, while 50 or
// less falls back to 1.
float BattleCameraController::nearPlane(float distance) { return distance - 50 > 0 ? distance - 50 : 1; }

// The floor of 100 keeps depth behind the target for close cameras: distance 20 gives 100,
// distance 40 gives 120.
float BattleCameraController::farPlane(float distance) { return std::max(3 * distance, 100.0f); }

void BattleCameraController::createCameraMatrix(Matrix4& proj, Matrix4& view, const Pose& pose, float aspect,
                                                Vector3* eyeOffset) {
    // The look-at point with its vertical coordinate negated, as the adapter places things.
    const Vector3 target{pose.x, -pose.height, pose.y};
    // The right-hand factor acts first, so the pitch is applied before the yaw; swapping them
    // would tilt the camera about the wrong axis once it is turned.
    const Matrix4 r = Matrix4::rotateY(pose.yAngle * DEG) * Matrix4::rotateX(pose.xAngle * DEG);
    const Vector3 o = (r * Vector3(0, 0, pose.distance)).getXYZ();
    const Vector3 offset{-o.x, o.y, o.z};
    view = Matrix4::inverse(Matrix4::lookat(target + offset, target, UP));
    proj = Matrix4::perspectiveFOV(pose.fov * DEG, aspect, nearPlane(pose.distance), farPlane(pose.distance));
    if (eyeOffset) *eyeOffset = offset;
}

} // namespace Morva::Engine
