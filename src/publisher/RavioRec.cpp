/*
 * Boots the publisher layer and runs the launch routine. start() settles through Instance() which
 * boot object stays, initialises the systems, starts TryRateStars(), then wires up the app state
 * and the advertisement manager. The routine reads the launch count from the vault and may call
 * the rate hook, so both are initialised before it starts. The kept instance and the launch count
 * are static, so a new run needs resetStatics().
 */
#include "publisher/RavioRec.h"

#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "publisher/GameAdManager.h"
#include "publisher/GameConsts.h"
#include "publisher/PFAppState.h"
#include "publisher/PlayforgeSystem.h"
#include "publisher/PlayforgeTrackerMgr.h"
#include "publisher/PortalSettings.h"
#include "publisher/RavioAdAdc.h"
#include "publisher/SimpleWebview.h"
#include "publisher/SingletonScene.h"
#include "publisher/XSaveVault.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>

namespace com::varnok::playforge {

using Morva::Platform::Log;

// Clears the kept pointer only when it is this object's, so a second boot object that goes away
// leaves the first one registered.
RavioRec::~RavioRec() {
    if (sInstance == this) sInstance = nullptr;
}

RavioRec* RavioRec::Instance() {
    if (!sInstance) {
        auto isKind = [](const Morva::Platform::Component* c) { return dynamic_cast<const RavioRec*>(c) != nullptr; };
        // The predicate accepts only RavioRec components, which makes the static cast valid; a
        // null result is not kept, so the next call searches again.
        sInstance = static_cast<RavioRec*>(findLiveComponent(isKind));
        if (!sInstance) Log::error("RavioRec is nothing");
    }
    return sInstance;
}

void RavioRec::resetStatics() {
    sInstance = nullptr;
    app_start_times = 0;
}

void RavioRec::start() {
    if (Instance() != this) {
        // Only the first boot object runs; a second one leaves at once.
        object()->destroy();
        // Without this return the second object would initialise the systems again and start
        // another launch routine.
        return;
    }
    Morva::Platform::SceneManager::main().dontDestroyOnLoad(object());

    PlayforgeSystem::InitAllSystem();
    XSaveVault::Init();
    PlayforgeAppRate::Init();

    Morva::Platform::Scheduler::main().start(TryRateStars(), object());

    PFAppState& appState = PFAppState::Instance();
    appState.Initialize();
    appState.BindEvent_OnGameIsFocused([this] { OnGameRefocused(); }, "RavioRec->OnGameRefocused");

    // The advertisement policy reads its interstitial counter from the portal through this client.
    GameAdManager::setAdConfigSource(
        GameConsts::BUNDLE_ID, [](const std::string& bundleId, const std::optional<std::string>& channelId,
                                  std::function<void(const std::optional<GameAdManager::AdcInfo>&)> onSuccess,
                                  std::function<void(const std::string&)> onFailure) {
            RavioAdAdc::FetchRavioAdcInfo(
                bundleId, channelId.value_or(""),
                [onSuccess](const SimpleWebview::WebAdInfo& info) {
                    if (onSuccess) onSuccess(GameAdManager::AdcInfo{info.cfg_show_rate});
                },
                onFailure);
        });
    GameAdManager::Instance().Init();
}

Morva::Platform::Routine RavioRec::TryRateStars() {
    // Offline: the launch is not counted and no panel is shown.
    if (!PortalSettings::current().online) co_return;
    // The online check came before this wait, so going offline during it does not stop the count.
    co_await Morva::Platform::seconds(2);
    app_start_times = XSaveVault::GetInt(START_TIMES_KEY, 0) + 1;
    ShowRavioAd();
    if (app_start_times > 3 && app_start_times <= 7) PlayforgeAppRate::ShowRateApp();
    // A stored 100 becomes 101 and is cut back to 100, so the count never grows towards overflow.
    app_start_times = std::min(app_start_times, MAX_START_TIMES);
    XSaveVault::SetInt(START_TIMES_KEY, app_start_times);
    XSaveVault::Save();
    Log::info("app start times" + std::to_string(app_start_times));
}

void RavioRec::ShowRavioAd() {
    const std::string channel = PlayforgeTrackerMgr::Instance().GetChannelID().value_or("");
    SimpleWebview::ShowWebviewInformation(GameConsts::BUNDLE_ID, channel, GameConsts::currentPlatform(), [] {});
}

void RavioRec::OnGameRefocused() {
    ++count;
    // The first call only raises count to 1; the second logs and sets the flag, and later ones
    // only count.
    if (count >= 2 && !isShownAd) {
        Log::info("OnGameRefocused");
        isShownAd = true;
    }
}

// ---- The rate hook ----

void PlayforgeAppRate::Init() {
    const RuntimePlatform platform = GameConsts::currentPlatform();
    if (platform == RuntimePlatform::Android || platform == RuntimePlatform::IPhonePlayer) return;
    isPCEditor = true;
}

void PlayforgeAppRate::ShowRateApp() {
    // Counted before the platform test, so calls that only log are included.
    ++shownTimes;
    if (isPCEditor) {
        Log::info("[PlayforgeAppRate] ShowRateApp: no rate prompt on this platform");
        return;
    }
    if (GameConsts::currentPlatform() == RuntimePlatform::Android) Log::warning("Show RateApp");
}

} // namespace com::varnok::playforge
