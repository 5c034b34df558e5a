#pragma once
// Routines: C++20 coroutines resumed by one Scheduler once per frame.
//
//   Routine blink(SceneObject* lamp) {
//       for (;;) {
//           lamp->setActive(!lamp->activeSelf());
//           co_await seconds(0.5f);        // game time: stands still while the time scale is 0
//       }
//   }
//   RoutineHandle h = Scheduler::main().start(blink(lamp), lamp);   // runs at once up to its first wait
//
// Waits: co_await nextFrame(), endOfFrame(), seconds(s), another Routine (started at once as part of
// this one, which continues when it ends) or a RoutineHandle (continues when that routine ends).
// A routine ends when its body returns, when it is stopped, when an exception leaves it (logged), or
// when the object that owns it is destroyed. Per frame the host calls tickFrame(realElapsed) after the
// components' update and tickEndOfFrame() after drawing.
#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

namespace Morva::Platform {

class Scheduler;
class SceneObject;
class RoutineHandle;

namespace detail {
struct RoutineState;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is dropped without running.
    ~Routine();

    struct ChildAwaiter {
        Handle child;
        ~ChildAwaiter();
        bool await_ready() const noexcept { return false; }
        bool await_suspend(Handle waiter);
        void await_resume() const noexcept {}
    };
    // co_await of a routine that was not started: it starts at once, as part of the awaiting routine
    // (same owner; stopped with it), and the awaiting routine continues when it ends.
    ChildAwaiter operator co_await() && {
        Handle h = handle_;
        handle_ = {};
        return ChildAwaiter{h};
    }

private:
    friend class Scheduler;
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Names a started routine; empty or expired handles are simply not running.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool isRunning() const;

    struct Awaiter {
        std::weak_ptr<detail::RoutineState> target;
        bool await_ready() const noexcept;
        bool await_suspend(Routine::Handle waiter);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{state_}; }

private:
    friend class Scheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::RoutineState> state_;
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};
struct SecondsAwaiter {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Resumes in the next tickFrame.
inline NextFrameAwaiter nextFrame() {
    return {};
}
// Resumes in the next tickEndOfFrame (the one of this frame, when awaited before it).
inline EndOfFrameAwaiter endOfFrame() {
    return {};
}
// Resumes in the first tickFrame by which this much game time has passed, counting the frames after
// the wait began; zero or less waits one frame, NaN is taken as zero (logged).
inline SecondsAwaiter seconds(float s) {
    return {s};
}

class Scheduler {
public:
    // The process-wide scheduler of the running game.
    static Scheduler& main();
    // Stops every routine of the main scheduler: the next main() is a fresh scheduler. References
    // to the old one are left dangling.
    static void resetMain();

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait. With an owner, the routine stops when the owner
    // is destroyed; an owner that is already destroyed gives a handle that is not running.
    RoutineHandle start(Routine routine, const SceneObject* owner = nullptr);
    // Stops the routine and the routines it started by awaiting them; routines waiting for it
    // continue. Safe from inside any routine, also the one being stopped.
    void stop(const RoutineHandle& handle);
    void stopAll();

    // Resumes, in start order, the routines waiting for the next frame and those whose seconds have
    // passed; `realElapsed` is scaled by GameTime.
    void tickFrame(float realElapsed);
    // Resumes, in start order, the routines waiting for the end of the frame.
    void tickEndOfFrame();

    // Routines started and not yet ended.
    size_t runningCount() const;

private:
    friend struct NextFrameAwaiter;
    friend struct EndOfFrameAwaiter;
    friend struct SecondsAwaiter;
    friend struct Routine::ChildAwaiter;
    friend struct RoutineHandle::Awaiter;

    std::shared_ptr<detail::RoutineState>
    launch(Routine::Handle h, const std::shared_ptr<detail::RoutineState>& parent, const SceneObject* owner);
    void resume(const std::shared_ptr<detail::RoutineState>& s);
    void stopState(const std::shared_ptr<detail::RoutineState>& s);
    void finished(const std::shared_ptr<detail::RoutineState>& s);
    void collect();
    // Resumes, in start order, the routines for which ready(state) is true; stops those whose owner
    // went.
    template <class Ready> void resumeReady(Ready ready);

    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::uint64_t frameTick_ = 0;
    std::uint64_t endTick_ = 0;
    int depth_ = 0;
    bool shuttingDown_ = false;
};

} // namespace Morva::Platform
