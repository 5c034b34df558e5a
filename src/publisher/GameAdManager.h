#pragma once
// The advertisement policy as the game calls it: one component on a kept scene object, made on first
// use. The boot object initialises it once (Init); the pause menu asks it for interstitials, the
// rewarded-video script command asks whether a video is available and shows one. Each shown ad is
// reported to the analytics SDK as the event "Ad_Analytics" with one parameter of value 1. Under it,
// PlayforgeAdMgr picks the provider of each ad kind.
//
// No call throws or blocks: a menu or a script may make them in the middle of its frame, and every
// outcome comes back through the actions given (exactly one of them runs).
//
// The ad configuration query (the interstitial counter) goes to the portal client through the fetcher
// that the boot object installs with setAdConfigSource; without one the fetch fails with a logged error.
#include "publisher/SingletonScene.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace com::varnok::playforge {

class GameAdManager : public SingletonScene<GameAdManager> {
public:
    using Action = std::function<void()>;

    // What the portal answers to the ad configuration query.
    struct AdcInfo {
        std::string cfg_show_rate; // the interstitial counter as text
    };
    // Asks the portal for the ad configuration of this bundle and channel; calls exactly one of the two
    // (success with no record when the portal has none for them).
    using AdcFetcher = std::function<void(const std::string& bundleId, const std::optional<std::string>& channelId,
                                          std::function<void(const std::optional<AdcInfo>&)> onSuccess,
                                          std::function<void(const std::string& error)> onFailure)>;
    // Installed by the boot object before Init (the game's bundle id and the portal client); an empty
    // fetcher takes it out again. Kept for the run.
    static void setAdConfigSource(std::string bundleId, AdcFetcher fetcher);

    bool isInit = false;
    // The interstitial counter: 5 until the portal sets another positive number. Nothing gates on it.
    static inline std::int32_t mDefaultInstCounter = 5;
    static std::int32_t InstCounter() { return mDefaultInstCounter; }

    // Logs "GameAdManager init", sets isInit, initialises the providers and requests the first ads.
    void Init();
    // Before Init only logs the error "GameAdManager is not init, return". Otherwise fetches the ad
    // configuration, lays the banner out at the bottom (320 × 50) and requests a banner, an interstitial
    // and a rewarded video.
    void RequestAds();
    // Asks the portal for the interstitial counter; a positive "cfg_show_rate" becomes the counter,
    // anything else leaves it; a failure is logged.
    void FetchAdConfig();

    // Before Init logs "GameAdManager is not init, return" and shows nothing; otherwise asks the
    // interstitial provider for one ad. Never throws.
    void ShowInterstitial() noexcept;
    // Whether the rewarded-video provider has a video to show (works before Init too).
    bool getRewardOK();
    // Shows one rewarded video; exactly one of the actions runs (either may be empty). Without a video,
    // the native alert tells the player and the failure action runs at once. Works before Init too.
    void ShowVideo(Action success, Action failure);
    // The banner: shown, hidden, or hidden for this many seconds (and one more) and then shown again.
    void ShowBanner();
    void RemoveBanner();
    void HideBannerForSeconds(float seconds);

    // The ShowInterstitial calls made on this instance, whether or not an ad was shown (for tests).
    std::int64_t interstitialCount() const { return interstitialCount_; }

private:
    std::int64_t interstitialCount_ = 0;
};

} // namespace com::varnok::playforge
