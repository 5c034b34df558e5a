// The demo's scribe renames the first hero in a recorded run (tools/demo/rename_hero.txt), as
// `morva --input` plays it: cancel deletes the preset name, keys and touches type on the Latin
// page, the page key turns to the kana page (its whole frame is compared with the committed
// image; MORVA_UPDATE_GOLDEN=1 writes it anew), and a touch on the end key's right half finishes.
// The new name then survives a save and a load.
#include "field/StartMap.h"
#include "support/GoldenFrame.h"

#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "field/MapScene.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Touch.h"
#include "platform/InputDevices.h"
#include "platform/InputRecording.h"
#include "platform/OverlayRenderer.h"
#include "platform/Random.h"
#include "ui/InputStringWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace Morva::Host::Testing {
namespace {

const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/field/golden/";
const std::string kRun = std::string(MORVA_SOURCE_DIR) + "/tools/demo/rename_hero.txt";

// The kana page with the name typed so far; the entry is over and the answer dismissed.
constexpr int kKanaFrame = 970;
constexpr int kLastFrame = 1140;
constexpr int kSaveSlot = 7;

Common::Guid demoId(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "de3a0000-0000-4000-8000-%012d", n);
    return *Common::Guid::Parse(text);
}
const Common::Guid kFirstHero = demoId(10);

TEST(RecordedRename, TheScribeRenamesTheHeroByKeysAndTouchAndTheNameSurvivesASave) {
    Platform::Random::setDefaultSeed(29);
    GameHarness game;
    if (!game.hasDevice()) GTEST_SKIP() << "no graphics device";
    std::string error;
    auto events = Platform::InputRecording::load(kRun, error);
    ASSERT_TRUE(events) << error;
    Platform::InputReplay replay(std::move(*events));
    // Touches reach the game as the program hands them on: through the platform's points, over
    // a frame of the canvas's size.
    BrisalIO::Touch::setPointReader(&BrisalIO::Controller::readPlatformPoint);
    Platform::InputDevices::setFrameSize(960, 540);
    bool written = false;
    bool sawPreset = false;
    for (int frame = 0; frame <= kLastFrame; ++frame) {
        for (const Platform::InputEvent& e : replay.take(static_cast<std::uint64_t>(frame)))
            Platform::InputDevices::apply(e);
        game.frame();
        Engine::MapScene* field = game.game() ? game.game()->mapScene.get() : nullptr;
        Engine::InputStringWindow* screen = field ? field->textEntry : nullptr;
        if (screen && screen->isVisible() && screen->GetInputString() == "Aldo") sawPreset = true;
        if (frame != kKanaFrame) continue;
        ASSERT_NE(screen, nullptr);
        EXPECT_TRUE(screen->isVisible());
        EXPECT_EQ(screen->inputWindow.selectListIndex, 1) << "the kana page";
        EXPECT_EQ(screen->GetInputString(), "Kiraさ");
        EXPECT_FALSE(screen->haveFinisedInputing());
        Platform::OverlayRenderer overlay;
        overlay.draw(game.lastOverlay, game.device()->frame());
        EXPECT_TRUE(::Morva::Test::matchesGolden(game.device()->readFrame(), kGoldenDir + "rename_kana.png",
                                        "rename_kana", written));
    }
    EXPECT_TRUE(sawPreset) << "the screen opened with the hero's name";
    Engine::GameMain& main = *game.game();
    Engine::MapScene* field = main.mapScene.get();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(main.data->party->getHeroName(kFirstHero), "Kiraさ");
    EXPECT_FALSE(field->textEntry->isVisible());
    EXPECT_EQ(field->playerLocked.value(), 0) << "the entry and the talk gave their locks back";

    ASSERT_TRUE(main.DoSave(kSaveSlot));
    main.data->party->setHeroName(kFirstHero, "Someone else");
    main.DoLoad(kSaveSlot);
    EXPECT_EQ(main.data->party->getHeroName(kFirstHero), "Kiraさ");
    Platform::InputDevices::reset();
    BrisalIO::Touch::reset();
    if (written) GTEST_SKIP() << "wrote the golden frame";
}

} // namespace
} // namespace Morva::Host::Testing
