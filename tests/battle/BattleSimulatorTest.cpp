// A seeded headless battle of the demo's party against two of its monsters, run from the
// opening flash to the result with scripted keys through the command menu: its state trace
// (each state with the frame it began in) and outcome equal the committed trace, run after run.
// MORVA_UPDATE_GOLDEN=1 writes the trace anew.
#include "battle/BattleSimulator.h"
#include "data/Catalog.h"
#include "game/Boot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Morva::Test {
namespace {

using Engine::BattleSimulator;

const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";
const std::string kTrace = std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/demo_battle_trace.txt";

std::string traceOf(const BattleSimulator::Run& run) {
    std::string text;
    for (const std::string& line : run.states)
        text += line + "\n";
    return text + run.outcome + "\n";
}

TEST(BattleSimulator, TheDemoBattleRepeatsItsCommittedStateTrace) {
    ASSERT_TRUE(std::filesystem::exists(kDemo + "/assets")) << "the build makes the demo in " << kDemo;
    auto catalog = Host::bootDatabase({kDemo, std::nullopt});
    ASSERT_NE(catalog, nullptr);
    BattleSimulator::Options options;
    options.monsters = {"Mossback", "Needlewing"};
    options.seed = 7;
    options.keys = *BattleSimulator::parseKeys("DECIDE@120+15");
    const std::string first = traceOf(BattleSimulator::run(*catalog, options));
    EXPECT_EQ(traceOf(BattleSimulator::run(*catalog, options)), first);
    EXPECT_NE(first.find(" Result\n"), std::string::npos) << "the battle reaches the result screen";
    if (std::getenv("MORVA_UPDATE_GOLDEN")) {
        std::ofstream(kTrace) << first;
        GTEST_SKIP() << "wrote " << kTrace;
    }
    std::ifstream in(kTrace);
    ASSERT_TRUE(in) << kTrace << " is missing";
    std::stringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(first, expected.str());
}

TEST(BattleSimulator, KeyScriptsReadOrAreRefused) {
    using Input = Engine::Input;
    const auto keys = BattleSimulator::parseKeys("DECIDE@120+15,CANCEL@300");
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 2u);
    EXPECT_EQ((*keys)[0].key, Input::KeyStates::DECIDE);
    EXPECT_EQ((*keys)[0].frame, 120);
    EXPECT_EQ((*keys)[0].period, 15);
    EXPECT_EQ((*keys)[1].key, Input::KeyStates::CANCEL);
    EXPECT_EQ((*keys)[1].period, 0);
    for (const char* bad : {"DECIDE", "JUMP@3", "DECIDE@x", "DECIDE@3+", "DECIDE@-1", "DECIDE@3+2x"})
        EXPECT_FALSE(BattleSimulator::parseKeys(bad)) << bad;
}

} // namespace
} // namespace Morva::Test
