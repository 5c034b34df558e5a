#pragma once
// The bridge to the publisher's own advertisement SDK: the component PFADSDK on the kept object
// "PFADHostMgr" forwards the provider's calls to the SDK's host bridge (PFADNativeBridge) and takes the
// SDK's replies. The SDK itself does not exist here: PFADBridgeStandIn answers from this program.
//
// Replies and the SDK's pause requests reach the program only through deliverAdSdkMessage, which
// knows a fixed table of object and message names and drops (and logs) everything else. Each ad kind
// waits on its own outcome, which the reply for the ad on screen ends once: a video counts as watched
// only when the SDK reported it complete before it closed.
#include "publisher/PlayforgeAdTemplate.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace com::varnok::playforge {

// The SDK's host bridge. Implementations may throw; the bridge logs that and fails the ad.
class PFADNativeBridge {
public:
    virtual ~PFADNativeBridge() = default;
    virtual void initialize() = 0;
    virtual void setBannerLayoutGravity(int gravity) = 0;
    virtual void showBannerAd() = 0;
    virtual void hideBannerAd() = 0;
    virtual void showInterstitialAd() = 0;
    virtual void showVideoAd() = 0;
    virtual void enableDebugOutput() = 0;
    virtual void showTestPanel() = 0;
};

// Records every call by name; with answerShows (the default) a shown ad is answered at once with
// "onShowFailedCallback", since no SDK is there to show it.
class PFADBridgeStandIn : public PFADNativeBridge {
public:
    bool answerShows = true;
    const std::vector<std::string>& calls() const { return calls_; }

    void initialize() override { calls_.push_back("initialize"); }
    void setBannerLayoutGravity(int gravity) override;
    void showBannerAd() override { calls_.push_back("showBannerAd"); }
    void hideBannerAd() override { calls_.push_back("hideBannerAd"); }
    void showInterstitialAd() override;
    void showVideoAd() override;
    void enableDebugOutput() override { calls_.push_back("enableDebugOutput"); }
    void showTestPanel() override { calls_.push_back("showTestPanel"); }

private:
    void answer(const char* call);
    std::vector<std::string> calls_;
};

class PFADSDK : public Morva::Platform::Component {
public:
    static constexpr const char* MGR_CLASS_NAME = "com.varnok.playforge_adsdk.pfadsdkhostbridge.HostBridge";
    static constexpr const char* kObjectName = "PFADHostMgr";
    enum class PFADBannerGravity : int { TOP = 48, BOTTOM = 87 };

    ~PFADSDK() override;

    // The one bridge component, made on a new kept "PFADHostMgr" when there is none; never null.
    static PFADSDK& Instance();
    // The live one, or null.
    static PFADSDK* Existing();

    // The SDK's host bridge (the stand-in unless another was installed); never null.
    static PFADNativeBridge& bridge();
    // Replaces it (tests); null goes back to a fresh stand-in.
    static void setBridge(std::unique_ptr<PFADNativeBridge> bridge);

    bool m_bInitialized = false;

    void start() override;
    void Initialize();
    void SetBannerLayoutGravity(PFADBannerGravity gravity);
    void ShowBannerAd();
    void HideBannerAd();
    // Each waits on its own kind's outcome; a failing bridge call fails it at once.
    void ShowInterstitialAd(AdAction success, AdAction failure);
    void ShowVideoAd(AdAction success, AdAction failure);

    // A reply of the SDK by its message name; false for a name the bridge does not know.
    bool OnMessage(std::string_view message, const std::string& text);

private:
    enum class Kind { None, Interstitial, Video };
    void show(Kind kind, AdAction success, AdAction failure);
    void closed(const std::string& text);
    void showFailed(const std::string& text);

    PendingAdOutcome interstitial_;
    PendingAdOutcome video_;
    Kind onScreen_ = Kind::None;
    bool videoComplete_ = false;
};

// A message of the SDK addressed by object and message name with one text: the bridge's replies on
// "PFADHostMgr", the pause requests "SEND_GAME_PAUSE" and "SEND_GAME_LIVE" on "PlayforgeAdMgr". False
// (logged) for any other name, or when the object is not there.
bool deliverAdSdkMessage(std::string_view objectName, std::string_view message, const std::string& text);

// The default provider: the publisher's SDK through the bridge.
class PlayforgePFADSDKAndroid : public PlayforgeAdTemplate {
public:
    bool m_bInitialized = false;

    // Once per component.
    void Init() override;
    void SetBannerListener(IPlayforgeAdBannerListener*) override {}
    // TOP stays at the top; every other gravity is the bottom. The size is the SDK's own.
    void SetBannerLayout(PlayforgeAdBannerGravity gravity, int width, int height) override;
    void RequestBanner() override {}
    void RequestInterstitial() override {}
    void RequestReward() override {}
    bool IsVideoAdAvaliable() override { return true; }
    void ShowRewardAd(AdAction success, AdAction failure) override;
    void ShowBanner() override;
    void HideBanner() override;
    void ShowInterstitial(AdAction success, AdAction failure) override;

    // The SDK's requests to pause the game while an ad plays, and to resume it.
    static void SEND_GAME_PAUSE();
    static void SEND_GAME_LIVE();
};

} // namespace com::varnok::playforge
