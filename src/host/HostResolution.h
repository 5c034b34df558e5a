#pragma once
// The render resolution: capped by the screen's width at start, and a rolling window of
// frame-rate samples that steps the resolution down when the game runs slowly. The host's
// display is reached through HostDisplay so the rule runs without a window. Process-wide,
// main thread only.
#include <vector>

namespace Morva::Engine {

// What the resolution keeper asks of the host's display.
class HostDisplay {
public:
    virtual ~HostDisplay() = default;
    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual void setResolution(int width, int height, bool fullScreen, int refreshRate) = 0;
};

// A display of the canvas' size that changes nothing, for headless runs without a window.
class FixedDisplay : public HostDisplay {
public:
    int screenWidth() const override { return 960; }
    int screenHeight() const override { return 540; }
    void setTargetFrameRate(int) override {}
    void setResolution(int, int, bool, int) override {}
};

class HostResolution {
public:
    static constexpr int ScreenSizeW = 960;
    static constexpr int FrameRate = 60;
    // Samples kept in the frame-rate window.
    static constexpr int FRAME_RATE_SAMPLES = 6;
    // A window average at or below this steps the resolution down.
    static constexpr float DOWN_FRAME_RATE = 45.0f;
    // Frames slower than this (a load, a stall) are not sampled.
    static constexpr float MIN_SAMPLED_FRAME_RATE = 3.0f;

    // The display every later call talks to; null detaches it (calls then do nothing).
    static void setDisplay(HostDisplay* display);
    // The display set last; null when none is attached.
    static HostDisplay* display() { return sDisplay; }

    // The render width for a screen of the given width: kept up to 1921, halved from 1922 to
    // 3839, 1920 from 3840 up.
    static int chooseRenderWidth(int screenWidth);

    static void Start();
    // One running frame of the given length in seconds.
    static void Update(float frameTime);
    static void SetResolution(int index);
    static void Down();
    static void Up();
    static void ClearFrameRateList();
    static void AddFrameRateList(float fps);
    static float GetFrameRateAve();

    // Back to the state before Start, with no display (the process-wide reset).
    static void reset();

    static const std::vector<int>& screenSizeList() { return sScreenSizeList; }
    static float screenSizeAspect() { return sScreenSizeAspect; }
    static int currentScreenSizeIndex() { return sCurrentScreenSizeIndex; }
    static const std::vector<float>& frameRateList() { return sFrameRateList; }

private:
    static HostDisplay* sDisplay;
    static std::vector<int> sScreenSizeList;
    static float sScreenSizeAspect;
    static int sCurrentScreenSizeIndex;
    static std::vector<float> sFrameRateList;
};

} // namespace Morva::Engine
