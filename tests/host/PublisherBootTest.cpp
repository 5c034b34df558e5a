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

TEST(PublisherBootTest, OnlineWithAPortalThePanelShowsOverTheGame) {
    const std::filesystem::path dir = ::Morva::Test::freshTestFolder("morva-portal-boot");
    com::varnok::playforge::testing::LoopbackPortal portal(dir, [](const std::string& path, const std::string&) {
        return com::varnok::playforge::testing::LoopbackPortal::Response{
            200, path.starts_with("/ads/") ? R"({"Items":[{"Link":"https://games.example/","Image":"https://127.0.0.1:1/x.png"}]})"
                                           : "{}"};
    });
    setenv("MORVA_PORTAL_URL", portal.base().c_str(), 1);
    setenv("MORVA_PORTAL_CA_FILE", portal.caFile().c_str(), 1);
    setenv("MORVA_ONLINE", "1", 1);
    PlayforgeHost::setDataFolder(dir / "files");
    {
        GameHarness run;
        ASSERT_TRUE(run.hasDevice());
        const int before = XSaveVault::GetInt("APPSTART_TIMES", 0);
        bool shown = false;
        for (int i = 0; i < 1500 && !shown; ++i) {
            run.frame();
            shown = SimpleWebview::isVisible();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(RavioRec::app_start_times, std::min(before + 1, 100));
        run.frame();
        EXPECT_GT(SimpleWebview::Active()->canvasAlpha, 0);
        EXPECT_FALSE(run.lastOverlay.empty());
    }
    unsetenv("MORVA_PORTAL_URL");
    unsetenv("MORVA_PORTAL_CA_FILE");
    unsetenv("MORVA_ONLINE");
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Morva::Host::Testing
