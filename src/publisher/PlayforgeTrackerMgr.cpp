/*
 * Runs the analytics tracker from its packaged configuration to its purchase records. The manager
 * adds a PlayforgeTrackerMetrics component to its own object on first use and initializes it; that
 * Init reads the configuration, starts the SDK and then records user and server. Purchase calls go
 * straight to the SDK, each behind the enableChargeRecord switch. Both Init methods may be called
 * repeatedly, as a flag set at their start lets only the first call through.
 */
#include "publisher/PlayforgeTrackerMgr.h"

#include "platform/Log.h"
#include "publisher/AnalyticsSdk.h"
#include "publisher/FrameworkUtils.h"
#include "publisher/PFCoreUtils.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace com::varnok::playforge {

using Morva::Platform::Log;

// ---- Configuration ----

QMetricsConfig::QConfigFile QMetricsConfig::Load(std::string_view text) {
    QConfigFile config;
    if (text.find('{') == std::string_view::npos || text.find('}') == std::string_view::npos) {
        Log::info("Load QConfigFile... failed");
        return config;
    }
    Log::info("Load QConfigFile... ok");
    // With exceptions switched off, malformed text gives a discarded value, for which is_object()
    // is false, so it ends in the same branch as a valid list or number.
    const auto j = nlohmann::json::parse(FrameworkUtils::trimByteOrderMarks(text), nullptr, false);
    if (!j.is_object()) {
        Log::error("MetricsConf.json: not a JSON object");
        return config;
    }
    // A missing member and one of another type both give no value, while an empty string stays a
    // present, empty value.
    auto text_of = [&](const char* name) -> std::optional<std::string> {
        auto it = j.find(name);
        if (it == j.end() || !it->is_string()) return std::nullopt;
        return it->get<std::string>();
    };
    config.Metrics_Tracker_AppID = text_of("Metrics_Tracker_AppID");
    config.Metrics_Tracker_ChannelID = text_of("Metrics_Tracker_ChannelID");
    config.GameVersion_ID = text_of("GameVersion_ID");
    return config;
}

// ---- The tracker over the SDK ----

PlayforgeTrackerMetrics::~PlayforgeTrackerMetrics() {
    // Only a tracker that went through Init has started the SDK, so an unused one leaves it alone.
    if (m_bInitialized) AnalyticsSdk::current().stop();
}

void PlayforgeTrackerMetrics::Init() {
    // The manager and the component's own start() both call Init; whichever comes second must not
    // start the SDK again.
    if (m_bInitialized) return;
    m_bInitialized = true;
    mConfig = QMetricsConfig();
    mConfig.Config = QMetricsConfig::Load(PFCoreUtils::ReadTextFileFromAssets("MetricsConf.json"));
    // From here GetChannelID answers from the file, even when that answer is no value.
    configRead_ = true;
    AnalyticsSdk::current().start(mConfig.Config.Metrics_Tracker_AppID,
                                  mConfig.Config.Metrics_Tracker_ChannelID, PFCoreUtils::GetAppVersion(),
                                  true);
    RecordUser();
    // The channel id doubles as the server name; without one in the file, no value is passed on.
    RecordServer(mConfig.Config.Metrics_Tracker_ChannelID);
}

std::optional<std::string> PlayforgeTrackerMetrics::GetChannelID() {
    if (!configRead_) return std::string("ravio8");
    return mConfig.Config.Metrics_Tracker_ChannelID;
}

void PlayforgeTrackerMetrics::RecordUser() {
    // A random id of this install, not a fingerprint of the device.
    const std::string id = FrameworkUtils::GetRandomUserId();
    AnalyticsSdk::current().setUser(id, "registered", 0, 0, id);
}

void PlayforgeTrackerMetrics::RecordServer(const std::optional<std::string>& server) {
    AnalyticsSdk::current().setServer(server);
}

std::int32_t PlayforgeTrackerMetrics::chargeAmount(float price) {
    const float cents = price * 100.0f;
    // Truncation toward zero; what no 32-bit integer can hold is clamped (not a number gives 0).
    if (std::isnan(cents)) return 0;
    // As a float, 2147483647 rounds up to 2147483648, so everything below this bound fits the
    // cast. A price of 1.5 gives 150; 30000000 gives 3000000000 and is clamped to 2147483647.
    // Without the clamps the cast would be undefined for such values.
    if (cents >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (cents <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(cents);
}

void PlayforgeTrackerMetrics::OnRecordPurchaseRequest(const std::string& orderId,
                                                      const std::string& productId, float price,
                                                      const std::string& currency,
                                                      const std::string& paymentMethod) {
    if (!enableChargeRecord) return;
    Log::warning("OnRecordPurchaseRequest");
    AnalyticsSdk::current().chargeRequest(orderId, productId, chargeAmount(price), currency, 1,
                                          paymentMethod);
}

void PlayforgeTrackerMetrics::OnRecordPurchaseSuccess(const std::string& orderId,
                                                      const std::string& productId) {
    if (!enableChargeRecord) return;
    Log::warning("OnRecordPurchaseSuccess");
    // The SDK gets only the order id here, so it must be the one given to the purchase request.
    AnalyticsSdk::current().chargeSuccess(orderId);
}

void PlayforgeTrackerMetrics::OnRecordPurchaseFail(const std::string& orderId, const std::string& productId) {
    if (!enableChargeRecord) return;
    Log::warning("OnRecordPurchaseFail");
    AnalyticsSdk::current().chargeFail(orderId, "Fail");
}

void PlayforgeTrackerMetrics::OnRecordPurchaseSuccessOnly(const std::string& orderId,
                                                          const std::string& productId, float price,
                                                          const std::string& currency,
                                                          const std::string& paymentMethod) {
    if (!enableChargeRecord) return;
    Log::warning("OnRecordPurchaseSuccessOnly");
    AnalyticsSdk::current().chargeOnlySuccess(orderId, productId, chargeAmount(price), currency, 1,
                                              paymentMethod);
}

// ---- The manager ----

void PlayforgeTrackerMgr::Init() {
    if (isInit) return;
    // Set before GetPlugin() is called, because GetPlugin() calls Init() again; with the flag
    // still false the two would recurse without end.
    isInit = true;
    if (object()) object()->setName("PlayforgeTrackerMgr");
    if (!templ) {
        templ = GetPlugin();
        templ->Init();
    }
}

PlayforgeTrackerTemplate* PlayforgeTrackerMgr::GetPlugin() {
    // Makes sure a caller that comes before any explicit Init still gets a started tracker. In the
    // nested call from Init this returns at once, and the component is added below.
    Init();
    if (auto* found = object()->getComponent<PlayforgeTrackerMetrics>()) return found;
    return object()->addComponent<PlayforgeTrackerMetrics>();
}

} // namespace com::varnok::playforge
