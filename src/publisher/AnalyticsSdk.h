#pragma once
// The analytics SDK as the publisher layer calls it. The SDK itself does not exist here: the one
// implementation is AnalyticsJournal (AnalyticsJournal.h), which records every call.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace com::varnok::playforge {

class AnalyticsSdk {
public:
    virtual ~AnalyticsSdk() = default;

    // Absent ids are JSON null in the journal.
    virtual void start(const std::optional<std::string>& appId, const std::optional<std::string>& channel,
                       const std::string& gameVersion, bool askPermissions) = 0;
    virtual void setUser(const std::string& userId, const std::string& userType, int sex, int age,
                         const std::string& userName) = 0;
    virtual void setServer(const std::optional<std::string>& server) = 0;
    virtual void stop() = 0;
    virtual void chargeRequest(const std::string& orderId, const std::string& productId, std::int32_t amount,
                               const std::string& currency, int count, const std::string& paymentMethod) = 0;
    virtual void chargeSuccess(const std::string& orderId) = 0;
    virtual void chargeFail(const std::string& orderId, const std::string& reason) = 0;
    virtual void chargeOnlySuccess(const std::string& orderId, const std::string& productId,
                                   std::int32_t amount, const std::string& currency, int count,
                                   const std::string& paymentMethod) = 0;
    virtual void event(const std::string& name, const std::map<std::string, std::int32_t>& parameters) = 0;

    // The SDK of the run: a journal in the app's data folder unless another one was installed.
    static AnalyticsSdk& current();
    // Replaces it (tests); null goes back to a journal in the app's data folder.
    static void install(std::unique_ptr<AnalyticsSdk> sdk);
};

} // namespace com::varnok::playforge
