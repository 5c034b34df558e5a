// The demo's whole path (tools/demo/whole_path.txt, made by tools/path_record from
// tools/demo/whole_path.plan), replayed as `morva --headless --seed 29 --input` plays it. At each
// of the recording's "# checkpoint FRAME NAME" lines the game's state text and the frame are
// compared with golden/whole_path/NAME.txt and NAME.png; MORVA_UPDATE_GOLDEN=1 writes both anew.
// The clock is fixed, so that the saved slot's date on the title's continue list repeats.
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
        if (words >> hash >> word >> c.frame >> c.name && hash == "#" && word == "checkpoint") out.push_back(c);
    }
    return out;
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return in ? s.str() : std::string();
}

TEST(WholePath, EveryCheckpointShowsWhatAPlayerExpects) {
    const std::vector<Checkpoint> marks = checkpoints(kRun);
    ASSERT_GE(marks.size(), 10u) << "the recording's checkpoints";
    ::Morva::Test::FixedClock clock(kNow);
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    std::string error;
    auto events = Platform::InputRecording::load(kRun, error);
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
        const std::string& name = marks[next++].name;
        const std::string state = Game::describeState(*game.game());
        const std::string golden = kGoldenDir + name + ".txt";
        if (update) {
            std::ofstream(golden, std::ios::binary) << state;
        } else {
            EXPECT_EQ(state, readText(golden)) << "the state at checkpoint " << name << " (frame " << frame << ")";
        }
        Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
        bool written = false;
        EXPECT_TRUE(::Morva::Test::matchesGolden(game.device()->readFrame(), kGoldenDir + name + ".png", "whole_path_" + name,
                                        written))
            << "checkpoint " << name;
        wrote = wrote || written;
    }
    Platform::InputDevices::reset();
    if (wrote) GTEST_SKIP() << "wrote the whole path's golden dumps and images";
}

} // namespace
} // namespace Morva::Host::Testing
