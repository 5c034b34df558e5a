#pragma once
// The game main object's frame step: the clamped length of the current frame, in seconds and in
// frames of the 60-fps reference. Every frame counter and tween of the game adds
// getRelativeParam60FPS() once per update. Process-wide, main thread only.

namespace Morva::Engine {

class GameMain {
public:
    // The longest frame the game steps by: a slower frame runs the game in slow motion instead
    // of letting counters jump further than four reference frames.
    static constexpr float MAX_ELAPSED = 1.0f / 15.0f;
    // The frame length before the first frame is stepped.
    static constexpr float INITIAL_ELAPSED = 0.016f;

    // The elapsed seconds of the current frame, at most MAX_ELAPSED.
    static float getElapsedTime() { return sLastElapsed; }
    // Stores the frame's elapsed seconds, clamped to at most MAX_ELAPSED.
    static void setElapsedTime(float elapsed);
    // The current frame's length in 60-fps frames: 1.0 at 60 fps, never more than 4.0.
    static float getRelativeParam60FPS() { return sLastElapsed * 60; }

private:
    static float sLastElapsed;
};

} // namespace Morva::Engine
