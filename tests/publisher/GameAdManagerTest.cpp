#include "PublisherFixture.h"

#include "platform/Log.h"
#include "publisher/GameAdManager.h"

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::LogCapture;
using AdManagerTest = PublisherTest;

// Until the advertisement policy exists, each request is counted and logged on the one instance,
// and the count starts again with a new run.
TEST_F(AdManagerTest, TheStandInCountsAndLogsEveryInterstitialRequest) {
    GameAdManager& ads = GameAdManager::Instance();
    EXPECT_EQ(&ads, &GameAdManager::Instance());
    LogCapture log;
    ads.ShowInterstitial();
    ads.ShowInterstitial();
    EXPECT_EQ(ads.interstitialCount(), 2);
    EXPECT_TRUE(log.contains("advertisement: interstitial requested (2)"));
    static_assert(noexcept(ads.ShowInterstitial()));

    resetRunState();
    EXPECT_EQ(GameAdManager::Instance().interstitialCount(), 0);
}

} // namespace
} // namespace com::varnok::playforge::testing
