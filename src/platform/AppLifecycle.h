#pragma once
// The app's pause, focus and quit notices, in a fixed order: going to the background sends pause
// before focus lost (also when the focus was already gone), and coming back sends focus gained before
// resume. The frame loop feeds it the window's events; tests call the entry points directly.
// Process-wide, main thread only.
#include <functional>

namespace Morva::Platform {

class AppLifecycle {
public:
    struct Listener {
        std::function<void(bool paused)> pause;
        std::function<void(bool focused)> focus;
        std::function<void()> quit;
    };

    // Returns an id for removeListener. A listener added or removed while notices run takes effect
    // for the next notice.
    static int addListener(Listener listener);
    static void removeListener(int id);

    // The window was minimised or hidden, or the app sent to the background.
    static void enterBackground();
    // The window was restored or shown, or the app brought back.
    static void enterForeground();
    // The focus moved to another window while the app runs on.
    static void focusLost();
    // The focus came back; while paused this is the way back to the foreground.
    static void focusGained();
    // The app ends.
    static void quit();

    static bool paused();
    static bool focused();
    // Back to running and focused, without notices and without listeners; for tests.
    static void reset();
};

} // namespace Morva::Platform
