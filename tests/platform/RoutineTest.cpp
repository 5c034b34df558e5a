/*
 * Drives coroutine routines through a Scheduler frame by frame and checks when they resume, in
 * what order, and when their frames are released. A routine runs at once when started, up to its
 * first wait; tickFrame() then resumes waits for frames, seconds and other routines, and
 * tickEndOfFrame() those for the end of the frame. Most tests record steps in a log or in counters
 * stamped with the frame number. Seconds follow the global time scale, which the fixture restores
 * after each test.
 */
#include "platform/Routine.h"
#include "platform/GameTime.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Morva::Platform;

namespace {

constexpr float kStep = 1.0f / 60.0f;

// Runs frames the way the host does: routines after the components, end-of-frame waits after drawing.
class RoutineTest : public ::testing::Test {
protected:
    // The time scale is global, so a test that leaves it changed, or fails halfway, would slow or
    // stop the waits of later tests.
    void TearDown() override { GameTime::setTimeScale(1.0f); }

    // The number goes up before the tick, so whatever resumes in either tick reads the number of
    // the current frame. The "draw" entry marks the border between the two ticks in the log.
    void frame() {
        ++frameNo;
        scheduler.tickFrame(kStep);
        log.push_back("draw" + std::to_string(frameNo));
        scheduler.tickEndOfFrame();
    }
    void note(const std::string& s) { log.push_back(s); }

    Scheduler scheduler;
    std::vector<std::string> log;
    int frameNo = 0;
};

// Sets a flag when the routine's frame is released.
struct Released {
    // Not owned: the bool has to outlive the routine's frame, since the destructor writes to it.
    bool* flag;
    ~Released() { *flag = true; }
};

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// Bytes the allocator has handed out and not had back.
size_t heapInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer replaces the allocator, so the C library's own figures would not show these
    // blocks.
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped outside the heap and counted apart, so both figures are needed for
    // the total.
    return info.uordblks + info.hblkhd;
#endif
}

TEST_F(RoutineTest, WaitsResumeAtTheFramesTheyAskFor) {
    // The captures of a coroutine lambda stay in the lambda object and are not copied into the
    // routine's frame. The lambda therefore needs a name and must live for as long as its routines
    // can resume; calling a temporary one would leave them with a dangling this.
    auto a = [this]() -> Routine {
        note("a start");
        co_await nextFrame();
        note("a next");
        co_await endOfFrame();
        note("a end of frame");
        // Asked for while the end of frame 1 is being handled, this wait belongs to the end of
        // frame 2. Resuming it in the same pass would let a loop of such waits spin without end.
        co_await endOfFrame();
        note("a end of next frame");
    };
    auto b = [this]() -> Routine {
        note("b start");
        co_await endOfFrame();
        note("b end of frame");
        co_await nextFrame();
        note("b next");
    };
    scheduler.start(a());
    scheduler.start(b());
    EXPECT_EQ(scheduler.runningCount(), 2u);
    frame();
    frame();
    frame();
    EXPECT_EQ(
        log, (std::vector<std::string>{"a start", "b start", "a next", "draw1", "a end of frame",
                                       "b end of frame", "b next", "draw2", "a end of next frame", "draw3"}));
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(RoutineTest, NextFrameWaitsResumeInStartOrderAndNotInTheTickThatStartedThem) {
    std::vector<int> order;
    auto worker = [&](int id, int rounds) -> Routine {
        for (int i = 0; i < rounds; ++i) {
            co_await nextFrame();
            // Packs who and when into one number: routine 2 resuming in frame 1 gives 21.
            order.push_back(id * 10 + frameNo);
        }
    };
    auto spawner = [&]() -> Routine {
        co_await nextFrame();
        // Started during tick 1: runs now up to its wait, resumes in tick 2.
        scheduler.start(worker(3, 1));
    };
    scheduler.start(worker(1, 2));
    scheduler.start(spawner());
    scheduler.start(worker(2, 2));
    frame();
    frame();
    // Tick 1 resumes worker 1, the spawner and worker 2, giving 11 and 21. Worker 3 joins the end
    // of the line during that tick, so it comes last in tick 2 with 32.
    EXPECT_EQ(order, (std::vector<int>{11, 21, 12, 22, 32}));
}

TEST_F(RoutineTest, SecondsResumeOnTheFrameTheGameTimeIsReached) {
    struct Case {
        float seconds;
        int frame;
    };
    // At 1/60 s steps; zero or less waits one frame.
    const Case cases[] = {{1.0f, 60}, {0.5f, 30}, {kStep, 1}, {2.5f * kStep, 3}, {0.0f, 1}, {-3.0f, 1}};
    // The 2.5-step case ends on frame 3, the first at which enough time has passed. The one-second
    // case also guards against rounding: sixty added float steps must count as a full second and
    // not need a 61st frame.
    for (const Case& c : cases) {
        Scheduler s;
        int resumedAt = -1;
        int frames = 0;
        auto r = [&]() -> Routine {
            co_await seconds(c.seconds);
            resumedAt = frames;
        };
        s.start(r());
        // The limit turns a wait that does not end into a failed check, with resumedAt still -1,
        // instead of a hang.
        while (resumedAt < 0 && frames < 500) {
            ++frames;
            s.tickFrame(kStep);
            s.tickEndOfFrame();
        }
        EXPECT_EQ(resumedAt, c.frame) << c.seconds << " s";
    }
}

TEST_F(RoutineTest, SecondsStartedMidFrameCountOnlyLaterFrames) {
    int resumedAt = -1;
    auto r = [&]() -> Routine {
        co_await nextFrame();
        co_await seconds(2 * kStep); // begins during tick 1: ticks 2 and 3 count
        resumedAt = frameNo;
    };
    scheduler.start(r());
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(resumedAt, 3);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsSecondsButNotFrames) {
    int frames = 0;
    bool waited = false;
    auto counter = [&]() -> Routine {
        for (;;) {
            co_await nextFrame();
            ++frames;
        }
    };
    auto timer = [&]() -> Routine {
        // Ten steps of game time are needed: five pass before the pause, none in the hundred
        // frames at scale zero, and four after it, so the wait ends on the fifth frame after the
        // pause.
        co_await seconds(10 * kStep);
        waited = true;
    };
    scheduler.start(counter());
    scheduler.start(timer());
    for (int i = 0; i < 5; ++i)
        frame();
    GameTime::setTimeScale(0);
    for (int i = 0; i < 100; ++i)
        frame();
    EXPECT_FALSE(waited);
    // Frame waits ignore the time scale, so the paused frames count too: 5 + 100.
    EXPECT_EQ(frames, 105);
    GameTime::setTimeScale(1);
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_FALSE(waited);
    frame();
    EXPECT_TRUE(waited);
}

TEST_F(RoutineTest, RefusedTimeScalesKeepTheScale) {
    LogCapture capture;
    GameTime::setTimeScale(0.5f);
    GameTime::setTimeScale(-1.0f);
    GameTime::setTimeScale(std::nanf(""));
    EXPECT_EQ(GameTime::timeScale(), 0.5f);
    EXPECT_TRUE(capture.contains("refused time scale"));
}

// An awaited routine starts inside the co_await, and its end continues the caller in the same
// tick. The two-frame inner therefore ends in frame 2, and the instant one after it starts and
// ends there as well, before "draw2".
TEST_F(RoutineTest, AwaitedRoutineRunsAtOnceAndTheCallerContinuesWhenItEnds) {
    auto inner = [this](int frames) -> Routine {
        note("inner start");
        for (int i = 0; i < frames; ++i)
            co_await nextFrame();
        note("inner done " + std::to_string(frameNo));
    };
    auto outer = [&]() -> Routine {
        note("outer start");
        co_await inner(2);
        note("outer after 2-frame inner " + std::to_string(frameNo));
        co_await inner(0);
        note("outer after instant inner " + std::to_string(frameNo));
        co_await nextFrame();
        note("outer next " + std::to_string(frameNo));
    };
    scheduler.start(outer());
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(log, (std::vector<std::string>{"outer start", "inner start", "draw1", "inner done 2",
                                             "outer after 2-frame inner 2", "inner start", "inner done 2",
                                             "outer after instant inner 2", "draw2", "outer next 3", "draw3",
                                             "draw4"}));
}

TEST_F(RoutineTest, LongLivedRoutinesKeepNoTrailOfTheRoutinesTheyMet) {
    auto step = []() -> Routine { co_await nextFrame(); };
    int rounds = 0;
    auto loop = [&]() -> Routine {
        for (;;) {
            co_await step();
            co_await step();
            ++rounds;
        }
    };
    RoutineHandle h = scheduler.start(loop());
    // Ticks the scheduler directly, because frame() adds to the log on each call and that growth
    // would spoil the heap measurements.
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            scheduler.tickFrame(kStep);
            scheduler.tickEndOfFrame();
        }
    };
    // Warms up first, so that containers and allocator pools reach their working size before the
    // baseline is taken.
    frames(200);
    const size_t before = heapInUse();
    frames(20000);
    const size_t after = heapInUse();
    // One round takes two frames, one for each step, so 200 + 20000 frames make 10100 rounds.
    EXPECT_EQ(rounds, 10100);
    // The loop and the step it is waiting for count as two; stopping the loop below ends both.
    EXPECT_EQ(scheduler.runningCount(), 2u);
    // Each ended child would otherwise leave about 200 bytes behind: 4 MB over these frames.
    EXPECT_LT(after, before + 512 * 1024);
    scheduler.stop(h);
    EXPECT_EQ(scheduler.runningCount(), 0u);

    // The same for routines that wait for a long-lived one and are stopped before it ends.
    auto forever = []() -> Routine {
        for (;;)
            co_await nextFrame();
    };
    RoutineHandle longLived = scheduler.start(forever());
    auto waiter = [&]() -> Routine { co_await longLived; };
    auto waitAndStop = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // The waiter runs to its wait within start() and is stopped straight away. The
            // long-lived routine has to forget it then, or its list of waiters would grow with
            // each pass.
            scheduler.stop(scheduler.start(waiter()));
            frames(1);
        }
    };
    waitAndStop(200);
    const size_t beforeWaits = heapInUse();
    waitAndStop(20000);
    EXPECT_LT(heapInUse(), beforeWaits + 512 * 1024);
    // The long-lived routine is still there: stopping a waiter does not stop a routine it waits
    // for through a handle, unlike one it awaits directly.
    EXPECT_EQ(scheduler.runningCount(), 1u);
}

TEST_F(RoutineTest, WaitingForAHandleContinuesWhenThatRoutineEndsOrIsStopped) {
    auto sleeper = [&](int frames) -> Routine {
        for (int i = 0; i < frames; ++i)
            co_await nextFrame();
    };
    RoutineHandle finishes = scheduler.start(sleeper(3));
    RoutineHandle stopped = scheduler.start(sleeper(100));
    int firstAt = -1, secondAt = -1, alreadyDoneAt = -1;
    auto waiter = [&]() -> Routine {
        co_await finishes;
        firstAt = frameNo;
        co_await stopped;
        secondAt = frameNo;
        co_await finishes; // already ended: no wait
        alreadyDoneAt = frameNo;
    };
    scheduler.start(waiter());
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_EQ(firstAt, 3);
    EXPECT_EQ(secondAt, -1);
    // Stopping a routine continues its waiters inside the stop() call. No frame passes here, yet
    // the waiter gets through both remaining waits with frameNo still 5.
    scheduler.stop(stopped);
    EXPECT_EQ(secondAt, 5);
    EXPECT_EQ(alreadyDoneAt, 5);
    EXPECT_FALSE(stopped.isRunning());
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(RoutineTest, StopEndsTheRoutineAndWhatItAwaitsAndReleasesTheirFrames) {
    bool outerReleased = false, innerReleased = false;
    int innerSteps = 0;
    bool outerContinued = false;
    auto inner = [&]() -> Routine {
        Released guard{&innerReleased};
        for (;;) {
            co_await nextFrame();
            ++innerSteps;
        }
    };
    auto outer = [&]() -> Routine {
        Released guard{&outerReleased};
        co_await inner();
        outerContinued = true;
    };
    // Both routines suspend inside the inner loop. Stopping the outer one must destroy both frames
    // before stop() returns, which the two guards show without another tick.
    RoutineHandle h = scheduler.start(outer());
    frame();
    frame();
    EXPECT_EQ(innerSteps, 2);
    EXPECT_TRUE(h.isRunning());
    scheduler.stop(h);
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(outerReleased);
    EXPECT_TRUE(innerReleased);
    // A further frame would expose a resume entry left behind for a released routine.
    frame();
    EXPECT_EQ(innerSteps, 2);
    EXPECT_FALSE(outerContinued);
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(RoutineTest, ARoutineCanStopItselfAndOthersFromInside) {
    // Captured by reference and filled in after the start. That works because the stopper waits a
    // frame before it reads them; without that first wait it would see empty handles.
    RoutineHandle self, other;
    bool afterSelfStop = false;
    int otherSteps = 0;
    auto victim = [&]() -> Routine {
        for (;;) {
            co_await nextFrame();
            ++otherSteps;
        }
    };
    auto stopper = [&]() -> Routine {
        co_await nextFrame();
        scheduler.stop(other);
        // A running routine's frame can't be destroyed under it, so the body goes on from here to
        // its next co_await and is not resumed from there.
        scheduler.stop(self);
        co_await nextFrame();
        afterSelfStop = true;
    };
    // Started first, so its turn comes before the victim's in the same tick.
    self = scheduler.start(stopper());
    other = scheduler.start(victim());
    frame();
    frame();
    EXPECT_FALSE(afterSelfStop);
    EXPECT_EQ(otherSteps, 0); // stopped before its turn in the same tick
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(RoutineTest, RoutineOfADestroyedOwnerStops) {
    SceneManager scenes;
    SceneObject* owner = scenes.createObject("owner");
    SceneObject* bystander = scenes.createObject("bystander");
    int ownedSteps = 0, otherSteps = 0;
    bool released = false;
    auto counting = [&](int& steps, bool* flag) -> Routine {
        // Stands in when no flag is given. It is declared before the guard so that it is destroyed
        // after it, as the guard's destructor still writes to it.
        bool dummy = false;
        Released guard{flag ? flag : &dummy};
        for (;;) {
            co_await nextFrame();
            ++steps;
        }
    };
    // Passing an owner ties the routine's life to that object; the bystander's routine shows that
    // others are left alone.
    RoutineHandle owned = scheduler.start(counting(ownedSteps, &released), owner);
    scheduler.start(counting(otherSteps, nullptr), bystander);
    frame();
    owner->destroy(); // marked now, released at the end of the frame
    frame();
    EXPECT_EQ(ownedSteps, 1);
    EXPECT_EQ(otherSteps, 2);
    EXPECT_FALSE(owned.isRunning());
    EXPECT_TRUE(released);
    // The owner's memory goes here. The next tick must not look at it again for the routine it
    // had.
    scenes.endFrame();
    frame();
    EXPECT_EQ(ownedSteps, 1);
    EXPECT_EQ(otherSteps, 3);

    // Destroyed owners refuse new routines.
    LogCapture capture;
    SceneObject* gone = scenes.createObject("gone");
    gone->destroy();
    int never = 0;
    // The handle comes back not running instead of the call failing, so callers can start routines
    // without checking the owner first.
    RoutineHandle refused = scheduler.start(counting(never, nullptr), gone);
    EXPECT_FALSE(refused.isRunning());
    EXPECT_TRUE(capture.contains("destroyed"));
    scenes.endFrame();
}

TEST_F(RoutineTest, ARoutineThatDestroysItsOwnerGoesNoFurtherThanItsNextWait) {
    SceneManager scenes;
    SceneObject* owner = scenes.createObject("owner");
    std::vector<std::string> steps;
    auto quick = [&]() -> Routine {
        steps.push_back("child");
        co_return;
    };
    auto r = [&]() -> Routine {
        co_await nextFrame();
        owner->destroy();
        steps.push_back("destroyed owner");
        // Making the routine object runs none of its body; it would start at the co_await. As the
        // owner is gone by then, the child does not start either, and "child" is missing from the
        // steps.
        co_await quick(); // the owner is gone: this is the last step
        steps.push_back("after child");
    };
    scheduler.start(r(), owner);
    frame();
    frame();
    scenes.endFrame();
    EXPECT_EQ(steps, (std::vector<std::string>{"destroyed owner"}));
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsOnlyThatRoutineAndIsLogged) {
    LogCapture capture;
    bool waiterContinued = false;
    auto failing = [&]() -> Routine {
        co_await nextFrame();
        throw std::runtime_error("broken step");
    };
    auto waiter = [&]() -> Routine {
        // The error stays with the child: it is logged, and the waiter goes on as after a normal
        // end, without the exception being thrown again at its co_await.
        co_await failing();
        waiterContinued = true;
    };
    scheduler.start(waiter());
    frame();
    EXPECT_TRUE(capture.contains("broken step"));
    EXPECT_TRUE(waiterContinued);
    EXPECT_EQ(scheduler.runningCount(), 0u);
}

TEST_F(RoutineTest, NaNSecondsAreTakenAsZero) {
    LogCapture capture;
    bool resumed = false;
    auto r = [&]() -> Routine {
        co_await seconds(std::nanf(""));
        resumed = true;
    };
    scheduler.start(r());
    // One frame is enough, as for a wait of zero seconds.
    frame();
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(capture.contains("NaN"));
}

TEST_F(RoutineTest, DestroyingTheSchedulerReleasesSuspendedRoutines) {
    bool released = false;
    {
        Scheduler local;
        auto r = [&]() -> Routine {
            Released guard{&released};
            // Far longer than the single tick below, so the routine is still suspended when the
            // scheduler goes and only its destructor can release the frame.
            co_await seconds(100);
        };
        local.start(r());
        local.tickFrame(kStep);
        EXPECT_FALSE(released);
    }
    EXPECT_TRUE(released);
}

} // namespace
