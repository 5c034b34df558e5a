/*
 * Pushes SDL window events into the queue, lets the frame loop run one frame to deliver them, and
 * compares the notices a listener recorded with the expected ones. The lifecycle state and its
 * listeners are static, so the test resets them before and after, and state carries over from one
 * case to the next.
 */
#include "platform/AppLifecycle.h"
#include "RenderTestSupport.h"
#include "platform/FrameLoop.h"

#include <SDL.h>
#include <string>
#include <vector>

namespace Morva::Platform {
namespace {

using Testing::HeadlessTest;

// The window's events reach the listeners as ordered notices: pause before focus lost, focus gained
// before resume, whatever order the window system reports them in.
TEST_F(HeadlessTest, WindowEventsBecomeOrderedPauseAndFocusNotices) {
    AppLifecycle::reset();
    std::vector<std::string> trace;
    AppLifecycle::Listener listener;
    listener.pause = [&](bool p) { trace.push_back(p ? "pause" : "resume"); };
    listener.focus = [&](bool f) { trace.push_back(f ? "focus" : "unfocus"); };
    const int id = AppLifecycle::addListener(listener);

    auto windowEvents = [&](std::vector<Uint8> events) {
        for (Uint8 e : events) {
            SDL_Event ev{};
            ev.type = SDL_WINDOWEVENT;
            ev.window.event = e;
            SDL_PushEvent(&ev);
        }
        FrameLoop loop(*device);
        loop.run({}, 1);
        std::vector<std::string> out;
        // Swapping empties the trace, so each case sees just its own notices.
        out.swap(trace);
        return out;
    };
    struct Case {
        const char* what;
        std::vector<Uint8> events;
        std::vector<std::string> expected;
    };
    // The cases depend on their order: the resume in "restored" undoes the pause left by
    // "minimised".
    const std::vector<Case> cases = {
        {"focus to another window", {SDL_WINDOWEVENT_FOCUS_LOST}, {"unfocus"}},
        {"focus back", {SDL_WINDOWEVENT_FOCUS_GAINED}, {"focus"}},
        {"minimised", {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_FOCUS_LOST}, {"pause", "unfocus"}},
        {"restored", {SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_FOCUS_GAINED}, {"focus", "resume"}},
        {"focus lost first",
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED},
         {"unfocus", "pause", "unfocus"}},
        {"focus gained first", {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_RESTORED}, {"focus", "resume"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(windowEvents(c.events), c.expected);
    }
    // The listener refers to the local trace, so it must be gone before the test returns. Entering
    // the background then shows that a removed listener hears nothing.
    AppLifecycle::removeListener(id);
    AppLifecycle::enterBackground();
    EXPECT_TRUE(trace.empty());
    AppLifecycle::reset();
}

} // namespace
} // namespace Morva::Platform
