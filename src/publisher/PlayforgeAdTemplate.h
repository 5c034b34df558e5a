#pragma once
// The provider of one or more ad kinds (banner, interstitial, rewarded video): a component on the
// ad manager's object. Operations that finish later take a success and a failure action; exactly one
// of them runs, either may be empty.
#include "platform/SceneObject.h"

#include <functional>
#include <string>

namespace com::varnok::playforge {

using AdAction = std::function<void()>;

// Where the banner sits (the values the publisher's SDK takes).
enum class PlayforgeAdBannerGravity : int { TOP = 48, BOTTOM = 87 };

class IPlayforgeAdBannerListener {
public:
    virtual ~IPlayforgeAdBannerListener() = default;
    virtual void OnBannerLoaded(const std::string& text) = 0;
    virtual void OnBannerFailed(const std::string& text) = 0;
    virtual void OnBannerClosed(const std::string& text) = 0;
    virtual void OnBannerClicked(const std::string& text) = 0;
};

// One shown ad's outcome, waiting for the ad to end: set when the ad is asked for, and cleared by
// whichever of the two runs first, so neither runs twice and a later ad's reply cannot reach it.
class PendingAdOutcome {
public:
    // Takes the pair; a pair still waiting fails first (its ad was replaced before it ended).
    void set(AdAction success, AdAction failure);
    bool pending() const { return waiting_; }
    // Each runs its own action (when given) and forgets both; false when nothing was waiting.
    bool succeed();
    bool fail();

private:
    bool end(AdAction& which);
    AdAction success_;
    AdAction failure_;
    bool waiting_ = false;
};

class IPlayforgeAdTemplate {
public:
    virtual ~IPlayforgeAdTemplate() = default;
    virtual void Init() = 0;
    virtual void SetBannerListener(IPlayforgeAdBannerListener* listener) = 0;
    virtual void SetBannerLayout(PlayforgeAdBannerGravity gravity, int width, int height) = 0;
    virtual void RequestBanner() = 0;
    virtual void RequestInterstitial() = 0;
    virtual void RequestReward() = 0;
    virtual bool IsVideoAdAvaliable() = 0;
    virtual void ShowRewardAd(AdAction success, AdAction failure) = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowInterstitial(AdAction success, AdAction failure) = 0;
};

class PlayforgeAdTemplate : public Morva::Platform::Component, public IPlayforgeAdTemplate {
public:
    bool couldShowBanner() const { return couldShowBanner_; }
    void setCouldShowBanner(bool could) { couldShowBanner_ = could; }
    bool couldShowInterstitial() const { return couldShowInterstitial_; }
    void setCouldShowInterstitial(bool could) { couldShowInterstitial_ = could; }

private:
    bool couldShowBanner_ = true;
    bool couldShowInterstitial_ = true;
};

// The provider that shows nothing: shows succeed at once, a video is always available.
class PlayforgeAdPCStub : public PlayforgeAdTemplate {
public:
    void Init() override;
    void SetBannerListener(IPlayforgeAdBannerListener*) override {}
    void SetBannerLayout(PlayforgeAdBannerGravity, int, int) override {}
    void RequestBanner() override {}
    void RequestInterstitial() override {}
    void RequestReward() override {}
    bool IsVideoAdAvaliable() override { return true; }
    void ShowRewardAd(AdAction success, AdAction failure) override;
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowInterstitial(AdAction success, AdAction failure) override;
};

} // namespace com::varnok::playforge
