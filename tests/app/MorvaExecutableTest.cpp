// Runs the morva executable headless, as a person checking the start screen would.
#include "platform/Image.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>

namespace Morva::Platform {
namespace {

int runMorva(const std::string& args, const std::string& prefix = "") {
    const std::string command = prefix + "\"" + MORVA_EXECUTABLE + "\" " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(MorvaExecutableTest, HeadlessScreenshotShowsTheStartScreen) {
    const auto dir = std::filesystem::temp_directory_path() / ("morva-run-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto png = dir / "out.png";
    ASSERT_EQ(runMorva("--headless --frames 3 --seed 7 --screenshot \"" + png.string() + "\""), 0);
    auto image = Image::loadFile(png.string());
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width(), 960);
    ASSERT_EQ(image->height(), 540);

    EXPECT_EQ(image->pixel(10, 10), (Rgba8{20, 23, 33, 255}));     // dark background
    EXPECT_EQ(image->pixel(480, 388), (Rgba8{32, 178, 170, 255})); // teal band
    EXPECT_EQ(image->pixel(820, 180), (Rgba8{255, 140, 0, 255}));  // orange square
    // Light text in the title's area, and none below the band.
    int light = 0, lightBelow = 0;
    for (int y = 120; y < 340; ++y)
        for (int x = 70; x < 500; ++x)
            light += image->pixel(x, y).r > 150 && image->pixel(x, y).b > 150;
    for (int y = 400; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            lightBelow += image->pixel(x, y).r > 150;
    EXPECT_GT(light, 2000);
    EXPECT_EQ(lightBelow, 0);
}

TEST(MorvaExecutableTest, RendersOffScreenWithoutADisplayAndMountsAGame) {
    const auto dir = std::filesystem::temp_directory_path() / ("morva-game-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "game");
    const auto png = dir / "out.png";
    // A folder given with a trailing slash is the same game.
    for (const std::string& game : {(dir / "game").string(), (dir / "game").string() + "/"}) {
        ASSERT_EQ(runMorva("\"" + game + "\" --frames 2 --screenshot \"" + png.string() + "\"",
                           "env -u DISPLAY -u WAYLAND_DISPLAY "),
                  0)
            << game;
        auto image = Image::loadFile(png.string());
        ASSERT_TRUE(image) << game;
        EXPECT_EQ(image->width(), 960);
        EXPECT_EQ(image->pixel(480, 388), (Rgba8{32, 178, 170, 255}));
        // The line about the game reaches well past where "No game loaded" ends.
        int grey = 0;
        for (int y = 240; y < 275; ++y)
            for (int x = 340; x < 600; ++x)
                grey += image->pixel(x, y).r > 120;
        EXPECT_GT(grey, 300) << game;
    }
    std::filesystem::remove_all(dir);
}

TEST(MorvaExecutableTest, BadArgumentsExitWithUsage) {
    for (const char* args :
         {"--frames", "--frames 0", "--frames x3", "--seed -1", "--bogus", "a b", "--screenshot", "\"\""})
        EXPECT_EQ(runMorva(args), 2) << args;
    EXPECT_EQ(runMorva("--headless --frames 1 /nonexistent/game.zip"), 1);
}

} // namespace
} // namespace Morva::Platform
