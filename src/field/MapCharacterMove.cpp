// Map characters: position, direction, speed, the two ways of walking, the step rules and the
// per-frame step, rise, drop and turn.
#include "data/resource/MapObject.h"
#include "field/EventHeightMap.h"
#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "game/GameMain.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Morva::Engine {

using BrisalMath::Vector2;
using BrisalMath::Vector3;
using CheckResult = MapCharacter::CheckResult;
using STAIR = MapData::STAIR_STAT;

namespace {

constexpr float PI = 3.1415927f;
// The largest turn per 60-fps frame: 18 degrees.
constexpr float TURN_LIMIT = 0.31415927f;
// Free movement moves in sub-steps of at most this much.
constexpr float SUB_STEP = 0.3f;

// Cells covered per 60-fps frame, slowest first, indexed by speed level plus 4. Level 0 reads 0.1,
// so an offset of one cell closes in ten such frames.
constexpr std::array<float, 8> SPEEDS = {0.0125f, 0.025f, 0.05f, 0.06666667f, 0.1f, 0.15f, 0.2f, 0.3f};

Vector3 directionVector(int dir) {
    switch (dir) {
    case 0:
        return {0, 0, -1};
    case 1:
        return {0, 0, 1};
    case 2:
        return {-1, 0, 0};
    default:
        return {1, 0, 0};
    }
}

// The sides of a cell, as bits.
enum Side : int { PZ = 1, NZ = 2, PX = 4, NX = 8 };

// Stair states run from 0 to 11. Other values, such as the -1 that marks a cell without a stair,
// count as flat in axisRule.
bool isStair(int s) {
    return s >= 0 && s <= 11;
}

// Sides across which a stair is level with a neighbour of equal collision height.
int lowEdges(int s) {
    // A state names the way it climbs: POS_Z rises towards +Z, so its foot is on the NZ side. The
    // VALLEY states fall to 0, so flat ground of equal height does not connect to them, just as
    // highEdges leaves out the RIDGE states.
    switch (static_cast<STAIR>(s)) {
    case STAIR::POS_Z:
        return NZ;
    case STAIR::NEG_Z:
        return PZ;
    case STAIR::POS_X:
        return NX;
    case STAIR::NEG_X:
        return PX;
    case STAIR::RIDGE_POSZ_POSX:
        return NZ | NX;
    case STAIR::RIDGE_NEGZ_NEGX:
        return PZ | PX;
    case STAIR::RIDGE_NEGZ_POSX:
        return PZ | NX;
    case STAIR::RIDGE_POSZ_NEGX:
        return NZ | PX;
    default:
        return 0;
    }
}

// Sides across which a stair meets a neighbour about one level higher.
int highEdges(int s) {
    switch (static_cast<STAIR>(s)) {
    case STAIR::POS_Z:
        return PZ;
    case STAIR::NEG_Z:
        return NZ;
    case STAIR::POS_X:
        return PX;
    case STAIR::NEG_X:
        return NX;
    case STAIR::VALLEY_POSZ_POSX:
        return PZ | PX;
    case STAIR::VALLEY_NEGZ_NEGX:
        return NZ | NX;
    case STAIR::VALLEY_NEGZ_POSX:
        return NZ | PX;
    case STAIR::VALLEY_POSZ_NEGX:
        return PZ | NX;
    default:
        return 0;
    }
}

// The side a move along one axis leaves its cell across; 0 for no move.
int sideOf(int dx, int dz) {
    // Z is tested first, so a diagonal would lose its x part. doCheckWalkable therefore splits
    // diagonals before they get here.
    if (dz > 0) return PZ;
    if (dz < 0) return NZ;
    if (dx > 0) return PX;
    if (dx < 0) return NX;
    return 0;
}

// A move that leaves its cell across PX enters the next one across that cell's NX side. 0 stays 0,
// so a check without a move matches no edge.
int opposite(int side) {
    switch (side) {
    case PZ:
        return NZ;
    case NZ:
        return PZ;
    case PX:
        return NX;
    case NX:
        return PX;
    default:
        return 0;
    }
}

// Whether a stair climbs to the next one upward, moving across `side` (0: no direction).
bool connectedUp(int src, int dst, int side) {
    // src is the lower stair and dst the higher one. Two equal straight stairs chain only along
    // their own climb: POS_Z to POS_Z needs side PZ, since side by side they are separate flights
    // one level apart. The pairs with a ridge or valley ignore side.
    auto is = [&](STAIR s) { return dst == static_cast<int>(s); };
    switch (static_cast<STAIR>(src)) {
    case STAIR::POS_Z:
        return is(STAIR::RIDGE_POSZ_POSX) || is(STAIR::RIDGE_POSZ_NEGX) || (is(STAIR::POS_Z) && side == PZ);
    case STAIR::NEG_Z:
        return is(STAIR::RIDGE_NEGZ_NEGX) || is(STAIR::RIDGE_NEGZ_POSX) || (is(STAIR::NEG_Z) && side == NZ);
    case STAIR::POS_X:
        return is(STAIR::RIDGE_POSZ_POSX) || is(STAIR::RIDGE_NEGZ_POSX) || (is(STAIR::POS_X) && side == PX);
    case STAIR::NEG_X:
        return is(STAIR::RIDGE_NEGZ_NEGX) || is(STAIR::RIDGE_POSZ_NEGX) || (is(STAIR::NEG_X) && side == NX);
    case STAIR::RIDGE_POSZ_POSX:
        return is(STAIR::VALLEY_POSZ_POSX);
    case STAIR::RIDGE_NEGZ_NEGX:
        return is(STAIR::VALLEY_NEGZ_NEGX);
    case STAIR::RIDGE_NEGZ_POSX:
        return is(STAIR::VALLEY_NEGZ_POSX);
    case STAIR::RIDGE_POSZ_NEGX:
        return is(STAIR::VALLEY_POSZ_NEGX);
    case STAIR::VALLEY_POSZ_POSX:
        return is(STAIR::POS_Z) || is(STAIR::POS_X) || is(STAIR::RIDGE_POSZ_POSX);
    case STAIR::VALLEY_NEGZ_NEGX:
        return is(STAIR::NEG_Z) || is(STAIR::NEG_X) || is(STAIR::RIDGE_NEGZ_NEGX);
    case STAIR::VALLEY_NEGZ_POSX:
        return is(STAIR::NEG_Z) || is(STAIR::POS_X) || is(STAIR::RIDGE_NEGZ_POSX);
    case STAIR::VALLEY_POSZ_NEGX:
        return is(STAIR::POS_Z) || is(STAIR::NEG_X) || is(STAIR::RIDGE_POSZ_NEGX);
    default:
        return false;
    }
}

// The rule for a move along one axis (or none).
CheckResult axisRule(int css, int dss, float ch, float dh, int dx, int dz) {
    enum class Diff { EQUAL, UP, DOWN };
    Diff diff;
    // Positive when the target is lower. From 1 to 2 gives -1, UP; from 2 to 1 gives 1, DOWN. DOWN
    // covers drops from 0.1 up to, but not including, 2.
    const float d = ch - dh;
    if (ch == dh) diff = Diff::EQUAL;
    // Up by less than 1.9 or down by less than 0.1. Compared in single precision: the stored 1.9
    // lies just under 1.9, and an upward difference of 1.9 is always refused.
    else if (d > -1.9f && d < 0.1f)
        diff = Diff::UP;
    else if (std::fabs(d - 1.0f) < 1.0f)
        diff = Diff::DOWN;
    else
        return CheckResult::INVALID;

    const bool srcStair = isStair(css), dstStair = isStair(dss);
    const int leave = sideOf(dx, dz), enter = opposite(leave);
    auto valid = [](bool ok) { return ok ? CheckResult::VALID : CheckResult::INVALID; };
    auto slope = [](bool ok) { return ok ? CheckResult::VALID_SLOPE_TO_SLOPE : CheckResult::INVALID; };
    switch (diff) {
    case Diff::EQUAL:
        // On equal heights, flat ground and a stair join across the stair's foot only; flat to
        // flat and stair to stair pass without an edge test.
        if (!srcStair && dstStair) return valid((lowEdges(dss) & enter) != 0);
        if (srcStair && !dstStair) return valid((lowEdges(css) & leave) != 0);
        return CheckResult::VALID;
    case Diff::UP:
        // Going up needs a stair underfoot: it is left across its high side onto flat ground, or
        // continued on a connected stair. From flat ground every rise is refused.
        if (srcStair && !dstStair) return valid((highEdges(css) & leave) != 0);
        if (srcStair && dstStair) return slope(connectedUp(css, dss, leave));
        return CheckResult::INVALID;
    case Diff::DOWN:
        if (!srcStair && dstStair) return valid((highEdges(dss) & enter) != 0);
        // Going down a flight is the climb seen backwards, so the stairs swap places and the
        // direction is reversed before asking connectedUp.
        if (srcStair && dstStair) return slope(connectedUp(dss, css, opposite(leave)));
        return CheckResult::INVALID;
    }
    return CheckResult::INVALID;
}

// Movement turns: a graphic that is a map object turns its footprint by direction.
int footprintTurns(int dir) {
    switch (dir) {
    case 0:
        return 2;
    case 1:
        return 0;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 0;
    }
}

// Null covers both a missing character and a graphic of another kind. The callers then fall back
// to testing a single cell instead of a footprint.
const Common::Resource::MapObject* mapObjectGraphic(const MapCharacter* c) {
    return c ? dynamic_cast<const Common::Resource::MapObject*>(c->character) : nullptr;
}

// Moves v towards 0 by s, stopping at 0.
float towardsZero(float v, float s) {
    // Stopping at exactly 0 matters: Update compares the offsets with 0 to tell when a walk has
    // ended, and an overshoot would make the offset swing around it.
    if (v > 0) return std::max(0.0f, v - s);
    if (v < 0) return std::min(0.0f, v + s);
    return v;
}

} // namespace

// ---- Life ----

MapCharacter::MapCharacter() {
    // Immediate, so the current heading starts on the target and the first Update has no turn to
    // play.
    setDirection(DIR_DOWN, true, true);
}

MapCharacter::MapCharacter(Common::Rom::Event* ev) : MapCharacter() {
    rom = ev;
}

// ---- Position and direction ----

void MapCharacter::setPosition(float cx, float cz) {
    // Takes a cell and stores its centre: cell 3 becomes 3.5, and truncating x gives back 3 for as
    // long as the character stays inside that cell.
    x = cx + 0.5f;
    z = cz + 0.5f;
    // Dropping the offsets ends a walk in progress, so Update does not slide the character in from
    // its old place. y and offsetY are left as they are.
    offsetX = offsetZ = 0;
}

// Keeps the body at least BODY_SIZE inside the map's borders. Without a map or its rom there are
// no bounds, and the position stays unchanged.
void MapCharacter::adjustXZPosition(const MapData* map) {
    const Common::Rom::Map* rom = map ? map->mapRom : nullptr;
    if (!rom) return;
    const float w = static_cast<float>(rom->Width()), d = static_cast<float>(rom->Height());
    if (x < BODY_SIZE)
        x = BODY_SIZE;
    else if (x > w - BODY_SIZE)
        x = w - BODY_SIZE;
    if (z < BODY_SIZE)
        z = BODY_SIZE;
    else if (z > d - BODY_SIZE)
        z = d - BODY_SIZE;
}

float MapCharacter::getAdjustedYPosition(const MapData* map, float dx, float dy, float dz) const {
    if (!map) return 0;
    // A negative dx asks for the character's own position, and dy and dz are then replaced as
    // well, whatever was passed.
    if (dx < 0) {
        const Vector3 p = getPosition();
        dx = p.x;
        dy = p.y;
        dz = p.z;
    }
    return map->getRoofAdjustedHeight(dx, dz, dy);
}

// Sets the target heading, which Update turns mCurDir towards over several frames; immed skips
// that turn. A code outside 0 to 3 is still stored in mDirection but leaves the target vector
// alone. bForce overrides fixDirection.
void MapCharacter::setDirection(int dir, bool immed, bool bForce) {
    if (fixDirection && !bForce) return;
    if (dir >= 0 && dir <= 3) {
        mTgtDir = directionVector(dir);
        if (immed) mCurDir = mTgtDir;
    }
    mDirection = dir;
    mDirectionRad = convertDirectionToRadian(dir);
}

// Keeps the exact angle in mDirectionRad and the target vector, while mDirection takes the nearest
// quarter. Angle 0 points along +Z and PI / 2 along +X.
void MapCharacter::setDirectionFromRadian(float rad, bool immed, bool bForce) {
    if (fixDirection && !bForce) return;
    mTgtDir = {std::sin(rad), 0, std::cos(rad)};
    if (immed) mCurDir = mTgtDir;
    mDirection = convertDirectionToDigital(rad);
    mDirectionRad = rad;
}

float MapCharacter::convertDirectionToRadian(int dir) {
    switch (dir) {
    case 1:
        return PI;
    case 2:
        return PI / 2;
    case 3:
        return -PI / 2;
    default:
        return 0;
    }
}

int MapCharacter::convertDirectionToDigital(float rad) {
    // In single precision, so that the angle of a quarter-turn code comes back as its degrees.
    const float a = rad * (180.0f / PI);
    // Expects an angle within half a turn of zero, since nothing wraps it here. The borders are
    // shared out so that none is left over: -135 and 135 go to DIR_UP, -45 to DIR_LEFT and 45 to
    // DIR_RIGHT.
    if (a <= -135 || a >= 135) return DIR_UP;
    if (a <= -45) return DIR_LEFT;
    if (a < 45) return DIR_DOWN;
    return DIR_RIGHT;
}

// The longer axis decides, and a tie goes to z: (1, 1) gives DIR_DOWN. A zero vector gives DIR_UP.
int MapCharacter::calcDirection(float dx, float dz) {
    if (std::fabs(dx) > std::fabs(dz)) return dx > 0 ? DIR_RIGHT : DIR_LEFT;
    return dz > 0 ? DIR_DOWN : DIR_UP;
}

bool MapCharacter::IsRotating() const {
    // Both are unit vectors, so 0.001 is about 0.06 degrees. The tolerance absorbs the remainder
    // that Update's stepwise turn leaves.
    return (mCurDir - mTgtDir).length() > 0.001f;
}

float MapCharacter::speedOfLevel(int speed) {
    // Clamping keeps the index within the table: level -2 reads entry 2, 0.05, and level 9 is
    // taken as 3 and reads 0.3.
    return SPEEDS[static_cast<std::size_t>(std::clamp(speed, -4, 3) + 4)];
}

void MapCharacter::ChangeSpeed(int speed) {
    mMoveStep = speedOfLevel(speed);
}

// ---- Walking ----

bool MapCharacter::Walk(int dx, int dz, bool changeDir, MapData* map, EventHeightMap* objMap,
                        bool ignoreHeight, bool hitEvent) {
    // The cell-by-cell walk. The character is moved to the target at once, with an opposite offset
    // that Update shrinks to zero, so a second step must wait until the first has played out.
    if (IsMoving()) return false;
    const Common::Resource::MapObject* mo = mapObjectGraphic(this);
    if (changeDir) {
        const int oldDirection = mDirection;
        const float oldRad = mDirectionRad;
        const Vector3 oldTarget = mTgtDir;
        // Turns before the step is tested, so a character whose way is blocked still faces it. The
        // current heading is left for Update to turn.
        setDirection(std::abs(dx) > std::abs(dz) ? (dx < 1 ? DIR_LEFT : DIR_RIGHT)
                                                 : (dz >= 1 ? DIR_DOWN : DIR_UP),
                     false, false);
        // The check reads mDirection to rotate the footprint, so the new direction must be set
        // first and put back if the turned object does not fit. mCurDir needs no restoring, as the
        // turn was not immediate.
        if (mo && !checkMapObjectSpinable(this, map, objMap)) {
            mDirection = oldDirection;
            mDirectionRad = oldRad;
            mTgtDir = oldTarget;
            return false;
        }
    }
    bool slope = false;
    if (mo) {
        // Both checks take dx and dz by reference and zero them when the step is refused. The
        // lines below then add nothing, and the method returns false.
        checkMapObjectWalkable(this, dx, dz, map, objMap, ignoreHeight, hitEvent);
    } else {
        slope = checkWalkable(this, dx, dz, map, objMap, ignoreHeight, hitEvent) ==
                CheckResult::VALID_SLOPE_TO_SLOPE;
    }
    // From x 2.5 with dx 1, x becomes 3.5 and offsetX -1, so their sum still names the old place
    // while the cell already counts as the new one.
    x += static_cast<float>(dx);
    z += static_cast<float>(dz);
    offsetX = static_cast<float>(-dx);
    offsetZ = static_cast<float>(-dz);
    const float h = getAdjustedYPosition(map, x, y, z);
    // Negative when the new ground is higher. From height 1 to 2 this gives -1, which Update
    // raises before walking; from 2 to 1 it gives 1, which is lowered after the walk.
    offsetY = y - h;
    // A small step or a glide from slope to slope follows the ground while walking; a whole level
    // is a rise before the walk or a drop after it.
    if (slope || std::fabs(offsetY) < 1)
        offsetY = 0;
    else
        y = h;
    return dx != 0 || dz != 0;
}

Vector2 MapCharacter::Walk(float moveX, float moveZ, bool changeDir, MapData* map, EventHeightMap* objMap,
                           bool ignoreHeight, bool hitEvent, MapEngine* inMap) {
    // NaN and infinity are dropped because the conversions to int below are undefined for them.
    if (!std::isfinite(moveX)) moveX = 0;
    if (!std::isfinite(moveZ)) moveZ = 0;
    if (std::fabs(moveX) > SUB_STEP || std::fabs(moveZ) > SUB_STEP) {
        // Rounds up to enough parts that each stays within the limit, which ends the recursion. A
        // move of 0.7 gives 0.7 / 0.3 + 1 = 3.33, so three parts of about 0.233.
        const int n = static_cast<int>(std::max(std::fabs(moveX), std::fabs(moveZ)) / SUB_STEP + 1);
        Vector2 sum;
        if (n < 1) return sum;
        const float sx = moveX / static_cast<float>(n), sz = moveZ / static_cast<float>(n);
        // Each part is tested from where the last one ended, so a fast move cannot skip a cell,
        // and the sum holds what was really covered.
        for (int i = 0; i < n; ++i)
            sum = sum + Walk(sx, sz, changeDir, map, objMap, ignoreHeight, hitEvent, inMap);
        return sum;
    }
    if (changeDir)
        setDirection(std::fabs(moveX) > std::fabs(moveZ) ? (moveX > 0 ? DIR_RIGHT : DIR_LEFT)
                                                         : (moveZ > 0 ? DIR_DOWN : DIR_UP),
                     false, false);

    const float a = std::atan2(moveX, moveZ);
    // Probes 0.3 beyond the new position along the heading, so the body stops before its centre
    // reaches the border. From x 2.5, a move of 0.25 probes 3.05 and tests the next cell, though x
    // itself would only be 2.75.
    const double px = static_cast<double>(x) + moveX + 0.3 * std::sin(a);
    const double pz = static_cast<double>(z) + moveZ + 0.3 * std::cos(a);
    const int ddx = static_cast<int>(px) - static_cast<int>(x);
    const int ddz = static_cast<int>(pz) - static_cast<int>(z);

    // a and b are copies here, so the zeroing inside checkWalkable does not reach ddx and ddz,
    // which the later tests still need.
    auto check = [&](int a, int b) { return checkWalkable(this, a, b, map, objMap, ignoreHeight, hitEvent); };
    auto collide = [&](int a, int b) { return inMap ? inMap->checkCharCollision(this, a, b) : nullptr; };
    auto blocking = [](const MapCharacter* c) { return c && c->collidable; };

    // Each axis is tested alone and then both together. A wall across one axis then cancels that
    // part only, and the character slides along it with the other.
    const CheckResult rX = ddx != 0 ? check(ddx, 0) : CheckResult::VALID;
    const MapCharacter* cX = ddx != 0 ? collide(ddx, 0) : nullptr;
    const CheckResult rZ = ddz != 0 ? check(0, ddz) : CheckResult::VALID;
    const MapCharacter* cZ = ddz != 0 ? collide(0, ddz) : nullptr;
    const bool any = ddx != 0 || ddz != 0;
    const CheckResult rXZ = any ? check(ddx, ddz) : CheckResult::VALID;
    const MapCharacter* cXZ = any ? collide(ddx, ddz) : nullptr;

    // At a corner whose diagonal is blocked, the minor axis gives way.
    if (!cX && !cZ && rX != CheckResult::INVALID && rZ != CheckResult::INVALID &&
        (rXZ == CheckResult::INVALID || blocking(cXZ))) {
        // When both parts are equally long, x gives way.
        if (std::fabs(moveZ) < std::fabs(moveX))
            moveZ = 0;
        else
            moveX = 0;
    }
    if (rX == CheckResult::INVALID || blocking(cX)) moveX = 0;
    if (rZ == CheckResult::INVALID || blocking(cZ)) moveZ = 0;
    // y is not touched here: this way of walking sets no offsets, so Update settles the height on
    // its next pass unless fixHeight is set.
    x += moveX;
    z += moveZ;
    adjustXZPosition(map);
    return {moveX, moveZ};
}

// Starts from the character's own cell, or from cell (0, 0) without a character.
CheckResult MapCharacter::checkWalkable(const MapCharacter* self, int& dx, int& dz, const MapData* map,
                                        const EventHeightMap* objMap, bool enableForcedMove, bool hitEvent) {
    return checkWalkable(self, self ? static_cast<int>(self->x) : 0, self ? static_cast<int>(self->z) : 0, dx,
                         dz, map, objMap, enableForcedMove, hitEvent);
}

// Tests one step between two cells and reports through dx and dz too: both become 0 on refusal,
// even if just one axis was at fault. Without a map each step is refused.
CheckResult MapCharacter::checkWalkable(const MapCharacter* self, int cx, int cz, int& dx, int& dz,
                                        const MapData* map, const EventHeightMap* objMap,
                                        bool enableForcedMove, bool hitEvent) {
    CheckResult r = CheckResult::INVALID;
    if (map) {
        const int tx = cx + dx, tz = cz + dz;
        const float selfY = self ? self->y : 0;
        // The source cell is read without events, so characters sharing it do not change the
        // height the step starts from. The target cell takes them in when hitEvent is set.
        const float ch = getCollisionHeight(self, map, objMap, cx, cz, false);
        const float terrain = map->getTerrainHeight(tx, tz);
        const float dh = getCollisionHeight(self, map, objMap, tx, tz, hitEvent);
        const int css = map->getStairStat(cx, cz), dss = map->getStairStat(tx, tz);
        const bool walkable = map->isWalkable(tx, tz);
        const bool srcRoof = map->getCellIsRoof(cx, cz), dstRoof = map->getCellIsRoof(tx, tz);
        const Vector2 size = map->getSize();
        const bool outside = static_cast<float>(tx) < 0 || static_cast<float>(tz) < 0 ||
                             static_cast<float>(tx) >= size.x || static_cast<float>(tz) >= size.y;
        // A forced move gets past unwalkable cells, but not past the edge of the map.
        if (!outside && (walkable || enableForcedMove)) {
            // In a roofed cell the collision height cannot tell whether the character stands on
            // the roof or beneath it, so its own y is used.
            const float from = srcRoof ? selfY : ch;
            r = doCheckWalkable(css, dss, from, dh, dx, dz);
            // Under a roof more than a level up, the ground beneath it decides.
            if (r == CheckResult::INVALID && dstRoof && selfY < dh - 1) {
                r = doCheckWalkable(css, dss, from, terrain, dx, dz);
                // The last chance is furniture beneath the roof whose height is exactly the
                // character's y, which lets it walk on at the same level.
                if (r == CheckResult::INVALID)
                    r = map->getFurnitureHeight(tx, tz, static_cast<int>(selfY)) == selfY
                            ? CheckResult::VALID
                            : CheckResult::INVALID;
            }
            // This also turns a slope-to-slope result into plain VALID, so a forced step does not
            // report a glide to Walk.
            if (enableForcedMove) r = CheckResult::VALID;
        }
    }
    if (r == CheckResult::INVALID) dx = dz = 0;
    return r;
}

CheckResult MapCharacter::doCheckWalkable(int css, int dss, float ch, float dh, int dx, int dz) {
    // A diagonal is judged as two single-axis moves between the same pair of cells, and the larger
    // enum value wins. The order of CheckResult's values is therefore part of the rule.
    if (dx != 0 && dz != 0)
        return std::max(axisRule(css, dss, ch, dh, dx, 0), axisRule(css, dss, ch, dh, 0, dz));
    return axisRule(css, dss, ch, dh, dx, dz);
}

float MapCharacter::getCollisionHeight(const MapCharacter* self, const MapData* map,
                                       const EventHeightMap* objMap, int cx, int cz, bool hitEvent) {
    const float v = map ? map->getCollisionHeight(cx, cz) : 0;
    if (!objMap || !objMap->inside(cx, cz) || !hitEvent) return v;
    const float selfY = self ? self->y : 0;
    for (const EventHeightMap::Entry& e : objMap->get(cx, cz)) {
        // The mover's own entry is skipped, or it would block itself. The first remaining
        // character whose vertical span holds the mover's y ends the search; a mover level with
        // the top of that span is already above it.
        if (!e.collidable || !e.chr || e.chr == self) continue;
        if (e.chr->y <= selfY && selfY < e.chr->y + e.h) return std::max(v, e.h);
    }
    return std::max(v, 0.0f);
}

void MapCharacter::checkMapObjectWalkable(const MapCharacter* self, int& dx, int& dz, MapData* map,
                                          const EventHeightMap* objMap, bool enableForcedMove,
                                          bool hitEvent) {
    const Common::Resource::MapObject* mo = mapObjectGraphic(self);
    if (!mo || !map) {
        checkWalkable(self, dx, dz, map, objMap, enableForcedMove, hitEvent);
        return;
    }
    const HeightMapResult result = map->heightMapRotate(*mo, footprintTurns(self->mDirection));
    // The footprint never reaches past its window.
    const int half = std::clamp(mo->heightMapHalfSize, 0, result.side() / 2);
    const int cx = static_cast<int>(self->x), cz = static_cast<int>(self->z);
    // Covers 2 * half cells each way, from cx - half to cx + half - 1: a half of 2 spans four
    // cells. All cells share dx and dz, so the first refusal zeroes the step for the whole object
    // and ends the loop.
    for (int i = -half; i < half; ++i)
        for (int j = 0; j < 2 * half; ++j) {
            const int fx = cx + i, fz = cz - half + j;
            // Cells the object does not fill are skipped, except the centre cell, which is tested
            // whatever its height.
            if (!((fx == cx && fz == cz) || result.get(half + i, j).height > 0)) continue;
            checkWalkable(self, fx, fz, dx, dz, map, objMap, enableForcedMove, hitEvent);
            if (dx == 0 && dz == 0) return;
        }
}

bool MapCharacter::checkMapObjectSpinable(const MapCharacter* self, MapData* map,
                                          const EventHeightMap* objMap) {
    const Common::Resource::MapObject* mo = mapObjectGraphic(self);
    // Characters that are not map objects may turn freely, as they have no footprint to swing
    // round.
    if (!mo || !map) return true;
    const HeightMapResult result = map->heightMapRotate(*mo, footprintTurns(self->mDirection));
    const int half = std::clamp(mo->heightMapHalfSize, 0, result.side() / 2);
    const int cx = static_cast<int>(self->x), cz = static_cast<int>(self->z);
    for (int i = -half; i < half; ++i)
        for (int j = -half; j < half; ++j) {
            // The centre must be skipped: its zero offset would look the same as a refusal below.
            if (i == 0 && j == 0) continue;
            if (result.get(half + i, half + j).height < 1) continue;
            int a = i, b = j;
            // Treats each filled cell as a step from the centre, so the turn fails if one of them
            // could not be entered. a and b are copies because a refusal zeroes them, which would
            // spoil the loop counters.
            checkWalkable(self, cx, cz, a, b, map, objMap, false, true);
            if (a == 0 && b == 0) return false;
        }
    return true;
}

// ---- Per frame ----

void MapCharacter::Update(const MapData* map, float yangle, bool /*isLockDirection*/) {
    temporarySetRendererVisiblity(false);
    const float r = GameMain::getRelativeParam60FPS();
    // One distance serves the rise, the walk and the drop. A frame as long as two 60-fps frames at
    // step 0.1 covers 0.2.
    const float s = mMoveStep * r;
    if (offsetY < 0) {
        // The rise comes first; its last bit stays until the walk is done.
        offsetY += s;
        // Exactly 0 would make the walk below sample the ground again, although Walk has already
        // put y at the new height. The small remainder prevents that, and the drop branch clears
        // it at the end.
        if (offsetY >= 0) offsetY = 0.001f;
    } else if (offsetX != 0 || offsetZ != 0) {
        offsetX = towardsZero(offsetX, s);
        offsetZ = towardsZero(offsetZ, s);
        // An offsetY of 0 marks a walk over a slope or small step, where y follows the ground
        // under the sliding position.
        if (offsetY == 0) y = getAdjustedYPosition(map);
    } else if (offsetY > 0) {
        offsetY = std::max(0.0f, offsetY - s);
    } else if (!fixHeight) {
        y = getAdjustedYPosition(map);
    }

    // The sine of the signed angle from the current to the target heading. It is close to the
    // angle itself when small, so the turn slows as it arrives.
    float t = mCurDir.z * mTgtDir.x - mCurDir.x * mTgtDir.z;
    // Past a quarter turn the sine shrinks again, and it is 0 for an exact about-face. The added
    // quarter turn exceeds the limit by itself, so the turn runs at full rate and does not stall.
    if (Vector3::dotProduct(mCurDir, mTgtDir) < 0) t += r * (t > 0 ? PI / 2 : -PI / 2);
    const float limit = r * TURN_LIMIT;
    if (std::fabs(t) > limit) t = t > 0 ? limit : -limit;
    if (t != 0) {
        const float c = std::cos(t), sn = std::sin(t);
        // A rotation about the y axis, which keeps the vector's length, so no normalizing is
        // needed.
        mCurDir = {mCurDir.x * c + mCurDir.z * sn, mCurDir.y, -mCurDir.x * sn + mCurDir.z * c};
    }

    const float elapsed = GameMain::getElapsedTime();
    // A sheet that never animates counts down from the largest int: it may not wrap.
    if (billboardAnimRemain > std::numeric_limits<int>::min() / 2)
        billboardAnimRemain -= static_cast<int>(std::clamp(elapsed, 0.0f, 60.0f) * 1000);
    if (now2dMotion && billboardAnimRemain <= 0) {
        // Reloaded in thousandths of a second, the unit of the countdown. One Update advances a
        // single frame, however far the counter has run below zero.
        billboardAnimRemain = now2dMotion->animationSpeed;
        advance2dFrame();
    }
    // Comes last, when the offsets, y, heading and 2D frame of this step are settled.
    updatePosAngle(yangle, elapsed);
}

} // namespace Morva::Engine
