#include "PublisherFixture.h"

#include "platform/Log.h"
#include "publisher/GameAdManager.h"

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::LogCapture;
using AdManagerTest = PublisherTest;

TEST_F(AdManagerTest, InterstitialBeforeInitLogsAndShowsNothing) {
    GameAdManager& ads = GameAdManager::Instance();
    EXPECT_EQ(&ads, &GameAdManager::Instance());
    LogCapture log;
    ads.ShowInterstitial();
    EXPECT_EQ(ads.interstitialCount(), 1);
    EXPECT_TRUE(log.contains("GameAdManager is not init, return"));
    EXPECT_TRUE(journal->records().empty());
    static_assert(noexcept(ads.ShowInterstitial()));
}

} // namespace
} // namespace com::varnok::playforge::testing
