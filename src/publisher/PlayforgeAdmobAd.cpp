/*
 * Drives interstitials, rewarded videos and banners through whichever AdNetworkSdk is installed,
 * and supplies the fake network used by default. Init must find an app id before the requests do
 * anything useful; requests then create ad objects and load them, and shows park the caller's
 * actions in a PendingAdOutcome. The network's events come back through guarded handlers, which
 * settle that outcome and request the next ad. Since the fake fires events inside the call that
 * causes them, state has to be set before each SDK call that depends on it.
 */
#include "publisher/PlayforgeAdmobAd.h"

#include "platform/Log.h"
#include "publisher/PlayforgeAdMgr.h"

#include <algorithm>

namespace com::varnok::playforge {

using Morva::Platform::Log;

namespace {

// Never destroyed: components torn down at exit may still call the SDK.
std::unique_ptr<AdNetworkSdk>& installedNetwork() {
    static auto* sdk = new std::unique_ptr<AdNetworkSdk>(std::make_unique<FakeAdNetwork>());
    return *sdk;
}

// Fetched anew on each use, so a network installed later serves the next call.
AdNetworkSdk& sdk() {
    return AdNetworkSdk::current();
}

// The table's id for the key; absent, empty and "0" all mean none.
std::optional<std::string> adUnitId(const char* key) {
    const ScriptablePFADConfig* config = PlayforgeAdMgr::GetConfig();
    if (!config) return std::nullopt;
    std::optional<std::string> id = config->GetAdConfigureID(key);
    // The id is a copy, so providers can keep it after the configuration is forgotten.
    if (!id || id->empty() || *id == "0") return std::nullopt;
    return id;
}

constexpr float kReloadPauseSeconds = 10.0f;

} // namespace

// ---- The SDK ----

AdNetworkSdk& AdNetworkSdk::current() {
    return *installedNetwork();
}

// The previous network is destroyed here, along with the handlers it held, so references from
// current() must not be kept across this call.
void AdNetworkSdk::install(std::unique_ptr<AdNetworkSdk> network) {
    installedNetwork() = network ? std::move(network) : std::make_unique<FakeAdNetwork>();
}

// ---- The fake network ----

void FakeAdNetwork::fire(const std::function<void()>& f) {
    // The copy matters when an interstitial closes: its handler calls destroyInterstitial, which
    // empties interstitial_ while that handler is still running. An empty function is skipped.
    if (auto copy = f) copy();
}

void FakeAdNetwork::fire(const std::function<void(const std::string&)>& f, const std::string& message) {
    if (auto copy = f) copy(message);
}

int FakeAdNetwork::count(const std::string& call) const {
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(), [&](const std::string& c) {
        // The added space keeps to whole call names: "loadRewarded" counts "loadRewarded video-1",
        // but "load" does not.
        return c == call || c.starts_with(call + " ");
    }));
}

void FakeAdNetwork::initialize(const std::string& appId) {
    calls_.push_back("initialize " + appId);
}

void FakeAdNetwork::createBanner(const std::string& unitId, AdSize size, AdPosition position, Events events) {
    // Indexed by AdSize, so the order must follow that enum.
    static const char* const sizes[] = {"banner", "smart", "medium"};
    calls_.push_back("createBanner " + unitId + " " + sizes[static_cast<int>(size)] +
                     (position == AdPosition::Top ? " top" : " bottom"));
    banner_ = std::move(events);
}

void FakeAdNetwork::loadBanner() {
    calls_.push_back("loadBanner");
    if (fillBanner)
        fire(banner_.loaded);
    else
        fire(banner_.failed, "no fill");
}

void FakeAdNetwork::destroyBanner() {
    calls_.push_back("destroyBanner");
    banner_ = {};
}

void FakeAdNetwork::createInterstitial(const std::string& unitId, Events events) {
    calls_.push_back("createInterstitial " + unitId);
    interstitial_ = std::move(events);
    interstitialLoaded_ = false;
}

void FakeAdNetwork::load(std::string call, bool fill, bool& loaded, const Events& events) {
    calls_.push_back(std::move(call));
    // Set before the event fires, so a handler that asks whether the ad is loaded gets the new
    // answer. A failed load also drops an ad loaded earlier.
    loaded = fill;
    if (fill)
        fire(events.loaded);
    else
        fire(events.failed, "no fill");
}

void FakeAdNetwork::show(const char* call, bool& loaded, Shown shown, const Events& events) {
    calls_.push_back(call);
    // Showing an unloaded ad is recorded but fires no event, so a caller waiting for one would
    // wait forever; the provider checks first.
    if (!loaded) return;
    // A loaded ad can be shown once. Both fields change before opening fires, because with
    // closeAds the ad also closes, and its successor may load, before this call returns.
    loaded = false;
    shown_ = shown;
    fire(events.opening);
    if (closeAds) closeShownAd(watchVideosToEnd);
}

void FakeAdNetwork::loadInterstitial() {
    load("loadInterstitial", fillInterstitial, interstitialLoaded_, interstitial_);
}

void FakeAdNetwork::showInterstitial() {
    show("showInterstitial", interstitialLoaded_, Shown::Interstitial, interstitial_);
}

void FakeAdNetwork::destroyInterstitial() {
    calls_.push_back("destroyInterstitial");
    interstitial_ = {};
    interstitialLoaded_ = false;
}

void FakeAdNetwork::setRewardedEvents(Events events) {
    calls_.push_back("setRewardedEvents");
    video_ = std::move(events);
}

void FakeAdNetwork::loadRewarded(const std::string& unitId) {
    load("loadRewarded " + unitId, fillVideo, videoLoaded_, video_);
}

void FakeAdNetwork::showRewarded() {
    show("showRewarded", videoLoaded_, Shown::Video, video_);
}

void FakeAdNetwork::closeShownAd(bool watched) {
    const Shown shown = shown_;
    // Cleared first, since a handler may show another ad; a second close with nothing on screen
    // does nothing.
    shown_ = Shown::None;
    if (shown == Shown::Interstitial) fire(interstitial_.closed);
    if (shown == Shown::Video) {
        // The reward comes before the close because videoClosed decides the outcome from it.
        if (watched) fire(video_.rewarded);
        fire(video_.closed);
    }
}

// ---- The provider ----

bool PlayforgeAdmobAd::lives(const std::weak_ptr<const bool>& token) {
    // A token counts as dead when it has expired or when its value is false.
    auto alive = token.lock();
    return alive && *alive;
}

std::function<void()> PlayforgeAdmobAd::guarded(std::function<void()> handler) const {
    // The token is taken now and tested at each event, before the handler touches the component it
    // captured. Without an object the token is empty and the handler never runs.
    return [token = lifeToken(), handler = std::move(handler)] {
        if (lives(token)) handler();
    };
}

std::function<void(const std::string&)>
PlayforgeAdmobAd::guardedText(std::function<void(const std::string&)> handler) const {
    return [token = lifeToken(), handler = std::move(handler)](const std::string& message) {
        if (lives(token)) handler(message);
    };
}

std::weak_ptr<const bool> PlayforgeAdmobAd::lifeToken() const {
    return object() ? object()->lifeToken() : std::weak_ptr<const bool>();
}

void PlayforgeAdmobAd::CheckAllID() {
    appId_ = adUnitId("admob.appid");
    bannerId_ = adUnitId("admob.banner");
    instId_ = adUnitId("admob.inst");
    videoId_ = adUnitId("admob.video");
    if (!appId_) {
        // The ad ids are of no use without an app id: a table with "admob.banner" but "0" for
        // "admob.appid" turns every kind off.
        bHasAppId = bHasBannerId = bHasInstId = bHasVideoId = false;
        appId_ = bannerId_ = instId_ = videoId_ = std::nullopt;
        return;
    }
    bHasBannerId = bannerId_.has_value();
    bHasInstId = instId_.has_value();
    bHasVideoId = videoId_.has_value();
}

void PlayforgeAdmobAd::Init() {
    // Runs on every Init, even once the network has started, so the ids are read again each time.
    CheckAllID();
    if (!bHasAppId) {
        Log::warning("PlayforgeAdmobAd: no app id in the ad-unit table, no ads requested");
        return;
    }
    // A provider serving several kinds is initialised once for each; the network starts once.
    if (mInitialized) return;
    Log::info("PlayforgeAdmobAd: initialise the ad network with app id " + *appId_);
    mInitialized = true;
    sdk().initialize(*appId_);
}

// Position and size are set independently, and other values leave them as they were: 320x50 picks
// SmartBanner, 320x250 MediumRectangle, 728x90 no new size. A banner view already made keeps its
// layout until HideBanner removes it and a new one is created.
void PlayforgeAdmobAd::SetBannerLayout(PlayforgeAdBannerGravity gravity, int width, int height) {
    if (gravity == PlayforgeAdBannerGravity::TOP) position_ = AdNetworkSdk::AdPosition::Top;
    if (gravity == PlayforgeAdBannerGravity::BOTTOM) position_ = AdNetworkSdk::AdPosition::Bottom;
    if (width != 320) return;
    if (height == 50 || height == 90 || height == 100) size_ = AdNetworkSdk::AdSize::SmartBanner;
    if (height == 250) size_ = AdNetworkSdk::AdSize::MediumRectangle;
}

void PlayforgeAdmobAd::createBannerView() {
    // The listener is looked up when the event arrives, so one set or replaced after the view was
    // made is still the one told; with none, the event is dropped.
    auto tell = [this](void (IPlayforgeAdBannerListener::*what)(const std::string&)) {
        return guarded([this, what] {
            if (listener_) (listener_->*what)("admob");
        });
    };
    AdNetworkSdk::Events events;
    events.loaded = tell(&IPlayforgeAdBannerListener::OnBannerLoaded);
    events.failed = guardedText([this](const std::string& message) {
        if (listener_) listener_->OnBannerFailed(message);
    });
    events.opening = tell(&IPlayforgeAdBannerListener::OnBannerClicked);
    events.closed = tell(&IPlayforgeAdBannerListener::OnBannerClosed);
    sdk().createBanner(*bannerId_, size_, position_, std::move(events));
    hasBannerView_ = true;
}

// Only creates the view; loading waits for ShowBanner, which loads on every call.
void PlayforgeAdmobAd::RequestBanner() {
    if (bHasBannerId && bannerId_ && !hasBannerView_) createBannerView();
}

void PlayforgeAdmobAd::ShowBanner() {
    if (!bHasBannerId || !bannerId_) return;
    if (!hasBannerView_) createBannerView();
    sdk().loadBanner();
}

void PlayforgeAdmobAd::HideBanner() {
    if (!bHasBannerId || !bannerId_ || !hasBannerView_) return;
    sdk().destroyBanner();
    hasBannerView_ = false;
}

void PlayforgeAdmobAd::RequestInterstitial() {
    if (!bHasInstId || !instId_) return;
    AdNetworkSdk::Events events;
    events.loaded = [] { Log::info("PlayforgeAdmobAd: interstitial loaded"); };
    events.failed = guardedText([this](const std::string& message) { loadFailed(Kind::Interstitial, message); });
    events.opening = guarded([this] { isInstOpened = true; });
    events.closed = guarded([this] { interstitialClosed(); });
    sdk().createInterstitial(*instId_, std::move(events));
    // Means that an interstitial object exists, not that an ad is ready; ShowInterstitial asks the
    // network for that.
    hasInterstitial_ = true;
    sdk().loadInterstitial();
}

void PlayforgeAdmobAd::ShowInterstitial(AdAction success, AdAction failure) {
    isInstOpened = false;
    // Stored before any check or show: a refused show still settles the new pair, and the network
    // may open and close the ad inside showInterstitial.
    instOutcome_.set(std::move(success), std::move(failure));
    if (!hasInterstitial_ || !bHasInstId || !instId_) {
        instOutcome_.fail();
        return;
    }
    const bool loaded = sdk().isInterstitialLoaded();
    Log::info(std::string("PlayforgeAdmobAd: interstitial loaded: ") + (loaded ? "yes" : "no"));
    if (loaded)
        sdk().showInterstitial();
    else
        instOutcome_.fail();
}

// An interstitial succeeds if it opened before closing. The flag is copied and reset, and the next
// ad requested, before the outcome runs, because the caller's action may itself call
// ShowInterstitial, which resets the flag.
void PlayforgeAdmobAd::interstitialClosed() {
    sdk().destroyInterstitial();
    hasInterstitial_ = false;
    const bool opened = isInstOpened;
    isInstOpened = false;
    RequestInterstitial();
    if (opened)
        instOutcome_.succeed();
    else
        instOutcome_.fail();
}

void PlayforgeAdmobAd::RequestReward() {
    if (!bHasVideoId || !videoId_) return;
    // The rewarded-video object is shared, so its handlers are installed on the first request
    // only; later requests just load.
    if (!videoEventsSet_) {
        AdNetworkSdk::Events events;
        events.loaded = [] { Log::info("PlayforgeAdmobAd: rewarded video loaded"); };
        events.failed = guardedText([this](const std::string& message) { loadFailed(Kind::Video, message); });
        events.rewarded = guarded([this] { videoEarned_ = true; });
        events.closed = guarded([this] { videoClosed(); });
        sdk().setRewardedEvents(std::move(events));
        videoEventsSet_ = true;
    }
    sdk().loadRewarded(*videoId_);
}

bool PlayforgeAdmobAd::IsVideoAdAvaliable() {
    return bHasVideoId && videoId_ && videoEventsSet_ && sdk().isRewardedLoaded();
}

void PlayforgeAdmobAd::ShowRewardAd(AdAction success, AdAction failure) {
    // A refusal here runs the new failure action directly and leaves an outcome already waiting in
    // videoOutcome_ alone.
    if (!videoEventsSet_ || !mInitialized || !bHasVideoId || !videoId_) {
        if (failure) failure();
        return;
    }
    const bool loaded = sdk().isRewardedLoaded();
    Log::info(std::string("PlayforgeAdmobAd: rewarded video loaded: ") + (loaded ? "yes" : "no"));
    videoOutcome_.set(std::move(success), std::move(failure));
    // Must precede showRewarded, which may deliver the reward before it returns.
    videoEarned_ = false;
    if (loaded)
        sdk().showRewarded();
    else
        videoOutcome_.fail();
}

void PlayforgeAdmobAd::videoClosed() {
    // Only a video watched to its end earns the reward; closing it early is a failure.
    const bool earned = videoEarned_;
    // Reset before the outcome runs, as its action may show another video. The reload comes after
    // that action, so with the fake network a video asked for inside it finds none loaded and
    // fails.
    videoEarned_ = false;
    if (earned)
        videoOutcome_.succeed();
    else
        videoOutcome_.fail();
    RequestReward();
}

void PlayforgeAdmobAd::loadFailed(Kind kind, const std::string& message) {
    const char* what = kind == Kind::Video ? "rewarded video" : "interstitial";
    Log::warning(std::string("PlayforgeAdmobAd: the ") + what + " failed to load: " + message);
    // Successful loads do not refill the count. If an interstitial alone keeps failing, the first
    // load and five reloads, 10 s apart, all fail; the sixth failure finds 0 and stops.
    if (inst_retry_times <= 0) return;
    // Counted when the reload is planned, so two kinds failing together cannot pass the limit.
    --inst_retry_times;
    // Scheduled rather than called, because the failure may arrive inside the load call and a
    // direct reload would nest within it.
    Morva::Platform::Scheduler::main().start(reloadAfterPause(kind), object());
}

// The request methods check the ids again after the pause. For an interstitial this makes a new ad
// object, while a video loads again on the shared one.
Morva::Platform::Routine PlayforgeAdmobAd::reloadAfterPause(Kind kind) {
    co_await Morva::Platform::seconds(kReloadPauseSeconds);
    if (kind == Kind::Video)
        RequestReward();
    else
        RequestInterstitial();
}

} // namespace com::varnok::playforge
