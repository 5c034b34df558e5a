// The player's side of the field engine: the frame's control scheme (grid, free or first
// person), dash, the party's poison with its effect over the hero, the hero's creation and the
// mouse cursor.
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Character.h"
#include "data/resource/MapChip.h"
#include "data/rom/Effect.h"
#include "field/EffectDrawer.h"
#include "field/FieldNumbers.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/Entry.h"
#include "host/Input.h"
#include "platform/GraphicsDevice.h"
#include "ui/MenuController.h"

#include <array>
#include <cmath>
#include <numbers>

namespace Morva::Engine {

using Common::GameData::Hero;
using CameraControlMode = Common::Rom::Map::CameraControlMode;
using Key = Input::KeyStates;
using Press = Input::StateType;

namespace {

// The grid scheme's step and facing for each view quarter (0 looking towards -Z, then turning
// left by quarters).
struct QuarterStep {
    int x, z, facing;
};
constexpr std::array<QuarterStep, 4> QUARTER_STEPS = {{{0, -1, 0}, {-1, 0, 2}, {0, 1, 1}, {1, 0, 3}}};

// Wraps an index on either side of 0 to 3, because callers add to or subtract from the quarter
// freely: -1 becomes 3, and 5 becomes 1.
const QuarterStep& quarterStep(int index) {
    return QUARTER_STEPS[static_cast<std::size_t>(((index % 4) + 4) % 4)];
}

bool held(Key key) {
    return Input::KeyTest(Press::DIRECT, key);
}
bool pressed(Key key) {
    return Input::KeyTest(Press::TRIGGER, key);
}
bool anyDirectionHeld() {
    return held(Key::UP) || held(Key::DOWN) || held(Key::LEFT) || held(Key::RIGHT);
}

Common::GameData::Party* partyOf(const MapScene* scene) {
    return scene && scene->owner && scene->owner->data ? scene->owner->data->party.get() : nullptr;
}
Common::GameData::SystemData* systemOf(const MapScene* scene) {
    return scene && scene->owner && scene->owner->data ? scene->owner->data->system.get() : nullptr;
}
const Common::DebugSettings* debugOf(const MapScene* scene) {
    return scene && scene->owner ? scene->owner->debugSettings.get() : nullptr;
}

// Tests that the bits of a are all set, whatever other ailments the hero has.
bool hasAilment(const Hero& hero, Hero::StatusAilments a) {
    return (hero.statusAilments & a) == a;
}

// Below this a move's component counts as none.
constexpr double TINY_MOVE = 1e-10;
// Sines and cosines of right angles come out as tiny remainders instead of 0. Left in, they would
// pass the callers' tests for a zero move and make walkFree look for a blocker to the side of a
// straight walk.
float dropTiny(float v) {
    return std::fabs(v) < TINY_MOVE ? 0.0f : v;
}

} // namespace

// ---- The frame ----

void MapEngine::UpdatePlayer(MapData* map, float yangle) {
    if (!owner) return;
    // Read once, before the hero moves: poison picked up from the ground in this frame is seen by
    // this check in the next one.
    const bool isPoison = isPartyPoisoned();
    if (isPoison) {
        if (!poisonEffect) {
            poisonEffect = std::make_unique<EffectDrawer>();
            const Common::Catalog* catalog = owner->owner ? owner->owner->catalog : nullptr;
            poisonEffect->load(catalog ? catalog->getItemFromName<Common::Rom::Effect>("Poison") : nullptr,
                               catalog);
            poisonEffect->initialize();
        }
        // The animation loops silently while the party stays poisoned.
        if (poisonEffect->isEndPlaying) poisonEffect->initialize();
        // In battle the effect is kept but doesn't advance.
        if (!owner->isBattle) poisonEffect->update(false, -1);
    } else if (poisonEffect) {
        poisonEffect->finalize();
        poisonEffect.reset();
    }

    const Common::Rom::GameSettings* gs =
        owner->owner && owner->owner->catalog ? owner->owner->catalog->getGameSettings() : nullptr;
    using GridMode = Common::Rom::GameSettings::GridMode;
    using ControlMode = Common::Rom::GameSettings::ControlMode;
    // The normal camera uses the free scheme only in the free grid mode, the other camera modes
    // use the first-person scheme only with FPS-like controls, and the rest falls back to the grid
    // scheme, also when there are no settings.
    if (owner->cameraControlMode == CameraControlMode::NORMAL) {
        if (gs && gs->gridMode == GridMode::FREE) {
            procPlayerForFreeMove(isPoison);
            if (owner->hero) owner->hero->updatePosAngle(yangle, 0);
        } else {
            procPlayerForLegacy(map, yangle, isPoison);
        }
    } else if (gs && gs->controlMode == ControlMode::FPS_LIKE) {
        procPlayerForFirstPerson(isPoison);
    } else {
        procPlayerForLegacy(map, yangle, isPoison);
    }

    // Comes after the hero's move, so that the followers log this frame's position and not the
    // last one.
    updateFollowers();
    endFinishedBattle();
}

bool MapEngine::isViewMode() const {
    return owner && owner->cameraControlMode == CameraControlMode::VIEW;
}

// Needs both the key and the system data's permission; without system data there is no dash.
bool MapEngine::dashing() const {
    const Common::GameData::SystemData* sys = systemOf(owner);
    return held(Key::DASH) && sys && sys->dashAvailable;
}

// Expects owner and its hero to be set; both callers have checked them. Dashing adds 2 to the
// speed from the system data.
void MapEngine::setSpeed() {
    const Common::GameData::SystemData* sys = systemOf(owner);
    const int speed = sys ? sys->moveSpeed : 0;
    owner->hero->ChangeSpeed(dashing() ? speed + 2 : speed);
}

// ---- The grid scheme ----

void MapEngine::procPlayerForLegacy(MapData* map, float yangle, bool isPoison) {
    MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero) return;
    // Puts the hero in the middle of its tile: 3.9 becomes 3.5. The step calculation in legacyWalk
    // starts from there.
    hero->x = static_cast<float>(truncToInt(hero->x)) + 0.5f;
    hero->z = static_cast<float>(truncToInt(hero->z)) + 0.5f;
    // Forgetting the last key here means that a direction still held when control returns counts
    // as a new choice and is taken at once.
    if (owner->playerLocked.isLocked() || owner->isBattle || owner->IsMapChangedFrame) {
        dirKey = Key::NONE;
        lastPlayerX = hero->x;
        lastPlayerZ = hero->z;
        return;
    }
    bool isEncount = false, hitEvent = false;
    checkEncountAndRunNotCollidableEvent(isEncount, hitEvent);
    if (isEncount) return;

    // Rounds the view angle to the nearest quarter: at 90 degrees the cosine is near 0 and the
    // sine is 1, so q is 1. UP then steps towards -X and RIGHT, one quarter back, towards -Z.
    const double r = finiteOr0(yangle) * std::numbers::pi / 180;
    const int q = std::fabs(std::cos(r)) > 0.7071 ? (std::cos(r) > 0 ? 0 : 2) : (std::sin(r) > 0 ? 1 : 3);
    auto take = [&](const QuarterStep& s) {
        // dx and dy are members read again in legacyWalk; dy holds the step along Z.
        dx = static_cast<float>(s.x);
        dy = static_cast<float>(s.z);
    };
    const bool horizontal = dirKey == Key::LEFT || dirKey == Key::RIGHT;
    const bool vertical = dirKey == Key::UP || dirKey == Key::DOWN;

    bool goOn = true;
    bool changeDir = true;
    if (owner->cameraControlMode == CameraControlMode::NORMAL) {
        int index = 0;
        bool chosen = true;
        // A key counts when it has just been pressed, or when it is held and the last choice was
        // on the other axis. Holding RIGHT and UP together therefore alternates between them from
        // frame to frame. If no key is chosen, the previous step and facing stay in force.
        if (pressed(Key::RIGHT) || (held(Key::RIGHT) && !horizontal)) {
            index = q - 1;
            dirKey = Key::RIGHT;
        } else if (pressed(Key::LEFT) || (held(Key::LEFT) && !horizontal)) {
            index = q + 1;
            dirKey = Key::LEFT;
        } else if (pressed(Key::DOWN) || (held(Key::DOWN) && !vertical)) {
            index = q + 2;
            dirKey = Key::DOWN;
        } else if (pressed(Key::UP) || (held(Key::UP) && !vertical)) {
            index = q;
            dirKey = Key::UP;
        } else {
            chosen = false;
        }
        if (chosen) {
            take(quarterStep(index));
            dir = quarterStep(index).facing;
        }
        // With no direction key down the step is cleared, since dx and dy would otherwise carry
        // the last walk on.
        if (!anyDirectionHeld()) {
            dx = dy = 0;
            dir = 0;
            dirKey = Key::NONE;
            goOn = false;
        }
    } else if (owner->cameraControlMode == CameraControlMode::VIEW) {
        changeDir = false;
        const int facing = MapScene::DegreeToCharacterDirection(yangle);
        hero->setDirection(facing, true, false);
        const bool scrolling = owner->isCameraScrollByInput || owner->isCameraScrollByEvent;
        // Left and right sidestep while the dash key is held. Without it they turn the camera by a
        // quarter and clear the step, so the hero turns on the spot.
        auto turnOrStrafe = [&](Key key, int index, int degree) {
            if (held(Key::DASH)) {
                if (dirKey != key) take(quarterStep(index));
            } else {
                hero->setDirection(facing, true, false);
                owner->ScrollCameraY(degree);
                dx = dy = 0;
            }
            dirKey = key;
        };
        // A held key turns again only after the running scroll has ended, so the quarter turns
        // follow one another instead of piling up.
        if (pressed(Key::LEFT) || (held(Key::LEFT) && !scrolling)) {
            turnOrStrafe(Key::LEFT, q + 1, 90);
        } else if (pressed(Key::RIGHT) || (held(Key::RIGHT) && !scrolling)) {
            turnOrStrafe(Key::RIGHT, q - 1, -90);
        } else if (pressed(Key::UP) || (held(Key::UP) && dirKey != Key::UP)) {
            take(quarterStep(q));
            dirKey = Key::UP;
        } else if (pressed(Key::DOWN) || (held(Key::DOWN) && dirKey != Key::DOWN)) {
            take(quarterStep(q + 2));
            dirKey = Key::DOWN;
        }
        if (anyDirectionHeld()) {
            // The facing follows the view and not the step, so that a sidestep or a step back
            // leaves the hero looking ahead.
            dir = quarterStep(q).facing;
        } else {
            dx = dy = 0;
            dirKey = Key::NONE;
            goOn = false;
        }
    }
    legacyWalk(map, goOn, hitEvent, changeDir, isPoison);
}

// Carries out the step left in dx and dy. Someone in the way is dealt with before the walk, and a
// failed walk looks for a collidable character on the target tile. A hit event suppresses the step
// but not the check of the decide key.
void MapEngine::legacyWalk(MapData* map, bool goOn, bool hitEvent, bool changeDir, bool isPoison) {
    MapCharacter* hero = owner->hero;
    const Common::GameData::SystemData* sys = systemOf(owner);
    const int speed = sys ? sys->moveSpeed : 0;
    if (goOn && !hitEvent) {
        const bool run = dashing();
        hero->ChangeSpeed(run ? speed + 2 : speed);
        hero->playMotion(run ? "run" : "walk", 0.2f);
    } else {
        hero->ChangeSpeed(speed);
        // Only a walk or run is ended, and only once the hero has arrived, so another motion that
        // is playing isn't cut off.
        if (!hero->IsMoving() && (hero->currentMotion == "walk" || hero->currentMotion == "run"))
            hero->playMotion("wait", 0.2f);
    }

    const Common::DebugSettings* debug = debugOf(owner);
    const bool ignoreEvent = debug && debug->ignoreEvent;
    const bool ignoreHeight = debug && debug->ignoreTerrainHeight;
    const bool view = isViewMode();
    bool talkOnly = false;
    if ((dx != 0 || dy != 0) && !hitEvent && !hero->IsMoving()) {
        // The step in whole tiles, along the stronger axis only: from x 3.5 with dx -1 it is 2 -
        // 3, so -1. A tie goes to Z.
        const int stepX = std::fabs(dx) > std::fabs(dy) ? truncToInt(hero->x + dx) - truncToInt(hero->x) : 0;
        const int stepZ = std::fabs(dx) > std::fabs(dy) ? 0 : truncToInt(hero->z + dy) - truncToInt(hero->z);
        MapCharacter* blocker = checkCharCollision(hero, stepX, stepZ);
        // A blocker takes the place of the walk: its event is tried and the hero turns towards it.
        // With events ignored for debugging the walk is tried anyway.
        if (blocker && !ignoreEvent) {
            if (runEvent(blocker)) hero->playMotion("wait", 0.2f);
            hero->setDirection(dir, false, false);
            talkOnly = true;
        } else if (hero->Walk(truncToInt(dx), truncToInt(dy), changeDir, map, &eventHeightMap, ignoreHeight,
                              false)) {
            // The damage comes before the look at the ground, so a member poisoned by the new tile
            // loses nothing until the next step.
            applyPoisonStep(isPoison);
            checkPoisonTerrain(map);
        } else {
            MapCharacter* other = getOtherChacaterFromMap(hero, truncToInt(dx), truncToInt(dy), true);
            if (other && other->collidable) {
                if (runEvent(other)) hero->playMotion("wait", 0.2f);
                hero->setDirection(dir, false, false);
                talkOnly = true;
            }
        }
    }
    // In the first-person view the hero walks without turning and then faces the view again;
    // with no direction key the facing of the camera set above stays.
    if (!talkOnly && view && goOn) hero->setDirection(dir, false, false);
    // Checked last and outside the walking branch, so talking also works while the hero stands
    // still.
    if (pressed(Key::DECIDE) && checkAndRunTalkableScript()) hero->playMotion("wait", 0.2f);
}

// ---- The free and first-person schemes ----

void MapEngine::procPlayerForFreeMove(bool isPoison) {
    MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero) return;
    const double a = static_cast<double>(finiteOr0(owner->yangle)) / 180 * std::numbers::pi;
    if (owner->playerLocked.isLocked() || owner->isBattle || owner->IsMapChangedFrame) return;
    bool isEncount = false, hitEvent = false;
    checkEncountAndRunNotCollidableEvent(isEncount, hitEvent);
    if (isEncount) return;

    float px = finiteOr0(Input::GetAxis("PAD_X")), py = finiteOr0(Input::GetAxis("PAD_Y"));
    bool moving = true;
    // The dead zone is compared with the squared length. Inside it the keys decide instead of the
    // pad, and opposite keys cancel out.
    if (px * px + py * py < DEAD_ZONE) {
        py = (held(Key::UP) ? 1.0f : 0.0f) - (held(Key::DOWN) ? 1.0f : 0.0f);
        px = (held(Key::RIGHT) ? 1.0f : 0.0f) - (held(Key::LEFT) ? 1.0f : 0.0f);
        moving = px != 0 || py != 0;
    }
    float moveX = 0, moveZ = 0;
    if (moving) {
        // Dividing by the length gives every direction the same speed: UP and RIGHT together
        // become about 0.71 each, and a half-tilted pad moves as fast as a full one. len can't be
        // 0, as moving is true only for a pad outside the dead zone or a key.
        const double len = std::sqrt(static_cast<double>(px) * px + static_cast<double>(py) * py);
        const double nx = px / len, ny = py / len;
        const double k = GameMain::getRelativeParam60FPS(), s = hero->mMoveStep;
        // Turns the input by the view angle. At 0 degrees UP gives a move along -Z and RIGHT one
        // along +X; at 90 degrees UP leads along -X.
        moveX = static_cast<float>(s * nx * std::cos(a) * k - k * s * ny * std::sin(a));
        moveZ = static_cast<float>(-k * s * nx * std::sin(a) - k * s * ny * std::cos(a));
    }
    setSpeed();
    moveX = dropTiny(moveX);
    moveZ = dropTiny(moveZ);
    if ((moveX == 0 && moveZ == 0) || hitEvent || hero->IsMoving()) {
        hero->playMotion("wait", 0.2f);
    } else {
        hero->playMotion(dashing() ? "run" : "walk", 0.2f);
        // With X given first, the angle is measured from +Z towards +X: a move along +Z gives 0.
        hero->setDirectionFromRadian(static_cast<float>(std::atan2(moveX, moveZ)), false, false);
        walkFree(moveX, moveZ, isPoison);
    }
    if (pressed(Key::DECIDE) && checkAndRunTalkableScript()) hero->playMotion("wait", 0.2f);
}

void MapEngine::procPlayerForFirstPerson(bool isPoison) {
    MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!hero) return;
    const bool inactive = !Brisal::Entry::isWindowActive();
    const bool menuOpen = MenuController::state != MenuController::State::HIDE;
    const GameMain* game = owner->owner;
    // These states leave the hero's facing alone. The cursor is only ever switched on here, and a
    // battle or a fixed camera by itself doesn't do that. Otherwise an unlocked hero turns to
    // where the camera looks.
    if (inactive || owner->mapFixCamera || (game && game->isDebugWindowFocused()) || owner->isBattle ||
        menuOpen) {
        if (inactive || (game && game->isDebugWindowVisible()) || menuOpen) setCursorVisibility(true);
    } else if (!owner->playerLocked.isLocked()) {
        hero->setDirection(MapScene::DegreeToCharacterDirection(owner->yangle), true, false);
    }
    const double a = static_cast<double>(finiteOr0(owner->yangle)) / 180 * std::numbers::pi;
    if (owner->playerLocked.isLocked() || owner->isBattle || owner->IsMapChangedFrame) return;
    bool isEncount = false, hitEvent = false;
    checkEncountAndRunNotCollidableEvent(isEncount, hitEvent);
    if (isEncount) return;

    const double s = hero->mMoveStep, k = GameMain::getRelativeParam60FPS(), b = a + std::numbers::pi / 2;
    double mx = 0, mz = 0;
    int n = 0;
    // A sign of -1 moves forward along the view angle a, or left along b, which is a quarter turn
    // further. At 0 degrees UP adds to -Z and LEFT to -X.
    auto add = [&](double angle, double sign) {
        mx += sign * std::sin(angle) * s * k;
        mz += sign * std::cos(angle) * s * k;
        ++n;
    };
    if (held(Key::UP) && !held(Key::DOWN)) add(a, -1);
    if (held(Key::DOWN) && !held(Key::UP)) add(a, 1);
    if (held(Key::LEFT) && !held(Key::RIGHT)) add(b, -1);
    if (held(Key::RIGHT) && !held(Key::LEFT)) add(b, 1);
    // n is 1 or 2 here, because opposite keys cancel and aren't counted. Two directions at right
    // angles add up to a length of √2 steps, which the division brings back to one. With no key
    // there is nothing to scale, and the test avoids dividing by 0.
    if (n > 0) {
        mx /= std::sqrt(n);
        mz /= std::sqrt(n);
    }
    setSpeed();
    const float moveX = dropTiny(static_cast<float>(mx)), moveZ = dropTiny(static_cast<float>(mz));
    if ((moveX == 0 && moveZ == 0) || hitEvent || hero->IsMoving()) {
        hero->playMotion("wait", 0.2f);
    } else {
        hero->playMotion("walk", 0.2f);
        walkFree(moveX, moveZ, isPoison);
    }
    if (pressed(Key::DECIDE) && checkAndRunTalkableScript()) hero->playMotion("wait", 0.2f);
}

// Shared by the free and first-person schemes. Collision and poison go by tiles although the hero
// moves in fractions, so it first works out whether this move enters another tile. Expects owner
// and hero to be set.
void MapEngine::walkFree(float moveX, float moveZ, bool isPoison) {
    MapCharacter* hero = owner->hero;
    MapData* map = owner->mapDrawer.get();
    const Common::DebugSettings* debug = debugOf(owner);
    // From x 3.95 a moveX of 0.1 ends in tile 4, so stepX is 1; from 3.5 it stays in tile 3 and
    // stepX is 0.
    int stepX = truncToInt(moveX + hero->x) - truncToInt(hero->x);
    int stepZ = truncToInt(moveZ + hero->z) - truncToInt(hero->z);
    // When both tile borders are crossed at once only the stronger axis counts, with a tie going
    // to Z, so a single neighbouring tile is checked.
    if (stepX != 0 && stepZ != 0) {
        if (std::fabs(moveX) > std::fabs(moveZ))
            stepZ = 0;
        else
            stepX = 0;
    }
    dx = static_cast<float>(stepX);
    dy = static_cast<float>(stepZ);
    if (stepX != 0 || stepZ != 0) {
        MapCharacter* blocker = checkCharCollision(hero, stepX, stepZ);
        // The hero doesn't enter a tile with a blocker, whether or not the blocker's event starts.
        if (blocker && !(debug && debug->ignoreEvent)) {
            if (runEvent(blocker)) hero->playMotion("wait", 0.2f);
            return;
        }
    }
    const BrisalMath::Vector2 moved = hero->Walk(moveX, moveZ, false, map, &eventHeightMap,
                                                 debug && debug->ignoreTerrainHeight, true, this);
    // moved holds the distance really covered, with y standing for Z. Asking for a crossed tile
    // border as well makes poison act once per tile and not in every frame.
    if ((moved.x != 0 || moved.y != 0) && (stepX != 0 || stepZ != 0)) {
        updateEventHeightMap();
        applyPoisonStep(isPoison);
        checkPoisonTerrain(map);
    }
    // Records the blocked direction in dx and dy, then tries the event of a collidable character
    // on that side.
    auto touchBlocking = [&](int bx, int bz) {
        dx = static_cast<float>(bx);
        dy = static_cast<float>(bz);
        MapCharacter* other = getOtherChacaterFromMap(hero, bx, bz, true);
        if (other && other->collidable && runEvent(other)) hero->playMotion("wait", 0.2f);
    };
    // An axis that was asked to move but didn't is blocked. Each axis is tested by itself, so a
    // hero sliding along an obstacle still touches it, and one stuck in a corner can touch both
    // sides.
    if (moved.x == 0 && moveX != 0) touchBlocking(moveX > 0 ? 1 : -1, 0);
    if (moved.y == 0 && moveZ != 0) touchBlocking(0, moveZ > 0 ? 1 : -1);
}

// ---- Poison ----

bool MapEngine::isPartyPoisoned() const {
    const Common::GameData::Party* party = partyOf(owner);
    if (!party) return false;
    for (const auto& member : party->members)
        if (member && hasAilment(*member, Hero::StatusAilments::POISON)) return true;
    return false;
}

// isPoison is the answer taken at the start of the frame and saves going through the party when
// nobody was poisoned then.
void MapEngine::applyPoisonStep(bool isPoison) {
    Common::GameData::Party* party = partyOf(owner);
    if (!isPoison || !party) return;
    for (const auto& member : party->members) {
        if (!member || !hasAilment(*member, Hero::StatusAilments::POISON)) continue;
        // A member knocked out stays as it is: poison neither hurts nor revives it.
        if (hasAilment(*member, Hero::StatusAilments::DOWN)) continue;
        // Poison can't knock anyone out: at 1 hit point the loss gives 0, which is put back to 1.
        member->hitpoint -= 1;
        if (member->hitpoint <= 0) member->hitpoint = 1;
    }
}

void MapEngine::checkPoisonTerrain(MapData* map) {
    Common::GameData::Party* party = partyOf(owner);
    const MapCharacter* hero = owner ? owner->hero : nullptr;
    if (!party || !map || !hero || !owner->map) return;
    const Common::Resource::MapChip* chip =
        map->getTerrainInfo(owner->map->getTerrainAttrib(truncToInt(hero->x), truncToInt(hero->z)));
    // Only a chip marked as poisonous goes on. The flag is then added with an or, so a member's
    // other ailments stay and a second dose changes nothing.
    if (!chip || !chip->poison) return;
    for (const auto& member : party->members)
        if (member && member->statusAilments != Hero::StatusAilments::DOWN)
            member->statusAilments = member->statusAilments | Hero::StatusAilments::POISON;
}

// The effect is placed at the hero's head on the screen. It isn't drawn in the first-person view
// or while the player is locked, though UpdatePlayer keeps its animation running.
void MapEngine::draw() {
    if (!poisonEffect || !owner || !owner->hero || owner->playerLocked.isLocked() || isViewMode()) return;
    int x = 0, y = 0;
    owner->GetCharacterScreenPos(owner->hero, x, y, MapScene::EffectPosType::Head);
    poisonEffect->draw(x, y, true);
}

// ---- The hero and the cursor ----

void MapEngine::CreateHeroChr(float x, float y, MapData* mapdata, float height) {
    if (!owner) return;
    // Has to come before the new hero is allocated. Characters are recognised by address, and a
    // new one could land where a dropped follower's was, so the stale pointer would pass for the
    // hero.
    forgetDroppedFollowerCharacters();
    const Common::GameData::Party* party = partyOf(owner);
    const Common::Catalog* catalog = owner->owner ? owner->owner->catalog : nullptr;
    // An empty party keeps an existing hero as it is; without a hero one is made even then, so the
    // lines below can rely on it.
    if ((party && !party->members.empty()) || !owner->hero) {
        auto chr = std::make_unique<MapCharacter>();
        chr->collidable = true;
        chr->setPosition(finiteOr0(x), finiteOr0(y));
        Common::Resource::Character* image =
            party && !party->members.empty() && catalog
                ? catalog->getItemFromGuid<Common::Resource::Character>(party->getMemberGraphic(0))
                : nullptr;
        chr->ChangeGraphic(image, mapdata);
        if (image)
            chr->playMotion("wait", 0.2f);
        else if (mapdata)
            // Without a graphic the character still stands on the ground.
            chr->y = chr->getAdjustedYPosition(mapdata);
        // The list takes ownership, so the plain pointer has to be read before the move empties
        // chr.
        owner->hero = chr.get();
        owner->mapCharList.push_back(std::move(chr));
    }
    owner->hero->mapHeroSymbol = true;
    // A positive height overrides the one set above; 0 or less leaves it.
    if (height > 0) owner->hero->y = height;
    // The followers start on whole coordinates, with fractions cut off: 3.5 becomes 3.
    createFollowers(truncToInt(x), truncToInt(y));
}

void MapEngine::setCursorVisibility(bool flag) {
    // Full screen overrides the request before the comparison, so asking for the cursor there
    // hides one that is still showing.
    if (Brisal::Entry::isFullScreenMode()) flag = false;
    // The device is called only when the state changes, which lets procPlayerForFirstPerson ask
    // for the cursor in each frame.
    if (flag == cursorVisible) return;
    cursorVisible = flag;
    if (Platform::GraphicsDevice* device = Platform::GraphicsDevice::current()) device->setMouseCursor(flag);
}

} // namespace Morva::Engine
