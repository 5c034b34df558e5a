// The movement, character and camera commands: turning and walking characters cell by cell,
// placing them, the player's transfers, the characters' graphics, speed, collision and
// visibility, the followers, the player's control lock and the field camera's timed moves. They
// act on the field through the field seam; run anywhere else they do nothing.
#include "data/Catalog.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Hero.h"
#include "field/FieldSeam.h"
#include "script/CommandTable.h"
#include "script/ScriptRunner.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace Morva::Engine {

namespace {

using Common::Rom::Script;
using FuncType = Script::Command::FuncType;
using MoveType = Script::Command::MoveType;
using CameraMode = FieldSeam::CameraMode;

constexpr float MOTION_BLEND = 0.2f;
// A turn is waited for at most this many polls, so that a character that never settles does
// not hold its script.
constexpr int MAX_ROTATE_POLLS = 20;

FieldSeam* fieldOf(const ScriptRunner& r) {
    return dynamic_cast<FieldSeam*>(r.owner);
}

int attrInt(Script::ConstCommand c, std::size_t i, int otherwise = 0) {
    return i < c.attrList.size() ? c.attrList[i].GetInt() : otherwise;
}

bool isDirection(int d) {
    return d >= 0 && d <= 3;
}

// A full turn in four quarter turns: 0 -> 3 -> 1 -> 2 -> 0.
int nextInSpin(int d) {
    static constexpr std::array<int, 4> NEXT{3, 2, 0, 1};
    return isDirection(d) ? NEXT[static_cast<std::size_t>(d)] : d;
}

float yawOf(int d) {
    static constexpr std::array<float, 4> YAW{0, 180, 90, 270};
    return YAW[static_cast<std::size_t>(d)];
}

// The shorter camera turn from one facing to another, in degrees; half a turn goes the
// negative way. 0 when either is not a direction.
int GetCameraRotateAngleY(int from, int to) {
    if (!isDirection(from) || !isDirection(to)) return 0;
    const int d = static_cast<int>(yawOf(to) - yawOf(from));
    const int other = d <= 0 ? 360 - std::abs(d) : d - 360;
    return std::abs(d) < std::abs(other) ? d : other;
}

// The one the FOLLOW and ESCAPE directions go by: the hero, or the runner's own character when
// the walker is the hero.
MapCharacter* towardOf(const ScriptRunner& r, FieldSeam& f, const MapCharacter* walker) {
    MapCharacter* hero = f.GetHero();
    return walker == hero ? r.mapChr : hero;
}

// A direction of RANDOM, FOLLOW or ESCAPE made concrete; other values unchanged.
int concreteDirection(const ScriptRunner& r, FieldSeam& f, const MapCharacter* walker, int move) {
    switch (static_cast<MoveType>(move)) {
    case MoveType::RANDOM:
        return f.GetRandom(4, 0);
    case MoveType::FOLLOW:
        return r.calcDir(towardOf(r, f, walker), walker, false);
    case MoveType::ESCAPE:
        return r.calcDir(towardOf(r, f, walker), walker, true);
    default:
        return move;
    }
}

// ---- Turning ----

CommandResult rotateCharacter(ScriptRunner& r, FieldSeam& f, MapCharacter* chr, int move, bool cameraTurn) {
    int target = move;
    int spinsLeft = 0;
    if (move == static_cast<int>(MoveType::SPIN)) {
        target = nextInSpin(f.getDirection(chr));
        spinsLeft = 3;
    } else {
        target = concreteDirection(r, f, chr, move);
    }
    if (cameraTurn)
        f.EventScrollCameraY(move == static_cast<int>(MoveType::SPIN)
                                 ? -360
                                 : GetCameraRotateAngleY(f.getDirection(chr), target));
    const bool wasFixed = f.fixDirection(chr);
    f.setFixDirection(chr, false);
    f.setDirection(chr, target, false, false);
    const int finalizer = r.addFinalizer([&f] { f.addCameraMoveByCameraFunc(-1); });
    f.addCameraMoveByCameraFunc(1);
    int polls = 0;
    r.waiter = [&r, &f, chr, wasFixed, finalizer, polls, spinsLeft]() mutable {
        if (f.isRotating(chr) && polls < MAX_ROTATE_POLLS) {
            ++polls;
            return true;
        }
        if (spinsLeft > 0) {
            f.setDirection(chr, nextInSpin(f.getDirection(chr)), false, false);
            --spinsLeft;
            return true;
        }
        if (f.IsCameraScroll()) return true;
        f.setFixDirection(chr, wasFixed);
        r.executeFinalizer(finalizer);
        return false;
    };
    return CommandResult::GoOn;
}

CommandResult rotate(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    MapCharacter* chr = r.selfChr();
    if (!f || !chr || c.attrList.empty()) return CommandResult::GoOn;
    return rotateCharacter(r, *f, chr, attrInt(c, 0), false);
}

CommandResult plRotate(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (!f || !f->GetHero() || c.attrList.empty()) return CommandResult::GoOn;
    return rotateCharacter(r, *f, f->GetHero(), attrInt(c, 0), f->CurrentCameraMode() == CameraMode::VIEW);
}

// ---- Walking ----

struct Walk {
    int move = 0;
    int steps = 1;
    bool fixedDirection = false;
    bool abortOnFail = true;
    bool passThrough = false;
    bool ignoreHeight = false;
    bool touch = false;
};

// The short form (direction, touch flag) or the long one (direction, steps, fixed direction,
// abort on fail, pass through[, ignore height]); other lengths keep the defaults.
Walk walkOf(Script::ConstCommand c) {
    Walk w;
    const std::size_t n = c.attrList.size();
    w.move = attrInt(c, 0);
    if (n == 2) w.touch = attrInt(c, 1) == 1;
    if (n >= 5) {
        w.steps = attrInt(c, 1);
        w.fixedDirection = attrInt(c, 2) != 0;
        w.abortOnFail = attrInt(c, 3) != 0;
        w.passThrough = attrInt(c, 4) != 0;
        w.ignoreHeight = attrInt(c, 5) != 0;
    }
    return w;
}

// The next command walks the same character on, so its "wait" motion would only flicker.
bool nextWalksOn(const ScriptRunner& r, FieldSeam& f, const MapCharacter* chr) {
    const FuncType same = chr == f.GetHero() ? FuncType::PLWALK : FuncType::WALK;
    return r.cur >= 0 && r.cur < r.commandCount() && r.command(r.cur).type == same;
}

// A refused step without abort-on-fail is tried again at every poll, for as long as it takes.
CommandResult walkCharacter(ScriptRunner& r, FieldSeam& f, MapCharacter* chr, Walk w, bool cameraTurn) {
    r.waiter = [&r, &f, chr, w, cameraTurn]() mutable {
        if (f.isMoving(chr)) return true;
        if (cameraTurn && f.IsCameraScroll()) return true;
        if (w.steps <= 0) {
            if (!nextWalksOn(r, f, chr)) f.playMotion(chr, "wait", MOTION_BLEND, false);
            return false;
        }
        const int dir = concreteDirection(r, f, chr, w.move);
        if (cameraTurn && !w.fixedDirection)
            f.EventScrollCameraY(GetCameraRotateAngleY(f.getDirection(chr), dir));
        const bool wasCollidable = f.collidable(chr);
        const bool wasFixed = f.fixDirection(chr);
        if (w.passThrough) f.setCollidable(chr, false);
        if (w.fixedDirection) f.setFixDirection(chr, true);
        if (f.MoveCharacter(chr, dir, w.touch, w.ignoreHeight)) {
            f.playMotion(chr, "walk", MOTION_BLEND, true);
            --w.steps;
        } else if (w.abortOnFail) {
            f.playMotion(chr, "wait", MOTION_BLEND, false);
            w.steps = 0;
        }
        f.setCollidable(chr, wasCollidable);
        f.setFixDirection(chr, wasFixed);
        return true;
    };
    return CommandResult::GoOn;
}

CommandResult walk(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    MapCharacter* chr = r.selfChr();
    if (!f || !chr || c.attrList.empty()) return CommandResult::GoOn;
    return walkCharacter(r, *f, chr, walkOf(c), false);
}

CommandResult plWalk(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (!f || !f->GetHero() || c.attrList.empty()) return CommandResult::GoOn;
    return walkCharacter(r, *f, f->GetHero(), walkOf(c), f->CurrentCameraMode() == CameraMode::VIEW);
}

// ---- One bounded step ----

// After a first direction on one axis, the direction on the other axis toward tgt.
int calcSecondDir(FieldSeam& f, int first, const MapCharacter* walker, const MapCharacter* tgt) {
    const ScriptContext::CellPosition w = f.characterPosition(walker);
    const ScriptContext::CellPosition t = f.characterPosition(tgt);
    if (first == 2 || first == 3) return w.z < t.z ? 1 : 0;
    return w.x < t.x ? 3 : 2;
}

struct RouteLimits {
    float right = 0, left = 0, upper = 0, lower = 0;
    // Whether a step in dir from (x, z) would cross a limit.
    bool refuses(int dir, ScriptContext::CellPosition p) const {
        switch (dir) {
        case 0:
            return upper > p.z - 1;
        case 1:
            return lower < p.z + 1;
        case 2:
            return left > p.x - 1;
        case 3:
            return right < p.x + 1;
        default:
            return false;
        }
    }
};

// Attributes: direction[, touch flag], right, left, upper and lower limit, motion; the touch
// flag is there only with seven attributes.
CommandResult routeMove(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    MapCharacter* chr = r.selfChr();
    const std::size_t n = c.attrList.size();
    if (!f || !chr || n < 6) return CommandResult::GoOn;
    const std::size_t base = n == 7 ? 2 : 1;
    const bool touch = n == 7 && attrInt(c, 1) != 0;
    const auto limit = [&](std::size_t i) { return static_cast<float>(attrInt(c, base + i)) + 0.5f; };
    const RouteLimits limits{limit(0), limit(1), limit(2), limit(3)};
    const std::string motion = c.attrList[base + 4].GetString();
    const bool run = motion == "run";
    const int move = attrInt(c, 0);
    int steps = 1;
    r.waiter = [&r, f, chr, touch, limits, run, move, steps]() mutable {
        if (f->isMoving(chr)) return true;
        const bool isHero = chr == f->GetHero();
        if (steps <= 0) {
            if (!nextWalksOn(r, *f, chr) && !(!isHero && run))
                f->playMotion(chr, "wait", MOTION_BLEND, false);
            return false;
        }
        const int dir = concreteDirection(r, *f, chr, move);
        const bool towardOrAway =
            move == static_cast<int>(MoveType::FOLLOW) || move == static_cast<int>(MoveType::ESCAPE);
        const int second = towardOrAway ? calcSecondDir(*f, dir, chr, towardOf(r, *f, chr)) : -1;
        if (limits.refuses(dir, f->characterPosition(chr))) return false;
        bool moved = f->MoveCharacter(chr, dir, touch, false);
        if (!moved && second >= 0) moved = f->MoveCharacter(chr, second, touch, false);
        if (moved) {
            f->playMotion(chr, run ? "run" : "walk", MOTION_BLEND, true);
            --steps;
        } else {
            if (!run) f->playMotion(chr, "wait", MOTION_BLEND, false);
            steps = 0;
        }
        return true;
    };
    return CommandResult::GoOn;
}

// ---- Speed, collision, visibility and place ----

CommandResult walkSpeed(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && c.attrList.size() == 1) f->ChangeSpeed(r.selfChr(), attrInt(c, 0));
    return CommandResult::GoOn;
}

CommandResult plWalkSpeed(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (!f || c.attrList.size() != 1) return CommandResult::GoOn;
    f->systemData().moveSpeed = attrInt(c, 0);
    f->ChangeSpeed(f->GetHero(), attrInt(c, 0));
    return CommandResult::GoOn;
}

CommandResult priority(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && c.attrList.size() == 1) f->setCollidable(r.selfChr(), attrInt(c, 0) == 0);
    return CommandResult::GoOn;
}

CommandResult plPriority(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && !c.attrList.empty()) f->setCollidable(f->GetHero(), attrInt(c, 0) == 0);
    return CommandResult::GoOn;
}

CommandResult evHide(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && !c.attrList.empty()) f->setHiddenByEvent(r.selfChr(), attrInt(c, 0) == 1);
    return CommandResult::GoOn;
}

CommandResult plHide(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && !c.attrList.empty()) f->setHiddenByEvent(f->GetHero(), attrInt(c, 0) == 1);
    return CommandResult::GoOn;
}

// Attributes: x, y[, event GUID[, direction + 1]]; an event that is named but not found leaves
// the command to this event.
CommandResult move(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    const std::size_t n = c.attrList.size();
    if (!f || !r.selfChr() || n < 2) return CommandResult::GoOn;
    MapCharacter* target = nullptr;
    if (n >= 3 && !c.attrList[2].GetGuid().isEmpty()) target = f->GetMapChr(c.attrList[2].GetGuid());
    if (!target) target = r.selfChr();
    f->setPosition(target, attrInt(c, 0), attrInt(c, 1));
    if (attrInt(c, 3) > 0) f->setDirection(target, attrInt(c, 3) - 1, true, false);
    return CommandResult::GoOn;
}

// Attributes: map, x, y[, direction + 1]. To another map: a reserved map change with the
// interface held, which the change releases; the runner goes on after it (a common event's
// does). On the current map, or when no map is found: the hero is placed at once.
CommandResult plMove(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (!f || c.attrList.size() < 3) return CommandResult::GoOn;
    const Common::Guid map = f->transferMapGuid(c.attrList[0].GetGuid(), r.mapChr);
    const int x = attrInt(c, 1), y = attrInt(c, 2);
    const int dir = attrInt(c, 3) - 1;
    auto arrive = [f, dir] {
        if (dir >= 0) f->setDirection(f->GetHero(), dir, true, false);
        if (f->CurrentCameraMode() == CameraMode::VIEW) f->resetViewCamera();
    };
    if (!map.isEmpty() && map != f->currentMapGuid()) {
        if (r.ScriptMutexLock(ScriptRunner::excludedScript)) return CommandResult::RetryNextFrame;
        f->ExclusionAllEvents(&r, true);
        f->ReservationChangeMap(map, x, y);
        r.waiter = [arrive] {
            arrive();
            return false;
        };
        return CommandResult::GoOn;
    }
    f->clearPosLogList();
    f->setPosition(f->GetHero(), x, y);
    arrive();
    return CommandResult::GoOn;
}

// ---- Graphics ----

// Attributes: graphic[, motion].
CommandResult graphic(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    MapCharacter* chr = r.selfChr();
    if (!f || !chr || c.attrList.empty()) return CommandResult::GoOn;
    f->ChangeGraphic(chr, c.attrList[0].GetGuid());
    if (c.attrList.size() > 1) f->playMotion(chr, c.attrList[1].GetString(), MOTION_BLEND, false);
    return CommandResult::GoOn;
}

// Attributes: hero, face, graphic, motion. The party keeps the hero's new face and graphic; the
// field rebuilds the hero's line when the leader's graphic is no longer the one shown.
CommandResult plGraphic(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (!f || c.attrList.size() < 4) return CommandResult::GoOn;
    const Common::Guid hero = c.attrList[0].GetGuid();
    Common::Catalog* catalog = f->party().catalog;
    if (!catalog || hero.isEmpty() || !catalog->getItemFromGuid<Common::Rom::Hero>(hero))
        return CommandResult::GoOn;
    const Common::Guid graphic = c.attrList[2].GetGuid();
    f->party().AddChangedGraphic(hero, c.attrList[1].GetGuid(), graphic);
    const Common::Guid shown = f->graphicGuidOf(f->GetHero());
    if (shown.isEmpty() || shown != graphic) f->RefreshHeroMapChr();
    f->playMotion(f->GetHero(), c.attrList[3].GetString(), MOTION_BLEND, true);
    f->RefreshPartyChr();
    return CommandResult::GoOn;
}

// ---- Locks, dash and followers ----

CommandResult swPlLock(ScriptRunner& r, Script::ConstCommand c) {
    if (FieldSeam* f = fieldOf(r)) f->setPlayerLockedByEvent(c.attrList.empty() || attrInt(c, 0) != 0);
    return CommandResult::GoOn;
}

CommandResult unlock(ScriptRunner& r, Script::ConstCommand) {
    if (FieldSeam* f = fieldOf(r)) f->setPlayerLockedByEvent(false);
    return CommandResult::GoOn;
}

CommandResult swCamLock(ScriptRunner& r, Script::ConstCommand c) {
    if (FieldSeam* f = fieldOf(r)) f->setCamLockState(attrInt(c, 0, 1) != 0, attrInt(c, 1, 1) != 0);
    return CommandResult::GoOn;
}

CommandResult swDash(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && !c.attrList.empty()) f->systemData().dashAvailable = attrInt(c, 0) == 0;
    return CommandResult::GoOn;
}

CommandResult walkInRows(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (f && !c.attrList.empty()) f->setFollowersVisible(attrInt(c, 0) > 0, true, false);
    return CommandResult::GoOn;
}

// Attribute 0: the number of entries; each entry is a kind (0 party index, 1 hero GUID) and its
// value. The entries are read only as far as the command has attributes.
CommandResult walkInRowsOrder(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    const std::size_t n = c.attrList.size();
    if (!f || n == 0) return CommandResult::GoOn;
    f->startFollowerSort();
    std::size_t i = 1;
    for (int entry = 0; entry < attrInt(c, 0) && i < n; ++entry) {
        const int kind = attrInt(c, i++);
        if (kind == 0 && i < n)
            f->pushFollower(attrInt(c, i++));
        else if (kind == 1 && i < n)
            f->pushFollower(c.attrList[i++].GetGuid());
    }
    f->endFollowerSort();
    return CommandResult::GoOn;
}

// ---- The camera ----

struct CameraShot {
    BrisalMath::Vector3 target;
    float xangle = 0, yangle = 0, fovy = 0, distance = 0;
};

float mix(float a, float b, float t) {
    return a * (1 - t) + b * t;
}

float thousandth(Script::ConstCommand c, std::size_t i) {
    return static_cast<float>(attrInt(c, i)) / 1000;
}

// Attribute 0, the kind: 2 moves the first-person camera (field of view, eye height, time); 3
// the third-person camera onto a position given in attributes 1..3; 0 and 1 onto the hero.
// The third-person settings: vertical and horizontal angle, field of view, distance, time and
// the turn rule (0 the shorter way, 1 always down, 2 always up). Values are in thousandths and
// times in milliseconds; a time of 0 sets the end at once.
CommandResult camera(ScriptRunner& r, Script::ConstCommand c) {
    FieldSeam* f = fieldOf(r);
    if (!f || c.attrList.empty()) return CommandResult::GoOn;
    const int kind = attrInt(c, 0);
    const bool firstPerson = kind == 2;
    const std::size_t base = kind == 3 ? 4 : 1;
    if (c.attrList.size() < (firstPerson ? 4 : base + 5)) return CommandResult::GoOn;
    if (r.ScriptMutexLock(ScriptRunner::cameraControlledScript)) return CommandResult::RetryNextFrame;

    const CameraMode mode = kind == 0 || kind == 3 ? CameraMode::NORMAL : CameraMode::VIEW;
    if (mode != f->CurrentCameraMode()) f->changeCameraMode(mode);
    const FieldSeam::CameraValues now = f->cameraValues();
    const BrisalMath::Vector3 lookAt = f->GetLookAtTarget();
    const BrisalMath::Vector3 heroPos = f->GetHeroPos();
    const bool fixedToHero = lookAt.x == heroPos.x && lookAt.y == heroPos.y && lookAt.z == heroPos.z;
    CameraShot from{lookAt, std::fmod(now.xangle, 360.0f), std::fmod(now.yangle, 360.0f), now.fovy,
                    mode == CameraMode::VIEW ? now.eyeHeight : now.dist};
    CameraShot to;
    int time = 0;
    if (firstPerson) {
        from.distance = now.eyeHeight;
        to.fovy = thousandth(c, 1);
        to.distance = thousandth(c, 2);
        time = attrInt(c, 3);
    } else {
        to.target =
            kind == 3 ? BrisalMath::Vector3(thousandth(c, 1), thousandth(c, 2), thousandth(c, 3)) : heroPos;
        to.xangle = std::fmod(thousandth(c, base), 360.0f);
        to.yangle = std::fmod(thousandth(c, base + 1), 360.0f);
        to.fovy = thousandth(c, base + 2);
        to.distance = thousandth(c, base + 3);
        time = attrInt(c, base + 4);
        const float d = from.yangle - to.yangle;
        switch (attrInt(c, base + 5)) {
        case 1:
            if (d < 0) to.yangle -= 360;
            break;
        case 2:
            if (d > 0) to.yangle += 360;
            break;
        default:
            if (std::fabs(d) > 180) to.yangle += d > 0 ? 360 : -360;
            break;
        }
    }

    const auto apply = [f, firstPerson, mode, kind](const CameraShot& shot, float xangle, float yangle) {
        FieldSeam::CameraValues v = f->cameraValues();
        v.fovy = shot.fovy;
        if (firstPerson) {
            v.eyeHeight = shot.distance;
        } else {
            v.xangle = xangle;
            v.yangle = yangle;
            (mode == CameraMode::VIEW ? v.eyeHeight : v.dist) = shot.distance;
        }
        f->setCameraValues(v);
        if (!firstPerson && mode != CameraMode::VIEW) f->SetLookAtTarget(kind == 3, shot.target);
    };
    f->addCameraMoveByCameraFunc(1);
    auto end = std::make_shared<CameraShot>(to);
    const int finalizer = r.addFinalizer([&r, f, end, apply] {
        f->addCameraMoveByCameraFunc(-1);
        apply(*end, std::fmod(end->xangle, 360.0f), std::fmod(end->yangle, 360.0f));
        r.ScriptMutexUnlock(ScriptRunner::cameraControlledScript);
    });
    if (time == 0) {
        r.executeFinalizer(finalizer);
        return CommandResult::GoOn;
    }
    const float total = static_cast<float>(time) * 60 / 1000;
    const bool followsHero = !firstPerson && kind != 3;
    float elapsed = 0;
    r.waiter = [&r, f, from, end, apply, finalizer, total, followsHero, fixedToHero, mode,
                elapsed]() mutable {
        elapsed += f->getRelativeParam60FPS();
        const float t = elapsed / total;
        if (followsHero) {
            end->target = f->GetHeroPos();
            if (fixedToHero) from.target = f->GetHeroPos();
        }
        if (t >= 1) {
            r.executeFinalizer(finalizer);
            return false;
        }
        CameraShot shot;
        shot.fovy = mix(from.fovy, end->fovy, t);
        shot.distance = mix(from.distance, end->distance, t);
        shot.target =
            BrisalMath::Vector3(mix(from.target.x, end->target.x, t), mix(from.target.y, end->target.y, t),
                                mix(from.target.z, end->target.z, t));
        apply(shot, mix(from.xangle, end->xangle, t), mix(from.yangle, end->yangle, t));
        // While moving, the third-person camera looks at the moving point.
        if (mode == CameraMode::NORMAL) f->SetLookAtTarget(true, shot.target);
        return true;
    };
    return CommandResult::GoOn;
}

} // namespace

void registerMoveCommands(CommandTable& t) {
    t.add(FuncType::ROTATE, rotate);
    t.add(FuncType::PLROTATE, plRotate);
    t.add(FuncType::WALK, walk);
    t.add(FuncType::PLWALK, plWalk);
    t.add(FuncType::ROUTE_MOVE, routeMove);
    t.add(FuncType::WALKSPEED, walkSpeed);
    t.add(FuncType::PLWALKSPEED, plWalkSpeed);
    t.add(FuncType::PRIORITY, priority);
    t.add(FuncType::PLPRIORITY, plPriority);
    t.add(FuncType::EVHIDE, evHide);
    t.add(FuncType::PLHIDE, plHide);
    t.add(FuncType::MOVE, move);
    t.add(FuncType::PLMOVE, plMove);
    t.add(FuncType::GRAPHIC, graphic);
    t.add(FuncType::PLGRAPHIC, plGraphic);
    t.add(FuncType::SW_PLLOCK, swPlLock);
    t.add(FuncType::_UNLOCK, unlock);
    t.add(FuncType::SW_CAMLOCK, swCamLock);
    t.add(FuncType::SW_DASH, swDash);
    t.add(FuncType::WALK_IN_ROWS, walkInRows);
    t.add(FuncType::WALK_IN_ROWS_ORDER, walkInRowsOrder);
    t.add(FuncType::CAMERA, camera);
}

} // namespace Morva::Engine
