#pragma once
// The provider over an outside ad network's mobile SDK (AdNetworkSdk). No such SDK exists here: the one
// implementation is FakeAdNetwork, which records every call and fills ads only when told to.
//
// Ad-unit ids come from the ad-unit table under "admob.appid", "admob.banner", "admob.inst" and
// "admob.video" (absent, empty or "0": none). A failed interstitial or video load is retried after
// 10 s, at most five times in all per run.
#include "platform/Routine.h"
#include "publisher/PlayforgeAdTemplate.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace com::varnok::playforge {

// The outside network's SDK as the provider calls it. Each ad object reports through the events given
// when it was made; events arrive on the main thread, possibly inside the call that caused them.
class AdNetworkSdk {
public:
    enum class AdSize { Banner, SmartBanner, MediumRectangle };
    enum class AdPosition { Top, Bottom };
    struct Events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failed;
        std::function<void()> opening;
        std::function<void()> closed;
        // A rewarded video was watched to its end.
        std::function<void()> rewarded;
    };

    virtual ~AdNetworkSdk() = default;
    virtual void initialize(const std::string& appId) = 0;
    virtual void createBanner(const std::string& unitId, AdSize size, AdPosition position, Events events) = 0;
    virtual void loadBanner() = 0;
    virtual void destroyBanner() = 0;
    virtual void createInterstitial(const std::string& unitId, Events events) = 0;
    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialLoaded() = 0;
    virtual void showInterstitial() = 0;
    virtual void destroyInterstitial() = 0;
    // The shared rewarded-video object: its events are set once, then it loads one video at a time.
    virtual void setRewardedEvents(Events events) = 0;
    virtual void loadRewarded(const std::string& unitId) = 0;
    virtual bool isRewardedLoaded() = 0;
    virtual void showRewarded() = 0;

    // The SDK of the run: a FakeAdNetwork that fills nothing unless another one was installed.
    static AdNetworkSdk& current();
    // Replaces it (tests); null goes back to a fresh FakeAdNetwork.
    static void install(std::unique_ptr<AdNetworkSdk> sdk);
};

// Loads succeed when the kind is filled, else fail with "no fill"; a shown ad opens and, when
// closeAds is set, closes at once (a video first earns its reward when watchVideosToEnd is set).
class FakeAdNetwork : public AdNetworkSdk {
public:
    bool fillBanner = false;
    bool fillInterstitial = false;
    bool fillVideo = false;
    bool closeAds = true;
    bool watchVideosToEnd = true;

    // Every call by name ("loadRewarded video-1").
    const std::vector<std::string>& calls() const { return calls_; }
    int count(const std::string& call) const;
    // Ends the ad on screen as the player would: closes it (a video earns its reward first when watched).
    void closeShownAd(bool watched);

    void initialize(const std::string& appId) override;
    void createBanner(const std::string& unitId, AdSize size, AdPosition position, Events events) override;
    void loadBanner() override;
    void destroyBanner() override;
    void createInterstitial(const std::string& unitId, Events events) override;
    void loadInterstitial() override;
    bool isInterstitialLoaded() override { return interstitialLoaded_; }
    void showInterstitial() override;
    void destroyInterstitial() override;
    void setRewardedEvents(Events events) override;
    void loadRewarded(const std::string& unitId) override;
    bool isRewardedLoaded() override { return videoLoaded_; }
    void showRewarded() override;

private:
    // Runs a copy: the handler may make a new ad object in place of the one reporting.
    static void fire(const std::function<void()>& f);
    static void fire(const std::function<void(const std::string&)>& f, const std::string& message);
    enum class Shown { None, Interstitial, Video };
    // Records the call; the object is loaded when its kind fills.
    void load(std::string call, bool fill, bool& loaded, const Events& events);
    // Records the call; a loaded ad opens (and closes, with closeAds).
    void show(const char* call, bool& loaded, Shown shown, const Events& events);

    std::vector<std::string> calls_;
    Events banner_, interstitial_, video_;
    bool interstitialLoaded_ = false;
    bool videoLoaded_ = false;
    Shown shown_ = Shown::None;
};

class PlayforgeAdmobAd : public PlayforgeAdTemplate {
public:
    bool mInitialized = false;
    bool bHasAppId = true;
    bool bHasBannerId = true;
    bool bHasInstId = true;
    bool bHasVideoId = true;
    bool isInstOpened = false;
    // Reloads left after failed loads, shared by interstitial and video.
    int inst_retry_times = 5;

    void Init() override;
    void SetBannerListener(IPlayforgeAdBannerListener* listener) override { listener_ = listener; }
    void SetBannerLayout(PlayforgeAdBannerGravity gravity, int width, int height) override;
    void RequestBanner() override;
    void RequestInterstitial() override;
    void RequestReward() override;
    bool IsVideoAdAvaliable() override;
    void ShowRewardAd(AdAction success, AdAction failure) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial(AdAction success, AdAction failure) override;

    // Reads the four ids from the ad-unit table and clears the flag of each one missing.
    void CheckAllID();

private:
    enum class Kind { Interstitial, Video };
    // The handler, run only while this component's object lives (the SDK may outlive it).
    std::function<void()> guarded(std::function<void()> handler) const;
    std::function<void(const std::string&)> guardedText(std::function<void(const std::string&)> handler) const;
    std::weak_ptr<const bool> lifeToken() const;
    static bool lives(const std::weak_ptr<const bool>& token);
    Morva::Platform::Routine reloadAfterPause(Kind kind);
    void createBannerView();
    void loadFailed(Kind kind, const std::string& message);
    void interstitialClosed();
    void videoClosed();

    std::optional<std::string> appId_, bannerId_, instId_, videoId_;
    IPlayforgeAdBannerListener* listener_ = nullptr;
    AdNetworkSdk::AdPosition position_ = AdNetworkSdk::AdPosition::Bottom;
    AdNetworkSdk::AdSize size_ = AdNetworkSdk::AdSize::Banner;
    bool hasBannerView_ = false;
    bool hasInterstitial_ = false;
    bool videoEventsSet_ = false;
    bool videoEarned_ = false;
    PendingAdOutcome instOutcome_;
    PendingAdOutcome videoOutcome_;
};

} // namespace com::varnok::playforge
