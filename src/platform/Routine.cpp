/*
 * Runs C++ coroutines as routines that wait for frames, seconds or one another. A Scheduler holds
 * a shared state for each launched coroutine; an awaiter writes into it what the routine waits
 * for, and the two tick methods resume those that are due. When a routine ends or is stopped, the
 * ones awaiting it go on. Stopping only marks a state: its coroutine frame is destroyed later by
 * collect, which start, stop and stopAll put off while a routine is being resumed, so that running
 * code does not lose its own frame.
 */
#include "platform/Routine.h"

#include "platform/GameTime.h"
#include "platform/Log.h"
#include "platform/MainInstance.h"
#include "platform/SceneObject.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace Morva::Platform {
namespace detail {

enum class Wait { None, NextFrame, EndOfFrame, Seconds, Routine };

// Held by the scheduler's list; the links between routines are weak, so parents, children and
// waiters do not keep each other alive. The promise points back with a raw pointer, from which
// awaiters regain a shared one.
struct RoutineState : std::enable_shared_from_this<RoutineState> {
    Scheduler* scheduler = nullptr;
    Routine::Handle handle;
    // Tells a routine that never had an owner from one whose owner is gone, as the weak pointer is
    // empty in the first case too.
    bool hasOwner = false;
    std::weak_ptr<const bool> owner;
    std::weak_ptr<RoutineState> parent;
    std::vector<std::weak_ptr<RoutineState>> children;
    std::vector<std::weak_ptr<RoutineState>> waiters;

    Wait wait = Wait::None;
    // The tick at which the wait began, from the frame or the end-of-frame counter according to
    // wait.
    std::uint64_t waitTick = 0;
    float waitSeconds = 0;
    double waited = 0;
    std::weak_ptr<RoutineState> awaiting;

    // Guards against resuming a coroutine that is not suspended, which is undefined behaviour.
    bool running = false;
    bool done = false;
    bool stopped = false;

    bool ended() const { return done || stopped; }
    bool ownerGone() const {
        if (!hasOwner) return false;
        auto alive = owner.lock();
        // The owner is gone when its token has expired or holds false.
        return !alive || !*alive;
    }
};

} // namespace detail

using detail::RoutineState;
using detail::Wait;

namespace {

// Drops the routines that have ended from a list a routine keeps of others. A long-lived routine would
// otherwise hold on to every routine it ever awaited, or that ever waited for it and was stopped.
void dropEnded(std::vector<std::weak_ptr<RoutineState>>& list) {
    std::erase_if(list, [](const std::weak_ptr<RoutineState>& weak) {
        auto s = weak.lock();
        return !s || s->ended();
    });
}

} // namespace

// --- Routine -------------------------------------------------------------------------------------

void Routine::promise_type::unhandled_exception() noexcept {
    try {
        // Throws the current exception again just to learn its type. Once it is swallowed, the
        // coroutine counts as finished and its waiters continue.
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::error("routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    // Only a routine that was not started still has its handle; start takes it away.
    if (handle_) handle_.destroy();
}

Routine::ChildAwaiter::~ChildAwaiter() {
    if (child) child.destroy();
}

// Returning true leaves the waiter suspended and false lets it continue at once. launch runs the
// child up to its first wait, so a child that ends there costs its parent no frame.
bool Routine::ChildAwaiter::await_suspend(Handle waiter) {
    RoutineState* w = waiter.promise().state;
    Handle h = child;
    // Emptied before launching, or this awaiter's destructor would destroy a frame the scheduler
    // now holds.
    child = {};
    if (!w || w->stopped) {
        if (h) h.destroy();
        return true;
    }
    if (!h) return false;
    auto self = w->shared_from_this();
    auto c = w->scheduler->launch(h, self, nullptr);
    // Stopped while the child ran, or its owner went meanwhile: never continue.
    if (w->ownerGone()) w->scheduler->stopState(self);
    if (w->stopped) return true;
    if (c->ended()) return false;
    // The link is kept on both sides, and finished checks that they still agree before it resumes
    // the waiter.
    c->waiters.push_back(self);
    w->wait = Wait::Routine;
    w->awaiting = c;
    return true;
}

// --- RoutineHandle -------------------------------------------------------------------------------

bool RoutineHandle::isRunning() const {
    auto s = state_.lock();
    return s && !s->ended();
}

bool RoutineHandle::Awaiter::await_ready() const noexcept {
    auto s = target.lock();
    return !s || s->ended();
}

bool RoutineHandle::Awaiter::await_suspend(Routine::Handle waiter) {
    RoutineState* w = waiter.promise().state;
    if (!w || w->stopped) return true;
    auto t = target.lock();
    if (!t || t->ended()) {
        // The waiter goes on only while its owner lives; otherwise it is stopped and stays
        // suspended.
        if (!w->ownerGone()) return false;
        w->scheduler->stopState(w->shared_from_this());
        return true;
    }
    // Such a wait could never end, since the routine would have to finish first.
    if (t.get() == w) {
        Log::error("routine: a routine cannot wait for itself; it continues");
        return false;
    }
    auto self = w->shared_from_this();
    dropEnded(t->waiters);
    t->waiters.push_back(self);
    w->wait = Wait::Routine;
    w->awaiting = t;
    return true;
}

// --- awaiters ------------------------------------------------------------------------------------

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    if (!s || s->stopped) return;
    s->wait = Wait::NextFrame;
    // A wait begun during or after tick 7 is due at tick 8.
    s->waitTick = s->scheduler->frameTick_;
}

void EndOfFrameAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    if (!s || s->stopped) return;
    s->wait = Wait::EndOfFrame;
    // This counter is separate from the frame counter, so a wait begun in tickFrame is due at the
    // next tickEndOfFrame.
    s->waitTick = s->scheduler->endTick_;
}

void SecondsAwaiter::await_suspend(Routine::Handle h) const {
    RoutineState* s = h.promise().state;
    if (!s || s->stopped) return;
    float wanted = seconds;
    // Comparisons with NaN are false, so the routine would never come due. Zero or negative
    // seconds still wait for the next tickFrame.
    if (std::isnan(wanted)) {
        Log::warning("routine: waiting NaN seconds, taken as zero");
        wanted = 0;
    }
    s->wait = Wait::Seconds;
    s->waitTick = s->scheduler->frameTick_;
    s->waitSeconds = wanted;
    s->waited = 0;
}

// --- Scheduler -----------------------------------------------------------------------------------

namespace {
MainInstance<Scheduler>& mainScheduler() {
    static MainInstance<Scheduler> instance;
    return instance;
}
} // namespace

Scheduler& Scheduler::main() {
    return mainScheduler().get();
}

void Scheduler::resetMain() {
    mainScheduler().reset();
}

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    // Set first so that a local's destructor which calls start is refused. Waiters are not resumed
    // here.
    shuttingDown_ = true;
    std::vector<std::shared_ptr<RoutineState>> all;
    all.swap(routines_);
    for (auto& s : all) {
        s->stopped = true;
        if (s->handle) {
            auto h = s->handle;
            s->handle = {};
            h.destroy();
        }
    }
}

RoutineHandle Scheduler::start(Routine routine, const SceneObject* owner) {
    Routine::Handle h = routine.handle_;
    routine.handle_ = {};
    if (!h) return {};
    if (shuttingDown_ || (owner && owner->isDestroyed())) {
        if (!shuttingDown_)
            Log::warning("routine: not started, its owner \"" + owner->name() + "\" is destroyed");
        h.destroy();
        return {};
    }
    // Runs the routine up to its first wait, so the returned handle may already belong to one that
    // has ended.
    auto s = launch(h, nullptr, owner);
    RoutineHandle handle(s);
    if (depth_ == 0) collect();
    return handle;
}

std::shared_ptr<RoutineState>
Scheduler::launch(Routine::Handle h, const std::shared_ptr<RoutineState>& parent, const SceneObject* owner) {
    auto s = std::make_shared<RoutineState>();
    s->scheduler = this;
    s->handle = h;
    // Set before the first resume, because awaiters reach the state through the promise.
    h.promise().state = s.get();
    if (parent) {
        dropEnded(parent->children);
        s->parent = parent;
        // A child shares its parent's owner and so stops with it.
        s->hasOwner = parent->hasOwner;
        s->owner = parent->owner;
        parent->children.push_back(s);
    } else if (owner) {
        s->hasOwner = true;
        s->owner = owner->lifeToken();
    }
    routines_.push_back(s);
    resume(s);
    return s;
}

void Scheduler::resume(const std::shared_ptr<RoutineState>& s) {
    if (s->ended() || s->running || !s->handle) return;
    if (s->ownerGone()) {
        stopState(s);
        return;
    }
    // Cleared before resuming, as the coroutine sets its next wait while it runs.
    s->wait = Wait::None;
    s->awaiting.reset();
    s->running = true;
    ++depth_;
    s->handle.resume();
    --depth_;
    s->running = false;
    // A routine stopped during its own run has had its waiters woken by stopState already.
    if (!s->stopped && s->handle.done()) {
        s->done = true;
        finished(s);
    }
}

void Scheduler::finished(const std::shared_ptr<RoutineState>& s) {
    std::vector<std::weak_ptr<RoutineState>> waiters;
    // Swapped out because resumed waiters may change the list.
    waiters.swap(s->waiters);
    for (auto& weak : waiters) {
        auto w = weak.lock();
        // A waiter may have moved on to another wait since it was added, and must not be woken
        // from that.
        if (!w || w->ended() || w->wait != Wait::Routine) continue;
        if (w->awaiting.lock() != s) continue;
        resume(w);
    }
}

void Scheduler::stopState(const std::shared_ptr<RoutineState>& s) {
    if (s->ended()) return;
    // Marked before the recursion, so meeting the same routine again returns at once. Children
    // stop before the waiters continue.
    s->stopped = true;
    for (auto& weak : s->children)
        if (auto c = weak.lock()) stopState(c);
    finished(s);
}

void Scheduler::stop(const RoutineHandle& handle) {
    if (auto s = handle.state_.lock()) {
        if (s->scheduler != this) return;
        stopState(s);
    }
    if (depth_ == 0) collect();
}

void Scheduler::stopAll() {
    // A copy, because waiters resumed on the way may start routines; those are not in it and keep
    // going.
    std::vector<std::shared_ptr<RoutineState>> all = routines_;
    for (auto& s : all)
        stopState(s);
    if (depth_ == 0) collect();
}

void Scheduler::collect() {
    // Owners destroyed since the last look stop their routines now, so their frames go promptly.
    std::vector<std::shared_ptr<RoutineState>> all = routines_;
    for (auto& s : all)
        if (!s->ended() && s->ownerGone()) stopState(s);

    std::vector<std::shared_ptr<RoutineState>> ended;
    auto split =
        std::stable_partition(routines_.begin(), routines_.end(), [](const auto& s) { return !s->ended(); });
    ended.assign(std::make_move_iterator(split), std::make_move_iterator(routines_.end()));
    routines_.erase(split, routines_.end());
    // Destroying a frame runs the destructors of its locals; that may stop or start routines, which
    // only touches routines_, not this list.
    ++depth_;
    // depth_ is above zero here, so a start or stop made by a destructor does not collect again
    // inside this loop.
    for (auto& s : ended)
        if (s->handle) {
            auto h = s->handle;
            s->handle = {};
            h.destroy();
        }
    --depth_;
}

template <class Ready> void Scheduler::resumeReady(Ready ready) {
    // A copy: resumed routines may start others.
    std::vector<std::shared_ptr<RoutineState>> order = routines_;
    for (auto& s : order) {
        if (s->ended() || s->running) continue;
        if (s->ownerGone()) {
            stopState(s);
            continue;
        }
        if (ready(*s)) resume(s);
    }
    collect();
}

void Scheduler::tickFrame(float realElapsed) {
    // Raised before resuming, so waits begun in this tick carry its number and are held back until
    // the next.
    ++frameTick_;
    const double elapsed = GameTime::scaled(realElapsed);
    resumeReady([&](RoutineState& s) {
        if (s.waitTick >= frameTick_) return false; // began waiting during this tick
        if (s.wait == Wait::NextFrame) return true;
        if (s.wait != Wait::Seconds) return false;
        // Steps of 0.2 against a wait of 0.5 come due on the third tick, at 0.6.
        s.waited += elapsed;
        // A little slack so that n steps of 1/n second add up to one second.
        return s.waited + 1e-6 >= s.waitSeconds;
    });
}

void Scheduler::tickEndOfFrame() {
    ++endTick_;
    resumeReady([&](const RoutineState& s) { return s.wait == Wait::EndOfFrame && s.waitTick < endTick_; });
}

size_t Scheduler::runningCount() const {
    // Waiting routines count; those that ended but are not yet collected do not.
    return static_cast<size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->ended(); }));
}

} // namespace Morva::Platform
