// The render-width cap taken at start and the frame-rate window that steps it down.
#include "host/HostResolution.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <vector>

namespace Morva::Engine {
namespace {

// Checks how HostResolution picks a render width and reacts to slow frames, using a display that
// records what is asked of it. The fixture hands this display to HostResolution, Start reads the
// screen size from it and sends back at most one resolution request, and the tests compare that
// request, the width list and the log with expected values. The later tests feed frame times
// through Update, or a rate directly, and watch the window of six samples that Start leaves at 60.
struct FakeDisplay : HostDisplay {
    int width = 1920;
    int height = 1080;
    // Starts at 0 so that a later 60 can only come from a call to setTargetFrameRate.
    int targetFrameRate = 0;
    struct Request {
        int width, height;
        bool fullScreen;
        int refreshRate;
    };
    std::vector<Request> requests;

    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    void setTargetFrameRate(int fps) override { targetFrameRate = fps; }
    void setResolution(int w, int h, bool full, int hz) override {
        requests.push_back({w, h, full, hz});
        // The request takes effect at once, so a later read of the screen size returns the render
        // size and no longer the original one.
        width = w;
        height = h;
    }
};

class HostResolutionTest : public ::testing::Test {
protected:
    void SetUp() override { HostResolution::setDisplay(&display); }
    // HostResolution holds a pointer to a member of this fixture, so it is cleared before the
    // fixture is destroyed.
    void TearDown() override { HostResolution::setDisplay(nullptr); }
    FakeDisplay display;
};

TEST_F(HostResolutionTest, RenderWidthFollowsTheScreenWidthAndHeightItsAspect) {
    struct Case {
        int screenW, screenH;
        int renderW, renderH; // 0 when no change is asked of the host
    };
    // The outcome flips between 1921 and 1922: half of 1922 is 961 and is requested, while 1921,
    // whose half truncates to 960, keeps its size. Heights follow the aspect and are cut to whole
    // pixels: 961 * 1081 / 1922 = 540.5 gives 540.
    const Case cases[] = {
        {800, 600, 0, 0},         {960, 540, 0, 0},        {1920, 1080, 0, 0},       {1921, 1080, 0, 0},
        {1922, 1081, 961, 540},   {2560, 1440, 1280, 720}, {3839, 2160, 1919, 1079}, {3840, 2160, 1920, 1080},
        {7680, 4320, 1920, 1080}, {2560, 1600, 1280, 800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenW);
        // Assigning in place keeps the pointer given in SetUp valid while dropping the size and
        // requests left by the previous case.
        display = FakeDisplay{};
        display.width = c.screenW;
        display.height = c.screenH;
        Platform::LogCapture log;
        HostResolution::Start();

        EXPECT_EQ(display.targetFrameRate, 60);
        ASSERT_EQ(HostResolution::screenSizeList().size(), 1u);
        EXPECT_EQ(HostResolution::currentScreenSizeIndex(), 0);
        if (c.renderW == 0) {
            EXPECT_EQ(HostResolution::screenSizeList()[0], c.screenW);
            EXPECT_TRUE(display.requests.empty());
            EXPECT_TRUE(log.messages().empty());
        } else {
            EXPECT_EQ(HostResolution::screenSizeList()[0], c.renderW);
            ASSERT_EQ(display.requests.size(), 1u);
            EXPECT_EQ(display.requests[0].width, c.renderW);
            EXPECT_EQ(display.requests[0].height, c.renderH);
            EXPECT_TRUE(display.requests[0].fullScreen);
            EXPECT_EQ(display.requests[0].refreshRate, 60);
            EXPECT_TRUE(log.contains(std::to_string(c.renderW) + " x " + std::to_string(c.renderH)));
        }
    }
}

TEST_F(HostResolutionTest, ScreenWithNoSizeIsLoggedNotDividedBy) {
    display.width = 0;
    display.height = 0;
    Platform::LogCapture log;
    HostResolution::Start();
    EXPECT_FALSE(log.messages().empty());
    EXPECT_EQ(HostResolution::screenSizeList().at(0), 0);
    EXPECT_GT(HostResolution::screenSizeAspect(), 0.0f);
}

TEST_F(HostResolutionTest, SlowFramesStepDownOnceTheAverageReaches45) {
    struct Case {
        float fps;
        int downOnSample; // the sample whose average first reaches 45 or below
    };
    // 40 fps: (4 * 60 + 40) / 6 = 46.7 after four samples, 43.3 after five.
    // 30 fps: (3 * 60 + 3 * 30) / 6 = 45.0 after three.
    const Case cases[] = {{40.0f, 5}, {30.0f, 3}, {10.0f, 2}};
    // For 10 fps the averages are (5 * 60 + 10) / 6 = 51.7 and then (4 * 60 + 2 * 10) / 6 = 43.3,
    // hence the second sample.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fps);
        HostResolution::Start();
        for (int sample = 1; sample <= c.downOnSample; ++sample) {
            HostResolution::Update(1.0f / c.fps);
            const auto& samples = HostResolution::frameRateList();
            ASSERT_EQ(samples.size(), 6u);
            if (sample < c.downOnSample) {
                EXPECT_GT(HostResolution::GetFrameRateAve(), 45.0f) << sample;
                EXPECT_FLOAT_EQ(samples.back(), c.fps);
            } else {
                // With one candidate width the step down only restarts the window.
                for (float s : samples)
                    EXPECT_EQ(s, 60.0f);
            }
        }
        EXPECT_EQ(HostResolution::currentScreenSizeIndex(), 0);
    }
}

TEST_F(HostResolutionTest, StallsAreNotSampled) {
    HostResolution::Start();
    // These stand for 2 fps, 1 fps, a division by zero and a negative rate; each must leave all
    // six samples untouched.
    for (float frameTime : {0.5f, 1.0f, 0.0f, -0.1f}) {
        HostResolution::Update(frameTime);
        for (float s : HostResolution::frameRateList())
            EXPECT_EQ(s, 60.0f) << frameTime;
    }
    // Just fast enough to count: 3 fps is sampled.
    HostResolution::Update(1.0f / 3.0f);
    EXPECT_NEAR(HostResolution::frameRateList().back(), 3.0f, 1e-4f);
}

TEST_F(HostResolutionTest, UpAndDownClampToTheOneWidthAndRestartTheWindow) {
    display.width = 2560;
    display.height = 1440;
    HostResolution::Start();
    ASSERT_EQ(display.requests.size(), 1u);
    // One sample of 20 pulls the average to (5 * 60 + 20) / 6 = 53.3, so the 60 expected at the
    // end shows that the window was restarted.
    HostResolution::AddFrameRateList(20.0f);
    HostResolution::Up();
    HostResolution::Down();
    // The single request is the 1280 x 720 one from Start; stepping at either end of a one-entry
    // list must not send another.
    EXPECT_EQ(display.requests.size(), 1u);
    EXPECT_EQ(HostResolution::currentScreenSizeIndex(), 0);
    EXPECT_EQ(HostResolution::GetFrameRateAve(), 60.0f);
}

} // namespace
} // namespace Morva::Engine
