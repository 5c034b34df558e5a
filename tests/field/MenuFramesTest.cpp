// Whole headless frames of the demo's pause menu along the recorded run
// tools/demo/pause_menu.txt: the main menu, the equipment preview, the status screen and the
// save-slot list, compared with their committed images (MORVA_UPDATE_GOLDEN=1 writes them anew).
#include "host/GameHarness.h"
#include "support/GoldenFrame.h"

#include "field/MapScene.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"
#include "ui/MenuController.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Morva::Host::Testing {
namespace {

using State = Engine::MenuController::State;

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
const std::string kRun = std::string(MORVA_SOURCE_DIR) + "/tools/demo/pause_menu.txt";

struct Shot {
    int frame;
    State state;
    const char* name;
};

TEST(MenuFrames, TheRecordedRunThroughThePauseMenu) {
    const Shot shots[] = {
        {470, State::MAIN, "menu_main"},
        {590, State::EQUIPITEMLIST, "menu_equip_preview"},
        {730, State::STATUSLIST, "menu_status"},
        {830, State::SAVE, "menu_save_list"},
    };
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    std::string error;
    auto events = Platform::InputRecording::load(kRun, error);
    ASSERT_TRUE(events) << error;
    Platform::InputReplay replay(std::move(*events));
    std::map<std::string, Platform::Image> frames;
    for (int frame = 0; frame <= shots[std::size(shots) - 1].frame; ++frame) {
        for (const Platform::InputEvent& e : replay.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        for (const Shot& shot : shots) {
            if (shot.frame != frame) continue;
            EXPECT_EQ(Engine::MenuController::state, shot.state) << shot.name;
            Platform::OverlayRenderer().draw(game.lastOverlay, game.device()->frame());
            frames[shot.name] = game.device()->readFrame();
        }
    }
    Platform::InputDevices::reset();
    // Every image is compared (or written) before the test may end.
    bool written = false;
    for (const Shot& shot : shots) {
        bool wrote = false;
        EXPECT_TRUE(::Morva::Test::matchesGolden(frames[shot.name], kGoldenDir + shot.name + ".png",
                                                 shot.name, wrote));
        written = written || wrote;
    }
    if (written) GTEST_SKIP() << "wrote the menu's golden images";
}

} // namespace
} // namespace Morva::Host::Testing
