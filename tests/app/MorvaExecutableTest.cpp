// Runs the morva executable headless, as a person checking what it shows would.
#include "platform/Image.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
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
    // The screen without any game: the executable alone, no demo beside it.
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

TEST_F(MorvaExecutableTest, TheDemoBootsThroughTheLogoToTheTitleOffScreen) {
    const auto logFile = dir_ / "run.log";
    const auto png = dir_ / "title.png";
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=\"" + dir_.string() + "\" \"" +
                                std::string(MORVA_EXECUTABLE) + "\" --frames 200 --screenshot \"" + png.string() +
                                "\" >\"" + logFile.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The start-up order, then the scenes the game settings lead to.
    const size_t boot = log.find("entry: start-up"), loaded = log.find("entry: database loaded"),
                 ready = log.find("entry: game main object ready"), logo = log.find("scene NONE -> LOGO"),
                 title = log.find("scene LOGO -> TITLE");
    ASSERT_NE(boot, std::string::npos) << log;
    ASSERT_NE(ready, std::string::npos) << log;
    ASSERT_NE(logo, std::string::npos) << log;
    ASSERT_NE(title, std::string::npos) << log;
    EXPECT_LT(boot, loaded);
    EXPECT_LT(loaded, ready);
    EXPECT_LT(ready, logo);
    EXPECT_LT(logo, title);
    ASSERT_TRUE(Image::loadFile(png.string()));
}

TEST_F(MorvaExecutableTest, SkipTitleStartsOnTheMapAndRunsRepeat) {
    const std::string env = "XDG_DATA_HOME=\"" + dir_.string() + "\" ";
    auto map = screenshot("--headless --frames 30 --seed 3 /SkipTitle", env);
    auto again = screenshot("--headless --frames 30 --seed 3 /SkipTitle", env);
    auto logo = screenshot("--headless --frames 30 --seed 3", env);
    ASSERT_TRUE(map && again && logo);
    EXPECT_EQ(map->pixels(), again->pixels()) << "a headless run draws the same pixels every time";
    EXPECT_NE(map->pixels(), logo->pixels()) << "the map, not the logo";
    // The map is drawn as its cells: many colours, no single background.
    std::set<std::uint32_t> colours;
    for (int y = 0; y < map->height(); y += 9)
        for (int x = 0; x < map->width(); x += 9) {
            const auto p = map->pixel(x, y);
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
        }
    EXPECT_GT(colours.size(), 4u);
}

TEST_F(MorvaExecutableTest, WithoutAGameNamedTheBuiltDemoPlays) {
    const std::filesystem::path demo = std::filesystem::path(MORVA_EXECUTABLE).parent_path() / "demo";
    ASSERT_TRUE(std::filesystem::exists(demo / "assets")) << "the build makes the demo beside the executable";
    const std::string env = "XDG_DATA_HOME=\"" + dir_.string() + "\" ";
    auto unnamed = screenshot("--headless --frames 60", env);
    auto named = screenshot("\"" + demo.string() + "\" --headless --frames 60", env);
    auto none = withoutGame("--headless --frames 60");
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

namespace Morva::App {
namespace {

TEST_F(MorvaExecutableTest, ARecordedInputReplaysToTheSamePixels) {
    const std::string env = "XDG_DATA_HOME=\"" + dir_.string() + "\" ";
    const auto input = dir_ / "input.txt";
    {
        // Decide on the title starts a new game.
        std::ofstream out(input);
        out << "# decide on the title, once it takes input\n300 key Return down\n304 key Return up\n";
    }
    const auto recorded = dir_ / "recorded.txt";
    const std::string args = "--headless --frames 400 --seed 5 --input \"" + input.string() + "\"";
    auto first = screenshot(args + " --record \"" + recorded.string() + "\"", env);
    auto again = screenshot(args, env);
    auto without = screenshot("--headless --frames 400 --seed 5", env);
    ASSERT_TRUE(first && again && without);
    EXPECT_EQ(first->pixels(), again->pixels()) << "one recording and one seed give the same frame";
    EXPECT_NE(first->pixels(), without->pixels()) << "the replayed keys reached the game";

    // The run wrote the events it applied in the format it reads.
    std::ifstream in(recorded);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("300 key Return down\n304 key Return up\n"), std::string::npos) << text;
}

TEST_F(MorvaExecutableTest, AMalformedRecordingStopsTheRunBeforeItStarts) {
    const auto input = dir_ / "bad.txt";
    {
        std::ofstream out(input);
        out << "1 key Return down\n2 key Return sideways\n";
    }
    const auto log = dir_ / "err.txt";
    const std::string command = "\"" + std::string(MORVA_EXECUTABLE) + "\" --headless --frames 1 --input \"" +
                                input.string() + "\" 2>\"" + log.string() + "\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("line 2: "), std::string::npos) << text;
    EXPECT_EQ(runMorva("--headless --frames 1 --input /nonexistent/input.txt"), 2);
    EXPECT_EQ(runMorva("--input"), 2);
}

} // namespace
} // namespace Morva::App
