#pragma once
// The game's frame step: how long the current frame is, clamped so that a slow frame runs the
// game in slow motion instead of letting counters jump. The game main object stores it each
// frame; the services and scenes read it. Main thread only.
#include <algorithm>

namespace Morva::Engine {

class FrameStep {
public:
    // The longest frame the game steps by: four reference frames.
    static constexpr float MAX_ELAPSED = 1.0f / 15.0f;
    // The frame length before the first frame is stepped.
    static constexpr float INITIAL_ELAPSED = 0.016f;

    // The elapsed seconds of the current frame, at most MAX_ELAPSED.
    static float elapsed() { return sLastElapsed; }
    // Stores the frame's elapsed seconds, clamped to at most MAX_ELAPSED.
    static void setElapsed(float seconds) { sLastElapsed = limit(seconds); }
    static float limit(float seconds) { return std::min(seconds, MAX_ELAPSED); }
    // The current frame's length in 60-fps frames: 1.0 at 60 fps, never more than 4.0.
    static float relative60FPS() { return sLastElapsed * 60; }
    // Back to INITIAL_ELAPSED (the run-state reset).
    static void reset() { sLastElapsed = INITIAL_ELAPSED; }

private:
    static inline float sLastElapsed = INITIAL_ELAPSED;
};

} // namespace Morva::Engine
