#pragma once
// The ad manager: reads the packaged ad configuration "PFAdConfigData" (a JSON object) with its
// ad-unit table "AndroidConfig/PFADLocalData" (a JSON object of key → id texts), and picks the provider
// of each ad kind from it on every call. Kinds configured alike share one provider component on the
// manager's object.
#include "publisher/PlayforgeAdTemplate.h"
#include "publisher/SingletonScene.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace com::varnok::playforge {

class ScriptablePFADConfig {
public:
    enum class E_AndroidAdPlatform : std::int32_t { NONE = 0, PFADSDK = 1, GOOGLE_ADMOB = 3 };
    enum class E_IOSAdPlatform : std::int32_t { NONE = 0, MOBGI = 2, GOOGLE_ADMOB = 3 };

    // The settings are kept as the numbers stored: a number that names no provider means none.
    std::int32_t AndroidBannerPlatform = 1;
    std::int32_t IOSBannerPlatform = 3;
    std::int32_t AndroidInstPlatform = 1;
    std::int32_t IOSInstPlatform = 3;
    std::int32_t AndroidVideoPlatform = 1;
    std::int32_t IOSVideoAdPlatform = 2;
    // Ad-unit key → id, in the order stored.
    std::vector<std::pair<std::string, std::string>> AdConfigureIDs;

    // The configuration of the asset's JSON text: members that are absent or not integers keep their
    // defaults; an "AdConfigureIDs" object of texts fills the table. Nothing (logged) when the text is
    // not a JSON object.
    static std::optional<ScriptablePFADConfig> FromJson(std::string_view assetText);
    // Replaces the table by the ad-unit table's JSON object of texts; false (logged, the table kept)
    // for anything else.
    bool ReadAdUnitTable(std::string_view tableText);

    // The id of the first key equal to this one ignoring case; nothing when there is none.
    std::optional<std::string> GetAdConfigureID(std::string_view key) const;
};

class PlayforgeAdMgr : public SingletonScene<PlayforgeAdMgr> {
public:
    static constexpr const char* kConfigAsset = "PFAdConfigData";
    static constexpr const char* kAdUnitTable = "AndroidConfig/PFADLocalData";

    PlayforgeAdTemplate* banner = nullptr;
    PlayforgeAdTemplate* interstitial = nullptr;
    PlayforgeAdTemplate* reward = nullptr;
    bool isInit = false;

    // Once: names the object "PlayforgeAdMgr" and initialises the three providers (a shared one once
    // per kind it serves).
    void Init();
    // The provider of each kind (never null): the do-nothing stub without a configuration.
    PlayforgeAdTemplate* GetBannerPlugin();
    PlayforgeAdTemplate* GetInstPlugin();
    PlayforgeAdTemplate* GetRewardPlugin();
    // The configuration, read on the first call that finds the asset; null while there is none.
    static const ScriptablePFADConfig* GetConfig();
    static bool IsModernModels() { return false; }

    // Forgets the configuration read (run reset).
    static void forgetConfig();

private:
    PlayforgeAdTemplate* pluginFor(std::int32_t ScriptablePFADConfig::*setting);
    template <class T> PlayforgeAdTemplate* GetAdComponent();
};

} // namespace com::varnok::playforge
