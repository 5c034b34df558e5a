/*
 * Carries ad requests to the SDK's host bridge and turns its replies into the callbacks of the ad
 * that is waiting. A request goes from the provider through PFADSDK::Instance() and callBridge to
 * the installed bridge; a reply comes back through deliverAdSdkMessage and OnMessage, which end
 * the outcome of the kind held in onScreen_. That field and videoComplete_ are set before the
 * bridge is called, since a reply may arrive inside the call. The component pointer and the
 * installed bridge are function-local statics, so the whole program shares them.
 */
#include "publisher/PFADSDK.h"

#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "publisher/PlayforgeSystem.h"

#include <exception>

namespace com::varnok::playforge {

using Morva::Platform::Log;

namespace {

// Non-owning: ~PFADSDK clears it, and code that needs a usable component goes through Existing(),
// which checks it first.
PFADSDK*& liveBridge() {
    static PFADSDK* instance = nullptr;
    return instance;
}

// Never destroyed: components torn down at exit may still call the bridge.
std::unique_ptr<PFADNativeBridge>& installedBridge() {
    static auto* bridge = new std::unique_ptr<PFADNativeBridge>(std::make_unique<PFADBridgeStandIn>());
    return *bridge;
}

// Runs the bridge call; false (logged) when it throws.
template <class F> bool callBridge(const char* what, F call) {
    // The result tells only whether the call itself threw. An ad refused through
    // onShowFailedCallback still gives true here.
    try {
        call(PFADSDK::bridge());
        return true;
    } catch (const std::exception& e) {
        Log::error(std::string("PFADSDK ") + what + ": " + e.what());
    } catch (...) {
        Log::error(std::string("PFADSDK ") + what + " failed");
    }
    return false;
}

} // namespace

// ---- The stand-in bridge ----

void PFADBridgeStandIn::setBannerLayoutGravity(int gravity) {
    calls_.push_back("setBannerLayoutGravity " + std::to_string(gravity));
}

void PFADBridgeStandIn::showInterstitialAd() {
    calls_.push_back("showInterstitialAd");
    answer("showInterstitialAd");
}

void PFADBridgeStandIn::showVideoAd() {
    calls_.push_back("showVideoAd");
    answer("showVideoAd");
}

// Answers synchronously: the reply has been handled by the time showVideoAd or showInterstitialAd
// returns, so show() must have its state ready before it calls the bridge.
void PFADBridgeStandIn::answer(const char* call) {
    if (answerShows)
        deliverAdSdkMessage(PFADSDK::kObjectName, "onShowFailedCallback",
                            std::string(call) + ": no advertisement SDK on this platform");
}

// ---- The bridge component ----

PFADSDK::~PFADSDK() {
    // Only the registered component clears the pointer; a duplicate that start() destroyed must
    // leave the first one registered.
    if (liveBridge() == this) liveBridge() = nullptr;
}

PFADSDK* PFADSDK::Existing() {
    PFADSDK* live = liveBridge();
    // A component that is removed, has no object or sits on a destroyed object counts as absent,
    // so Instance() then builds a new one instead of using it.
    if (live && !live->isRemoved() && live->object() && !live->object()->isDestroyed()) return live;
    return nullptr;
}

PFADSDK& PFADSDK::Instance() {
    if (PFADSDK* live = Existing()) return *live;
    auto& scenes = Morva::Platform::SceneManager::main();
    Morva::Platform::SceneObject* object = scenes.createObject(kObjectName);
    scenes.dontDestroyOnLoad(object);
    PFADSDK* made = object->addComponent<PFADSDK>();
    liveBridge() = made;
    made->m_bInitialized = true;
    return *made;
}

void PFADSDK::start() {
    // A second bridge (a scene that brought its own) gives way to the first; a first one placed by a
    // scene becomes the bridge and is kept.
    PFADSDK* live = Existing();
    if (live && live != this) {
        object()->destroy();
    } else if (!live) {
        liveBridge() = this;
        Morva::Platform::SceneManager::main().dontDestroyOnLoad(object());
        m_bInitialized = true;
    }
}

PFADNativeBridge& PFADSDK::bridge() {
    return *installedBridge();
}

void PFADSDK::setBridge(std::unique_ptr<PFADNativeBridge> bridge) {
    // The assignment destroys the previous bridge, so a reference obtained earlier from bridge()
    // must not be used after this.
    installedBridge() = bridge ? std::move(bridge) : std::make_unique<PFADBridgeStandIn>();
}

void PFADSDK::Initialize() {
    Log::info(std::string("PFADSDK: initialize ") + MGR_CLASS_NAME);
    callBridge("initialize", [](PFADNativeBridge& b) { b.initialize(); });
}

void PFADSDK::SetBannerLayoutGravity(PFADBannerGravity gravity) {
    callBridge("setBannerLayoutGravity",
               [gravity](PFADNativeBridge& b) { b.setBannerLayoutGravity(static_cast<int>(gravity)); });
}

void PFADSDK::ShowBannerAd() {
    callBridge("showBannerAd", [](PFADNativeBridge& b) { b.showBannerAd(); });
}

void PFADSDK::HideBannerAd() {
    callBridge("hideBannerAd", [](PFADNativeBridge& b) { b.hideBannerAd(); });
}

void PFADSDK::ShowInterstitialAd(AdAction success, AdAction failure) {
    show(Kind::Interstitial, std::move(success), std::move(failure));
}

void PFADSDK::ShowVideoAd(AdAction success, AdAction failure) {
    show(Kind::Video, std::move(success), std::move(failure));
}

void PFADSDK::show(Kind kind, AdAction success, AdAction failure) {
    PendingAdOutcome& outcome = kind == Kind::Video ? video_ : interstitial_;
    outcome.set(std::move(success), std::move(failure));
    onScreen_ = kind;
    videoComplete_ = false;
    const bool asked = kind == Kind::Video
                           ? callBridge("showVideoAd", [](PFADNativeBridge& b) { b.showVideoAd(); })
                           : callBridge("showInterstitialAd", [](PFADNativeBridge& b) { b.showInterstitialAd(); });
    // A bridge may reply first and throw afterwards. The reply has then already reset onScreen_
    // and ended the outcome, so this test keeps the failure from being reported on top of it.
    if (!asked && onScreen_ == kind) {
        onScreen_ = Kind::None;
        outcome.fail();
    }
}

void PFADSDK::closed(const std::string& text) {
    const Kind kind = onScreen_;
    // Cleared before the outcome runs, because its callback may show the next ad and set onScreen_
    // again. A repeated close then finds None and is only logged.
    onScreen_ = Kind::None;
    bool ran = false;
    if (kind == Kind::Interstitial) ran = interstitial_.succeed();
    // A video closed before the SDK reported it complete earns nothing.
    if (kind == Kind::Video) ran = videoComplete_ ? video_.succeed() : video_.fail();
    if (!ran) Log::info("PFADSDK onADCloseCallback with no ad waiting: " + text);
}

void PFADSDK::showFailed(const std::string& text) {
    const Kind kind = onScreen_;
    onScreen_ = Kind::None;
    Log::warning("PFADSDK onShowFailedCallback: " + text);
    bool ran = false;
    if (kind == Kind::Interstitial) ran = interstitial_.fail();
    if (kind == Kind::Video) ran = video_.fail();
    if (!ran) Log::info("PFADSDK onShowFailedCallback with no ad waiting");
}

bool PFADSDK::OnMessage(std::string_view message, const std::string& text) {
    if (message == "onADCloseCallback") {
        closed(text);
    } else if (message == "onShowFailedCallback") {
        showFailed(text);
    } else if (message == "onADCompleteCallback") {
        Log::info("PFADSDK onADCompleteCallback: " + text);
        // Remembered until the close reply, which picks success or failure from it; show() resets
        // it so that one video's completion does not count for the next.
        if (onScreen_ == Kind::Video) videoComplete_ = true;
    } else if (message == "onADClickCallback") {
        Log::info("PFADSDK onADClickCallback: " + text);
    } else if (message == "onShowSuccessCallback" || message == "onBannerLoadedCallback" ||
               message == "onBannerShowCallback" || message == "onBannerCloseCallback" ||
               message == "onBannerErrorCallback") {
        // Nothing in this game listens to the banner's replies.
    } else {
        return false;
    }
    return true;
}

bool deliverAdSdkMessage(std::string_view objectName, std::string_view message, const std::string& text) {
    if (objectName == PFADSDK::kObjectName) {
        // Existing() rather than Instance(): a late reply must not create a component, so without
        // a live one it falls through to the warning at the end.
        PFADSDK* sdk = PFADSDK::Existing();
        if (sdk && sdk->OnMessage(message, text)) return true;
    } else if (objectName == "PlayforgeAdMgr") {
        // The pause requests go to static functions, so they work whether or not a provider
        // component exists.
        if (message == "SEND_GAME_PAUSE") {
            PlayforgePFADSDKAndroid::SEND_GAME_PAUSE();
            return true;
        }
        if (message == "SEND_GAME_LIVE") {
            PlayforgePFADSDKAndroid::SEND_GAME_LIVE();
            return true;
        }
    }
    Log::warning("advertisement SDK: dropped the message \"" + std::string(message) + "\" to \"" +
                 std::string(objectName) + "\"");
    return false;
}

// ---- The provider over the bridge ----

void PlayforgePFADSDKAndroid::Init() {
    if (m_bInitialized) return;
    // Stays set even if the bridge throws, since callBridge swallows the exception: a failed
    // initialization is not tried again by this component.
    m_bInitialized = true;
    PFADSDK::Instance().Initialize();
}

void PlayforgePFADSDKAndroid::SetBannerLayout(PlayforgeAdBannerGravity gravity, int, int) {
    PFADSDK::Instance().SetBannerLayoutGravity(gravity == PlayforgeAdBannerGravity::TOP
                                                   ? PFADSDK::PFADBannerGravity::TOP
                                                   : PFADSDK::PFADBannerGravity::BOTTOM);
}

void PlayforgePFADSDKAndroid::ShowBanner() {
    PFADSDK::Instance().ShowBannerAd();
}

void PlayforgePFADSDKAndroid::HideBanner() {
    PFADSDK::Instance().HideBannerAd();
}

void PlayforgePFADSDKAndroid::ShowInterstitial(AdAction success, AdAction failure) {
    PFADSDK::Instance().ShowInterstitialAd(std::move(success), std::move(failure));
}

void PlayforgePFADSDKAndroid::ShowRewardAd(AdAction success, AdAction failure) {
    PFADSDK::Instance().ShowVideoAd(std::move(success), std::move(failure));
}

void PlayforgePFADSDKAndroid::SEND_GAME_PAUSE() {
    PlayforgeSystem::SetGamePauseActive(true);
}

void PlayforgePFADSDKAndroid::SEND_GAME_LIVE() {
    PlayforgeSystem::SetGamePauseActive(false);
}

} // namespace com::varnok::playforge
