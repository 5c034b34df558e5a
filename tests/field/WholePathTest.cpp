// The demo's whole path (tools/demo/whole_path.txt, made by tools/path_record from
// tools/demo/whole_path.plan), replayed as `morva --headless --seed 29 --input` plays it. At each
// of the recording's "# checkpoint FRAME NAME" lines the game's state text and the frame are
// compared with golden/whole_path/NAME.txt and NAME.png; MORVA_UPDATE_GOLDEN=1 writes both anew.
// The clock is fixed, so that the saved slot's date on the title's continue list repeats. The 3D
// leg (tools/demo/whole_path_3d.txt on build/demo3d) is a test of its own, so that the two run
// side by side.
#include "host/GameHarness.h"
#include "support/FixedClock.h"
#include "support/GoldenFrame.h"

#include "game/StateDump.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Host::Testing {
namespace {

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/whole_path/";
const std::string kRun = std::string(MORVA_SOURCE_DIR) + "/tools/demo/whole_path.txt";
// 2026-06-01 10:00:00 UTC: the day the slot is saved on.
constexpr std::time_t kNow = 1780308000;

struct Checkpoint {
    int frame;
    std::string name;
};

std::vector<Checkpoint> checkpoints(const std::string& file) {
    std::ifstream in(file);
    std::vector<Checkpoint> out;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string hash, word;
        Checkpoint c;
        if (words >> hash >> word >> c.frame >> c.name && hash == "#" && word == "checkpoint")
            out.push_back(c);
    }
    return out;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string();
}

// Replays `run` on the game in `folder` and compares each checkpoint's state text and frame with
// the golden files of `prefix` + its name.
void replayWithCheckpoints(const std::string& run, const std::string& folder, const std::string& prefix,
                           size_t minCheckpoints) {
    const std::vector<Checkpoint> marks = checkpoints(run);
    ASSERT_GE(marks.size(), minCheckpoints) << "the recording's checkpoints";
    ::Morva::Test::FixedClock clock(kNow);
    Platform::Random::setDefaultSeed(29);
    GameHarness game({}, folder);
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    std::string error;
    auto events = Platform::InputRecording::load(run, error);
    ASSERT_TRUE(events) << error;
    Platform::InputReplay input(std::move(*events));
    const bool update = std::getenv("MORVA_UPDATE_GOLDEN") != nullptr;
    size_t next = 0;
    bool wrote = false;
    for (int frame = 0; next < marks.size(); ++frame) {
        for (const Platform::InputEvent& e : input.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        if (frame != marks[next].frame) continue;
        const std::string name = prefix + marks[next++].name;
        const std::string state = Game::describeState(*game.game());
        const std::string golden = kGoldenDir + name + ".txt";
        if (update) {
            std::ofstream(golden, std::ios::binary) << state;
        } else {
            EXPECT_EQ(state, readText(golden))
                << "the state at checkpoint " << name << " (frame " << frame << ")";
        }
        Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
        bool written = false;
        EXPECT_TRUE(::Morva::Test::matchesGolden(game.device()->readFrame(), kGoldenDir + name + ".png",
                                                 "whole_path_" + name, written))
            << "checkpoint " << name;
        wrote = wrote || written;
    }
    Platform::InputDevices::reset();
    if (wrote) GTEST_SKIP() << "wrote the whole path's golden dumps and images";
}

TEST(WholePath, EveryCheckpointShowsWhatAPlayerExpects) {
    replayWithCheckpoints(kRun, kDemo, "", 10);
}

// The demo's 3D variant (one battle type per game): a random battle won on the 3D stage.
TEST(WholePath, TheThreeDLegWinsOnTheStage) {
    replayWithCheckpoints(std::string(MORVA_SOURCE_DIR) + "/tools/demo/whole_path_3d.txt",
                          std::string(MORVA_TEST_BINARY_DIR) + "/demo3d", "3d_", 3);
}

} // namespace
} // namespace Morva::Host::Testing
