#pragma once
// The stand-in for the analytics SDK: each call becomes one JSON line ({"call": name, ...arguments})
// appended to a journal file, and is kept in memory for tests. A journal that cannot be written is
// logged once; the calls are still kept.
#include "publisher/AnalyticsSdk.h"

#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <vector>

namespace com::varnok::playforge {

class AnalyticsJournal : public AnalyticsSdk {
public:
    static constexpr const char* kFileName = "analytics-journal.jsonl";

    // Appends to the file; an empty path keeps the records in memory only.
    explicit AnalyticsJournal(std::filesystem::path file);

    void start(const std::optional<std::string>& appId, const std::optional<std::string>& channel,
               const std::string& gameVersion, bool askPermissions) override;
    void setUser(const std::string& userId, const std::string& userType, int sex, int age,
                 const std::string& userName) override;
    void setServer(const std::optional<std::string>& server) override;
    void stop() override;
    void chargeRequest(const std::string& orderId, const std::string& productId, std::int32_t amount,
                       const std::string& currency, int count, const std::string& paymentMethod) override;
    void chargeSuccess(const std::string& orderId) override;
    void chargeFail(const std::string& orderId, const std::string& reason) override;
    void chargeOnlySuccess(const std::string& orderId, const std::string& productId, std::int32_t amount,
                           const std::string& currency, int count, const std::string& paymentMethod) override;
    void event(const std::string& name, const std::map<std::string, std::int32_t>& parameters) override;

    // Every record so far, as the compact JSON lines written.
    const std::vector<std::string>& records() const { return records_; }
    const std::filesystem::path& file() const { return file_; }

private:
    void record(const nlohmann::ordered_json& line);

    std::filesystem::path file_;
    std::vector<std::string> records_;
    bool failed_ = false;
};

} // namespace com::varnok::playforge
