#include "platform/FrameLoop.h"
#include "RenderTestSupport.h"

#include <SDL.h>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace Morva::Platform {
namespace {

using Testing::HeadlessTest;

TEST_F(HeadlessTest, HeadlessFramesStepAFixedSixtiethInHookOrder) {
    FrameLoop loop(*device);
    std::vector<std::string> calls;
    std::vector<float> elapsed;
    std::vector<Rgba8> seenAtEndOfFrame;
    FrameHooks hooks;
    hooks.update = [&](float dt) {
        calls.push_back("update");
        elapsed.push_back(dt);
    };
    hooks.draw = [&] { calls.push_back("draw"); };
    hooks.overlay = [&](OverlayQueue& queue) {
        calls.push_back("overlay");
        EXPECT_TRUE(queue.empty());
        queue.drawRect({0, 0, 10, 10}, {1, 0, 0, 1});
    };
    hooks.endOfFrame = [&] {
        calls.push_back("end");
        seenAtEndOfFrame.push_back(device->readFrame().pixel(5, 5));
    };
    EXPECT_EQ(loop.run(hooks, 3), 3u);
    EXPECT_EQ(loop.frameCount(), 3u);
    const std::vector<std::string> once = {"update", "draw", "overlay", "end"};
    ASSERT_EQ(calls.size(), 12u);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], once[i % 4]);
    for (float dt : elapsed)
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
    EXPECT_NEAR(loop.time(), 3.0 / 60.0, 1e-6);
    // By the end of the frame the overlay is drawn, and its queue is empty.
    for (Rgba8 p : seenAtEndOfFrame)
        EXPECT_EQ(p, (Rgba8{255, 0, 0, 255}));
    EXPECT_TRUE(loop.overlayQueue().empty());
    // The frame target keeps the last frame after it was shown.
    EXPECT_EQ(device->readFrame().pixel(5, 5), (Rgba8{255, 0, 0, 255}));
}

TEST_F(HeadlessTest, LoopEndsOnQuitOrWindowClose) {
    FrameLoop loop(*device);
    FrameHooks hooks;
    int updates = 0;
    hooks.update = [&](float) {
        if (++updates == 2) loop.quit();
    };
    EXPECT_EQ(loop.run(hooks), 2u);

    // A close request arrives as an event before the next frame.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    int seenEvents = 0;
    hooks.update = nullptr;
    hooks.event = [&](const SDL_Event& e) { seenEvents += e.type == SDL_QUIT; };
    EXPECT_EQ(loop.run(hooks, 100), 0u);
    EXPECT_EQ(seenEvents, 1);
}

TEST_F(HeadlessTest, HeadlessRunsDrawTheSamePixels) {
    auto font = Font::fromFamily("DejaVu Sans");
    FrameHooks hooks;
    float t = 0;
    hooks.update = [&](float dt) { t += dt; };
    hooks.overlay = [&](OverlayQueue& queue) {
        queue.drawQuad(nullptr, {100, 100, 200, 50}, {0, 0, 1, 1}, {0.2f, 0.6f, 0.9f, 0.8f}, t, {200, 125});
        queue.drawText(font, "Morva ゲーム", 30, {1, 1, 1, 1}, {50, 300});
    };
    FrameLoop first(*device);
    first.run(hooks, 5);
    const Image a = device->readFrame();
    t = 0;
    FrameLoop second(*device);
    second.run(hooks, 5);
    const Image b = device->readFrame();
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(a.pixel(x, y) == b.pixel(x, y)) && differing++ < 5)
                ADD_FAILURE() << "pixel (" << x << "," << y
                              << ") differs: " << Testing::describe(a.pixel(x, y)) << " then "
                              << Testing::describe(b.pixel(x, y));
    EXPECT_EQ(differing, 0);
}

// A window that steps fixed frames (a recorded or replayed run) hands the game 1/60 s each frame
// whatever the clock says, and waits for each frame's time: never more than 60 frames a second.
TEST(WindowFrameLoopTest, AFixedStepWindowStepsASixtiethAndKeepsToTheClock) {
    // A window on SDL's off-screen driver: a display must be named for the window path.
    const char* display = std::getenv("DISPLAY");
    const std::string oldDisplay = display ? display : "";
    if (GraphicsDevice::noDisplay()) ::setenv("DISPLAY", ":morva-offscreen", 1);
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    auto window = GraphicsDevice::create({});
    if (display)
        ::setenv("DISPLAY", oldDisplay.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    if (!window || window->headless()) GTEST_SKIP() << "no OpenGL 3.3 window can be made here";

    FrameLoop loop(*window);
    loop.setFixedStep(true);
    std::vector<float> elapsed;
    FrameHooks hooks;
    hooks.update = [&](float dt) { elapsed.push_back(dt); };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(loop.run(hooks, 31), 31u);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (float dt : elapsed)
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
    // The first frame is due at once, each later one a sixtieth after the one before.
    EXPECT_GE(seconds, 30.0 / 60.0 - 0.002);
}

} // namespace
} // namespace Morva::Platform
