/*
 * Follows an ad request from GameAdManager through PlayforgeAdMgr, which picks a provider for
 * banner, interstitial and video from packaged settings, down to the ad SDK, and checks what the
 * game gets back. The fixture puts recording fakes behind both SDKs, so a test sees the calls that
 * left, steers the answers, and reads the outcome from action counters and analytics records.
 * Except where its absence is the point, the configuration is laid down before the managers are
 * first used. Reloads and the hiding of the banner run on scheduler time, which a test must tick
 * itself.
 */
#include "PublisherFixture.h"

#include "platform/Log.h"
#include "publisher/GameAdManager.h"
#include "publisher/PFADSDK.h"
#include "publisher/PlayforgeAdMgr.h"
#include "publisher/PlayforgeAdmobAd.h"

#include <algorithm>
#include <map>
#include <string>
#include <typeinfo>

namespace com::varnok::playforge::testing {
namespace {

using Morva::Platform::LogCapture;

// A publisher layer with packaged ad files of the test's own and both ad SDKs replaced by fakes
// the test can see and steer.
class AdTest : public PublisherTest {
protected:
    // The base goes first, so that everything after it is installed on top of a layer already set
    // up. Each fake is handed over to its SDK and a raw pointer kept for steering it. The bridge
    // leaves shows unanswered, so a test decides when and how each one ends.
    void SetUp() override {
        PublisherTest::SetUp();
        // The map is looked up at each read, so a test may add or damage an asset after this
        // point.
        PFCoreUtils::setAssetTextReader([this](std::string_view name) -> std::optional<std::string> {
            auto it = assets.find(std::string(name));
            if (it == assets.end()) return std::nullopt;
            return it->second;
        });
        auto n = std::make_unique<FakeAdNetwork>();
        network = n.get();
        AdNetworkSdk::install(std::move(n));
        auto b = std::make_unique<PFADBridgeStandIn>();
        b->answerShows = false;
        bridge = b.get();
        PFADSDK::setBridge(std::move(b));
    }

    // The configuration asset with these settings (banner, interstitial, video) and an ad-unit table.
    void configure(int banner, int inst, int video, std::string table = {}) {
        assets["PFAdConfigData"] = "{\"AndroidBannerPlatform\":" + std::to_string(banner) +
                                   ",\"AndroidInstPlatform\":" + std::to_string(inst) +
                                   ",\"AndroidVideoPlatform\":" + std::to_string(video) + "}";
        if (!table.empty()) assets["AndroidConfig/PFADLocalData"] = std::move(table);
    }
    static constexpr const char* kAdmobIds =
        R"({"ADMOB.APPID":"app-1","admob.banner":"banner-1","admob.inst":"inst-1","admob.video":"video-1"})";

    // Counts ad records whose given parameter is 1. The quotes around the name make it match
    // whole, so a longer parameter that merely contains it is not counted.
    int events(const std::string& parameter) const {
        return static_cast<int>(std::count_if(journal->records().begin(), journal->records().end(),
                                              [&](const std::string& r) {
                                                  return r.find("\"Ad_Analytics\"") != std::string::npos &&
                                                         r.find("\"" + parameter + "\":1") != std::string::npos;
                                              }));
    }
    int bridgeCalls(const std::string& call) const {
        return static_cast<int>(std::count(bridge->calls().begin(), bridge->calls().end(), call));
    }
    bool alertShown() const {
        return std::any_of(native->calls().begin(), native->calls().end(), [](const PFNativeStandIn::Call& c) {
            return c.method == "showAlertDialog" && c.args == std::vector<std::string>{"网络错误", "暂时无法显示广告，请稍后重试"};
        });
    }
    // Time passes in frames of half a second, rounded up: 9.5 is 19 frames, and 0.7 would be two,
    // a full second.
    static void passSeconds(float seconds) {
        for (float t = 0; t < seconds; t += 0.5f)
            Morva::Platform::Scheduler::main().tickFrame(0.5f);
    }

    std::map<std::string, std::string> assets;
    FakeAdNetwork* network = nullptr;
    PFADBridgeStandIn* bridge = nullptr;
};

// Records which of a show's two actions ran.
struct Outcome {
    // Counters rather than flags, so an action run twice shows as 2. The actions hold the address
    // of their Outcome, which therefore has to outlive the show.
    int success = 0;
    int failure = 0;
    AdAction onSuccess() {
        return [this] { ++success; };
    }
    AdAction onFailure() {
        return [this] { ++failure; };
    }
};

TEST_F(AdTest, InterstitialBeforeInitLogsAndShowsNothing) {
    configure(0, 0, 0);
    GameAdManager& ads = GameAdManager::Instance();
    EXPECT_EQ(&ads, &GameAdManager::Instance());
    LogCapture log;
    ads.ShowInterstitial();
    // The request is counted even though no ad can be shown yet.
    EXPECT_EQ(ads.interstitialCount(), 1);
    EXPECT_TRUE(log.contains("GameAdManager is not init, return"));
    EXPECT_EQ(events("ad_inst_show_success"), 0);
    static_assert(noexcept(ads.ShowInterstitial()));

    ads.Init();
    ads.ShowInterstitial();
    EXPECT_EQ(events("ad_inst_show_success"), 1);
    EXPECT_TRUE(log.contains("Show Interstitial ad"));
}

TEST_F(AdTest, EachKindGetsTheProviderOfItsSetting) {
    struct Case {
        int setting;
        const std::type_info& provider;
    };
    // Settings 1 and 3 select the two SDK providers; 0 and numbers without a provider, here 2 and
    // -7, give the one that shows nothing.
    const Case cases[] = {{0, typeid(PlayforgeAdPCStub)},      {1, typeid(PlayforgePFADSDKAndroid)},
                          {2, typeid(PlayforgeAdPCStub)},      {3, typeid(PlayforgeAdmobAd)},
                          {-7, typeid(PlayforgeAdPCStub)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Without forgetting the configuration first, a row could be answered from the one before.
        // The interstitial stays at 0 while the other two kinds change, which shows that its
        // setting is read apart from theirs.
        PlayforgeAdMgr::forgetConfig();
        configure(c.setting, 0, c.setting);
        PlayforgeAdMgr& mgr = PlayforgeAdMgr::Instance();
        EXPECT_EQ(typeid(*mgr.GetBannerPlugin()), c.provider);
        EXPECT_EQ(typeid(*mgr.GetRewardPlugin()), c.provider);
        EXPECT_EQ(typeid(*mgr.GetInstPlugin()), typeid(PlayforgeAdPCStub));
    }
}

TEST_F(AdTest, WithoutTheConfigurationEveryKindShowsNothingAndSucceeds) {
    LogCapture log;
    PlayforgeAdMgr& mgr = PlayforgeAdMgr::Instance();
    EXPECT_EQ(typeid(*mgr.GetInstPlugin()), typeid(PlayforgeAdPCStub));
    EXPECT_TRUE(log.contains("Ad config ScriptablePFADConfig not found"));

    // A damaged asset counts as missing.
    assets["PFAdConfigData"] = "{\"AndroidInstPlatform\":";
    EXPECT_EQ(typeid(*mgr.GetInstPlugin()), typeid(PlayforgeAdPCStub));
    EXPECT_EQ(PlayforgeAdMgr::GetConfig(), nullptr);

    // With nothing to show, the game still gets its reward: the video reports ready, runs the
    // success action once and is recorded as shown.
    Outcome outcome;
    EXPECT_TRUE(GameAdManager::Instance().getRewardOK());
    GameAdManager::Instance().ShowVideo(outcome.onSuccess(), outcome.onFailure());
    EXPECT_EQ(outcome.success, 1);
    EXPECT_EQ(outcome.failure, 0);
    EXPECT_EQ(events("ad_video_show_success"), 1);
}

TEST_F(AdTest, KindsWithOneSettingShareOneProviderInitialisedOnce) {
    configure(1, 1, 0);
    GameAdManager::Instance().Init();
    PlayforgeAdMgr& mgr = PlayforgeAdMgr::Instance();
    EXPECT_EQ(mgr.object()->name(), "PlayforgeAdMgr");
    EXPECT_EQ(mgr.GetBannerPlugin(), mgr.GetInstPlugin());
    EXPECT_NE(mgr.GetBannerPlugin(), mgr.GetRewardPlugin());
    EXPECT_EQ(bridgeCalls("initialize"), 1);
    // The banner is laid out at the bottom.
    EXPECT_EQ(bridgeCalls("setBannerLayoutGravity 87"), 1);
    // SDK replies are addressed to this object by name, so Init has to leave it in the scene.
    EXPECT_NE(Morva::Platform::SceneManager::main().findRoot(PFADSDK::kObjectName), nullptr);
}

TEST_F(AdTest, ThePortalsShowRateBecomesTheCounterOnlyWhenPositive) {
    struct Case {
        std::optional<std::string> rate; // none: the portal has no record
        std::int32_t counter;
    };
    // Only a whole, positive number is taken: "3x" is refused for its last character, 0 and -2 for
    // their value. In those cases, and without a record, the counter stays at the 5 set before the
    // fetch.
    const Case cases[] = {{"3", 3}, {"0", 5}, {"-2", 5}, {"abc", 5}, {"", 5}, {"3x", 5}, {std::nullopt, 5}};
    configure(0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate.value_or("(no record)"));
        GameAdManager::mDefaultInstCounter = 5;
        std::string askedBundle;
        // The source answers inside the call, so the counter can be read as soon as FetchAdConfig
        // returns.
        GameAdManager::setAdConfigSource("com.example.demo", [&](const std::string& bundle, const auto&, auto ok, auto) {
            askedBundle = bundle;
            ok(c.rate ? std::optional<GameAdManager::AdcInfo>(GameAdManager::AdcInfo{*c.rate}) : std::nullopt);
        });
        GameAdManager::Instance().FetchAdConfig();
        EXPECT_EQ(askedBundle, "com.example.demo");
        EXPECT_EQ(GameAdManager::InstCounter(), c.counter);
    }

    LogCapture log;
    GameAdManager::setAdConfigSource("b", [](const auto&, const auto&, auto, auto fail) { fail("timed out"); });
    GameAdManager::Instance().FetchAdConfig();
    EXPECT_TRUE(log.contains("[FetchAdConfig] ERROR timed out"));
    EXPECT_EQ(GameAdManager::InstCounter(), 5);
}

TEST_F(AdTest, AdUnitKeysAreFoundIgnoringCase) {
    configure(3, 3, 3, kAdmobIds);
    const ScriptablePFADConfig* config = PlayforgeAdMgr::GetConfig();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->GetAdConfigureID("admob.appid"), "app-1");
    EXPECT_EQ(config->GetAdConfigureID("Admob.Video"), "video-1");
    EXPECT_EQ(config->GetAdConfigureID("admob.nothing"), std::nullopt);

    ScriptablePFADConfig kept = *config;
    LogCapture log;
    // A value that is not text makes the read fail, and the ids read earlier stay in force.
    EXPECT_FALSE(kept.ReadAdUnitTable(R"({"admob.appid":5})"));
    EXPECT_EQ(kept.GetAdConfigureID("admob.appid"), "app-1");
}

TEST_F(AdTest, TheOutsideNetworkRequestsNothingWithoutAnAppId) {
    // An app id of "0", an empty one and a table that is no object all count as none. The first
    // table does hold an interstitial id, yet without the app id not even the SDK is initialised.
    for (const char* table : {R"({"admob.appid":"0","admob.inst":"inst-1"})", R"({"admob.appid":""})", "[1,2]"}) {
        SCOPED_TRACE(table);
        // Every table needs new managers and a new fake, or calls and configuration of the row
        // before would carry over; SetUp also points network at the new fake.
        resetLayer();
        SetUp();
        configure(3, 3, 3, table);
        GameAdManager::Instance().Init();
        EXPECT_TRUE(network->calls().empty());
        EXPECT_FALSE(GameAdManager::Instance().getRewardOK());
    }
}

TEST_F(AdTest, WithNoVideoLoadedTheAlertShowsAndOnlyTheFailureRuns) {
    configure(3, 3, 3, kAdmobIds);
    GameAdManager& ads = GameAdManager::Instance();
    ads.Init();
    EXPECT_EQ(network->count("initialize app-1"), 1);
    EXPECT_FALSE(ads.getRewardOK());
    Outcome outcome;
    ads.ShowVideo(outcome.onSuccess(), outcome.onFailure());
    EXPECT_EQ(outcome.success, 0);
    EXPECT_EQ(outcome.failure, 1);
    EXPECT_TRUE(alertShown());
    // No show was begun, so no failed show is recorded although the failure action ran.
    EXPECT_EQ(events("ad_video_show_fail"), 0);
}

TEST_F(AdTest, AfterFiveFailedReloadsNoneFollows) {
    configure(3, 3, 3, kAdmobIds);
    GameAdManager::Instance().Init();
    EXPECT_EQ(network->count("loadInterstitial"), 1);
    EXPECT_EQ(network->count("loadRewarded"), 1);

    // Init asked for both kinds once and neither filled. Nothing is asked again within 9.5
    // seconds; the long wait then lets the reloads run out, 2 first loads and 5 reloads making 7.
    passSeconds(9.5f);
    EXPECT_EQ(network->count("loadInterstitial") + network->count("loadRewarded"), 2);
    passSeconds(200);
    // Five reloads in all, shared by both kinds.
    EXPECT_EQ(network->count("loadInterstitial") + network->count("loadRewarded"), 2 + 5);
    EXPECT_GE(network->count("loadInterstitial"), 2);
    EXPECT_GE(network->count("loadRewarded"), 2);
    auto* admob = dynamic_cast<PlayforgeAdmobAd*>(PlayforgeAdMgr::Instance().GetInstPlugin());
    ASSERT_NE(admob, nullptr);
    EXPECT_EQ(admob->inst_retry_times, 0);

    // A reload that fills makes the next video available.
    network->fillVideo = true;
    // Running out ends only the timed reloads; a direct request still goes to the network.
    admob->RequestReward();
    EXPECT_TRUE(GameAdManager::Instance().getRewardOK());
}

TEST_F(AdTest, TheOutsideNetworksVideoEarnsOnlyWhenWatchedToItsEnd) {
    configure(3, 3, 3, kAdmobIds);
    // Init already loads the ads, so the fake has to be told to fill them before it.
    network->fillInterstitial = network->fillVideo = true;
    GameAdManager& ads = GameAdManager::Instance();
    ads.Init();

    Outcome watched;
    ASSERT_TRUE(ads.getRewardOK());
    ads.ShowVideo(watched.onSuccess(), watched.onFailure());
    EXPECT_EQ(watched.success, 1);
    EXPECT_EQ(watched.failure, 0);
    EXPECT_EQ(events("ad_video_show_success"), 1);

    Outcome closedEarly;
    network->watchVideosToEnd = false;
    ASSERT_TRUE(ads.getRewardOK()); // the next video was loaded when the last one closed
    ads.ShowVideo(closedEarly.onSuccess(), closedEarly.onFailure());
    EXPECT_EQ(closedEarly.success, 0);
    EXPECT_EQ(closedEarly.failure, 1);
    EXPECT_EQ(events("ad_video_show_fail"), 1);
    EXPECT_EQ(watched.success, 1);

    ads.ShowInterstitial();
    EXPECT_EQ(events("ad_inst_show_success"), 1);
    EXPECT_EQ(network->count("createInterstitial inst-1"), 2); // the closed one is replaced
    EXPECT_EQ(watched.success + closedEarly.success, 1);
}

// Each kind waits on its own pair, which the reply for the ad on screen ends exactly once.
TEST_F(AdTest, ThePublishersSdkEndsEachKindsOutcomeOnce) {
    configure(1, 1, 1);
    GameAdManager& ads = GameAdManager::Instance();
    ads.Init();
    // Plays the SDK's part by sending a named message to its object. The result says only that the
    // message was accepted, so a repeated close still gives true while the outcome stays as it
    // was.
    auto reply = [](const char* message) { return deliverAdSdkMessage(PFADSDK::kObjectName, message, "t"); };

    Outcome video;
    ads.ShowVideo(video.onSuccess(), video.onFailure());
    EXPECT_EQ(bridgeCalls("showVideoAd"), 1);
    EXPECT_TRUE(reply("onADCompleteCallback"));
    EXPECT_TRUE(reply("onADCloseCallback"));
    EXPECT_TRUE(reply("onADCloseCallback")); // a stray second close grants nothing
    EXPECT_EQ(video.success, 1);
    EXPECT_EQ(video.failure, 0);

    // An interstitial's close does not reach the video's actions.
    ads.ShowInterstitial();
    EXPECT_TRUE(reply("onADCloseCallback"));
    EXPECT_EQ(events("ad_inst_show_success"), 1);
    EXPECT_EQ(video.success, 1);

    // A video closed before it completed earns nothing.
    Outcome skipped;
    ads.ShowVideo(skipped.onSuccess(), skipped.onFailure());
    EXPECT_TRUE(reply("onADCloseCallback"));
    EXPECT_EQ(skipped.success, 0);
    EXPECT_EQ(skipped.failure, 1);

    Outcome failed;
    ads.ShowVideo(failed.onSuccess(), failed.onFailure());
    EXPECT_TRUE(reply("onShowFailedCallback"));
    EXPECT_TRUE(reply("onShowFailedCallback"));
    EXPECT_EQ(failed.failure, 1);
    // One for the skipped video and one for the failed one; the repeated failure adds none.
    EXPECT_EQ(events("ad_video_show_fail"), 2);
}

TEST_F(AdTest, OnlyKnownSdkMessagesReachTheGame) {
    configure(1, 1, 1);
    GameAdManager::Instance().Init();
    LogCapture log;
    // Both the message and the object it names are checked: the first call has a message the game
    // does not accept, the second an accepted message sent to the wrong object.
    EXPECT_FALSE(deliverAdSdkMessage(PFADSDK::kObjectName, "Initialize", ""));
    EXPECT_FALSE(deliverAdSdkMessage("Main Camera", "SEND_GAME_PAUSE", ""));
    EXPECT_FALSE(PlayforgeSystem::isGamePause);
    EXPECT_TRUE(log.contains("dropped the message \"Initialize\""));

    EXPECT_TRUE(deliverAdSdkMessage("PlayforgeAdMgr", "SEND_GAME_PAUSE", ""));
    EXPECT_TRUE(PlayforgeSystem::isGamePause);
    EXPECT_TRUE(deliverAdSdkMessage("PlayforgeAdMgr", "SEND_GAME_LIVE", ""));
    EXPECT_FALSE(PlayforgeSystem::isGamePause);
}

TEST_F(AdTest, TheStandInSdkFailsEveryShowAtOnce) {
    configure(1, 1, 1);
    bridge->answerShows = true;
    Outcome outcome;
    // The answer comes within the call, so no frame has to be ticked. Unlike the interstitial, the
    // video is requested here without Init and still ends its outcome.
    GameAdManager::Instance().ShowVideo(outcome.onSuccess(), outcome.onFailure());
    EXPECT_EQ(outcome.failure, 1);
    EXPECT_EQ(outcome.success, 0);
}

TEST_F(AdTest, TheBannerHidesForTheGivenSecondsAndOneMore) {
    configure(1, 1, 1);
    GameAdManager& ads = GameAdManager::Instance();
    ads.Init();
    ads.ShowBanner();
    EXPECT_EQ(bridgeCalls("showBannerAd"), 1);
    EXPECT_EQ(events("ad_banner_show_success"), 1);

    ads.HideBannerForSeconds(2);
    EXPECT_EQ(bridgeCalls("hideBannerAd"), 0);
    Morva::Platform::Scheduler::main().tickFrame(0.5f);
    EXPECT_EQ(bridgeCalls("hideBannerAd"), 1);
    // This brings the ticks to 3 seconds, and the banner is still away: the wait of 2 + 1 seconds
    // counts from the frame that hid it, at 0.5, and so ends around 3.5. The second ticked next
    // passes that point.
    passSeconds(2.5f);
    EXPECT_EQ(bridgeCalls("showBannerAd"), 1);
    passSeconds(1);
    EXPECT_EQ(bridgeCalls("showBannerAd"), 2);
    // Bringing the banner back is not recorded as another show.
    EXPECT_EQ(events("ad_banner_show_success"), 1);
}

} // namespace
} // namespace com::varnok::playforge::testing
