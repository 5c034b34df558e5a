/*
 * Turns each analytics call into a JSON object and passes it to record, which keeps the line in
 * memory and tries to append it to the file. Callers reach the SDK through current, which makes a
 * journal on first use, while install swaps the object in the slot they share. After one failed
 * write the journal stops trying the file and goes on in memory.
 */
#include "publisher/AnalyticsJournal.h"

#include "platform/Folders.h"
#include "platform/Log.h"
#include "publisher/PlayforgeHost.h"

#include <nlohmann/json.hpp>

#include <fstream>

namespace com::varnok::playforge {

using Morva::Platform::Log;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

namespace {

// A missing text still gets its key, with null as the value, so the lines of a call have the same
// members.
Json optionalText(const std::optional<std::string>& text) {
    return text ? Json(*text) : Json(nullptr);
}

// The record of a charge call: chargeRequest and chargeOnlySuccess take the same arguments.
Json chargeRecord(const char* call, const std::string& orderId, const std::string& productId,
                  std::int32_t amount, const std::string& currency, int count,
                  const std::string& paymentMethod) {
    return Json{
        {"call", call},         {"orderId", orderId}, {"productId", productId},        {"amount", amount},
        {"currency", currency}, {"count", count},     {"paymentMethod", paymentMethod}};
}

// Never destroyed: the tracker stops the SDK when its object goes, which may be at exit.
std::unique_ptr<AnalyticsSdk>& installed() {
    static auto* sdk = new std::unique_ptr<AnalyticsSdk>;
    return *sdk;
}

} // namespace

// The reference holds until the next install, which destroys the object it refers to.
AnalyticsSdk& AnalyticsSdk::current() {
    auto& sdk = installed();
    if (!sdk)
        sdk = std::make_unique<AnalyticsJournal>(PlayforgeHost::dataFolder() / AnalyticsJournal::kFileName);
    return *sdk;
}

// With null the slot is empty again, and the next current() makes a new journal with no records in
// memory that appends to the same file.
void AnalyticsSdk::install(std::unique_ptr<AnalyticsSdk> sdk) {
    installed() = std::move(sdk);
}

AnalyticsJournal::AnalyticsJournal(fs::path file) : file_(std::move(file)) {}

void AnalyticsJournal::record(const nlohmann::ordered_json& line) {
    // Indent -1 keeps the record on one line, and line breaks inside strings are escaped. Invalid
    // UTF-8 is replaced; the default handler would throw instead.
    std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Kept before the file is tried, so a failed write loses nothing from memory.
    records_.push_back(text);
    if (file_.empty() || failed_) return;
    std::error_code ec;
    // The error code is not looked at here: if the folder is still missing, the open below fails
    // and is reported there.
    if (file_.has_parent_path()) fs::create_directories(file_.parent_path(), ec);
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out << text << '\n';
    // Closing flushes the buffer, so a write error may show only now; the stream is therefore
    // tested after it. A failed open is caught by the same test.
    out.close();
    if (!out) {
        failed_ = true;
        std::string why = Morva::Platform::whyFolderCannotBeWritten(file_.parent_path());
        Log::error("analytics journal: cannot write \"" + file_.string() + "\"" +
                   (why.empty() ? "" : " (" + why + ")") + "; records stay in memory");
    }
}

void AnalyticsJournal::start(const std::optional<std::string>& appId,
                             const std::optional<std::string>& channel, const std::string& gameVersion,
                             bool askPermissions) {
    // A braced list whose elements are all pairs starting with a string becomes a JSON object, and
    // ordered_json keeps the order given, so "call" comes first.
    record(Json{{"call", "start"},
                {"appId", optionalText(appId)},
                {"channel", optionalText(channel)},
                {"gameVersion", gameVersion},
                {"askPermissions", askPermissions}});
}

void AnalyticsJournal::setUser(const std::string& userId, const std::string& userType, int sex, int age,
                               const std::string& userName) {
    record(Json{{"call", "setUser"},
                {"userId", userId},
                {"userType", userType},
                {"sex", sex},
                {"age", age},
                {"userName", userName}});
}

void AnalyticsJournal::setServer(const std::optional<std::string>& server) {
    record(Json{{"call", "setServer"}, {"server", optionalText(server)}});
}

void AnalyticsJournal::stop() {
    record(Json{{"call", "stop"}});
}

void AnalyticsJournal::chargeRequest(const std::string& orderId, const std::string& productId,
                                     std::int32_t amount, const std::string& currency, int count,
                                     const std::string& paymentMethod) {
    record(chargeRecord("chargeRequest", orderId, productId, amount, currency, count, paymentMethod));
}

// Only the order id is stored; product and amount have to be looked up in a chargeRequest line
// with the same id.
void AnalyticsJournal::chargeSuccess(const std::string& orderId) {
    record(Json{{"call", "chargeSuccess"}, {"orderId", orderId}});
}

void AnalyticsJournal::chargeFail(const std::string& orderId, const std::string& reason) {
    record(Json{{"call", "chargeFail"}, {"orderId", orderId}, {"reason", reason}});
}

void AnalyticsJournal::chargeOnlySuccess(const std::string& orderId, const std::string& productId,
                                         std::int32_t amount, const std::string& currency, int count,
                                         const std::string& paymentMethod) {
    record(chargeRecord("chargeOnlySuccess", orderId, productId, amount, currency, count, paymentMethod));
}

void AnalyticsJournal::event(const std::string& name, const std::map<std::string, std::int32_t>& parameters) {
    // Made an object at once so that an event without parameters stores {} and not null. The map
    // is walked in key order, so the parameters come out sorted by name.
    Json params = Json::object();
    for (const auto& [k, v] : parameters)
        params[k] = v;
    record(Json{{"call", "event"}, {"name", name}, {"parameters", params}});
}

} // namespace com::varnok::playforge
