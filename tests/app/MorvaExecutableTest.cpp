// Runs the morva executable headless, as a person checking the start screen would.
#include "platform/Image.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace Morva::App {
namespace {

using Platform::Image;

int runMorva(const std::string& args, const std::string& prefix = "",
             const std::string& executable = MORVA_EXECUTABLE) {
    const std::string command = prefix + "\"" + executable + "\" " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class MorvaExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("morva-run-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_ / "bin");
        // A copy with no demo game beside it, for runs without any game.
        alone_ = dir_ / "bin" / "morva";
        std::filesystem::copy_file(MORVA_EXECUTABLE, alone_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The last frame of a run with these arguments; none when the run failed.
    std::optional<Image> screenshot(const std::string& args, const std::string& prefix = "",
                                    const std::string& executable = MORVA_EXECUTABLE) {
        const auto png = dir_ / "out.png";
        std::filesystem::remove(png);
        if (runMorva(args + " --screenshot \"" + png.string() + "\"", prefix, executable) != 0)
            return std::nullopt;
        return Image::loadFile(png.string());
    }
    // The start screen without a game: the executable alone.
    std::optional<Image> withoutGame(const std::string& args, const std::string& prefix = "") {
        return screenshot(args, prefix, alone_.string());
    }

    std::filesystem::path dir_;
    std::filesystem::path alone_;
};

// Pixels that differ between two frames of one size, inside and outside a box.
struct Difference {
    int inside = 0, outside = 0;
};
Difference compare(const Image& a, const Image& b, int x0, int y0, int x1, int y1) {
    Difference d;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                ++(x >= x0 && x < x1 && y >= y0 && y < y1 ? d.inside : d.outside);
    return d;
}

TEST_F(MorvaExecutableTest, HeadlessRunsRepeatAndOnlyTheSquareMovesWithTime) {
    auto first = withoutGame("--headless --frames 3 --seed 7");
    auto again = withoutGame("--headless --frames 3 --seed 7");
    auto later = withoutGame("--headless --frames 40 --seed 7");
    ASSERT_TRUE(first && again && later);
    ASSERT_EQ(first->width(), 960);
    ASSERT_EQ(first->height(), 540);
    EXPECT_EQ(first->pixels(), again->pixels()) << "a headless run draws the same pixels every time";

    // Time turns the square at the right; nothing else on the screen changes.
    const Difference moved = compare(*first, *later, 700, 0, 960, 380);
    EXPECT_GT(moved.inside, 500);
    EXPECT_EQ(moved.outside, 0);

    // A plain background with a band across the whole width, light text above it and none below.
    EXPECT_EQ(first->pixel(0, 0), first->pixel(959, 539));
    EXPECT_EQ(first->pixel(0, 0), first->pixel(500, 10));
    const auto band = first->pixel(0, 388);
    EXPECT_NE(band, first->pixel(0, 0));
    for (int x = 0; x < 960; x += 40)
        EXPECT_EQ(first->pixel(x, 388), band) << x;
    int light = 0, lightBelow = 0;
    for (int y = 120; y < 340; ++y)
        for (int x = 70; x < 500; ++x)
            light += first->pixel(x, y).r > 150 && first->pixel(x, y).b > 150;
    for (int y = 400; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            lightBelow += first->pixel(x, y).r > 150;
    EXPECT_GT(light, 2000);
    EXPECT_EQ(lightBelow, 0);
}

TEST_F(MorvaExecutableTest, RendersOffScreenWithoutADisplayAndNamesTheMountedGame) {
    const char* noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    auto none = withoutGame("--frames 2", noDisplay);
    ASSERT_TRUE(none);
    std::filesystem::create_directories(dir_ / "game");
    // A folder given with a trailing slash is the same game.
    for (const std::string& game : {(dir_ / "game").string(), (dir_ / "game").string() + "/"}) {
        auto shown = screenshot("\"" + game + "\" --frames 2", noDisplay);
        ASSERT_TRUE(shown) << game;
        // Only the lines about the game differ from the screen without one, and they reach well
        // past where "No game loaded" ends.
        const Difference d = compare(*none, *shown, 0, 230, 960, 330);
        EXPECT_EQ(d.outside, 0) << game;
        int grey = 0;
        for (int y = 240; y < 275; ++y)
            for (int x = 340; x < 600; ++x)
                grey += shown->pixel(x, y).r > 120;
        EXPECT_GT(grey, 300) << game;
    }
}

TEST_F(MorvaExecutableTest, WithoutAGameNamedTheBuiltDemoPlays) {
    const std::filesystem::path demo = std::filesystem::path(MORVA_EXECUTABLE).parent_path() / "demo";
    ASSERT_TRUE(std::filesystem::exists(demo / "assets")) << "the build makes the demo beside the executable";
    auto unnamed = screenshot("--headless --frames 2");
    auto named = screenshot("\"" + demo.string() + "\" --headless --frames 2");
    auto none = withoutGame("--headless --frames 2");
    ASSERT_TRUE(unnamed && named && none);
    EXPECT_EQ(unnamed->pixels(), named->pixels());
    EXPECT_NE(unnamed->pixels(), none->pixels());
}

TEST(MorvaCommandLineTest, BadArgumentsExitWithUsageAndAMissingGameFails) {
    for (const char* args :
         {"--frames", "--frames 0", "--frames x3", "--seed -1", "--bogus", "a b", "--screenshot", "\"\""})
        EXPECT_EQ(runMorva(args), 2) << args;
    EXPECT_EQ(runMorva("--headless --frames 1 /nonexistent/game.zip"), 1);
}

} // namespace
} // namespace Morva::App
