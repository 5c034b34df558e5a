/*
 * Runs the player's controls in a small simulated world and compares the result with expected
 * cells, step lengths, motions, facings and poison damage. Every test builds its own WalkWorld,
 * whose hero starts on cell (6, 6), and changes the camera, settings or party before the part it
 * checks. Calling frames(n, keys) runs n frames with those keys held, and calling it without keys
 * lets them go. State carries over between calls on one world, so an idle stretch is what lets a
 * grid step finish before the cell is read.
 */
#include "field/WalkWorld.h"

#include "battle/BattleSequenceManager.h"
#include "data/GameSettings.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/SystemData.h"
#include "data/rom/Effect.h"
#include "field/EffectDrawer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Morva::Test {
namespace {

using Engine::Input;
using Engine::MapCharacter;
using Ailments = Common::GameData::Hero::StatusAilments;
using Mode = Common::Rom::Map::CameraControlMode;
using Key = Input::KeyStates;

// The hero's cell.
std::pair<int, int> cellOf(const MapCharacter& chr) {
    // The cast drops the fraction, so a hero at x = 6.5 still counts as on cell 6. Tests that need
    // a finished step must therefore let it end first.
    return {static_cast<int>(chr.x), static_cast<int>(chr.z)};
}

TEST(PlayerControl, GridKeysWalkTheCameraQuartersWay) {
    const struct {
        float yaw;
        const char* key;
        int dx, dz;
    } cases[] = {{0, "Up", 0, -1},  {0, "Left", -1, 0}, {0, "Right", 1, 0},  {0, "Down", 0, 1},
                 {90, "Up", -1, 0}, {180, "Up", 0, 1},  {270, "Left", 0, -1}};
    // Yaw turns the key's direction by quarters: Up leads to -Z at 0, -X at 90 and +Z at 180. Left
    // runs one quarter ahead of Up, so at 270 it gives what Up gives at 360, which is -Z.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "yaw " << c.yaw << " " << c.key);
        WalkWorld w;
        w.scene->yangle = c.yaw;
        w.frames(1, {c.key});
        // The engine's dy is the step along the map's z axis, not a change of height.
        EXPECT_EQ(w.engine().dx, c.dx);
        EXPECT_EQ(w.engine().dy, c.dz);
        w.frames(40);
        EXPECT_EQ(cellOf(w.hero()), std::make_pair(6 + c.dx, 6 + c.dz))
            << "one cell, finished after the key is let go";
        EXPECT_EQ(w.engine().dirKey, Key::NONE);
        EXPECT_EQ(w.hero().currentMotion, "wait");
    }
}

// A held key counts again whenever the current key is on the other axis; on one axis the key
// pressed last stays chosen.
TEST(PlayerControl, KeysOfTwoAxesAlternateAndTheLastOfOneAxisWins) {
    {
        WalkWorld w;
        std::vector<Key> chosen;
        for (int i = 0; i < 4; ++i) {
            // Both keys stay down through all four calls, so the alternation comes from the
            // engine's choice and not from new presses.
            w.frames(1, {"Right", "Up"});
            chosen.push_back(w.engine().dirKey);
        }
        EXPECT_EQ(chosen, (std::vector<Key>{Key::RIGHT, Key::UP, Key::RIGHT, Key::UP}));
    }
    WalkWorld v;
    // Left goes down alone first, which makes Right the later press. Three further frames with
    // both held show that the choice does not swing back as it does across two axes.
    v.frames(1, {"Left"});
    v.frames(3, {"Left", "Right"});
    EXPECT_EQ(v.engine().dirKey, Key::RIGHT);
    EXPECT_EQ(v.engine().dx, 1);
}

TEST(PlayerControl, FirstPersonGridTurnsTheViewWithLeftAndStrafesWithDash) {
    WalkWorld w;
    w.scene->changeCameraMode(Mode::VIEW);
    // The turn's target is counted from the hero's facing, so facing up (0 degrees) makes the
    // first Left aim at 90.
    w.hero().setDirection(MapCharacter::DIR_UP, true, true);
    w.scene->yangle = 0;
    w.frames(1, {"Left"});
    EXPECT_TRUE(w.scene->isCameraScrollByInput);
    EXPECT_EQ(w.scene->scrollAngleY, 90);
    // The turn takes 30 frames; the held key turns again only once it is over.
    w.frames(29, {"Left"});
    // One frame above and 29 here make 30, and 30 times 3 degrees is the full quarter. The next
    // held frame then aims at 90 + 90 = 180.
    EXPECT_EQ(w.scene->yangle, 90);
    EXPECT_EQ(cellOf(w.hero()), std::make_pair(6, 6)) << "turning does not walk";
    w.frames(1, {"Left"});
    EXPECT_EQ(w.scene->scrollAngleY, 180);

    WalkWorld s;
    s.scene->changeCameraMode(Mode::VIEW);
    s.hero().setDirection(MapCharacter::DIR_UP, true, true);
    s.scene->yangle = 0;
    s.frames(20, {"Left", "Left Shift"});
    // The idle frames let the last cell finish, so the facing is read from a hero at rest.
    s.frames(30);
    EXPECT_FALSE(s.scene->IsCameraScroll());
    EXPECT_LT(cellOf(s.hero()).first, 6) << "DASH with LEFT strafes to -X";
    EXPECT_EQ(s.hero().getDirection(), MapCharacter::DIR_UP) << "facing the view all along";

    WalkWorld b;
    b.scene->changeCameraMode(Mode::VIEW);
    b.hero().setDirection(MapCharacter::DIR_UP, true, true);
    b.scene->yangle = 0;
    b.frames(10, {"Down"});
    b.frames(30);
    // Down adds one to z, from 6 to 7, while the facing stays up: in this view the walking
    // direction and the facing are separate.
    EXPECT_EQ(cellOf(b.hero()), std::make_pair(6, 7)) << "backwards";
    EXPECT_EQ(b.hero().getDirection(), MapCharacter::DIR_UP) << "without turning";
}

TEST(PlayerControl, FirstPersonKeysMoveAlongAndAcrossTheViewOnTheUnitCircle) {
    const struct {
        std::initializer_list<std::string> keys;
        // A diagonal has 0.7071 on both axes, and 0.5 + 0.5 = 1, so it is no faster than a
        // straight step. Opposite keys cancel to zero.
        double along, across; // of the step, towards -Z and towards -X at yaw 0
    } cases[] = {{{"Up"}, 1, 0},
                 {{"Up", "Left"}, M_SQRT1_2, M_SQRT1_2},
                 {{"Up", "Down"}, 0, 0},
                 {{"Down", "Right"}, -M_SQRT1_2, -M_SQRT1_2}};
    for (const auto& c : cases) {
        WalkWorld w;
        w.settings->controlMode = Common::Rom::GameSettings::ControlMode::FPS_LIKE;
        w.scene->changeCameraMode(Mode::VIEW);
        w.scene->yangle = 0;
        // The start is stored before the frame, and the differences below are start minus end, so
        // a move towards -Z or -X comes out positive. Down with Right gives about -0.7071 of a
        // step on both.
        const float step = w.hero().mMoveStep, x0 = w.hero().x, z0 = w.hero().z;
        w.frames(1, c.keys);
        EXPECT_NEAR(z0 - w.hero().z, c.along * step, 1e-4);
        EXPECT_NEAR(x0 - w.hero().x, c.across * step, 1e-4);
        EXPECT_EQ(w.hero().getDirection(), MapCharacter::DIR_UP) << "the hero faces the view";
        // With Up and Down cancelling there is no step, so no walking motion is expected for that
        // row.
        if (c.along != 0 || c.across != 0) {
            EXPECT_EQ(w.hero().currentMotion, "walk");
        }
    }
}

TEST(PlayerControl, DashNeedsTheKeyAndThePermissionAndRaisesTheSpeedByTwoLevels) {
    const struct {
        bool dashKey, allowed;
        int levels;
    } cases[] = {{true, true, 2}, {true, false, 0}, {false, true, 0}};
    for (const auto& c : cases) {
        WalkWorld w;
        w.game.data->system->dashAvailable = c.allowed;
        // The system's moveSpeed is a level, not a distance. The dash adds two to the level before
        // speedOfLevel turns it into a step, so it does not multiply the step itself.
        const int speed = w.game.data->system->moveSpeed;
        if (c.dashKey)
            w.frames(1, {"Up", "Left Shift"});
        else
            w.frames(1, {"Up"});
        EXPECT_EQ(w.hero().mMoveStep, MapCharacter::speedOfLevel(speed + c.levels));
        EXPECT_EQ(w.hero().currentMotion, c.levels ? "run" : "walk");
    }
}

// Walks the hero along z = 6 with the grid keys, one tap a cell, until it stands on (x, 6).
void walkEastTo(WalkWorld& w, int x) {
    // Steps either way despite the name: Right while the hero is short of x, Left once it is past.
    // The bounds of 12 cells and 60 frames a cell end the loops even if the hero is blocked, so
    // callers can't assume arrival without checking.
    for (int cells = 0; cells < 12 && static_cast<int>(w.hero().x) != x; ++cells) {
        w.frames(1, {static_cast<int>(w.hero().x) < x ? "Right" : "Left"});
        for (int i = 0; i < 60 && w.hero().IsMoving(); ++i)
            w.frames(1);
    }
    w.frames(1);
}

// Poison never kills on the map, and a member knocked out stays as it was.
TEST(PlayerControl, APoisonCellPoisonsAllButTheDownedAndEachStepCostsOneHitPoint) {
    WalkWorld w;
    auto& members = w.party().members;
    // The three members cover the cases: a healthy one, one whose status is exactly DOWN, and one
    // with DOWN and SLEEP together. The exemption compares the whole status, so the extra SLEEP
    // bit is enough for the third to be poisoned.
    members[0]->hitpoint = 5;
    members[1]->statusAilments = Ailments::DOWN;
    members[1]->hitpoint = 0;
    members[2]->statusAilments = Ailments::DOWN | Ailments::SLEEP;
    members[2]->hitpoint = 0;

    walkEastTo(w, WalkWorld::POISON_X);
    EXPECT_EQ(members[0]->statusAilments, Ailments::POISON);
    EXPECT_EQ(members[1]->statusAilments, Ailments::DOWN) << "exactly DOWN stays unpoisoned";
    EXPECT_EQ(members[2]->statusAilments, Ailments::DOWN | Ailments::SLEEP | Ailments::POISON);
    EXPECT_EQ(members[0]->hitpoint, 5) << "the step onto the cell came before the poison";
    ASSERT_NE(w.engine().poisonEffect, nullptr);

    // Two cells further means two steps, so 5 hit points become 3.
    walkEastTo(w, WalkWorld::POISON_X + 2);
    EXPECT_EQ(members[0]->hitpoint, 3);
    EXPECT_EQ(members[2]->hitpoint, 0) << "a downed member is not brought back by poison";
    members[0]->hitpoint = 1;
    // One step back towards the poison cell, stopping short of it. At 1 hit point the step costs
    // nothing, which is the floor for a member still standing.
    walkEastTo(w, WalkWorld::POISON_X + 1);
    EXPECT_EQ(members[0]->hitpoint, 1);

    for (auto& m : members)
        m->statusAilments = Ailments::NONE;
    w.frames(1);
    EXPECT_EQ(w.engine().poisonEffect, nullptr) << "the effect goes once nobody is poisoned";
}

// The "Poison" effect loops: it starts again once it has ended, and stands still in a battle.
TEST(PlayerControl, ThePoisonEffectLoopsWhileThePartyIsPoisoned) {
    WalkWorld w;
    auto effect = std::make_unique<Common::Rom::Effect>();
    effect->name = "Poison";
    effect->nodeNum = 1;
    // Two keys at 0 and 4 give the effect a short timeline, so the 20 frames run below cover
    // several passes.
    for (int timing : {0, 4}) {
        Common::Rom::Effect::Frame key;
        key.timing = timing;
        effect->timeline.push_back(key);
    }
    // The effect has to be in the catalog before the first poisoned frame, because the drawer
    // created in that frame needs it for its rom.
    w.catalog.addItem(std::move(effect), Common::Catalog::ALWAYS);
    w.party().members[0]->statusAilments = Ailments::POISON;
    w.frames(1);
    // The raw pointer is kept to show later that the same drawer was started again and not
    // replaced by a new one.
    Engine::EffectDrawer* drawer = w.engine().poisonEffect.get();
    ASSERT_NE(drawer, nullptr);
    ASSERT_NE(drawer->rom, nullptr);
    float highest = 0;
    for (int i = 0; i < 20; ++i) {
        w.frames(1);
        highest = std::max(highest, drawer->nowFrame);
        EXPECT_FALSE(drawer->isEndPlaying && drawer->nowFrame > 8);
    }
    EXPECT_GT(highest, 3);
    EXPECT_LT(highest, 8) << "it started over";
    EXPECT_EQ(w.engine().poisonEffect.get(), drawer);

    // A running battle: no outcome yet.
    w.scene->isBattle = true;
    w.scene->battleSequenceManager->BattleResult = Engine::BattleSequenceManager::BattleResultState::NonFinish;
    const float frozen = drawer->nowFrame;
    w.frames(3);
    EXPECT_EQ(drawer->nowFrame, frozen);
}

TEST(PlayerControl, ALockedPlayerStandsAndForgetsTheKey) {
    WalkWorld w;
    w.frames(1, {"Up"});
    // The step begun by the single Up frame finishes here. Locking earlier would leave a moving
    // hero, and the cell stored next would not be its resting place.
    w.frames(20);
    const auto cell = cellOf(w.hero());
    w.scene->playerLocked.lock();
    w.frames(30, {"Up"});
    EXPECT_EQ(cellOf(w.hero()), cell);
    EXPECT_EQ(w.engine().dirKey, Key::NONE);
    // The remembered position has to agree with where the hero stands, even though the walking
    // input is refused.
    EXPECT_EQ(w.engine().lastPlayerZ, w.hero().z);
}

TEST(PlayerControl, TheFreeSchemeTakesThePadBeyondItsDeadZoneAndNormalisesKeys) {
    WalkWorld w;
    w.settings->gridMode = Common::Rom::GameSettings::GridMode::FREE;
    w.scene->yangle = 0;
    const float step = w.hero().mMoveStep;
    float x0 = w.hero().x, z0 = w.hero().z;
    w.frames(1, {"Up", "Right"});
    EXPECT_NEAR(w.hero().x - x0, step * M_SQRT1_2, 1e-4);
    EXPECT_NEAR(z0 - w.hero().z, step * M_SQRT1_2, 1e-4) << "up walks away from the camera, towards -Z";
    // A frame without keys comes first, so the movement measured next is due to the stick alone.
    w.frames(1);

    // 0.49 long (0.24 squared) is below the dead zone; 0.5 moves.
    for (auto [value, moves] : {std::pair{0.49f, false}, std::pair{0.5f, true}}) {
        WalkWorld::padAxis("leftx", value);
        x0 = w.hero().x;
        w.frames(1);
        EXPECT_EQ(w.hero().x != x0, moves) << value;
    }
    // A NaN makes every ordered comparison false, so a check written as "shorter than the dead
    // zone" would let it through and spoil the hero's position.
    WalkWorld::padAxis("leftx", std::numeric_limits<float>::quiet_NaN());
    x0 = w.hero().x;
    w.frames(1);
    EXPECT_EQ(w.hero().x, x0) << "an axis that is not a number is no push";
    // The axis is set by a static call and is not part of this world, so it is returned to the
    // centre for whatever runs next.
    WalkWorld::padAxis("leftx", 0);
}

TEST(PlayerControl, TheHeroIsMadeWithTheLeadersSheetAndAnEmptyPartyKeepsItsHero) {
    WalkWorld w;
    EXPECT_EQ(w.hero().getGraphic(), w.sheets[0]);
    EXPECT_TRUE(w.hero().collidable);
    EXPECT_TRUE(w.hero().mapHeroSymbol);
    w.engine().CreateHeroChr(2, 3, w.scene->mapDrawer.get(), 4.5f);
    EXPECT_EQ(cellOf(w.hero()), std::make_pair(2, 3));
    EXPECT_EQ(w.hero().y, 4.5f);

    // Taken after the call above, so it points to the hero that call left in the scene. With no
    // leader to take a sheet from, the next call must leave that pointer in place.
    MapCharacter* kept = w.scene->hero;
    w.party().members.clear();
    w.engine().CreateHeroChr(5, 5, w.scene->mapDrawer.get(), 0);
    EXPECT_EQ(w.scene->hero, kept);
}

} // namespace
} // namespace Morva::Test
