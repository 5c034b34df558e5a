// The demo game's advertisement files: the packaged configuration is found where the game reads it,
// and it gives every ad kind the provider that shows nothing.
#include "game/Boot.h"
#include "platform/RunState.h"
#include "publisher/PlayforgeAdMgr.h"
#include "publisher/RunState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <typeinfo>

namespace Morva::Host {
namespace {

using namespace com::varnok::playforge;

const std::string kDemo = std::string(MORVA_TEST_BINARY_DIR) + "/demo";

TEST(DemoPublisherFilesTest, EveryAdKindShowsNothingAndNoNetworkIsSetUp) {
    ASSERT_TRUE(std::filesystem::exists(kDemo + "/assets"));
    auto catalog = bootDatabase({kDemo, std::nullopt});
    ASSERT_NE(catalog, nullptr);

    const ScriptablePFADConfig* config = PlayforgeAdMgr::GetConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetAdConfigureID("admob.appid"), "0");
    PlayforgeAdMgr& mgr = PlayforgeAdMgr::Instance();
    for (PlayforgeAdTemplate* provider : {mgr.GetBannerPlugin(), mgr.GetInstPlugin(), mgr.GetRewardPlugin()})
        EXPECT_EQ(typeid(*provider), typeid(PlayforgeAdPCStub));

    catalog.reset();
    com::varnok::playforge::resetRunState();
    Morva::Platform::resetRunState();
}

} // namespace
} // namespace Morva::Host
