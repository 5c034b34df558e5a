/*
 * Fetches the portal's advertisement list and its pictures over https without blocking the game. A
 * public call wraps its callbacks in a `done` function and starts runRequest, which drives one
 * libcurl transfer a step per frame. finish turns libcurl's code into a Result, and endRequest
 * sends that to the success or failure path. Bodies are then checked before use: JSON through
 * acceptJsonBody and ParseJson, pictures through decodeImage. Settings are read from
 * PortalSettings when they are needed, and the count of live transfers is shared by all requests.
 */
#include "publisher/RavioAdAdc.h"

#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Routine.h"
#include "publisher/FrameworkUtils.h"
#include "publisher/PortalSettings.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

namespace com::varnok::playforge {

using Morva::Platform::Log;
using Morva::Platform::Routine;
using Morva::Platform::Scheduler;
using Morva::Platform::SceneObject;

// ---- The portal's answer ----

namespace {

// A missing or null member gives the fallback. A member of another type, such as a list or a
// boolean, throws and so rejects the whole answer.
std::string textMember(const nlohmann::json& j, const char* name, const std::string& fallback) {
    auto it = j.find(name);
    if (it == j.end() || it->is_null()) return fallback;
    if (it->is_string()) return it->get<std::string>();
    // A number where text is expected is taken as its text ("cfg_show_rate": 3).
    if (it->is_number()) return it->dump();
    throw std::invalid_argument(std::string("the member \"") + name + "\" is not a text");
}

} // namespace

SimpleWebview::WebAdInfo RavioAdMsgParser::ParseJson(std::string_view text) {
    SimpleWebview::WebAdInfo info;
    text = FrameworkUtils::trimByteOrderMarks(text);
    // Text that does not start with "{" gives the default record without an error; text that does
    // must parse completely.
    if (text.empty() || text.front() != '{') return info;
    // Throws on malformed text; FetchRavioAdcInfo catches this together with the exceptions thrown
    // below.
    const nlohmann::json j = nlohmann::json::parse(text);
    if (!j.is_object()) throw std::invalid_argument("the portal's answer is not an object");
    // Passing the field itself as the fallback keeps the struct's own default when the member is
    // absent.
    info.Layout = textMember(j, "Layout", info.Layout);
    info.cfg_show_rate = textMember(j, "cfg_show_rate", info.cfg_show_rate);
    auto items = j.find("Items");
    if (items != j.end() && !items->is_null()) {
        if (!items->is_array()) throw std::invalid_argument("the member \"Items\" is not a list");
        for (const nlohmann::json& item : *items) {
            if (!item.is_object()) throw std::invalid_argument("an item is not an object");
            info.Items.push_back({textMember(item, "Link", ""), textMember(item, "Image", "")});
        }
    }
    return info;
}

// ---- Requests ----

namespace {

// Counts the Transfer objects alive; their constructor and destructor keep it balanced, also when
// a routine is stopped midway.
int& pending() {
    static int count = 0;
    return count;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Status is a complete answer outside 200 to 299. The two timeouts differ in whether the secure
// connection had been set up.
enum class Outcome { Finished, Status, TooLarge, Error, ConnectTimeout, ProcessTimeout };

// The status and body are filled for Finished and Status, the error text only for Error.
struct Result {
    Outcome outcome = Outcome::Error;
    long status = 0;
    std::string body;
    std::string error; // the error's message (no details)
};

// One transfer's libcurl handles; released with the routine that runs it, also when that routine
// is stopped because its owner went.
struct Transfer {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string body;
    bool tooLarge = false;
    char errorText[CURL_ERROR_SIZE] = {};

    Transfer() { ++pending(); }
    ~Transfer() {
        // The easy handle has to leave the multi handle before either is cleaned up, and the
        // header list must outlive the easy handle that points to it. Each handle may still be
        // null when configure gave up early; curl_slist_free_all accepts null.
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
        --pending();
    }
    // A copy would free the handles twice, and libcurl keeps pointers to this very object and its
    // errorText.
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
};

// Called by libcurl for each piece of the body. A return value other than the piece's length
// aborts the transfer. A body of exactly MAX_BODY_BYTES is kept; one byte more sets tooLarge,
// which finish needs to tell this abort from other write errors.
size_t keepBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    if (t->body.size() + length > RavioAdAdc::MAX_BODY_BYTES) {
        t->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    t->body.append(data, length);
    return length;
}

bool configure(Transfer& t, const std::string& address, long timeoutMs) {
    // Runs once for the whole process and remembers the outcome; if it failed, every later request
    // fails here too.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!ready) return false;
    t.multi = curl_multi_init();
    t.easy = curl_easy_init();
    // Whatever was created is released by the destructor of Transfer.
    if (!t.multi || !t.easy) return false;
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, address.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    // runRequest checks only the first address; this keeps redirects on https as well.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    // 2 demands that the certificate names the requested host.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& caFile = PortalSettings::current().caFile;
    if (!caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // This limits the whole transfer, connecting included. Both limits end with the same libcurl
    // code, so finish has to tell them apart.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Works on the length the server announces; keepBody enforces the limit when none is
    // announced.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(RavioAdAdc::MAX_BODY_BYTES));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, keepBody);
    // The Transfer lives in the routine's frame, so this address stays valid while the routine is
    // suspended between frames.
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "morva");
    // No cached answer: each launch asks the portal anew.
    t.headers = curl_slist_append(t.headers, "Cache-Control: no-cache");
    t.headers = curl_slist_append(t.headers, "Pragma: no-cache");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return curl_multi_add_handle(t.multi, e) == CURLM_OK;
}

// Must run while the handles are alive, because it queries the easy handle. It moves the body out
// of the Transfer.
Result finish(Transfer& t, CURLcode code, const std::string& address) {
    Result r;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = status;
        // libcurl reports CURLE_OK for any complete HTTP answer, so a 404 arrives here and becomes
        // Status, while a 204 is Finished.
        r.outcome = status >= 200 && status < 300 ? Outcome::Finished : Outcome::Status;
        r.body = std::move(t.body);
        return r;
    }
    // Checked before the general error, since the abort from keepBody would otherwise be reported
    // as a plain write error.
    if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        r.outcome = Outcome::TooLarge;
        return r;
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        curl_off_t connected = 0;
        curl_easy_getinfo(t.easy, CURLINFO_APPCONNECT_TIME_T, &connected);
        // The time is zero until the TLS handshake has finished: a timeout before that is a
        // connection timeout, one after it a processing timeout.
        r.outcome = connected > 0 ? Outcome::ProcessTimeout : Outcome::ConnectTimeout;
        return r;
    }
    r.outcome = Outcome::Error;
    r.error = curl_easy_strerror(code);
    Log::error("[RavioAdAdc] " + address + ": " + r.error + (t.errorText[0] ? std::string(" (") + t.errorText + ")" : ""));
    return r;
}

// Runs one GET to its end and hands the result on; `done` runs exactly once unless the routine is
// stopped (its owner went).
Routine runRequest(std::string address, long timeoutMs, std::function<void(Result&&)> done) {
    // Refusals up to the Transfer below call `done` without ever being counted as pending.
    if (!startsWithNoCase(address, "https://")) {
        Log::error("[RavioAdAdc] refused a request that is not https: " + address);
        done(Result{Outcome::Error, 0, {}, "only https addresses are fetched"});
        co_return;
    }
    // A device without reachability sends nothing.
    if (!PortalSettings::current().online) {
        done(Result{Outcome::Error, 0, {}, "the internet is not reachable"});
        co_return;
    }
    Transfer t;
    if (!configure(t, address, timeoutMs)) {
        done(Result{Outcome::Error, 0, {}, "the request could not be made"});
        co_return;
    }
    // curl_multi_perform does what it can without waiting. Giving the frame back between steps
    // keeps the game drawing; the loop ends when no transfer is running or the multi handle fails.
    for (;;) {
        int running = 0;
        if (curl_multi_perform(t.multi, &running) != CURLM_OK) break;
        if (running == 0) break;
        co_await Morva::Platform::nextFrame();
    }
    // Stands when no completion message arrives, for example after the loop broke off on a multi
    // error, so that case ends as a failure.
    CURLcode code = CURLE_RECV_ERROR;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(t.multi, &left))
        if (msg->msg == CURLMSG_DONE && msg->easy_handle == t.easy) code = msg->data.result;
    Result r = finish(t, code, address);
    // The Transfer is still alive here, so pendingCount() includes this request while its
    // callbacks run.
    done(std::move(r));
}

// The end handling both requests share; `finished` gets the body of a success status.
void endRequest(Result&& r, const std::string& address, const std::function<void(std::string&&)>& finished,
                const RavioAdAdc::TextAction& failure) {
    // `logged` suppresses the log line here; the failure callback gets the text either way and may
    // be empty.
    auto fail = [&](const std::string& text, bool logged) {
        if (!logged) Log::error("[RavioAdAdc] " + address + ": " + text);
        if (failure) failure(text);
    };
    switch (r.outcome) {
    case Outcome::Finished:
        finished(std::move(r.body));
        return;
    case Outcome::Status:
        fail("HTTP status " + std::to_string(r.status), false);
        return;
    case Outcome::TooLarge:
        fail("the answer is larger than 4 MiB", false);
        return;
    case Outcome::ConnectTimeout:
        fail("Connection Timed Out!", false);
        return;
    case Outcome::ProcessTimeout:
        fail("Processing the request Timed Out!", false);
        return;
    case Outcome::Error:
        // finish has already logged libcurl's errors with their details, so they are not logged a
        // second time.
        fail("Request Finished with Error! " + r.error, true);
        return;
    }
}

} // namespace

int RavioAdAdc::pendingCount() {
    return pending();
}

// Cuts line ends, spaces, semicolons and commas off the end, then looks only at the first and last
// character: "{};" followed by a line end becomes "{}". A body of nothing but such characters
// becomes empty and is refused. Whether the inside is valid JSON is left to ParseJson.
std::optional<std::string> RavioAdAdc::acceptJsonBody(std::string_view body) {
    const size_t end = body.find_last_not_of("\r\n ;,");
    body = end == std::string_view::npos ? std::string_view() : body.substr(0, end + 1);
    if (body.size() >= 2 && body.front() == '{' && body.back() == '}') return std::string(body);
    return std::nullopt;
}

namespace {

bool isJpeg(std::string_view bytes) {
    return bytes.starts_with(std::string_view("\xFF\xD8\xFF", 3));
}

bool isPng(std::string_view bytes) {
    return bytes.starts_with(std::string_view("\x89PNG\r\n\x1A\n", 8));
}

// Every chunk of a PNG lies inside the bytes: the decoder sizes its buffers by the lengths the
// chunks claim, so a few bytes claiming gigabytes must not reach it.
bool pngChunksFit(std::string_view bytes) {
    // Chunks start after the 8-byte signature. Each has 12 bytes besides its data: length, type
    // and checksum. A first chunk with 13 data bytes therefore puts the next one at 8 + 12 + 13 =
    // 33.
    size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // The length is stored high byte first. Widening before the shift keeps a high byte of 128
        // or more from running into the sign bit of an int.
        const size_t length = (size_t(p[0]) << 24) | (size_t(p[1]) << 16) | (size_t(p[2]) << 8) | p[3];
        // The loop condition guarantees at + 12 <= size, so the subtraction cannot wrap.
        if (length > bytes.size() - at - 12) return false;
        if (std::string_view(bytes.data() + at + 4, 4) == "IEND") return true;
        at += 12 + length;
    }
    // Running out of bytes before IEND means the file was cut short.
    return false;
}

} // namespace

// Checks go from cheap to costly: size, signature and chunks, header dimensions, and only then the
// full decode. Every refusal gives null.
std::shared_ptr<Morva::Platform::Image> RavioAdAdc::decodeImage(std::string_view bytes) {
    if (bytes.size() > MAX_BODY_BYTES || bytes.size() > static_cast<size_t>(INT32_MAX)) return nullptr;
    if (!isJpeg(bytes) && !(isPng(bytes) && pngChunksFit(bytes))) {
        Log::error("[RavioAdAdc] the image is no PNG or JPEG, or it is damaged");
        return nullptr;
    }
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    int w = 0, h = 0, channels = 0;
    // Reads only the header, so the side limits below are applied before memory for the pixels is
    // allocated.
    if (!stbi_info_from_memory(data, static_cast<int>(bytes.size()), &w, &h, &channels)) {
        Log::error("[RavioAdAdc] the image is no PNG or JPEG");
        return nullptr;
    }
    if (w <= 0 || h <= 0 || w > MAX_IMAGE_SIDE || h > MAX_IMAGE_SIDE) {
        Log::error("[RavioAdAdc] refused an image of " + std::to_string(w) + "x" + std::to_string(h) +
                   " pixels (at most " + std::to_string(MAX_IMAGE_SIDE) + " on a side)");
        return nullptr;
    }
    auto image = Morva::Platform::Image::decode(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (!image) return nullptr;
    return std::make_shared<Morva::Platform::Image>(std::move(*image));
}

std::string RavioAdAdc::escape(std::string_view text) {
    // curl_easy_escape takes a length of 0 as a request to measure the text itself, which a view
    // without a terminating zero would not survive.
    if (text.empty()) return {};
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (!escaped) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

// Every platform but IPhonePlayer asks as "android". With bundle "a.b" and channel "x y", the
// query on an iPhone is "/ads/?p=ios&b=a.b&f=json&c=x%20y". An empty result means that no portal
// is set.
std::string RavioAdAdc::configQuery(const std::string& bundleId, const std::string& channelId,
                                    RuntimePlatform platform) {
    std::string base = PortalSettings::current().portalAddress;
    if (base.empty()) return {};
    // Keeps slashes at the end of the configured address from doubling with the one added below.
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const char* p = platform == RuntimePlatform::IPhonePlayer ? "ios" : "android";
    return base + "/ads/?p=" + p + "&b=" + escape(bundleId) + "&f=json&c=" + escape(channelId);
}

void RavioAdAdc::HTTPReqJson(const std::string& address, TextAction success, TextAction failure,
                             const SceneObject* owner) {
    // Captures by value because the request ends after this call has returned. `failure` is
    // copied, not moved, as it serves both the body check and endRequest.
    auto done = [address, success = std::move(success), failure](Result&& r) {
        endRequest(
            std::move(r), address,
            [&](std::string&& body) {
                if (std::optional<std::string> json = acceptJsonBody(body)) {
                    if (success) success(*json);
                } else if (failure) {
                    failure("not a valid json");
                }
            },
            failure);
    };
    Scheduler::main().start(runRequest(address, JSON_TIMEOUT_MS, std::move(done)), owner);
}

void RavioAdAdc::HTTPFetchTexture(SceneObject* parent, const std::string& address, TextureAction success,
                                  TextAction failure) {
    // The raw parent pointer is usable in the callback because the parent also owns the routine,
    // which is stopped when that owner goes.
    auto done = [parent, address, success = std::move(success), failure](Result&& r) {
        endRequest(
            std::move(r), address,
            [&](std::string&& body) {
                std::shared_ptr<Morva::Platform::Image> image = decodeImage(body);
                if (!image) {
                    if (failure) failure("not a usable image");
                } else if (success) {
                    success(parent, std::move(image));
                }
            },
            failure);
    };
    Scheduler::main().start(runRequest(address, TEXTURE_TIMEOUT_MS, std::move(done)), parent);
}

void RavioAdAdc::FetchRavioAdcInfo(const std::string& bundleId, const std::string& channelId, InfoAction success,
                                   TextAction failure) {
    const std::string address = configQuery(bundleId, channelId, GameConsts::currentPlatform());
    if (address.empty()) {
        // Without a portal the failure is reported before this call returns, and no request is
        // started.
        if (failure) failure("no portal address");
        return;
    }
    HTTPReqJson(
        address,
        [success = std::move(success), failure](const std::string& text) {
            SimpleWebview::WebAdInfo info;
            try {
                info = RavioAdMsgParser::ParseJson(text);
            } catch (const std::exception& e) {
                Log::error(std::string("[RavioAdAdc] the portal's answer does not parse: ") + e.what());
                if (failure) failure("not a valid json");
                return;
            }
            // Stays outside the try block so that an exception from the callback is not reported
            // as a parse error.
            if (success) success(info);
        },
        failure);
}

} // namespace com::varnok::playforge
