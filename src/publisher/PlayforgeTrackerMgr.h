#pragma once
// The analytics tracker: reads the packaged "MetricsConf.json", starts the analytics SDK with its app
// and channel ids, and records the user (a random install id, no device fingerprint) and the server.
// Its channel id also serves the portal queries.
#include "platform/SceneObject.h"
#include "publisher/SingletonScene.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com::varnok::playforge {

class QMetricsConfig {
public:
    struct QConfigFile {
        std::optional<std::string> Metrics_Tracker_AppID;
        std::optional<std::string> Metrics_Tracker_ChannelID;
        std::optional<std::string> GameVersion_ID;
    };
    QConfigFile Config;

    // The record of a text holding "{" and "}" ("Load QConfigFile... ok"), else an empty one
    // ("Load QConfigFile... failed"); malformed JSON and members that are not text count as absent.
    static QConfigFile Load(std::string_view text);
    void ReadConfig(std::string_view text) { Config = Load(text); }
};

// The base tracker: does nothing; its channel is "ravio8".
class PlayforgeTrackerTemplate : public Morva::Platform::Component {
public:
    virtual void Init() {}
    virtual std::optional<std::string> GetChannelID() { return std::string("ravio8"); }
    virtual void SetChargeRecordEnabled(bool enabled) {}
    virtual void RecordUser() {}
    virtual void RecordServer(const std::optional<std::string>& server) {}
    virtual void OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId,
                                         float price, const std::string& currency,
                                         const std::string& paymentMethod) {}
    virtual void OnRecordPurchaseSuccess(const std::string& orderId, const std::string& productId) {}
    virtual void OnRecordPurchaseFail(const std::string& orderId, const std::string& productId) {}
    virtual void OnRecordPurchaseSuccessOnly(const std::string& orderId, const std::string& productId,
                                             float price, const std::string& currency,
                                             const std::string& paymentMethod) {}
};

// The tracker over the analytics SDK (AnalyticsSdk::current()).
class PlayforgeTrackerMetrics : public PlayforgeTrackerTemplate {
public:
    ~PlayforgeTrackerMetrics() override;

    bool m_bInitialized = false;
    bool enableChargeRecord = true;
    QMetricsConfig mConfig;

    void start() override { Init(); }
    // Only the first call has an effect.
    void Init() override;
    // The configured channel once read (none when the file lacked it), "ravio8" before.
    std::optional<std::string> GetChannelID() override;
    void SetChargeRecordEnabled(bool enabled) override { enableChargeRecord = enabled; }
    void RecordUser() override;
    void RecordServer(const std::optional<std::string>& server) override;
    // Amounts are price × 100 truncated toward zero (0.999 → 99).
    void OnRecordPurchaseRequest(const std::string& orderId, const std::string& productId, float price,
                                 const std::string& currency, const std::string& paymentMethod) override;
    void OnRecordPurchaseSuccess(const std::string& orderId, const std::string& productId) override;
    void OnRecordPurchaseFail(const std::string& orderId, const std::string& productId) override;
    void OnRecordPurchaseSuccessOnly(const std::string& orderId, const std::string& productId, float price,
                                     const std::string& currency, const std::string& paymentMethod) override;

    static std::int32_t chargeAmount(float price);

private:
    bool configRead_ = false;
};

class PlayforgeTrackerMgr : public SingletonScene<PlayforgeTrackerMgr> {
public:
    PlayforgeTrackerTemplate* templ = nullptr; // the tracker component on this object
    bool isInit = false;

    void Init();
    // The tracker component, added when missing; never null.
    PlayforgeTrackerTemplate* GetPlugin();
    std::optional<std::string> GetChannelID() { return GetPlugin()->GetChannelID(); }
};

} // namespace com::varnok::playforge
