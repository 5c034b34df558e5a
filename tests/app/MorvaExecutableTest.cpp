// Runs the morva executable headless, as a person checking what it shows would.
#include "platform/Image.h"
#include "support/GoldenFrame.h"
#include "StartMorva.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Morva::App {
namespace {

using Platform::Image;

// The built executable is run from outside and judged by exit status, log text and the pixels of
// its last frame. Two paths lead to it through the shell: `runMorva` throws the output away and
// carries `screenshot`, while the fixture's `run` keeps the output in a log. Frame counts and
// seeds are fixed, so two runs can be compared pixel by pixel. The SIGTERM test needs a process id
// and uses `startMorva` instead. Each fixture test has a temporary folder with a second copy of
// the executable, and that folder is deleted afterwards.
int runMorva(const std::string& args, const std::string& prefix = "",
             const std::string& executable = MORVA_EXECUTABLE) {
    const std::string command = prefix + "\"" + executable + "\" " + args + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" is found
// twice in "aaa". `part` must not be empty, as an empty string matches at every position.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class MorvaExecutableTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("morva-run-" + std::to_string(::getpid()));
        // Creates the parent `dir_` as well, which the other helpers write into.
        std::filesystem::create_directories(dir_ / "bin");
        // A copy with no demo game beside it, for runs without any game.
        alone_ = dir_ / "bin" / "morva";
        // Overwriting lets the copy succeed when a killed run with the same process id left its
        // folder behind.
        std::filesystem::copy_file(MORVA_EXECUTABLE, alone_,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // The last frame of a run with these arguments; none when the run failed.
    std::optional<Image> screenshot(const std::string& args, const std::string& prefix = "",
                                    const std::string& executable = MORVA_EXECUTABLE) {
        const auto png = dir_ / "out.png";
        // Every call writes to the same name. Without the removal, a run that exits with 0 but
        // saves nothing would pass with the picture of the call before it.
        std::filesystem::remove(png);
        // The arguments are followed by the option and its path, so `args` must not end in an
        // option that still waits for a value.
        if (runMorva(args + " --screenshot \"" + png.string() + "\"", prefix, executable) != 0)
            return std::nullopt;
        return Image::loadFile(png.string());
    }
    // The exit status of a run, and what it wrote to its standard output and error.
    struct Outcome {
        // -1 when the command did not exit normally, so a crash is not taken for one of the
        // program's own statuses.
        int status = -1;
        std::string output;
    };
    // The prefix stands after the XDG_DATA_HOME assignment, so it may be a command such as `env -u
    // DISPLAY`: the shell gives the variable to `env`, which passes it on to the executable.
    Outcome run(const std::string& args, const std::string& prefix = "") {
        const auto log = dir_ / "outcome.log";
        const std::string command = "XDG_DATA_HOME=\"" + dir_.string() + "\" " + prefix + "\"" +
                                    MORVA_EXECUTABLE + "\" " + args + " >\"" + log.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        // The log is read after the command has ended, so it holds the complete output; the next
        // call overwrites it.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(log)};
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
    // Counts of pixels, not of colour steps: a pixel that is off by one in one channel counts as
    // much as a wholly different one.
    int inside = 0, outside = 0;
};
// The box is half open: with 700, 0, 960, 380 the pixel (959, 379) is inside and (959, 380)
// outside. The loops follow the size of `a` and read `b` at the same coordinates, so both images
// must have one size.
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
    // Everything below dereferences the three images, so a failed run has to end the test here.
    ASSERT_TRUE(first && again && later);
    // The size is asserted, not just expected, because the checks below read fixed coordinates up
    // to (959, 539).
    ASSERT_EQ(first->width(), 960);
    ASSERT_EQ(first->height(), 540);
    EXPECT_EQ(first->pixels(), again->pixels()) << "a headless run draws the same pixels every time";

    // Time turns the square at the right; nothing else on the screen changes.
    const Difference moved = compare(*first, *later, 700, 0, 960, 380);
    // The lower bound proves that the square really moved; without it, two identical frames would
    // satisfy the check for no change outside the box.
    EXPECT_GT(moved.inside, 500);
    EXPECT_EQ(moved.outside, 0);

    // A plain background with a band across the whole width, light text above it and none below.
    EXPECT_EQ(first->pixel(0, 0), first->pixel(959, 539));
    EXPECT_EQ(first->pixel(0, 0), first->pixel(500, 10));
    const auto band = first->pixel(0, 388);
    EXPECT_NE(band, first->pixel(0, 0));
    // Samples the row at x = 0, 40, ... 920, which makes 24 points across the screen.
    for (int x = 0; x < 960; x += 40)
        EXPECT_EQ(first->pixel(x, 388), band) << x;
    int light = 0, lightBelow = 0;
    // The text area is 430 by 220 pixels, 94600 in all. Each comparison adds 1 or 0, and more than
    // 2000 light pixels are taken as text, which leaves room for changes in the glyphs.
    for (int y = 120; y < 340; ++y)
        for (int x = 70; x < 500; ++x)
            light += first->pixel(x, y).r > 150 && first->pixel(x, y).b > 150;
    // Below the band red alone is tested and over the full width, so a single bright red value in
    // the lower part fails the test.
    for (int y = 400; y < 540; ++y)
        for (int x = 0; x < 960; ++x)
            lightBelow += first->pixel(x, y).r > 150;
    EXPECT_GT(light, 2000);
    EXPECT_EQ(lightBelow, 0);
}

TEST_F(MorvaExecutableTest, TheDemoBootsThroughTheLogoToTheTitleOffScreen) {
    const auto logFile = dir_ / "run.log";
    const auto png = dir_ / "title.png";
    // Both display variables are removed and --headless is left out on purpose: the program has to
    // find out by itself that it must run off-screen.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=\"" + dir_.string() +
                                "\" \"" + std::string(MORVA_EXECUTABLE) + "\" --frames 200 --screenshot \"" +
                                png.string() + "\" >\"" + logFile.string() + "\" 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::ifstream in(logFile);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The start-up order, then the scenes the game settings lead to.
    const size_t boot = log.find("entry: start-up"), loaded = log.find("entry: database loaded"),
                 ready = log.find("entry: game main object ready"), logo = log.find("scene NONE -> LOGO"),
                 title = log.find("scene LOGO -> TITLE");
    // `loaded` needs no assertion of its own. If its line is missing it is `npos`, the largest
    // `size_t`, and the comparison with `ready` below fails.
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
    // The same frame count and seed as above, so that only the switch can account for the
    // difference in the picture.
    auto logo = screenshot("--headless --frames 30 --seed 3", env);
    ASSERT_TRUE(map && again && logo);
    EXPECT_EQ(map->pixels(), again->pixels()) << "a headless run draws the same pixels every time";
    EXPECT_NE(map->pixels(), logo->pixels()) << "the map, not the logo";
    // The map is drawn as its cells: many colours, no single background.
    std::set<std::uint32_t> colours;
    // Every ninth pixel in both directions is enough to count colours and spares the set most of
    // the insertions.
    for (int y = 0; y < map->height(); y += 9)
        for (int x = 0; x < map->width(); x += 9) {
            const auto p = map->pixel(x, y);
            // Packs the three channels into one number so that equal colours fall together: (1, 2,
            // 3) becomes 0x010203. Alpha is left out, as it is no colour of its own.
            colours.insert((p.r << 16) | (p.g << 8) | p.b);
        }
    EXPECT_GT(colours.size(), 4u);
}

// The demo enters its start map through the map change, whose first script pass starts the map's
// AUTO and PARALLEL events and the common event; the trace names each script as it starts.
TEST_F(MorvaExecutableTest, TheTraceShowsTheStartMapsRunnersStarting) {
    const Outcome traced = run("--headless --frames 20 --trace-scripts /SkipTitle");
    ASSERT_EQ(traced.status, 0) << traced.output;
    // The scripts are looked for one by one and in no order, so the test does not depend on which
    // of them starts first.
    for (const char* script : {"(Welcome greet)", "(Ripples ripple)", "(Clock tick)"})
        EXPECT_NE(traced.output.find(script), std::string::npos) << script << "\n" << traced.output;
    EXPECT_NE(traced.output.find(": WAIT"), std::string::npos) << "each command run is traced";
    const Outcome quiet = run("--headless --frames 20 /SkipTitle");
    EXPECT_EQ(quiet.output.find("(Welcome greet)"), std::string::npos) << "no trace without the switch";
}

TEST_F(MorvaExecutableTest, WithoutAGameNamedTheBuiltDemoPlays) {
    const std::filesystem::path demo = std::filesystem::path(MORVA_EXECUTABLE).parent_path() / "demo";
    // Without the demo beside the executable, the unnamed run below would have nothing to pick up,
    // and its failure would be harder to read than this one.
    ASSERT_TRUE(std::filesystem::exists(demo / "assets")) << "the build makes the demo beside the executable";
    const std::string env = "XDG_DATA_HOME=\"" + dir_.string() + "\" ";
    auto unnamed = screenshot("--headless --frames 60", env);
    auto named = screenshot("\"" + demo.string() + "\" --headless --frames 60", env);
    // The third picture guards the comparison: if the unnamed run and the named run both showed
    // the screen without a game, they would be equal as well.
    auto none = withoutGame("--headless --frames 60");
    ASSERT_TRUE(unnamed && named && none);
    EXPECT_EQ(unnamed->pixels(), named->pixels());
    EXPECT_NE(unnamed->pixels(), none->pixels());
}

TEST(MorvaCommandLineTest, BadArgumentsExitWithUsageAndAMissingGameFails) {
    // The strings are shell text: `a b` arrives as two separate arguments, and the quoted pair at
    // the end as one empty argument. The rest are missing, zero, non-numeric, negative or unknown
    // values.
    for (const char* args :
         {"--frames", "--frames 0", "--frames x3", "--seed -1", "--bogus", "a b", "--screenshot", "\"\""})
        EXPECT_EQ(runMorva(args), 2) << args;
    // A well-formed command line whose game cannot be opened gives 1, which keeps it apart from
    // the usage errors with 2.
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
        // The key goes down at frame 300 and up at frame 304, which leaves 96 frames of the 400 to
        // show its effect. The stream closes with its block, so the file is complete before the
        // executable reads it.
        out << "# decide on the title, once it takes input\n300 key Return down\n304 key Return up\n";
    }
    const auto recorded = dir_ / "recorded.txt";
    const std::string args = "--headless --frames 400 --seed 5 --input \"" + input.string() + "\"";
    // Only this run records, so its equality with the next one also shows that recording does not
    // disturb the picture.
    auto first = screenshot(args + " --record \"" + recorded.string() + "\"", env);
    auto again = screenshot(args, env);
    auto without = screenshot("--headless --frames 400 --seed 5", env);
    ASSERT_TRUE(first && again && without);
    EXPECT_EQ(first->pixels(), again->pixels()) << "one recording and one seed give the same frame";
    EXPECT_NE(first->pixels(), without->pixels()) << "the replayed keys reached the game";

    // The run wrote the events it applied in the format it reads.
    std::ifstream in(recorded);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The numbers come back unchanged: an event read for frame 300 is written for frame 300, with
    // no shift by one between applying and recording.
    EXPECT_NE(text.find("300 key Return down\n304 key Return up\n"), std::string::npos) << text;
}

TEST_F(MorvaExecutableTest, AMalformedRecordingStopsTheRunBeforeItStarts) {
    const auto input = dir_ / "bad.txt";
    {
        std::ofstream out(input);
        // The first line is valid, so the reported number has to be that of the line at fault and
        // not simply the first.
        out << "1 key Return down\n2 key Return sideways\n";
    }
    const auto log = dir_ / "err.txt";
    // Only standard error goes to the file, so the message must be written there; on standard
    // output it would not be found.
    const std::string command = "\"" + std::string(MORVA_EXECUTABLE) + "\" --headless --frames 1 --input \"" +
                                input.string() + "\" 2>\"" + log.string() + "\"";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("line 2: "), std::string::npos) << text;
    // An input that does not exist gets the same status as a malformed one, and so does the option
    // without a value.
    EXPECT_EQ(runMorva("--headless --frames 1 --input /nonexistent/input.txt"), 2);
    EXPECT_EQ(runMorva("--input"), 2);
}

} // namespace
} // namespace Morva::App

namespace Morva::App {
namespace {

TEST_F(MorvaExecutableTest, HelpPrintsTheUsage) {
    // The third form puts the switch between other options: help must win there too, with status
    // 0.
    for (const char* args : {"--help", "-h", "--headless -h --frames 3"}) {
        const Outcome help = run(args);
        EXPECT_EQ(help.status, 0) << args;
        // `rfind` with position 0 can match only at the very start, so nothing may be printed
        // before the usage.
        EXPECT_EQ(help.output.rfind("usage: morva", 0), 0u) << args << ": " << help.output;
        EXPECT_NE(help.output.find("--help"), std::string::npos);
    }
}

TEST_F(MorvaExecutableTest, InputsAndOutputsThatCannotWorkStopTheRunBeforeItStarts) {
    const auto fifo = dir_ / "fifo";
    // Opening a FIFO for reading waits for a writer that never comes, so the program has to look
    // at the kind of file first.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse, so a file over the size limit takes no disk space.
    const auto big = dir_ / "big.txt";
    std::ofstream(big) << "0 key Return down\n";
    // 64 shifted left by 20 is 67108864 bytes, exactly 64 MiB; the one byte more makes this the
    // smallest size over the limit. The valid first line leaves the size as the reason for the
    // refusal.
    std::filesystem::resize_file(big, (std::uint64_t(64) << 20) + 1);
    const auto recording = dir_ / "input.txt";
    const std::string kept = "# kept\n3 key Return down\n";
    std::ofstream(recording) << kept;
    std::filesystem::create_symlink(recording, dir_ / "link.txt");
    // Names the recording through a "." component. Together with the link it covers two spellings
    // that differ from the --input path as text but lead to the same file.
    const std::string same = (dir_ / "." / "input.txt").string();

    const std::pair<std::string, std::string> cases[] = {
        {"--input \"" + fifo.string() + "\"", "is not a regular file"},
        {"--input /dev/zero", "is not a regular file"},
        {"--input \"" + big.string() + "\"", "is larger than a recording may be (64 MiB)"},
        {"--input \"" + recording.string() + "\" --record \"" + (dir_ / "link.txt").string() + "\"",
         "is the --input file"},
        {"--input \"" + recording.string() + "\" --record \"" + same + "\"", "is the --input file"},
        {"--screenshot \"" + (dir_ / "missing" / "out.png").string() + "\"", "there is no folder"},
    };
    for (const auto& [args, message] : cases) {
        // No frame limit: a run that started would not stop by itself.
        const Outcome refused = run("--headless " + args);
        EXPECT_EQ(refused.status, 2) << args << "\n" << refused.output;
        EXPECT_NE(refused.output.find(message), std::string::npos) << args << "\n" << refused.output;
        // The start-up line is the first thing a started run logs in the boot order checked above,
        // so its absence shows that the refusal came earlier.
        EXPECT_EQ(refused.output.find("entry: start-up"), std::string::npos) << "the run did not start";
    }
    // Opening the --record file for writing would already have emptied it, so unchanged text shows
    // that the check comes before the opening.
    EXPECT_EQ(readFile(recording), kept) << "the recording was not overwritten";
}

TEST_F(MorvaExecutableTest, AFolderThatHoldsNoGameIsRefusedAtStart) {
    std::filesystem::create_directories(dir_ / "empty");
    std::filesystem::create_directories(dir_ / "garbage");
    std::string garbage;
    // The values run from 1 to 251, so there is no zero byte: i = 0 gives 1, and i = 1 gives 7919
    // % 251 + 1 = 139. The pattern is fixed, so the test reads the same bytes every time.
    for (int i = 0; i < 5000; ++i)
        garbage += char((i * 7919) % 251 + 1);
    std::ofstream(dir_ / "garbage" / "assets", std::ios::binary) << garbage;
    for (const char* folder : {"empty", "garbage"}) {
        // The first folder has no `assets` at all, the second one has a file of that name with
        // unusable content; both must end in the same message. The frame limit ends the run even
        // if the folder were accepted.
        const Outcome refused = run("\"" + (dir_ / folder).string() + "\" --headless --frames 600");
        EXPECT_EQ(refused.status, 1) << folder << "\n" << refused.output;
        EXPECT_NE(refused.output.find("holds no game"), std::string::npos) << refused.output;
        EXPECT_EQ(refused.output.find("scene NONE"), std::string::npos) << refused.output;
    }
}

TEST_F(MorvaExecutableTest, TestPlayStartsSayEachThingOnce) {
    const Outcome skipTitle = run("--headless --frames 20 /SkipTitle");
    EXPECT_EQ(skipTitle.status, 0);
    // Exactly one scene line means that the map is entered directly, with no logo or title scene
    // before it.
    EXPECT_EQ(occurrences(skipTitle.output, "game: scene"), 1u) << skipTitle.output;
    EXPECT_EQ(occurrences(skipTitle.output, "scene NONE -> MAP"), 1u) << skipTitle.output;

    // The second form has inner quotes because the switch and its values, with the space between
    // them, must arrive as one argument.
    for (const char* battle :
         {"/BattleTest", "\"/BattleTest nomap,GUID:de3a0000-0000-4000-8000-000000000010\""}) {
        const Outcome noMap = run(std::string("--headless --frames 20 ") + battle);
        EXPECT_EQ(noMap.status, 0);
        // The switch may be named only once in the whole output, so a second message about the
        // same argument fails here.
        EXPECT_EQ(occurrences(noMap.output, "/BattleTest"), 1u) << noMap.output;
        EXPECT_EQ(occurrences(noMap.output, "runs on the start map"), 1u) << noMap.output;
        EXPECT_EQ(noMap.output.find("skipped"), std::string::npos) << noMap.output;
    }
    // An id that the game does not have is no error that stops the run: it is reported once, and
    // the battle test falls back to the first map.
    const Outcome unknownMap =
        run("--headless --frames 20 \"/BattleTest de3a0000-0000-4000-8000-000000000999\"");
    EXPECT_EQ(
        occurrences(unknownMap.output, "is not in the game; the battle test runs on the game's first map"),
        1u)
        << unknownMap.output;
}

TEST_F(MorvaExecutableTest, WithoutADisplayTheRunSaysOnceHowToGetFrames) {
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY ";
    const Outcome fallback = run("--frames 2", noDisplay);
    // Being without a display counts as success, so the hint must not change the exit status.
    EXPECT_EQ(fallback.status, 0);
    EXPECT_EQ(occurrences(fallback.output, "no display"), 1u) << fallback.output;
    EXPECT_NE(fallback.output.find("--frames N"), std::string::npos);
    EXPECT_NE(fallback.output.find("--screenshot PNG"), std::string::npos);
    // Asked for, headless is no news.
    EXPECT_EQ(run("--headless --frames 2", noDisplay).output.find("no display"), std::string::npos);
}

TEST_F(MorvaExecutableTest, AHeadlessRunEndsWithinASecondOfSigterm) {
    const auto log = dir_ / "run.log";
    // In the sanitizer build the leak check after the exit scans the whole heap, which is no part
    // of the shutdown timed here (the other runs check for leaks).
    std::string sanitizer = "ASAN_OPTIONS=";
    // The fixture's data folder goes in first and an inherited XDG_DATA_HOME is skipped below, so
    // the list holds that name only once.
    std::vector<std::string> environment{"XDG_DATA_HOME=" + dir_.string()};
    // `environ` ends with a null pointer, which stops the loop.
    for (char** e = environ; *e; ++e) {
        const std::string_view variable(*e);
        // An inherited value is kept and closed with a colon, the separator of the sanitizer's
        // options: `ASAN_OPTIONS=a=1` becomes `ASAN_OPTIONS=a=1:detect_leaks=0`. Without one, the
        // text is just `ASAN_OPTIONS=detect_leaks=0`.
        if (variable.starts_with("ASAN_OPTIONS="))
            sanitizer = std::string(variable) + ":";
        else if (!variable.starts_with("XDG_DATA_HOME="))
            environment.emplace_back(variable);
    }
    environment.push_back(sanitizer + "detect_leaks=0");
    const pid_t child = startMorva({"--headless"}, log, &environment);
    ASSERT_GE(child, 0);
    using Clock = std::chrono::steady_clock;
    // Well into the run: the game is on its first scene and two seconds of frames have been drawn.
    const auto until = Clock::now() + std::chrono::seconds(60);
    // Ends at the scene line or after 60 seconds, whichever comes first; the assertion below tells
    // the two apart.
    while (readFile(log).find("game: scene NONE -> LOGO") == std::string::npos && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    ASSERT_NE(readFile(log).find("game: scene NONE -> LOGO"), std::string::npos) << readFile(log);

    const auto sent = Clock::now();
    ASSERT_EQ(::kill(child, SIGTERM), 0);
    int status = 0;
    pid_t done = 0;
    // With WNOHANG the call returns 0 while the child still runs. The 5 ms steps keep the measured
    // time close to the real one, and the 30 second cap keeps a hung child from blocking the test.
    while ((done = ::waitpid(child, &status, WNOHANG)) == 0 && Clock::now() - sent < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before the forced kill, so the time of that clean-up is not counted.
    const double seconds = std::chrono::duration<double>(Clock::now() - sent).count();
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    std::printf("exit %.3f s after SIGTERM\n", seconds);
    EXPECT_LT(seconds, 1.0);
    // A child that had to be killed was ended by a signal, so `WIFEXITED` is false and this fails
    // along with the time limit.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the normal shutdown, status " << status;
}

// The building tool's battle test as a person replays it: the recorded keys win the first battle,
// let the second start by itself and lose it; at frame 1150 the game-over picture stands over the
// lost battle's last frame (the frame tests/battle/BattleTestRunsTest.cpp checks step by step).
TEST_F(MorvaExecutableTest, TheRecordedBattleTestEndsOnTheGameOverPictureTheSameEachRun) {
    const std::string demo = "de3a0000-0000-4000-8000-";
    const std::string ogre = "GUID:" + demo + "000000003700";
    // The inner quotes keep the whole battle switch one argument: its values are separated by
    // commas, and the last one names the same ogre twice with a space between.
    const std::string args = "--headless --seed 29 --frames 1150 --input \"" + std::string(MORVA_SOURCE_DIR) +
                             "/tools/demo/battle_test.txt\" \"/BattleTest " + demo + "000000000200,GUID:" + demo +
                             "000000000010," + ogre + " " + ogre + "\"";
    const std::optional<Image> first = screenshot(args);
    const std::optional<Image> second = screenshot(args);
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->width(), second->width());
    ASSERT_EQ(first->height(), second->height());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both pixel arrays on a failure.
    EXPECT_TRUE(first->pixels() == second->pixels()) << "a replay paints the same frame";
    // Only the first picture is held against the stored one; the line above has already tied the
    // second to it.
    MORVA_EXPECT_GOLDEN_FRAME(*first, std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/battle_test_gameover.png",
                              "battle_test_gameover_run");
}

} // namespace
} // namespace Morva::App
