// The runner core on the fake field: starting, the pass and its budget, waits, the end of a
// script by trigger and retirement, pausing, the locks, clean-up, and the saved position.
#include "script/FakeScriptContext.h"
#include "script/RecordingTable.h"

#include "data/gamedata/StartSettings.h"
#include "game/GameMain.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Trigger = Script::Trigger;
using Remove = ScriptRunner::RemoveTrigger;

// Fixture for the runner core. The recorded lines come from ranLines(), which is shared between
// tests and so is cleared in SetUp, while field and errors are new for every test. Error messages
// go to errors, so a test can count them or show that none came.
class Runner : public testing::Test {
protected:
    void SetUp() override {
        ranLines().clear();
        Platform::Log::setSink([this](Platform::LogLevel level, std::string_view m) {
            if (level == Platform::LogLevel::Error) errors.emplace_back(m);
        });
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed, or a later log message would call into a dead object.
    void TearDown() override { Platform::Log::setSink({}); }

    // Runs passes until the runner has run a command of that mark; the number of passes, or -1.
    int passesUntil(ScriptRunner& r, int m, int limit = 200) {
        // The first pass counts as 1. Lines recorded before the call are looked at too, so a
        // caller that wants a true count must see that the mark has not been run yet. The limit
        // keeps a script that never gets there from hanging the test.
        for (int n = 1; n <= limit; ++n) {
            pass(r);
            for (const Ran& ran : ranLines())
                if (ran.mark == m) return n;
        }
        return -1;
    }

    FakeScriptContext field;
    std::vector<std::string> errors;
};

TEST_F(Runner, StartsOnlyWhenStoppedAndLocksControlForTriggersThatAreNotParallel) {
    struct Case {
        Trigger trigger;
        int locks;
    };
    for (const Case c : {Case{Trigger::NONE, 0}, Case{Trigger::AUTO, 1}, Case{Trigger::TALK, 1},
                         Case{Trigger::HIT, 1}, Case{Trigger::HIT_FROM_EV, 1}, Case{Trigger::AUTO_REPEAT, 1},
                         Case{Trigger::PARALLEL, 0}, Case{Trigger::PARALLEL_MV, 0}}) {
        // A context of its own for each case lets the lock count start from zero.
        FakeScriptContext f;
        ScriptRunner& r = f.add(c.trigger, {mark(1)});
        EXPECT_TRUE(r.Run());
        EXPECT_EQ(r.state, State::Running);
        // A started script stands before its first line, at -1, until a pass moves it on.
        EXPECT_EQ(r.cur, -1);
        EXPECT_EQ(f.playerLocked.count(), c.locks) << static_cast<int>(c.trigger);
        // A runner in one of these three states refuses to start again and keeps its state. The
        // count after the loop shows that a refused start takes no second lock, which one unlock
        // at the end would not give back.
        for (const State s : {State::Running, State::Paused, State::DeepPaused}) {
            r.state = s;
            EXPECT_FALSE(r.Run());
            EXPECT_EQ(r.state, s);
        }
        EXPECT_EQ(f.playerLocked.count(), c.locks);
    }
}

TEST_F(Runner, ATalkScriptTurnsAFigureTowardTheHero) {
    FakeScriptContext::of(field.heroChr).x = 5.5f;
    FakeScriptContext::of(field.heroChr).z = 2.5f;
    auto* figure = field.addCharacter(FakeScriptContext::at(2.5f, 2.5f));
    auto* chest = field.addCharacter(FakeScriptContext::at(5.5f, 4.5f, false));
    field.add(Trigger::TALK, {mark(1)}, figure).Run();
    field.add(Trigger::TALK, {mark(1)}, chest).Run();
    field.add(Trigger::AUTO, {mark(1)}, figure).Run();
    // The offset to the hero is 5.5 - 2.5 = 3 on X and 0 on Z, so X decides. The AUTO script on
    // the same figure adds no turn, and the chest, created with false as its last argument, is not
    // turned by its TALK script.
    EXPECT_EQ(FakeScriptContext::of(figure).dir, 3); // the hero is toward +X
    EXPECT_EQ(FakeScriptContext::of(figure).turns, 1);
    EXPECT_EQ(FakeScriptContext::of(chest).turns, 0);
}

TEST_F(Runner, FacesTheTargetAndTiesTakeTheZAxis) {
    ScriptRunner& r = field.add(Trigger::NONE, {});
    struct Case {
        float tx, tz;
        bool reverse;
        int dir;
    };
    auto* chr = field.addCharacter(FakeScriptContext::at(0, 0));
    // The axis with the larger distance decides: +X gives 3, -X gives 2, +Z gives 1, -Z gives 0.
    // For (3, 1) that is 3, and reverse swaps it for the opposite, 2. With equal distances, as in
    // (2, 2), Z wins and the result is 1.
    for (const Case c :
         {Case{3, 1, false, 3}, Case{-3, 1, false, 2}, Case{1, 3, false, 1}, Case{1, -3, false, 0},
          Case{2, 2, false, 1}, Case{-2, -2, false, 0}, Case{3, 1, true, 2}, Case{1, 3, true, 0}}) {
        auto* tgt = field.addCharacter(FakeScriptContext::at(c.tx, c.tz));
        EXPECT_EQ(r.calcDir(tgt, chr, c.reverse), c.dir) << c.tx << "," << c.tz << " " << c.reverse;
    }
}

TEST_F(Runner, EndsAScriptByItsTrigger) {
    struct Case {
        Trigger trigger;
        State after;
        int locksAfter;
    };
    // AUTO_REPEAT keeps its control lock over the restart, so the player gets no free moment
    // between two turns; the scripts that stop give theirs back.
    for (const Case c :
         {Case{Trigger::AUTO, State::Stopped, 0}, Case{Trigger::TALK, State::Stopped, 0},
          Case{Trigger::NONE, State::Stopped, 0}, Case{Trigger::AUTO_REPEAT, State::Running, 1},
          Case{Trigger::PARALLEL, State::Running, 0}}) {
        FakeScriptContext f;
        ranLines().clear();
        ScriptRunner& r = f.add(c.trigger, {mark(1), mark(2)});
        r.Run();
        // The pass reports true when it has reached the end of the script, also for the triggers
        // that are at once Running again.
        EXPECT_TRUE(pass(r));
        EXPECT_EQ(r.state, c.after) << static_cast<int>(c.trigger);
        EXPECT_EQ(f.playerLocked.count(), c.locksAfter);
        // One turn per pass: a restarted script is Running here but has not run its first line a
        // second time yet.
        EXPECT_EQ(marks(), (std::vector<int>{1, 2}));
        // A repeating script starts again from its first line in the next pass.
        pass(r);
        EXPECT_EQ(marks().size(), c.after == State::Running ? 4u : 2u);
    }
}

TEST_F(Runner, ARetiredRunnerIsFinalizedAndUnregisteredInsteadOfRestarting) {
    ScriptRunner& onExit = field.add(Trigger::PARALLEL, {mark(1), {FuncType::WAIT, 0, {2, 0}}, mark(2)});
    // The key is copied now because the runner is dropped from the field during its last pass,
    // after which onExit must not be used.
    const Common::Guid onExitKey = onExit.key;
    onExit.Run();
    pass(onExit);
    // ON_EXIT lets the script reach its end, so mark 2 still runs. Without it a PARALLEL script
    // would begin again there.
    onExit.removeTrigger = Remove::ON_EXIT;
    EXPECT_FALSE(pass(onExit)); // still waiting
    EXPECT_TRUE(pass(onExit));  // the wait ends, the script finishes and the runner is dropped
    EXPECT_EQ(marks(), (std::vector<int>{1, 2}));
    EXPECT_EQ(field.unregistered, std::vector<Common::Guid>{onExitKey});
    EXPECT_TRUE(field.runners.empty());

    ranLines().clear();
    ScriptRunner& onLine = field.add(Trigger::AUTO, {mark(1), {FuncType::WAIT, 0, {2, 0}}, mark(2)});
    onLine.Run();
    pass(onLine);
    // This kind of retirement does not wait for the end of the script: it takes effect once the
    // line in progress is complete, here the wait, so mark 2 is not reached and the pass reports
    // false.
    onLine.removeTrigger = Remove::ON_COMPLETE_CURRENT_LINE;
    EXPECT_FALSE(pass(onLine)); // still waiting
    EXPECT_FALSE(pass(onLine)); // the wait is over: stopped before the next line
    EXPECT_EQ(marks(), std::vector<int>{1});
    EXPECT_EQ(field.playerLocked.count(), 0);
    EXPECT_TRUE(field.runners.empty());
}

TEST_F(Runner, ARunnerRetiredBeforeItsFirstPassRunsNoCommand) {
    ScriptRunner& r = field.add(Trigger::AUTO, {mark(1)});
    r.Run();
    r.removeTrigger = Remove::ON_EXIT;
    // The script counts as ended although nothing ran, and the lock that Run() took for AUTO is
    // given back.
    EXPECT_TRUE(pass(r));
    EXPECT_TRUE(ranLines().empty());
    EXPECT_TRUE(field.runners.empty());
    EXPECT_EQ(field.playerLocked.count(), 0);
}

TEST_F(Runner, OnlyARunningRunnerRunsAndAWaiterIsPolledBeforeAnyCommand) {
    ScriptRunner& r = field.add(Trigger::NONE, {mark(1)});
    EXPECT_FALSE(pass(r));
    r.Run();
    int polls = 0;
    // A waiter returns true while the runner has to go on waiting. This one says so at polls 1 and
    // 2; at poll 3 it returns false, and the commands run in that same pass.
    r.waiter = [&] { return ++polls < 3; };
    EXPECT_FALSE(pass(r));
    EXPECT_FALSE(pass(r));
    EXPECT_TRUE(ranLines().empty());
    EXPECT_TRUE(pass(r));
    EXPECT_EQ(polls, 3);
    EXPECT_EQ(marks(), std::vector<int>{1});
}

TEST_F(Runner, WaitsForFramesOrMilliseconds) {
    struct Case {
        int amount, unit;
        float step;
        int passes; // until the line after the wait runs
    };
    // A wait takes at least one further pass, so 0, 1 and -5 frames give 2 and N frames give N +
    // 1. Milliseconds count at 60 frames a second: 500 ms are 30 frames, hence 31 passes. With a
    // step of 4 frames a pass, 30 / 4 rounds up to 8, hence 9.
    for (const Case c : {Case{0, 0, 1, 2}, Case{1, 0, 1, 2}, Case{2, 0, 1, 3}, Case{30, 0, 1, 31},
                         Case{500, 1, 1, 31}, Case{500, 1, 4, 9}, Case{100, 1, 1, 7}, Case{-5, 0, 1, 2}}) {
        FakeScriptContext f;
        f.frameStep = c.step;
        ranLines().clear();
        ScriptRunner& r = f.add(Trigger::NONE, {{FuncType::WAIT, 0, {c.amount, c.unit}}, mark(1)});
        r.Run();
        EXPECT_EQ(passesUntil(r, 1), c.passes) << c.amount << " unit " << c.unit << " step " << c.step;
    }
}

TEST_F(Runner, APassEndsWhenItsBudgetIsSpentAndGoesOnFromTheSameLine) {
    ScriptRunner::sTimeoutTick = 100;
    // The second argument of mark is the indent, which puts both marks inside the loop.
    ScriptRunner& r = field.add(
        Trigger::PARALLEL, {{FuncType::LOOP, 0, {}}, mark(1, 1), mark(2, 1), {FuncType::ENDLOOP, 0, {}}});
    r.Run();
    EXPECT_FALSE(pass(r));
    // One clock read starts the pass and one precedes each command: 100 commands fit, the LOOP
    // and 33 turns of three lines.
    EXPECT_EQ(ranLines().size(), 66u);
    // ENDLOOP has jumped back to the first line of the loop body, so the next pass begins with
    // mark 1.
    EXPECT_EQ(r.cur, 1);
    pass(r);
    // This pass has no LOOP line to run. Its 100 commands are 33 turns of three lines and one more
    // mark 1, so 67 marks are added to the 66. The count is asserted because the loop below relies
    // on the entries being there.
    ASSERT_EQ(ranLines().size(), 133u);
    for (std::size_t i = 0; i < ranLines().size(); ++i) // no line skipped or repeated
        ASSERT_EQ(marks()[i], i % 2 == 0 ? 1 : 2) << i;

    // The budget is tested before the first command too.
    field.tickStep = 101;
    ranLines().clear();
    pass(r);
    EXPECT_TRUE(ranLines().empty());
}

TEST_F(Runner, ACommandWhoseLockIsHeldEndsThePassAndRunsOnceTheLockIsFree) {
    ScriptRunner& holder = field.add(Trigger::NONE, {});
    // The CHOICES line shows up in marks() as 2, its first attribute, once it really runs.
    ScriptRunner& r = field.add(Trigger::NONE, {mark(1), {FuncType::CHOICES, 0, {2}}, mark(3)});
    ScriptRunner::excludedScript = &holder;
    r.Run();
    const std::int64_t before = field.ticks;
    EXPECT_FALSE(pass(r));
    EXPECT_EQ(marks(), std::vector<int>{1});
    // The position stays on the CHOICES line, so the next pass tries it again without repeating
    // mark 1.
    EXPECT_EQ(r.cur, 1);
    // Three clock reads are needed: one to start the pass, one before mark 1 and one before
    // CHOICES. A runner that kept retrying within the pass would read many more.
    EXPECT_LE(field.ticks - before, 4); // the pass ended at once, not at the end of its budget
    EXPECT_FALSE(pass(r));
    EXPECT_EQ(marks(), std::vector<int>{1});
    ScriptRunner::excludedScript = nullptr;
    EXPECT_TRUE(pass(r));
    EXPECT_EQ(marks(), (std::vector<int>{1, 2, 3}));
    // Reaching the end of the script does not by itself release this lock.
    EXPECT_EQ(ScriptRunner::excludedScript, &r);
}

TEST_F(Runner, TheLockOperationsTakeTestAndReleaseOnlyTheirOwn) {
    ScriptRunner& a = field.add(Trigger::NONE, {mark(1)});
    ScriptRunner& b = field.add(Trigger::NONE, {mark(1)});
    // An arbitrary position, chosen so that a step back can be seen; no pass is run here.
    a.cur = b.cur = 5;
    EXPECT_FALSE(a.CheckScriptMutexLock(ScriptRunner::cameraControlledScript));
    // False means that the lock was free and is now taken. It also shows that the check above only
    // looked: had it taken the lock, this call would have returned true.
    EXPECT_FALSE(a.ScriptMutexLock(ScriptRunner::cameraControlledScript));
    EXPECT_EQ(ScriptRunner::cameraControlledScript, &a);
    EXPECT_EQ(a.cur, 5);
    EXPECT_TRUE(a.ScriptMutexLock(ScriptRunner::cameraControlledScript)); // held by itself too
    EXPECT_TRUE(b.CheckScriptMutexLock(ScriptRunner::cameraControlledScript));
    // A refused attempt moves the position back by one, from 5 to 4, so that the same command is
    // tried again later. This holds for the plain check as well as for taking the lock, and for
    // the holder itself: the lock cannot be taken twice.
    EXPECT_EQ(a.cur, 4);
    EXPECT_EQ(b.cur, 4);
    // Releasing a lock that another runner holds has no effect, so a runner can call this without
    // first asking who the holder is.
    b.ScriptMutexUnlock(ScriptRunner::cameraControlledScript);
    EXPECT_EQ(ScriptRunner::cameraControlledScript, &a);
    a.ScriptMutexUnlock(ScriptRunner::cameraControlledScript);
    EXPECT_EQ(ScriptRunner::cameraControlledScript, nullptr);
}

TEST_F(Runner, ADestroyedRunnerHoldsNoLock) {
    // Created outside the field so that the test owns the runner and can destroy it at a chosen
    // moment.
    auto r = std::make_unique<ScriptRunner>(&field, field.heroChr, nullptr);
    ScriptRunner::excludedScript = ScriptRunner::dialoguePushedRunner = ScriptRunner::cameraControlledScript =
        r.get();
    // The locks are static pointers and outlive the runner. If destruction left them set, they
    // would dangle and other runners would wait for a holder that is gone.
    r.reset();
    EXPECT_EQ(ScriptRunner::excludedScript, nullptr);
    EXPECT_EQ(ScriptRunner::dialoguePushedRunner, nullptr);
    EXPECT_EQ(ScriptRunner::cameraControlledScript, nullptr);
}

TEST_F(Runner, TheDialoguePicturesStayWhileDialogueLinesFollowEachOther) {
    using Engine::SpriteManager;
    // Both pictures have to be shown first, since the test recognizes their leaving by the
    // movement it starts.
    for (const int slot : {SpriteManager::DIALOGUE_SPRITE_A, SpriteManager::DIALOGUE_SPRITE_B})
        field.sprites.ShowRect(slot, 100, 100, {255, 255, 255, 255}, {255, 255, 255, 255}, 480, 270);
    ScriptRunner& r = field.add(
        Trigger::NONE,
        {{FuncType::WAIT, 0, {0, 0}}, {FuncType::DIALOGUE, 0, {}}, {FuncType::WAIT, 0, {0, 0}}, mark(1)});
    ScriptRunner::dialoguePushedRunner = &r;
    r.Run();
    pass(r); // the line is not a dialogue: the pictures go
    EXPECT_EQ(ScriptRunner::dialoguePushedRunner, nullptr);
    EXPECT_TRUE(field.sprites.isMoving(SpriteManager::DIALOGUE_SPRITE_A));
    EXPECT_TRUE(field.sprites.isMoving(SpriteManager::DIALOGUE_SPRITE_B));
    // Set again by hand, because the first pass has cleared it. The next pass ends the wait and
    // comes to the DIALOGUE line.
    ScriptRunner::dialoguePushedRunner = &r;
    pass(r); // a dialogue line is next: they stay
    EXPECT_EQ(ScriptRunner::dialoguePushedRunner, &r);
    // The line after the dialogue is a WAIT, so now the runner gives the pictures up.
    pass(r);
    EXPECT_EQ(ScriptRunner::dialoguePushedRunner, nullptr);
}

TEST_F(Runner, PausesAndResumesByHandAndAutomatically) {
    struct Case {
        State from;
        bool pause;
        bool byAuto;
        State to;
    };
    // A pause by hand outranks an automatic one: it turns DeepPaused into Paused, while an
    // automatic pause leaves Paused alone. Resuming works only for the matching kind, so an
    // automatic resume cannot wake a script that was paused by hand. A stopped runner stays
    // stopped either way.
    for (const Case c : {
             Case{State::Running, true, false, State::Paused},
             Case{State::Running, true, true, State::DeepPaused},
             Case{State::DeepPaused, true, false, State::Paused},
             Case{State::DeepPaused, true, true, State::DeepPaused},
             Case{State::Paused, true, true, State::Paused},
             Case{State::Stopped, true, false, State::Stopped},
             Case{State::Paused, false, false, State::Running},
             Case{State::Paused, false, true, State::Paused},
             Case{State::DeepPaused, false, true, State::Running},
             Case{State::DeepPaused, false, false, State::DeepPaused},
             Case{State::Stopped, false, false, State::Stopped},
         }) {
        ScriptRunner& r = field.add(Trigger::NONE, {});
        r.state = c.from;
        c.pause ? r.Pause(c.byAuto) : r.Resume(c.byAuto);
        EXPECT_EQ(r.state, c.to) << static_cast<int>(c.from) << (c.pause ? " pause" : " resume") << c.byAuto;
    }
}

TEST_F(Runner, APausedRunnerKeepsItsPlaceAndItsWait) {
    ScriptRunner& r = field.add(Trigger::NONE, {{FuncType::WAIT, 0, {2, 0}}, mark(1)});
    r.Run();
    pass(r);
    r.Pause(false);
    for (int i = 0; i < 5; ++i)
        pass(r);
    r.Resume(false);
    // A wait of 2 frames lets mark 1 run in the third pass. One pass went by before the pause and
    // the five during it do not count, so two remain.
    EXPECT_EQ(passesUntil(r, 1), 2);
}

TEST_F(Runner, FinalizeUnlocksAndRunsEachFinalizerOnce) {
    std::vector<int> undone;
    ScriptRunner& r = field.add(Trigger::AUTO, {{FuncType::WAIT, 0, {10, 0}}});
    r.Run();
    pass(r);
    r.addFinalizer([&] { undone.push_back(1); });
    // The returned number identifies this one entry, so it can be run ahead of the others.
    const int second = r.addFinalizer([&] { undone.push_back(2); });
    r.addFinalizer([&] { undone.push_back(3); });
    r.executeFinalizer(second); // its command completed: it runs now, and only now
    r.executeFinalizer(second);
    EXPECT_EQ(undone, std::vector<int>{2});
    // What is left runs in the order in which it was added, 1 and then 3; entry 2 has already run
    // and is not repeated.
    r.finalize();
    EXPECT_EQ(undone, (std::vector<int>{2, 1, 3}));
    EXPECT_EQ(r.state, State::Stopped);
    EXPECT_TRUE(r.finalizerQueue.empty());
    EXPECT_EQ(field.playerLocked.count(), 0);
    r.finalize(); // stopped: nothing more to undo or unlock
    EXPECT_EQ(undone.size(), 3u);
    // Running an entry a second time and finalizing a stopped runner are both accepted silently,
    // not logged as errors.
    EXPECT_TRUE(errors.empty());
}

// A paused script that is stopped for good (its page changed, its map was left) gives the
// player back and undoes what it started.
TEST_F(Runner, FinalizingAPausedRunnerUnlocksAndRunsItsFinalizers) {
    // TALK took the control lock in Run(), and a paused runner still has it. If finalize() acted
    // on Running alone, the player would stay locked after either kind of pause.
    for (const bool byAuto : {false, true}) {
        FakeScriptContext f;
        ScriptRunner& r = f.add(Trigger::TALK, {{FuncType::WAIT, 0, {10, 0}}});
        r.Run();
        pass(r);
        bool undone = false;
        r.addFinalizer([&] { undone = true; });
        r.Pause(byAuto);
        r.finalize();
        EXPECT_EQ(f.playerLocked.count(), 0) << byAuto;
        EXPECT_TRUE(undone) << byAuto;
        EXPECT_EQ(r.state, State::Stopped) << byAuto;
    }
}

TEST_F(Runner, FinalizeReleasesTheSoundAndLaterTheEffectPlayer) {
    ScriptRunner& r = field.add(Trigger::NONE, {});
    bool released = false;
    static int stand = 0; // the player is never used as one: only its release is watched
    // The pointer is not a real effect player and must not be dereferenced. Its deleter sets the
    // flag, which tells when the last reference is given up.
    r.efDrawer = std::shared_ptr<Engine::EffectDrawer>(reinterpret_cast<Engine::EffectDrawer*>(&stand),
                                                       [&](Engine::EffectDrawer*) { released = true; });
    r.loadedSeId = 7;
    r.finalize();
    EXPECT_EQ(r.loadedSeId, -1);
    EXPECT_EQ(r.efDrawer, nullptr);
    // One task is for the sound and one for the effect player. The runner's own pointer is already
    // empty, so the task is what keeps the player alive from here on.
    ASSERT_EQ(field.tasks.size(), 2u);
    field.runTasks(); // the sound is not playing: released at once
    EXPECT_EQ(field.tasks.size(), 1u);
    Engine::GameMain::setElapsedTime(1.0f / 15);
    // These 149 runs of 1/15 s make about 9.93 s, just short of the 10 s, so the player must still
    // be alive after them.
    for (int frame = 1; frame < 150; ++frame)
        field.runTasks();
    EXPECT_FALSE(released);
    field.runTasks(); // 10 s have passed
    EXPECT_TRUE(released);
    EXPECT_TRUE(field.tasks.empty());
}

TEST_F(Runner, ASaveTakenDuringAWaitResumesAfterTheCommand) {
    auto chr = field.addCharacter({});
    ScriptRunner& r = field.add(
        Trigger::PARALLEL,
        {{FuncType::LOOP, 0, {}}, {FuncType::WAIT, 1, {60, 0}}, mark(1, 1), {FuncType::ENDLOOP, 0, {}}}, chr);
    r.Run();
    pass(r);
    Common::GameData::Event saved;
    r.save(saved);
    EXPECT_EQ(saved.scriptState, static_cast<int>(State::Running));
    EXPECT_EQ(saved.scriptCur, 2);
    EXPECT_EQ(saved.scriptStack, std::vector<int>{0});
    r.stack.push_back(3); // the runner goes on: the saved record does not follow it
    EXPECT_EQ(saved.scriptStack, std::vector<int>{0});

    ScriptRunner& restored = field.add(
        Trigger::PARALLEL,
        {{FuncType::LOOP, 0, {}}, {FuncType::WAIT, 1, {60, 0}}, mark(1, 1), {FuncType::ENDLOOP, 0, {}}}, chr);
    // No Run() comes before this: load() itself puts the runner into the saved state. The wait in
    // progress is not part of the record.
    restored.load(saved);
    EXPECT_EQ(restored.state, State::Running);
    pass(restored);
    EXPECT_EQ(marks(), std::vector<int>{1}); // the wait is not repeated
    EXPECT_EQ(restored.cur, 2);              // around the loop and into the next wait
}

TEST_F(Runner, LoadMatchesTheControlLockToTheSavedState) {
    struct Case {
        Trigger trigger;
        State now, saved;
        int locks; // after the load, from one lock held for a running runner
    };
    // The lock follows the state and is not simply added: Running over Running stays at 1, not 2.
    // A paused state counts as holding it, so loading Paused into a stopped AUTO runner takes the
    // lock. PARALLEL has none in either state.
    for (const Case c : {Case{Trigger::AUTO, State::Stopped, State::Running, 1},
                         Case{Trigger::AUTO, State::Running, State::Stopped, 0},
                         Case{Trigger::AUTO, State::Running, State::Running, 1},
                         Case{Trigger::AUTO, State::Stopped, State::Paused, 1},
                         Case{Trigger::AUTO, State::Paused, State::Stopped, 0},
                         Case{Trigger::AUTO, State::DeepPaused, State::Running, 1},
                         Case{Trigger::PARALLEL, State::Stopped, State::Running, 0}}) {
        FakeScriptContext f;
        ScriptRunner& r = f.add(c.trigger, {mark(1)});
        // The present state is reached through Run() and Pause(), not by setting the field, so
        // that the runner really holds the lock that belongs to it.
        if (c.now != State::Stopped) r.Run();
        if (c.now == State::Paused || c.now == State::DeepPaused) r.Pause(c.now == State::DeepPaused);
        Common::GameData::Event e;
        e.scriptState = static_cast<int>(c.saved);
        r.load(e);
        EXPECT_EQ(r.state, c.saved);
        EXPECT_EQ(f.playerLocked.count(), c.locks)
            << static_cast<int>(c.now) << " " << static_cast<int>(c.saved);
    }
}

TEST_F(Runner, ADamagedSavedPositionIsLoggedAndMadeSafe) {
    ScriptRunner& r =
        field.add(Trigger::PARALLEL, {{FuncType::LOOP, 0, {}}, mark(1, 1), {FuncType::END, 1, {}}});
    Common::GameData::Event e;
    // No State has the value 9; the runner is stopped and one error is logged.
    e.scriptState = 9;
    r.load(e);
    EXPECT_EQ(r.state, State::Stopped);

    e.scriptState = static_cast<int>(State::Running);
    // The script has three lines, so 0 is the one entry that can stay. The other three are dropped
    // with an error each.
    e.scriptStack = {0, -4, 99, 2147483647};
    e.scriptCur = 2147483647;
    r.load(e);
    EXPECT_EQ(r.stack, std::vector<int>{0});
    // A position past the end is brought back to 3, the number of lines, and one below the start
    // to -1, so neither can index outside the script.
    EXPECT_EQ(r.cur, 3);
    // One for the state, three for the stack entries and one for the position.
    EXPECT_EQ(errors.size(), 5u);
    // This pass runs no mark: it finds the end, and as a PARALLEL script the runner is made ready
    // to start again.
    pass(r); // the script is at its end
    EXPECT_EQ(r.state, State::Running);
    e.scriptCur = -9;
    r.load(e);
    EXPECT_EQ(r.cur, -1);
    pass(r);
    EXPECT_EQ(marks(), std::vector<int>{1});
}

TEST_F(Runner, LoadingASavedPositionEndsTheCommandInProgressAndItsLocks) {
    // A text entry holds the player's control and waits; a saved position then replaces it.
    const std::vector<AttrValue> entry{3, 8, 120, "a", "b", "c", "d"};
    for (const State saved : {State::Stopped, State::Running}) {
        FakeScriptContext f;
        // PARALLEL takes no lock in Run(), so the single lock counted below belongs to the text
        // entry.
        ScriptRunner& r = f.add(Trigger::PARALLEL, {{FuncType::CHANGE_STRING_VARIABLE, 0, entry}, mark(1)});
        r.Run();
        r.Update();
        ASSERT_TRUE(f.inputShown);
        ASSERT_EQ(f.playerLocked.count(), 1);
        Common::GameData::Event e;
        e.scriptState = static_cast<int>(saved);
        e.scriptCur = 1;
        r.load(e);
        EXPECT_FALSE(f.inputShown) << static_cast<int>(saved);
        EXPECT_EQ(f.playerLocked.count(), 0) << static_cast<int>(saved);
        // A waiter left behind would go on polling the closed entry and hold up the loaded
        // position.
        EXPECT_FALSE(r.waiter) << static_cast<int>(saved);
        r.finalize();
        EXPECT_EQ(f.playerLocked.count(), 0) << "the undo ran once";
    }
}

TEST_F(Runner, TracesEachCommandWhenAsked) {
    std::vector<std::string> lines;
    // Takes the place of the fixture's sink and keeps messages of every level, since the trace
    // need not be logged as an error.
    Platform::Log::setSink([&](Platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
    ScriptRunner& r = field.add(Trigger::NONE, {{FuncType::BLANK, 0, {}}, {FuncType::END, 0, {}}});
    r.Run();
    r.Update();
    EXPECT_TRUE(lines.empty());
    ScriptRunner::sTrace = true;
    // The first run has reached END and stopped, so the same runner can be started again, now with
    // the trace on.
    r.Run();
    r.Update();
    // One message for the start and one for each of the two commands. It is asserted because the
    // lines are indexed below.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("starts"), std::string::npos);
    EXPECT_NE(lines[1].find("line 0: BLANK"), std::string::npos);
    EXPECT_NE(lines[2].find("line 1: END"), std::string::npos);
}

} // namespace
} // namespace Morva::Test
