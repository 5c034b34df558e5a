// The publisher layer at the demo game's launch: the host entry makes one boot object, and the
// demo's packaged tracker settings and promotion switch are found; with a portal set and the device online, the recommended
// games show over the logo two seconds after start and the launch is counted.
#include "GameHarness.h"

#include "publisher/LoopbackPortal.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeHost.h"
#include "publisher/RavioRec.h"
#include "publisher/SimpleWebview.h"
#include "publisher/XSaveVault.h"
#include "platform/InputDevices.h"
#include "host/adapter/Controller.h"
#include "host/adapter/SpriteBatch.h"
#include "host/adapter/Touch.h"
#include "ui/TitleScene.h"
#include "support/TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace Morva::Host::Testing {
namespace {

using namespace com::varnok::playforge;

TEST(PublisherBootTest, OfflineTheBootObjectStartsTheLayerAndShowsNothing) {
    unsetenv("MORVA_ONLINE");
    const std::filesystem::path dir = ::Morva::Test::freshTestFolder("morva-portal-boot");
    PlayforgeHost::setDataFolder(dir / "files");
    GameHarness run;
    ASSERT_TRUE(run.hasDevice());
    run.frames(3 * 60);
    ASSERT_NE(RavioRec::Instance(), nullptr);
    EXPECT_EQ(RavioRec::Instance()->object()->scene()->name(), "DontDestroyOnLoad");
    // The demo packages the tracker's settings and the promotion switch where the layer reads them.
    EXPECT_NE(PFCoreUtils::ReadTextFileFromAssets("MetricsConf.json").find("Metrics_Tracker_ChannelID"),
              std::string::npos);
    EXPECT_NE(PFCoreUtils::ReadTextFileFromAssets("ravio_game_ad.json").find("\"IsShowable\":true"),
              std::string::npos);
    EXPECT_FALSE(SimpleWebview::isVisible());
    EXPECT_EQ(RavioRec::app_start_times, 0) << "an offline launch is not counted";
    std::filesystem::remove_all(dir);
}

// A loopback portal with one game, set up as the environment and the device online, for the
// life of the object.
struct OnlinePortal {
    std::filesystem::path dir = ::Morva::Test::freshTestFolder("morva-portal-boot");
    com::varnok::playforge::testing::LoopbackPortal portal{
        dir, [](const std::string& path, const std::string&) {
            return com::varnok::playforge::testing::LoopbackPortal::Response{
                200, path.starts_with("/ads/")
                         ? R"({"Items":[{"Link":"https://games.example/","Image":"https://127.0.0.1:1/x.png"}]})"
                         : "{}"};
        }};
    OnlinePortal() {
        setenv("MORVA_PORTAL_URL", portal.base().c_str(), 1);
        setenv("MORVA_PORTAL_CA_FILE", portal.caFile().c_str(), 1);
        setenv("MORVA_ONLINE", "1", 1);
        PlayforgeHost::setDataFolder(dir / "files");
    }
    ~OnlinePortal() {
        unsetenv("MORVA_PORTAL_URL");
        unsetenv("MORVA_PORTAL_CA_FILE");
        unsetenv("MORVA_ONLINE");
        std::filesystem::remove_all(dir);
    }
};

// Steps until the panel shows (the portal answers on its own thread), at most 1500 frames.
bool untilPanelShows(GameHarness& run) {
    for (int i = 0; i < 1500; ++i) {
        if (SimpleWebview::isVisible()) return true;
        run.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return SimpleWebview::isVisible();
}

TEST(PublisherBootTest, OnlineWithAPortalThePanelShowsOverTheGame) {
    OnlinePortal online;
    GameHarness run;
    ASSERT_TRUE(run.hasDevice());
    const int before = XSaveVault::GetInt("APPSTART_TIMES", 0);
    EXPECT_TRUE(untilPanelShows(run));
    EXPECT_EQ(RavioRec::app_start_times, std::min(before + 1, 100));
    run.frame();
    EXPECT_GT(SimpleWebview::Active()->canvasAlpha, 0);
    EXPECT_FALSE(run.lastOverlay.empty());
}

// A tap on the panel is the panel's: the title under it neither sees the finger nor takes the
// tap as decide, then or in the update after; once the panel has gone, the title takes input.
TEST(PublisherBootTest, ATapOnThePanelDoesNotReachTheTitleBelow) {
    using Platform::InputEvent;
    OnlinePortal online;
    GameHarness run;
    ASSERT_TRUE(run.hasDevice());
    // Fingers come from the platform's input, as in the program.
    BrisalIO::Touch::setPointReader(&BrisalIO::Controller::readPlatformPoint);
    ASSERT_TRUE(untilPanelShows(run));
    Engine::GameMain* game = run.game();
    auto title = [&] { return game->titleScene ? game->titleScene->state : Engine::TitleScene::State::FADEIN; };
    // The title's menu takes input once its entrance has played.
    for (int i = 0; i < 600 && (title() != Engine::TitleScene::State::TITLE || run.game()->titleScene->titleDrawer.animationState != Engine::TitleDrawer::AnimationState::End); ++i)
        run.frame();
    ASSERT_TRUE(SimpleWebview::isVisible()) << "the panel still shows over the title";
    // A tap on the highlighted New game chooses it at once.
    const auto& drawer = run.game()->titleScene->titleDrawer;
    ASSERT_EQ(drawer.currentSelectItemIndex, 0);
    const BrisalMath::Vector2 at = drawer.getSelectItemPos().at(0);
    const float rowHeight = float(drawer.getSelectItemSize().at(0).y);
    auto touch = [&](InputEvent::State state) {
        InputEvent e;
        e.device = InputEvent::Device::Touch;
        e.state = state;
        e.finger = 1;
        e.x = at.x / float(BrisalGfx::SpriteBatch::DEFAULT_SCREEN_X);
        e.y = (at.y + rowHeight / 2) / float(BrisalGfx::SpriteBatch::DEFAULT_SCREEN_Y);
        Platform::InputDevices::apply(e);
    };
    touch(InputEvent::State::Down);
    run.frames(3);
    touch(InputEvent::State::Up);
    run.frames(30);
    EXPECT_EQ(title(), Engine::TitleScene::State::TITLE) << "the tap did not choose New game";
    for (int i = 0; i < 1200 && SimpleWebview::isVisible(); ++i)
        run.frame();
    ASSERT_FALSE(SimpleWebview::isVisible()) << "the panel closes itself";
    run.frames(2);
    touch(InputEvent::State::Down);
    run.frames(3);
    touch(InputEvent::State::Up);
    run.frames(5);
    EXPECT_EQ(title(), Engine::TitleScene::State::FADEOUT_FOR_NEWGAME) << "without the panel a tap decides";
    Platform::InputDevices::reset();
    BrisalIO::Touch::reset();
}

} // namespace
} // namespace Morva::Host::Testing
