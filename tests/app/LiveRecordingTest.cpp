// A live run in a window, its keys pushed as real window events at wall-clock times (so they land
// at frames nobody chose), recorded; its recording replayed headless by the executable gives the
// same final state.
#include "app/Morva.h"
#include "platform/GraphicsDevice.h"
#include "platform/Log.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Morva::App {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Sets an environment variable for the test's scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The "hero cell: X, Y facing D" line of a dump; empty without one.
std::string heroCell(const std::string& dump) {
    std::smatch m;
    return std::regex_search(dump, m, std::regex("hero cell: [^\n]*")) ? m.str() : std::string();
}

// A player at the keyboard: watches the screen change (through the log) and presses keys with a
// person's timing, from a thread of its own, as the window system would deliver them.
class LivePlayer {
public:
    void seen(std::string_view message) {
        if (message.find("scene LOGO -> TITLE") != std::string_view::npos) title_ = true;
        if (message.find("-> MAP") != std::string_view::npos) map_ = true;
        // The map change has let go of the player's control.
        if (map_ && message == "unlock : 0") free_ = true;
    }
    void play() {
        waitFor(title_, 60s);
        // Decide until the new game starts: the title takes no keys while it fades in.
        for (const auto end = Clock::now() + 60s; !map_ && Clock::now() < end;) {
            tap(SDL_SCANCODE_RETURN, 80ms);
            std::this_thread::sleep_for(400ms);
        }
        reachedMap = map_.load();
        // Once the hero may walk: a few steps down and right.
        waitFor(free_, 60s);
        std::this_thread::sleep_for(1s);
        tap(SDL_SCANCODE_DOWN, 600ms);
        std::this_thread::sleep_for(300ms);
        tap(SDL_SCANCODE_RIGHT, 900ms);
        std::this_thread::sleep_for(1s);
        // Closes the window, as a person ends a run.
        SDL_Event quit = {};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    }
    bool reachedMap = false;

private:
    static void waitFor(const std::atomic<bool>& flag, std::chrono::seconds limit) {
        for (const auto end = Clock::now() + limit; !flag && Clock::now() < end;)
            std::this_thread::sleep_for(20ms);
    }
    static void key(SDL_Scancode code, bool down) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&event);
    }
    static void tap(SDL_Scancode code, std::chrono::milliseconds held) {
        key(code, true);
        std::this_thread::sleep_for(held);
        key(code, false);
    }
    std::atomic<bool> title_{false}, map_{false}, free_{false};
};

TEST(LiveRecordingTest, ALiveRunInAWindowReplaysHeadlessToTheSameFinalDump) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("morva-live-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "live");
    const std::string demo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";
    const auto recording = dir / "live.txt", liveDump = dir / "live-dump.txt";

    {
        // A window on SDL's off-screen driver (an EGL context, no display needed): the program
        // takes its window path, because a display is named.
        ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
        std::optional<ScopedEnv> display;
        if (Platform::GraphicsDevice::noDisplay()) display.emplace("DISPLAY", ":morva-offscreen");
        ScopedEnv data("XDG_DATA_HOME", (dir / "live").string());
        {
            auto window = Platform::GraphicsDevice::create({});
            if (!window || window->headless())
                GTEST_SKIP() << "no OpenGL 3.3 window can be made here (SDL's off-screen driver with EGL failed)";
        }

        LivePlayer player;
        std::mutex logMutex;
        std::string log;
        Platform::Log::setSink([&](Platform::LogLevel, std::string_view message) {
            player.seen(message);
            std::lock_guard<std::mutex> lock(logMutex);
            log.append(message).append("\n");
        });
        std::thread keys([&] { player.play(); });
        const int status = runMorva({demo, "--seed", "11", "--record", recording.string(), "--dump-state",
                                     liveDump.string()});
        keys.join();
        Platform::Log::setSink({});
        ASSERT_EQ(status, 0) << log;
        ASSERT_TRUE(player.reachedMap) << log;
    }

    // The recording says how long the run was.
    const std::string recorded = readFile(recording);
    std::smatch end;
    ASSERT_TRUE(std::regex_search(recorded, end, std::regex("# the run ended after ([0-9]+) frames"))) << recorded;
    const std::string frames = end[1];

    // The executable replays it headless; and once more with the decide keys alone, which start the
    // game but do not walk.
    auto replay = [&](const std::filesystem::path& input, const std::string& name) {
        const auto out = dir / (name + "-dump.txt");
        std::filesystem::create_directories(dir / name);
        const std::string command = "XDG_DATA_HOME=\"" + (dir / name).string() + "\" \"" + MORVA_EXECUTABLE +
                                    "\" \"" + demo + "\" --headless --seed 11 --frames " + frames + " --input \"" +
                                    input.string() + "\" --dump-state \"" + out.string() + "\" >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        return readFile(out);
    };
    const std::string live = readFile(liveDump);
    const std::string replayed = replay(recording, "replay");
    EXPECT_EQ(live, replayed) << "recording:\n" << recorded;

    const auto decideOnly = dir / "decide.txt";
    {
        std::istringstream in(recorded);
        std::ofstream out(decideOnly);
        for (std::string line; std::getline(in, line);)
            if (line.find(" key Return ") != std::string::npos) out << line << "\n";
    }
    const std::string standing = replay(decideOnly, "standing");
    EXPECT_NE(live.find("scene: MAP\n"), std::string::npos) << live;
    EXPECT_NE(heroCell(live), "") << live;
    EXPECT_NE(heroCell(live), heroCell(standing)) << "the live keys walked the hero\n" << live << standing;

    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Morva::App
