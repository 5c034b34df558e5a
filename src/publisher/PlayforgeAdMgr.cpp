/*
 * Loads the ad configuration through the installed asset reader and maps each ad kind's platform
 * number to a provider component. FromJson builds the configuration, ReadAdUnitTable may then
 * replace its ids, and only the finished result goes into a holder shared by the whole process.
 * The plugin getters go through pluginFor, which consults that holder afresh, while Init calls
 * them once and stores what they return. A failed read is not remembered, so a later call tries
 * again; until one succeeds, every kind gets the stub.
 */
#include "publisher/PlayforgeAdMgr.h"

#include "platform/Log.h"
#include "publisher/FrameworkUtils.h"
#include "publisher/PFADSDK.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeAdmobAd.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <nlohmann/json.hpp>

namespace com::varnok::playforge {

using Morva::Platform::Log;

namespace {

// Never destroyed: components torn down at exit may still ask for it.
std::unique_ptr<ScriptablePFADConfig>& heldConfig() {
    static auto* config = new std::unique_ptr<ScriptablePFADConfig>;
    return *config;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes must match first, since std::equal reads as many bytes of b as a has. The cast is
    // needed because std::tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The members of a JSON object of texts, in order; nothing when it is not one.
std::optional<std::vector<std::pair<std::string, std::string>>> textTable(const nlohmann::ordered_json& j) {
    if (!j.is_object()) return std::nullopt;
    std::vector<std::pair<std::string, std::string>> table;
    for (const auto& [key, value] : j.items()) {
        // One member that is not a text rejects the whole table, so callers never see part of one.
        if (!value.is_string()) return std::nullopt;
        table.emplace_back(key, value.get<std::string>());
    }
    return table;
}

} // namespace

// ---- The configuration ----

std::optional<ScriptablePFADConfig> ScriptablePFADConfig::FromJson(std::string_view assetText) {
    // With exceptions off, malformed text gives a discarded value, which is not an object and so
    // fails the check below.
    const auto j = nlohmann::ordered_json::parse(FrameworkUtils::trimByteOrderMarks(assetText), nullptr, false);
    if (!j.is_object()) {
        Log::error(std::string(PlayforgeAdMgr::kConfigAsset) + ": not a JSON object");
        return std::nullopt;
    }
    ScriptablePFADConfig config;
    // The range is checked before the narrowing get: 3000000000 is above INT32_MAX, so it is
    // logged and the default stays. 1.0 is refused too, being stored as a float.
    auto setting = [&](const char* name, std::int32_t& field) {
        auto it = j.find(name);
        if (it == j.end()) return;
        if (it->is_number_integer() && *it >= INT32_MIN && *it <= INT32_MAX)
            field = it->get<std::int32_t>();
        else
            Log::error(std::string(PlayforgeAdMgr::kConfigAsset) + ": \"" + name + "\" is not a whole number");
    };
    setting("AndroidBannerPlatform", config.AndroidBannerPlatform);
    setting("IOSBannerPlatform", config.IOSBannerPlatform);
    setting("AndroidInstPlatform", config.AndroidInstPlatform);
    setting("IOSInstPlatform", config.IOSInstPlatform);
    setting("AndroidVideoPlatform", config.AndroidVideoPlatform);
    setting("IOSVideoAdPlatform", config.IOSVideoAdPlatform);
    if (auto it = j.find("AdConfigureIDs"); it != j.end()) {
        if (auto table = textTable(*it))
            config.AdConfigureIDs = std::move(*table);
        else
            Log::error(std::string(PlayforgeAdMgr::kConfigAsset) + ": \"AdConfigureIDs\" is not an object of texts");
    }
    return config;
}

// Parses into a local first, so a bad text leaves the ids untouched. A good one replaces them
// outright without merging: ids found only in the configuration asset are gone.
bool ScriptablePFADConfig::ReadAdUnitTable(std::string_view tableText) {
    const auto j = nlohmann::ordered_json::parse(FrameworkUtils::trimByteOrderMarks(tableText), nullptr, false);
    auto table = textTable(j);
    if (!table) {
        Log::error(std::string(PlayforgeAdMgr::kAdUnitTable) + ": not a JSON object of texts");
        return false;
    }
    AdConfigureIDs = std::move(*table);
    return true;
}

std::optional<std::string> ScriptablePFADConfig::GetAdConfigureID(std::string_view key) const {
    for (const auto& [k, id] : AdConfigureIDs)
        if (equalsIgnoringCase(k, key)) return id;
    return std::nullopt;
}

// ---- The manager ----

const ScriptablePFADConfig* PlayforgeAdMgr::GetConfig() {
    std::unique_ptr<ScriptablePFADConfig>& held = heldConfig();
    if (held) return held.get();
    const std::optional<std::string> asset = PFCoreUtils::assetTextReader()
                                                 ? PFCoreUtils::assetTextReader()(kConfigAsset)
                                                 : std::nullopt;
    if (!asset) return nullptr;
    std::optional<ScriptablePFADConfig> config = ScriptablePFADConfig::FromJson(*asset);
    if (!config) return nullptr;
    // An asset was read, so a reader is set and needs no second check. If the table is missing or
    // malformed, the asset's own AdConfigureIDs stay in use.
    if (std::optional<std::string> table = PFCoreUtils::assetTextReader()(kAdUnitTable))
        config->ReadAdUnitTable(*table);
    held = std::make_unique<ScriptablePFADConfig>(std::move(*config));
    return held.get();
}

// Pointers handed out by GetConfig dangle after this; the next GetConfig call reads the assets
// again.
void PlayforgeAdMgr::forgetConfig() {
    heldConfig().reset();
}

void PlayforgeAdMgr::Init() {
    if (isInit) return;
    isInit = true;
    if (object()) object()->setName("PlayforgeAdMgr");
    banner = GetBannerPlugin();
    interstitial = GetInstPlugin();
    reward = GetRewardPlugin();
    // With the default settings all three are 1, so these pointers are the same component and its
    // Init runs three times; a provider's Init must bear that.
    banner->Init();
    interstitial->Init();
    reward->Init();
    Log::info("PlayforgeAdMgr: the ad SDK's test panel is off");
    Log::info("PlayforgeAdMgr: the ad SDK's debug output is off");
}

PlayforgeAdTemplate* PlayforgeAdMgr::GetBannerPlugin() {
    return pluginFor(&ScriptablePFADConfig::AndroidBannerPlatform);
}

PlayforgeAdTemplate* PlayforgeAdMgr::GetInstPlugin() {
    return pluginFor(&ScriptablePFADConfig::AndroidInstPlatform);
}

PlayforgeAdTemplate* PlayforgeAdMgr::GetRewardPlugin() {
    return pluginFor(&ScriptablePFADConfig::AndroidVideoPlatform);
}

PlayforgeAdTemplate* PlayforgeAdMgr::pluginFor(std::int32_t ScriptablePFADConfig::*setting) {
    const ScriptablePFADConfig* config = GetConfig();
    if (!config) {
        Log::warning("Ad config ScriptablePFADConfig not found");
        return GetAdComponent<PlayforgeAdPCStub>();
    }
    // The enum has a fixed underlying type, so casting any stored number is well defined: 2
    // matches no case and gets the stub, as NONE does.
    switch (static_cast<ScriptablePFADConfig::E_AndroidAdPlatform>(config->*setting)) {
    case ScriptablePFADConfig::E_AndroidAdPlatform::PFADSDK:
        return GetAdComponent<PlayforgePFADSDKAndroid>();
    case ScriptablePFADConfig::E_AndroidAdPlatform::GOOGLE_ADMOB:
        return GetAdComponent<PlayforgeAdmobAd>();
    default:
        return GetAdComponent<PlayforgeAdPCStub>();
    }
}

// Looks for an existing T before adding one, so kinds with the same number share that component's
// state, such as its loaded ads and retry count.
template <class T> PlayforgeAdTemplate* PlayforgeAdMgr::GetAdComponent() {
    if (T* found = object()->getComponent<T>()) return found;
    return object()->addComponent<T>();
}

} // namespace com::varnok::playforge
