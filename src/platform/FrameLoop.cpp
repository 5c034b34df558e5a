/*
 * Drives the game through caller-supplied hooks: each turn waits if paced, drains SDL's event
 * queue, then runs one frame of update, draw, overlay and present. Window and app events also
 * become lifecycle notices before the event hook sees them. A quit event, a stop request or the
 * frame limit ends the run.
 */
#include "platform/FrameLoop.h"

#include "platform/AppLifecycle.h"
#include "platform/StopSignal.h"

#include <SDL.h>

#include <algorithm>

namespace Morva::Platform {
namespace {

// The window's and the app's state changes become the ordered lifecycle notices.
void passLifecycle(const SDL_Event& event) {
    switch (event.type) {
    case SDL_APP_WILLENTERBACKGROUND:
        AppLifecycle::enterBackground();
        return;
    case SDL_APP_DIDENTERFOREGROUND:
        AppLifecycle::enterForeground();
        return;
    case SDL_WINDOWEVENT:
        break;
    default:
        return;
    }
    switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        AppLifecycle::enterBackground();
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        AppLifecycle::enterForeground();
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        AppLifecycle::focusLost();
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        AppLifecycle::focusGained();
        break;
    default:
        break;
    }
}

} // namespace

FrameLoop::FrameLoop(GraphicsDevice& device) : device_(device) {}

void FrameLoop::frame(const FrameHooks& hooks, float elapsed) {
    time_ += elapsed;
    if (hooks.update) hooks.update(elapsed);
    device_.beginFrame();
    if (hooks.draw) hooks.draw();
    if (hooks.overlay) hooks.overlay(queue_);
    // The queue is drawn after the scene so that the overlay lies on top, and the frame is bound
    // again so that endOfFrame runs before present() with it bound.
    renderer_.draw(queue_, device_.frame());
    device_.frame().bind();
    if (hooks.endOfFrame) hooks.endOfFrame();
    device_.present();
    ++frames_;
}

std::uint64_t FrameLoop::run(const FrameHooks& hooks, std::uint64_t maxFrames) {
    quit_ = false;
    // The frame counter carries on over several runs, so the limit and the result are taken
    // relative to this start. A limit of 0 means none.
    const std::uint64_t start = frames_;
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const bool paced = fixedStep_ && !device_.headless();
    const Uint64 period = frequency / 60;
    Uint64 last = SDL_GetPerformanceCounter();
    Uint64 due = last;
    while (!quit_ && (maxFrames == 0 || frames_ - start < maxFrames)) {
        // Waits before the events are read, so that what comes during the wait reaches this frame.
        if (paced) {
            for (Uint64 now = SDL_GetPerformanceCounter(); now < due && !StopSignal::requested();
                 now = SDL_GetPerformanceCounter())
                SDL_Delay(static_cast<Uint32>(std::max<Uint64>(1, (due - now) * 1000 / frequency)));
            const Uint64 now = SDL_GetPerformanceCounter();
            // A late frame moves the schedule instead of being made up for: due at 100, reached at
            // 130, with a period of 16, the next is due at 146 and not 116.
            due = std::max(now, due) + period;
        }
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                quit_ = true;
            passLifecycle(event);
            if (hooks.event) hooks.event(event);
        }
        // Ctrl+C or SIGTERM ends the run as closing the window does.
        if (quit_ || StopSignal::requested()) break;
        // Headless and fixed-step runs advance by this same step every frame, whatever the clock
        // says.
        float elapsed = headlessStep;
        if (!device_.headless() && !fixedStep_) {
            const Uint64 now = SDL_GetPerformanceCounter();
            elapsed = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
            last = now;
        }
        frame(hooks, elapsed);
    }
    return frames_ - start;
}

} // namespace Morva::Platform
