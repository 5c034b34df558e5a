#pragma once
// The platform facade of the adapter layer: the window's size and aspect, the frame time, and
// the fixed answers of a platform without full-screen switching or memory figures.
#include <string>

namespace Brisal {

class Entry {
public:
    // The screen's size in pixels (the host display's; 960 x 540 without one).
    static int getMainWindowWidth();
    static int getMainWindowHeight();
    static float getMainWindowAspect();
    static void fullScreenMode(bool) {}
    static bool isFullScreenMode() { return false; }
    static bool isWindowActive() { return true; }
    static int getGfxErrorFlag() { return 0; }
    static int getSndErrorFlag() { return 0; }
    // Lets go of what nothing references any more.
    static void gfxMemoryCleanup();
    // The host's frame time in seconds x 60 / 1000.
    static float getFrameElapsed();
    static double getMramFreeSize() { return 67108864.0; }
    static double getMramSize() { return 67108864.0; }
    static std::string getDrawCallCount() { return "100"; }

    // The entry object reports each frame's time here.
    static void setFrameTime(float seconds) { sFrameTime = seconds; }
    // The host's time since the previous frame in seconds.
    static float getFrameTime() { return sFrameTime; }

private:
    static inline float sFrameTime = 0;
};

} // namespace Brisal
