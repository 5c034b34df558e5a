// The movement, character and camera commands on the fake field: turning (spins and the camera
// turn), walking (touch, retries, aborts, the "wait" between walks), bounded steps, placing,
// the flags the simple commands set, the followers and the locks.
#include "script/FakeScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using F = FuncType;
using CameraMode = Engine::FieldSeam::CameraMode;

// Each test gets a fresh field holding the hero and one event character on cell (5, 5). Runners
// added by run() stay in the field, and so do its logs, so a test that calls run() twice clears
// what it wants to count anew.
class Move : public testing::Test {
protected:
    // Runs the lines for the event character chr (the hero when null) until the runner stops or
    // for at most `passes` passes; the number of passes it took.
    int run(const std::vector<Line>& lines, Engine::MapCharacter* chr = nullptr, int passes = 50) {
        // The runner is driven directly through Update() and not through the field's frame, so
        // only this script advances between two counts.
        ScriptRunner& r = field.add(Trigger::NONE, lines, chr);
        r.Run();
        int n = 0;
        // The limit is checked before the state, so a script that ends on its first pass gives 1,
        // and one that never ends gives exactly `passes`.
        while (n < passes && r.state == State::Running) {
            r.Update();
            ++n;
        }
        return n;
    }
    FakeScriptContext::Character& hero() { return FakeScriptContext::of(field.heroChr); }

    FakeScriptContext field;
    // Has to stay below field: members are initialised in the order of their declaration, and this
    // initialiser already calls into field.
    Engine::MapCharacter* npc = field.addCharacter(FakeScriptContext::at(5.5f, 5.5f));
    FakeScriptContext::Character& npcState() { return FakeScriptContext::of(npc); }
};

TEST_F(Move, TheSimpleCommandsSetTheirFlags) {
    struct Case {
        Line line;
        std::function<bool(FakeScriptContext&, FakeScriptContext::Character&)> holds;
    };
    const Common::Guid none;
    // A missing attribute counts as set: SW_CAMLOCK without any sets both flags, and with {0} it
    // clears camLock but still sets camModeLock. Nonzero is not read alike everywhere: 2 locks the
    // player, yet EVHIDE with 2 leaves the character shown. SW_DASH is inverted, 1 taking the dash
    // away.
    const std::vector<Case> cases = {
        {{F::SW_PLLOCK, 0, {}}, [](auto& f, auto&) { return f.playerLocked.isLockedByEvent(); }},
        {{F::SW_PLLOCK, 0, {2}}, [](auto& f, auto&) { return f.playerLocked.isLockedByEvent(); }},
        {{F::SW_CAMLOCK, 0, {}}, [](auto& f, auto&) { return f.camLock && f.camModeLock; }},
        {{F::SW_CAMLOCK, 0, {0}}, [](auto& f, auto&) { return !f.camLock && f.camModeLock; }},
        {{F::SW_CAMLOCK, 0, {1, 0}}, [](auto& f, auto&) { return f.camLock && !f.camModeLock; }},
        {{F::SW_DASH, 0, {1}}, [](auto& f, auto&) { return !f.systemData().dashAvailable; }},
        {{F::PRIORITY, 0, {1}}, [](auto&, auto& c) { return !c.collidable; }},
        // Any other count of attributes leaves it alone.
        {{F::PRIORITY, 0, {1, 1}}, [](auto&, auto& c) { return c.collidable; }},
        {{F::EVHIDE, 0, {1}}, [](auto&, auto& c) { return c.hiddenByEvent; }},
        {{F::EVHIDE, 0, {2}}, [](auto&, auto& c) { return !c.hiddenByEvent; }},
        {{F::WALKSPEED, 0, {4}}, [](auto&, auto& c) { return c.speed == 4; }},
        {{F::WALKSPEED, 0, {4, 0}}, [](auto&, auto& c) { return c.speed == -1; }},
        {{F::PLWALKSPEED, 0, {3}},
         [](auto& f, auto&) { return f.systemData().moveSpeed == 3 && f.of(f.heroChr).speed == 3; }},
        {{F::PLPRIORITY, 0, {1}}, [](auto& f, auto&) { return !f.of(f.heroChr).collidable; }},
        {{F::PLHIDE, 0, {1}}, [](auto& f, auto&) { return f.of(f.heroChr).hiddenByEvent; }},
    };
    for (const Case& c : cases) {
        // Each case has a field of its own, because several of them set the same flag to opposite
        // values and the result must not depend on their order.
        FakeScriptContext f;
        Engine::MapCharacter* chr = f.addCharacter(FakeScriptContext::at(1.5f, 1.5f));
        ScriptRunner& r = f.add(Trigger::NONE, {c.line}, chr);
        r.Run();
        r.Update();
        // The attribute count is in the message because the same command occurs with several
        // attribute lists.
        EXPECT_TRUE(c.holds(f, FakeScriptContext::of(chr)))
            << Script::Command::funcTypeName(c.line.type) << " with " << c.line.attrs.size() << " attributes";
    }
}

// The event lock and the counted locks share one number: the event adds PLAYER_LOCK_BY_EVENT on
// top of the count. Clearing must take off just that part, so a count of 1 goes to
// PLAYER_LOCK_BY_EVENT + 1 and back to 1, whether _UNLOCK or a zero flag does it.
TEST_F(Move, UnlockAndAZeroFlagClearTheEventLockButNotTheRunnersCount) {
    field.playerLocked.lock();
    run({{F::SW_PLLOCK, 0, {}}});
    EXPECT_EQ(field.playerLocked.value(), Engine::PlayerControlLock::PLAYER_LOCK_BY_EVENT + 1);
    run({{F::_UNLOCK, 0, {}}});
    EXPECT_EQ(field.playerLocked.value(), 1);
    run({{F::SW_PLLOCK, 0, {}}, {F::SW_PLLOCK, 0, {0}}});
    EXPECT_EQ(field.playerLocked.value(), 1);
}

TEST_F(Move, FollowerOrderReadsKindAndValuePairsAsFarAsTheCommandGoes) {
    const Common::Guid hero = Common::Guid::NewGuid();
    // Three entries: an index, a GUID, and a kind of its own that takes no value.
    run({{F::WALK_IN_ROWS_ORDER, 0, {4, 0, 2, 1, hero, 7, 0, 1}}});
    // The 4 covers the pairs (0, 2) and (1, hero), the lone 7 and the pair (0, 1). The 7 makes no
    // call and uses up one attribute only; if it swallowed the 0 after it, "index 1" would be
    // missing here.
    EXPECT_EQ(field.followerCalls, (std::vector<std::string>{"start", "index 2", "guid", "index 1", "end"}));
    field.followerCalls.clear();
    // More entries announced than there are attributes; a kind without its value.
    run({{F::WALK_IN_ROWS_ORDER, 0, {9, 0}}, {F::WALK_IN_ROWS, 0, {0}}, {F::WALK_IN_ROWS, 0, {1}}});
    // The announced 9 does not carry the reading past the end: the kind 0 without a value adds no
    // entry, while "start" and "end" still enclose the empty list. In the visibility calls only
    // the first digit follows the attribute.
    EXPECT_EQ(field.followerCalls, (std::vector<std::string>{"start", "end", "setFollowersVisible 010",
                                                             "setFollowersVisible 110"}));
}

TEST_F(Move, MovePlacesTheNamedEventOrThisOneAndTurnsItOnlyForADirection) {
    const Common::Guid other = Common::Guid::NewGuid();
    Engine::MapCharacter* named = field.addCharacter(FakeScriptContext::event(other));
    // The runner belongs to npc, but the GUID in the third attribute decides who is moved. Cells
    // become their centres, 3 giving 3.5 and 4 giving 4.5. The last attribute is a direction plus
    // one, so 0 asks for no turn and the 1 in the next call means direction 0.
    run({{F::MOVE, 0, {3, 4, other, 0}}}, npc);
    EXPECT_FLOAT_EQ(FakeScriptContext::of(named).x, 3.5f);
    EXPECT_FLOAT_EQ(FakeScriptContext::of(named).z, 4.5f);
    EXPECT_EQ(FakeScriptContext::of(named).dir, 1);
    // An event that is not on the map: this event moves, and faces direction 0.
    run({{F::MOVE, 0, {7, 8, Common::Guid::NewGuid(), 1}}}, npc);
    EXPECT_FLOAT_EQ(npcState().x, 7.5f);
    EXPECT_FLOAT_EQ(npcState().z, 8.5f);
    EXPECT_EQ(npcState().dir, 0);
    // Too few attributes for a place: the character stays at the 7.5 of the run before.
    run({{F::MOVE, 0, {1}}}, npc);
    EXPECT_FLOAT_EQ(npcState().x, 7.5f);
}

TEST_F(Move, AHeroSpinInFirstPersonTurnsFourQuarterTurnsAndTheCameraAFullTurn) {
    field.cameraMode = CameraMode::VIEW;
    // The camera reports its scroll as unfinished for three polls, which makes the wait after the
    // last quarter turn visible in the recorded directions.
    field.scrollPolls = 3;
    hero().dir = 0;
    std::vector<int> seen;
    ScriptRunner& r = field.add(Trigger::NONE, {{F::PLROTATE, 0, {7}}});
    r.Run();
    for (int i = 0; i < 20 && r.state == State::Running; ++i) {
        r.Update();
        seen.push_back(hero().dir);
    }
    EXPECT_EQ(field.cameraScrolls, (std::vector<int>{-360}));
    // 0 -> 3 -> 1 -> 2 -> 0, then the camera's turn is waited for.
    EXPECT_EQ(hero().turns, 4);
    // One entry per pass: four passes turn the hero, and four more keep direction 0 while the
    // camera finishes. The script must not stop at the fourth turn.
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(field.cameraMoves, 0);
}

TEST_F(Move, AHeroTurnInFirstPersonTurnsTheCameraTheShorterWay) {
    struct Case {
        int from, to, degrees;
    };
    // The expected values fit directions 0, 1, 2 and 3 standing at 0, -180, 90 and -90 degrees,
    // the scroll being the end minus the start. From 2 to 3 that is -90 - 90 = -180, and from 3 to
    // 1 it is -180 + 90 = -90. A half turn has no shorter way, so its sign is pinned down in both
    // directions by the first two cases.
    for (const Case c : {Case{0, 1, -180}, Case{1, 0, 180}, Case{0, 3, -90}, Case{3, 0, 90}, Case{0, 2, 90},
                         Case{2, 3, -180}, Case{3, 1, -90}}) {
        FakeScriptContext f;
        f.cameraMode = CameraMode::VIEW;
        FakeScriptContext::of(f.heroChr).dir = c.from;
        ScriptRunner& r = f.add(Trigger::NONE, {{F::PLROTATE, 0, {c.to}}});
        r.Run();
        // One pass is enough, since the scroll is requested when the turn begins and not when it
        // ends.
        r.Update();
        EXPECT_EQ(f.cameraScrolls, (std::vector<int>{c.degrees})) << c.from << " to " << c.to;
    }
    // In third person the camera stays.
    run({{F::PLROTATE, 0, {1}}});
    EXPECT_TRUE(field.cameraScrolls.empty());
}

TEST_F(Move, ATurnTowardTheHeroLiftsAFixedDirectionForTheTurnAndWaitsAtMostTwentyPolls) {
    npcState().fixDirection = true;
    // Far more polls than the turn may wait for, so that the limit and not the end of the rotation
    // lets the script go on.
    npcState().rotatingPolls = 1000;
    FakeScriptContext::of(field.heroChr).x = 5.5f;
    // The hero shares the character's X and stands four cells further along Z, so facing the hero
    // is direction 1 and facing away is direction 0.
    FakeScriptContext::of(field.heroChr).z = 9.5f;
    const int passes = run({{F::ROTATE, 0, {5}}}, npc);
    EXPECT_EQ(npcState().dir, 1);
    EXPECT_TRUE(npcState().fixDirection);
    // Twenty polls and two further passes; without the limit run() would return its own 50.
    EXPECT_EQ(passes, 22);
    EXPECT_EQ(field.cameraMoves, 0);
    // Away from the hero.
    run({{F::ROTATE, 0, {6}}}, npc);
    EXPECT_EQ(npcState().dir, 0);
}

TEST_F(Move, AnInterruptedTurnGivesBackTheCameraCount) {
    // Keeps the turn unfinished after the single pass below, so that finalize() meets it halfway.
    npcState().rotatingPolls = 5;
    ScriptRunner& r = field.add(Trigger::NONE, {{F::ROTATE, 0, {2}}}, npc);
    r.Run();
    r.Update();
    EXPECT_EQ(field.cameraMoves, 1);
    // A stopped script gets no further pass in which to finish its turn, so the finalizer has to
    // lower the count, or the camera would stay counted as moving.
    r.finalize();
    EXPECT_EQ(field.cameraMoves, 0);
}

TEST_F(Move, WalksInARowPlayWaitOnlyAfterTheLast) {
    run({{F::WALK, 0, {3}}, {F::WALK, 0, {3}}, {F::WAIT, 0, {0, 0}}}, npc);
    // The first walk sees another walk as the next command and leaves out its "wait"; the second
    // is followed by a different command and plays it.
    EXPECT_EQ(npcState().motions, (std::vector<std::string>{"walk", "walk", "wait"}));
    EXPECT_EQ(field.stepRequests.size(), 2U);
}

TEST_F(Move, TheWalkFormsChooseTouchStepsAndWhatARefusedStepDoes) {
    // `refused` is how many step requests the field turns down before it lets one through. A
    // request is the direction and whether the step touches.
    struct Case {
        std::vector<AttrValue> attrs;
        int refused;
        std::vector<FakeScriptContext::StepRequest> requests;
        std::vector<std::string> motions;
    };
    // In the form of five attributes the second is the number of steps and the fourth the abort
    // flag. Without aborting, four refusals and three steps make seven requests, and a refusal
    // plays no motion. With aborting, the first refusal ends the command after one request, the
    // remaining steps are dropped and "wait" is played twice.
    const std::vector<Case> cases = {
        // The short form: a touching step; the forms of 3 and 4 attributes keep the defaults.
        {{1, 1}, 0, {{1, true}}, {"walk", "wait"}},
        {{1, 1, 1}, 0, {{1, false}}, {"walk", "wait"}},
        {{1, 1, 1, 1}, 0, {{1, false}}, {"walk", "wait"}},
        // The defaults abort on a refused step.
        {{2}, 1, {{2, false}}, {"wait", "wait"}},
        // Three steps, not aborting: the refused steps are tried again until they go.
        {{0, 3, 0, 0, 0},
         4,
         std::vector<FakeScriptContext::StepRequest>(7, {0, false}),
         {"walk", "walk", "walk", "wait"}},
        // Three steps, aborting on the first refusal.
        {{0, 3, 0, 1, 0}, 1, {{0, false}}, {"wait", "wait"}},
    };
    for (const Case& c : cases) {
        FakeScriptContext f;
        Engine::MapCharacter* chr = f.addCharacter(FakeScriptContext::at(1.5f, 1.5f));
        f.refusedSteps = c.refused;
        ScriptRunner& r = f.add(Trigger::NONE, {{F::WALK, 0, c.attrs}}, chr);
        r.Run();
        for (int i = 0; i < 30 && r.state == State::Running; ++i)
            r.Update();
        // Tells a walk that ended from one that merely ran out of the 30 passes; the logs compared
        // below are only final once the script has stopped.
        EXPECT_EQ(r.state, State::Stopped) << c.attrs.size() << " attributes";
        EXPECT_EQ(f.stepRequests, c.requests) << c.attrs.size() << " attributes";
        EXPECT_EQ(FakeScriptContext::of(chr).motions, c.motions) << c.attrs.size() << " attributes";
    }
}

TEST_F(Move, AWalkWithoutAbortKeepsTryingARefusedStep) {
    field.refusedSteps = 1000;
    const int passes = run({{F::WALK, 0, {0, 1, 0, 0, 0}}}, npc, 200);
    EXPECT_EQ(passes, 200);
    // One request per pass, except for one pass of the 200 that makes none. A retry therefore
    // costs a frame and does not loop within the pass.
    EXPECT_EQ(field.stepRequests.size(), 199U);
}

TEST_F(Move, ABoundedStepStopsAtItsLimitsAndTriesTheOtherAxis) {
    // The character stands on cell (5, 5); limits right 5, left 5, upper 0, lower 9.
    const std::vector<AttrValue> limits = {5, 5, 0, 9, std::string("walk")};
    // Puts the direction in front of the shared limits: route(3) is {3, 5, 5, 0, 9, "walk"}.
    auto route = [&](int dir) {
        std::vector<AttrValue> a = {dir};
        a.insert(a.end(), limits.begin(), limits.end());
        return Line{F::ROUTE_MOVE, 0, a};
    };
    run({route(3)}, npc);
    // With 5 as both the left and the right limit no step along X is allowed. The limit is checked
    // before the field is asked, so there is neither a request nor a motion. Direction 1 goes
    // along Z, where 0 to 9 leaves room.
    EXPECT_TRUE(field.stepRequests.empty());
    EXPECT_TRUE(npcState().motions.empty());
    run({route(1)}, npc);
    EXPECT_EQ(field.stepRequests, (std::vector<FakeScriptContext::StepRequest>{{1, false}}));
    EXPECT_EQ(npcState().motions, (std::vector<std::string>{"walk", "wait"}));

    // Toward the hero along X, refused: the step on Z toward the hero goes instead.
    field.stepRequests.clear();
    npcState().motions.clear();
    // The hero is five cells away on X and at most four on Z, so X, direction 2, is tried first.
    // The single refusal then leaves direction 1 along Z.
    hero().x = 0.5f;
    hero().z = 9.5f;
    field.refusedSteps = 1;
    run({{F::ROUTE_MOVE, 0, {5, 9, 0, 0, 9, std::string("run")}}}, npc);
    EXPECT_EQ(field.stepRequests, (std::vector<FakeScriptContext::StepRequest>{{2, false}, {1, false}}));
    EXPECT_EQ(npcState().motions, (std::vector<std::string>{"run"}));
}

TEST_F(Move, ACameraMoveOfNoTimeAppliesItsEndAndTheScriptGoesOnInTheSamePass) {
    field.heroPos = {1, 2, 3};
    // The clock stands still, so the pass cannot run out of time before it reaches the second
    // command.
    field.tickStep = 0;
    ScriptRunner& r =
        field.add(Trigger::NONE, {{F::CAMERA, 0, {3, 4000, 5000, 6000, -30000, 370000, 7000, 50000, 0}},
                                  {F::SW_DASH, 0, {1}}});
    r.Run();
    r.Update();
    EXPECT_EQ(r.state, State::Stopped);
    EXPECT_FALSE(field.systemData().dashAvailable);
    EXPECT_FLOAT_EQ(field.camera.xangle, -30);
    EXPECT_FLOAT_EQ(field.camera.yangle, 10);
    EXPECT_FLOAT_EQ(field.camera.fovy, 7);
    EXPECT_FLOAT_EQ(field.camera.dist, 50);
    EXPECT_TRUE(field.useLookAt);
    // The point is absolute: 6000 gives 6, not an offset from the hero's Z of 3.
    EXPECT_FLOAT_EQ(field.lookAt.z, 6);
    // Even a move that is over at once must hand back both the count and the camera's owner, or
    // later camera commands would wait for it.
    EXPECT_EQ(field.cameraMoves, 0);
    EXPECT_EQ(ScriptRunner::cameraControlledScript, nullptr);
}

TEST_F(Move, ACameraTurnTakesTheRuleItIsGiven) {
    struct Case {
        float from, to;
        int rule;
        float halfway, end;
    };
    // 350 to 10 the shorter way passes 360 and back again; rule 1 turns the angle down whenever the
    // end lies above the start, rule 2 up whenever it lies below. The end keeps its sign.
    for (const Case c : {Case{350, 10, 0, 360, 10}, Case{10, 350, 0, 0, -10}, Case{50, 100, 1, -105, -260},
                         Case{100, 50, 1, 75, 50}, Case{100, 50, 2, 255, 50}}) {
        FakeScriptContext f;
        f.camera.yangle = c.from;
        ScriptRunner& r =
            f.add(Trigger::NONE,
                  {{F::CAMERA, 0, {0, 0, static_cast<int>(c.to * 1000), 5000, 70000, 1000, c.rule}}});
        r.Run();
        r.Update();
        EXPECT_EQ(f.cameraMoves, 1);
        // The 1000 milliseconds are 60 frames, so thirty polls after the starting pass are half
        // the way. The later loop allows ten more than the thirty that remain.
        for (int i = 0; i < 30; ++i)
            r.Update();
        EXPECT_FLOAT_EQ(f.camera.yangle, c.halfway) << c.from << " to " << c.to << " rule " << c.rule;
        for (int i = 0; i < 40 && r.state == State::Running; ++i)
            r.Update();
        EXPECT_FLOAT_EQ(f.camera.yangle, c.end);
        EXPECT_EQ(f.cameraMoves, 0);
    }
}

TEST_F(Move, ACameraMoveWaitsForTheCameraLockAndChangesTheModeFirst) {
    ScriptRunner other(&field, nullptr, nullptr);
    // The owner is a static and `other` lives on this test's stack, so the pointer has to be
    // cleared before the test returns. Clearing it is also what lets the waiting command through.
    ScriptRunner::cameraControlledScript = &other;
    ScriptRunner& r = field.add(Trigger::NONE, {{F::CAMERA, 0, {2, 60000, 1500, 0}}});
    r.Run();
    r.Update();
    r.Update();
    // Two passes without a mode change: the command retries as a whole and touches nothing until
    // it owns the camera.
    EXPECT_TRUE(field.cameraModeChanges.empty());
    ScriptRunner::cameraControlledScript = nullptr;
    r.Update();
    EXPECT_EQ(field.cameraModeChanges, (std::vector<CameraMode>{CameraMode::VIEW}));
    EXPECT_FLOAT_EQ(field.camera.fovy, 60);
    EXPECT_FLOAT_EQ(field.camera.eyeHeight, 1.5f);
    EXPECT_EQ(r.state, State::Stopped);
}

} // namespace
} // namespace Morva::Test
