#pragma once
// The frame loop. Each frame: window events, update(elapsed seconds), the 3D pass (draw), the
// 2D overlay pass (overlay queues its calls, which are then drawn over the frame), the
// end-of-frame call, then the frame is shown. Window events also reach AppLifecycle, which turns
// them into the app's pause and focus notices.
//
// In a window the elapsed time is the real time since the last frame; in a headless run every
// frame is a fixed 1/60 s, so runs repeat exactly. A window with a fixed step (setFixedStep)
// also steps 1/60 s a frame and waits for each frame's time to come, so it never runs faster than
// 60 frames a second; a frame that comes late is simply late, and the next is due a step after
// it. The loop ends when the window is closed,
// when quit() is called, on Ctrl+C or SIGTERM (StopSignal), or after the frame limit.
#include "platform/GraphicsDevice.h"
#include "platform/Overlay.h"
#include "platform/OverlayRenderer.h"

#include <cstdint>
#include <functional>

union SDL_Event;

namespace Morva::Platform {

struct FrameHooks {
    std::function<void(const SDL_Event&)> event; // every SDL event, before the frame's update
    std::function<void(float)> update;           // seconds since the last frame
    std::function<void()> draw;                  // the 3D pass, into the bound frame target
    std::function<void(OverlayQueue&)> overlay;  // queues the 2D calls of this frame
    std::function<void()> endOfFrame;            // after everything is drawn, before it is shown
};

class FrameLoop {
public:
    static constexpr float headlessStep = 1.0f / 60.0f;

    explicit FrameLoop(GraphicsDevice& device);

    // Runs until the window closes, quit() is called, or maxFrames frames (0: no limit) are
    // drawn. Returns the number of frames drawn.
    std::uint64_t run(const FrameHooks& hooks, std::uint64_t maxFrames = 0);
    // Draws exactly one frame with the given elapsed time (no event handling, no limit).
    void frame(const FrameHooks& hooks, float elapsed);
    void quit() { quit_ = true; }
    // Fixed 1/60 s steps, paced to the clock, in a window too (a headless run always has them).
    void setFixedStep(bool fixed) { fixedStep_ = fixed; }

    std::uint64_t frameCount() const { return frames_; }
    // Sum of the elapsed times handed to update.
    double time() const { return time_; }
    OverlayQueue& overlayQueue() { return queue_; }
    OverlayRenderer& overlayRenderer() { return renderer_; }

private:
    GraphicsDevice& device_;
    OverlayQueue queue_;
    OverlayRenderer renderer_;
    std::uint64_t frames_ = 0;
    double time_ = 0;
    bool quit_ = false;
    bool fixedStep_ = false;
};

} // namespace Morva::Platform
