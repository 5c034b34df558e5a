/*
 * Forwards the game's advertisement calls to the banner, interstitial and rewarded-video plugins
 * of PlayforgeAdMgr and reports shows to analytics. Init raises isInit, which RequestAds and
 * ShowInterstitial check first; the video and banner calls do not look at it. The portal query
 * takes its bundle id and fetcher from one process-wide record, so that record has to be filled
 * before Init for the first fetch to go out. Its answer changes only mDefaultInstCounter.
 */
#include "publisher/GameAdManager.h"

#include "platform/Log.h"
#include "platform/Routine.h"
#include "publisher/AnalyticsSdk.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeAdMgr.h"
#include "publisher/PlayforgeTrackerMgr.h"

#include <charconv>
#include <exception>
#include <memory>

namespace com::varnok::playforge {

using Morva::Platform::Log;

namespace {

// Starts with an empty fetcher, the state FetchAdConfig recognises as no portal client.
struct AdConfigSource {
    std::string bundleId;
    GameAdManager::AdcFetcher fetch;
};

// Never destroyed: components torn down at exit may still ask for it.
AdConfigSource& adConfigSource() {
    static auto* source = new AdConfigSource;
    return *source;
}

void reportShown(const char* parameter) {
    AnalyticsSdk::current().event("Ad_Analytics", {{parameter, 1}});
}

// A positive whole number written in decimal, or nothing.
std::optional<std::int32_t> positiveCount(const std::string& text) {
    // The whole text must be consumed: "12" gives 12, while "12a" stops early, "" and " 12" hold
    // no leading number and "3000000000" overflows 32 bits, so these give nothing. "0" and "-3"
    // parse but fail the sign test.
    std::int32_t n = 0;
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, n);
    if (ec != std::errc() || at != end || n <= 0) return std::nullopt;
    return n;
}

// A coroutine for the scheduler: with 30 the banner goes away on the next frame and returns 31
// seconds later. The plugin is looked up again after the waits, so no pointer is held across them.
Morva::Platform::Routine hideBannerFor(float seconds) {
    co_await Morva::Platform::nextFrame();
    PlayforgeAdMgr::Instance().GetBannerPlugin()->HideBanner();
    co_await Morva::Platform::seconds(seconds);
    co_await Morva::Platform::seconds(1.0f);
    PlayforgeAdMgr::Instance().GetBannerPlugin()->ShowBanner();
}

} // namespace

void GameAdManager::setAdConfigSource(std::string bundleId, AdcFetcher fetcher) {
    adConfigSource() = {std::move(bundleId), std::move(fetcher)};
}

void GameAdManager::Init() {
    Log::info("GameAdManager init");
    // Must come before RequestAds below, which returns at once while the flag is false.
    isInit = true;
    PlayforgeAdMgr::Instance().Init();
    RequestAds();
}

void GameAdManager::RequestAds() {
    if (!isInit) {
        Log::error("GameAdManager is not init, return");
        return;
    }
    FetchAdConfig();
    Log::info("GameAdManager RequestAds");
    PlayforgeAdMgr& ads = PlayforgeAdMgr::Instance();
    PlayforgeAdTemplate* banner = ads.GetBannerPlugin();
    banner->SetBannerLayout(PlayforgeAdBannerGravity::BOTTOM, 320, 50);
    banner->RequestBanner();
    ads.GetInstPlugin()->RequestInterstitial();
    ads.GetRewardPlugin()->RequestReward();
}

void GameAdManager::FetchAdConfig() {
    const AdConfigSource& source = adConfigSource();
    if (!source.fetch) {
        Log::error("[FetchAdConfig] ERROR no portal client installed");
        return;
    }
    // Copied into the success callback, which may run after this function has returned.
    const std::string bundleId = source.bundleId;
    const std::optional<std::string> channelId = PlayforgeTrackerMgr::Instance().GetChannelID();
    source.fetch(
        bundleId, channelId,
        [bundleId, channelId](const std::optional<AdcInfo>& info) {
            // No record, or a rate that is not a positive number, keeps the present counter.
            if (!info) return;
            const std::optional<std::int32_t> count = positiveCount(info->cfg_show_rate);
            if (!count) return;
            Log::warning("[FetchAdConfig] fetch adc info, inst count :" + std::to_string(*count) +
                         ", bundleID:" + bundleId + ", channelID:" + channelId.value_or(""));
            mDefaultInstCounter = *count;
        },
        [](const std::string& error) { Log::error("[FetchAdConfig] ERROR " + error); });
}

void GameAdManager::ShowInterstitial() noexcept {
    ++interstitialCount_;
    // Whatever the provider does wrong stays here: the menu that asked goes on with its frame.
    try {
        // Calls refused here are already in interstitialCount_.
        if (!isInit) {
            Log::info("GameAdManager is not init, return");
            return;
        }
        Log::info("Show Interstitial ad");
        PlayforgeAdMgr::Instance().GetInstPlugin()->ShowInterstitial([] { reportShown("ad_inst_show_success"); },
                                                                     [] {});
    } catch (const std::exception& e) {
        // Building the message can itself throw, and an exception leaving this noexcept function
        // would end the program.
        try {
            Log::error(std::string("advertisement: the interstitial failed: ") + e.what());
        } catch (...) {
        }
    } catch (...) {
    }
}

bool GameAdManager::getRewardOK() {
    return PlayforgeAdMgr::Instance().GetRewardPlugin()->IsVideoAdAvaliable();
}

void GameAdManager::ShowVideo(Action success, Action failure) {
    Log::info("Show video ad");
    PlayforgeAdTemplate* provider = PlayforgeAdMgr::Instance().GetRewardPlugin();
    // This path returns before the provider is asked, so the failure action runs without an
    // "ad_video_show_fail" event.
    if (!provider->IsVideoAdAvaliable()) {
        PFCoreUtils::ShowAlertDialog("网络错误", "暂时无法显示广告，请稍后重试");
        if (failure) failure();
        return;
    }
    // The actions are moved into the callbacks, which then own them after this call returns. Each
    // reports to analytics before it runs the caller's action.
    provider->ShowRewardAd(
        [success = std::move(success)] {
            reportShown("ad_video_show_success");
            if (success) success();
        },
        [failure = std::move(failure)] {
            reportShown("ad_video_show_fail");
            if (failure) failure();
        });
}

void GameAdManager::ShowBanner() {
    Log::info("[GameAdManager]Show Banner ad");
    PlayforgeAdMgr::Instance().GetBannerPlugin()->ShowBanner();
    // Reported as soon as the plugin call returns; unlike the other two ad kinds, no callback
    // confirms the show.
    reportShown("ad_banner_show_success");
}

void GameAdManager::RemoveBanner() {
    Log::info("[GameAdManager]Show Banner ad");
    PlayforgeAdMgr::Instance().GetBannerPlugin()->HideBanner();
}

void GameAdManager::HideBannerForSeconds(float seconds) {
    Log::info("Hide Banner ad");
    Morva::Platform::Scheduler::main().start(hideBannerFor(seconds), object());
}

} // namespace com::varnok::playforge
