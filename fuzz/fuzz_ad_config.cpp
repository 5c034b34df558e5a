// Arbitrary bytes as the packaged ad configuration: up to the first NUL byte the "PFAdConfigData"
// asset, after it the "AndroidConfig/PFADLocalData" ad-unit table (absent without a NUL). The manager
// reads them as the game does, picks each kind's provider and starts them against the stand-in SDKs.
#include "platform/Log.h"
#include "platform/Routine.h"
#include "publisher/AnalyticsJournal.h"
#include "publisher/GameAdManager.h"
#include "publisher/PFADSDK.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeAdMgr.h"
#include "publisher/PlayforgeAdmobAd.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

using namespace com::varnok::playforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Damaged configurations are logged; thousands of those lines a second would only slow the fuzzer.
    static bool quiet = (Morva::Platform::Log::setSink([](auto, auto) {}), true);
    (void)quiet;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    const std::string asset(bytes.substr(0, nul));
    const std::optional<std::string> table =
        nul == std::string_view::npos ? std::nullopt : std::optional<std::string>(bytes.substr(nul + 1));

    // The reader and the manager straight.
    if (std::optional<ScriptablePFADConfig> config = ScriptablePFADConfig::FromJson(asset)) {
        if (table) config->ReadAdUnitTable(*table);
        for (const auto& [key, id] : config->AdConfigureIDs)
            if (config->GetAdConfigureID(key) == std::nullopt) __builtin_trap(); // every key is found
        for (const char* key : {"admob.appid", "admob.banner", "admob.inst", "admob.video"})
            config->GetAdConfigureID(key);
    }

    // The game's path: the files packaged, the policy asking for each kind. Fresh stand-ins each
    // time, so that their records stay small (and the analytics journal stays in memory).
    AnalyticsSdk::install(std::make_unique<AnalyticsJournal>(std::filesystem::path()));
    PFCoreUtils::setUtilClass(nullptr);
    PFADSDK::setBridge(nullptr);
    AdNetworkSdk::install(nullptr);
    PFCoreUtils::setAssetTextReader([&](std::string_view name) -> std::optional<std::string> {
        if (name == PlayforgeAdMgr::kConfigAsset) return asset;
        if (name == PlayforgeAdMgr::kAdUnitTable) return table;
        return std::nullopt;
    });
    PlayforgeAdMgr::forgetConfig();
    PlayforgeAdMgr& mgr = PlayforgeAdMgr::Instance();
    for (PlayforgeAdTemplate* provider : {mgr.GetBannerPlugin(), mgr.GetInstPlugin(), mgr.GetRewardPlugin()}) {
        if (!provider) __builtin_trap();
        provider->Init();
        provider->SetBannerLayout(PlayforgeAdBannerGravity::BOTTOM, 320, 50);
        provider->RequestBanner();
        provider->RequestInterstitial();
        provider->RequestReward();
    }
    int outcomes = 0;
    GameAdManager& ads = GameAdManager::Instance();
    ads.ShowVideo([&] { ++outcomes; }, [&] { ++outcomes; });
    if (outcomes != 1) __builtin_trap(); // with the stand-in SDKs every show ends at once, one way
    ads.ShowInterstitial();
    Morva::Platform::Scheduler::main().stopAll();
    PFCoreUtils::setAssetTextReader(nullptr);
    return 0;
}
