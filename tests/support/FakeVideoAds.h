#pragma once
// The advertisement policy over the outside ad network's fake, for tests of what asks it for a
// rewarded video: the packaged ad configuration names that network for every kind, with ad units,
// and the publisher's own SDK bridge is the stand-in. Call after the publisher layer was reset
// (PublisherTest's SetUp); the fake fills nothing until the test says so.
#include "publisher/PFADSDK.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeAdmobAd.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Morva::Test {

inline com::varnok::playforge::FakeAdNetwork* installFakeVideoAds() {
    using namespace com::varnok::playforge;
    PFCoreUtils::setAssetTextReader([](std::string_view name) -> std::optional<std::string> {
        if (name == "PFAdConfigData")
            return R"({"AndroidBannerPlatform":3,"AndroidInstPlatform":3,"AndroidVideoPlatform":3})";
        if (name == "AndroidConfig/PFADLocalData")
            return R"({"ADMOB.APPID":"app-1","admob.banner":"banner-1","admob.inst":"inst-1","admob.video":"video-1"})";
        return std::nullopt;
    });
    auto network = std::make_unique<FakeAdNetwork>();
    FakeAdNetwork* raw = network.get();
    AdNetworkSdk::install(std::move(network));
    PFADSDK::setBridge(std::make_unique<PFADBridgeStandIn>());
    return raw;
}

} // namespace Morva::Test
