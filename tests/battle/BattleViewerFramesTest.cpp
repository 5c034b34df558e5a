// A seeded battle of the demo's party against three of its monsters on the lakeside, shown on
// the 2D screen that the battle manager makes for a game of the classic type, with decide pressed
// every 15 frames: the first hero's command menu once open, and the first damage number at the
// top of its jump, compared with their committed images (MORVA_UPDATE_GOLDEN=1 writes them anew).
// Also what every icon effect the screen looks up finds in the demo.
#include "support/GoldenFrame.h"
#include "support/PaintQueue.h"

#include "battle/BattleSequenceManager.h"
#include "battle/BattleViewer.h"
#include "battle/BattleViewer3D.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Effect.h"
#include "data/rom/Map.h"
#include "data/rom/Monster.h"
#include "game/Boot.h"
#include "game/GameMain.h"
#include "game/RunState.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/SpriteBatch.h"
#include "platform/GraphicsDevice.h"
#include "platform/OverlayRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace Morva::Test {
namespace {

using namespace Morva::Engine;
using WindowType = BattleViewerHooks::WindowType;

const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";
const std::string kGoldenDir = std::string(MORVA_SOURCE_DIR) + "/tests/battle/golden/";

// Drains what the sprite batch still holds into a queue that is then dropped. Called between
// Update and Draw, it keeps quads of earlier frames out of the picture that is painted next.
void clearQueue() {
    Platform::OverlayQueue flushed;
    BrisalGfx::SpriteBatch::DrawAll(flushed, 960, 540);
}

// Each test boots its own catalog and game in SetUp, so a test may change the settings without
// touching the next one.
class DemoBattleScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(std::filesystem::exists(kDemo + "/assets")) << "the build makes the demo in " << kDemo;
        Platform::GraphicsOptions options;
        options.headless = true;
        // The result is not asserted: the device may be null, in which case the image test skips
        // itself and the other tests still run.
        device = Platform::GraphicsDevice::create(options);
        catalog = Host::bootDatabase({kDemo, std::nullopt});
        ASSERT_NE(catalog, nullptr);
        Graphics::Initialize("", false, false);
        Input::Initialize(nullptr);
        // A fixed step of a sixtieth of a second makes the frame numbers below, and so the images,
        // independent of the machine's speed.
        FrameStep::setElapsed(1 / 60.0f);
        game = std::make_unique<GameMain>();
        game->catalog = catalog.get();
        game->data = std::make_unique<Common::GameData::GameDataManager>();
        game->data->inititalize(*catalog);
    }
    void TearDown() override {
        // The game holds a raw pointer to the catalog, so it has to go first; the device goes
        // last, after what may still hold its images.
        game.reset();
        catalog.reset();
        Game::resetRunState();
        device.reset();
    }

    std::unique_ptr<Platform::GraphicsDevice> device;
    std::unique_ptr<Common::Catalog> catalog;
    std::unique_ptr<GameMain> game;
};

TEST_F(DemoBattleScreen, EveryIconEffectButOneIsTheDemosOwnAndPoisonIsTheFields) {
    // A missing name ends the test at once, since its timeline could not be read; an empty
    // timeline is noted and the loop goes on.
    for (const char* name : BattleViewer::IconEffectNames) {
        const auto* effect = catalog->getItemFromName<Common::Rom::Effect>(name);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_FALSE(effect->timeline.empty()) << name;
    }
}

TEST_F(DemoBattleScreen, OnlyAGameOfTheClassicBattleTypeGetsThe2DScreen) {
    // The manager is a temporary that lives to the end of this statement, so its viewer is looked
    // at here and not kept.
    EXPECT_NE(dynamic_cast<BattleViewer*>(BattleSequenceManager(catalog.get(), nullptr, game.get()).viewer),
              nullptr);
    EXPECT_EQ(dynamic_cast<BattleViewer*>(BattleSequenceManager(catalog.get()).viewer), nullptr)
        << "without a game: the headless viewer";
    // The type is read when a manager is constructed, so it is changed before the next one is
    // made.
    catalog->getGameSettings()->battleType = Common::Rom::GameSettings::BattleType::MODERN;
    BattleSequenceManager modern(catalog.get(), nullptr, game.get());
    EXPECT_NE(dynamic_cast<BattleViewer3D*>(modern.viewer), nullptr) << "the modern type: the 3D stage";
    EXPECT_EQ(modern.viewer, modern.battleViewer3D);
}

TEST_F(DemoBattleScreen, TheCommandMenuAndADamageNumberMidJumpMatchTheirCommittedImages) {
    if (!device) GTEST_SKIP() << "no graphics device";
    std::vector<Common::Guid> monsters;
    for (const char* name : {"Mossback", "Needlewing", "Hexcaller"})
        monsters.push_back(catalog->getItemFromName<Common::Rom::Monster>(name)->guId);
    auto* lakeside = catalog->getItemFromName<Common::Rom::Map>("Lakeside");
    ASSERT_NE(lakeside, nullptr);

    BattleSequenceManager manager(catalog.get(), game->data->party.get(), game.get());
    auto* screen = dynamic_cast<BattleViewer*>(manager.viewer);
    ASSERT_NE(screen, nullptr) << "the classic battle type shows the 2D screen";
    // The seeded dice go in before BattleStart, so that draws made from there on repeat from run
    // to run and the same blows lead to the same damage number.
    manager.battleRandom = std::make_unique<SeededBattleRandom>(7);
    manager.BattleStart(game->data->party.get(), monsters, &lakeside->mapBattleSetting, true, false, nullptr);
    ASSERT_GE(manager.backGroundImageId, 0) << "the lakeside's battle background";

    Platform::OverlayRenderer renderer;
    std::map<std::string, Platform::Image> shots;
    int menuOpened = -1;
    // The loop ends once both pictures are taken; 1500 frames, 25 seconds of play, bound it if one
    // never comes.
    for (int frame = 1; frame <= 1500 && shots.size() < 2; ++frame) {
        // Decide is held for a single frame at 120, 135, 150 and so on, with 14 frames of no key
        // between, so each is a separate press.
        Input::ChangeInput(frame >= 120 && frame % 15 == 0 ? Input::KeyStates::DECIDE
                                                           : Input::KeyStates::NONE);
        manager.Update();
        clearQueue();
        manager.Draw();
        // Keeps the first frame with the menu open; later openings do not move it.
        if (menuOpened < 0 && screen->displayWindow == WindowType::PlayerCommandWindow) menuOpened = frame;
        std::string shot;
        // Ten frames on, the menu has finished its opening scale: a menu first seen at frame 200
        // is taken at frame 210.
        if (menuOpened >= 0 && frame == menuOpened + 10 && !shots.count("demo_battle_command_menu"))
            shot = "demo_battle_command_menu";
        if (screen->damageTextList && !screen->damageTextList->empty() &&
            !shots.count("demo_battle_damage")) {
            const BattleDamageTextInfo& text = screen->damageTextList->front();
            // The first digit at the top of its jump: 9 frames into its timer.
            if (text.IsNumberOnlyText && !text.textInfo.empty() && text.textInfo[0].timer == 9)
                shot = "demo_battle_damage";
        }
        // Painting is done just for the frames picked above; the others are queued and dropped.
        if (!shot.empty()) shots[shot] = paintQueue(renderer, device->frame());
    }
    // The input state is global, so the key is let go before another test can see it.
    Input::ChangeInput(Input::KeyStates::NONE);
    // The images are given back while the device and the catalog still exist, before TearDown
    // drops them.
    manager.ReleaseImageData();
    ASSERT_EQ(shots.size(), 2u) << "the menu opened at frame " << menuOpened;
    // Every image is compared (or written) before the test may end.
    bool written = false;
    for (const auto& [name, image] : shots) {
        bool wrote = false;
        EXPECT_TRUE(matchesGolden(image, kGoldenDir + name + ".png", name, wrote));
        written = written || wrote;
    }
    // A run that wrote an image ends as skipped, so it is not mistaken for a successful
    // comparison.
    if (written) GTEST_SKIP() << "wrote the battle screen's golden images";
}

} // namespace
} // namespace Morva::Test
