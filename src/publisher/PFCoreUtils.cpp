#include "publisher/PFCoreUtils.h"

#include "platform/Base64.h"
#include "platform/Log.h"

#include <openssl/evp.h>

#include <algorithm>
#include <exception>
#include <limits>

namespace com::varnok::playforge {

using Morva::Platform::Log;

namespace {

// Both never destroyed: objects torn down at exit may still call the bridge.
PFCoreUtils::AssetTextReader& reader() {
    static auto* r = new PFCoreUtils::AssetTextReader;
    return *r;
}

std::unique_ptr<PFNativeLibrary>& library() {
    static auto* lib = new std::unique_ptr<PFNativeLibrary>(std::make_unique<PFNativeStandIn>());
    return *lib;
}

// R is deduced from the fallback alone and the call's result is converted to it. Text fallbacks
// are therefore passed as std::string: a bare literal would make R a character pointer, which
// cannot take the returned string.
template <class F, class R> R orFallback(const char* what, R fallback, F call) {
    try {
        return call();
    } catch (const std::exception& e) {
        Log::error(std::string("native ") + what + ": " + e.what());
    } catch (...) {
        Log::error(std::string("native ") + what + " failed");
    }
    return fallback;
}

} // namespace

// ---- The stand-in ----

void PFNativeStandIn::showAlertDialog(const std::string& title, const std::string& text) {
    calls_.push_back({"showAlertDialog", {title, text}});
    Log::warning("[" + title + "]" + text);
}

std::string PFNativeStandIn::readTextFileFromAssets(const std::string& fileName) {
    calls_.push_back({"readTextFileFromAssets", {fileName}});
    const auto& read = PFCoreUtils::assetTextReader();
    if (!read) {
        Log::warning("native readTextFileFromAssets: no packaged-file reader installed for \"" + fileName +
                     "\"");
        return {};
    }
    std::optional<std::string> text = read(fileName);
    // A file that is not packaged gives the same empty string as an empty file, so the caller
    // cannot tell them apart.
    return text ? std::move(*text) : std::string();
}

std::string PFNativeStandIn::getAppVersion() {
    calls_.push_back({"getAppVersion", {}});
    return "0.1";
}

std::string PFNativeStandIn::getDeviceCRC() {
    calls_.push_back({"getDeviceCRC", {}});
    return "unknown";
}

void PFNativeStandIn::openShareDialog(const std::string& message, const std::string& imagePath) {
    calls_.push_back({"openShareDialog", {message, imagePath}});
    Log::info("share: \"" + message + "\" with \"" + imagePath + "\"");
}

std::string PFNativeStandIn::getAppName() {
    calls_.push_back({"getAppName", {}});
    return "Morva";
}

bool PFNativeStandIn::isDebugVersion() {
    calls_.push_back({"isDebugVersion", {}});
    return false;
}

bool PFNativeStandIn::isAppOnDevice(const std::string& packageName) {
    calls_.push_back({"isAppOnDevice", {packageName}});
    return false;
}

std::string PFNativeStandIn::encodeBase64(const std::string& text) {
    calls_.push_back({"encodeBase64", {text}});
    // The codec takes unsigned bytes, hence the cast. The length comes from size(), so text with
    // embedded zero bytes is encoded whole.
    return PFCoreUtils::Encrypter::encodeBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string PFNativeStandIn::decodeBase64(const std::string& text) {
    calls_.push_back({"decodeBase64", {text}});
    auto bytes = PFCoreUtils::Encrypter::decodeBytes(text);
    // Text that does not decode gives an empty string here, whereas Encrypter::Base64Decode
    // returns its input.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// ---- The facade ----

void PFCoreUtils::setAssetTextReader(AssetTextReader r) {
    reader() = std::move(r);
}

const PFCoreUtils::AssetTextReader& PFCoreUtils::assetTextReader() {
    return reader();
}

PFNativeLibrary& PFCoreUtils::getUtilClass() {
    return *library();
}

void PFCoreUtils::setUtilClass(std::unique_ptr<PFNativeLibrary> lib) {
    library() = lib ? std::move(lib) : std::make_unique<PFNativeStandIn>();
}

void PFCoreUtils::ShowAlertDialog(const std::string& title, const std::string& text) {
    // orFallback has to return a value, so this void operation yields a dummy 0 that is ignored.
    orFallback("showAlertDialog", 0, [&] {
        getUtilClass().showAlertDialog(title, text);
        return 0;
    });
}

std::string PFCoreUtils::ReadTextFileFromAssets(const std::string& fileName) {
    return orFallback("readTextFileFromAssets", std::string(),
                      [&] { return getUtilClass().readTextFileFromAssets(fileName); });
}

std::string PFCoreUtils::GetAppVersion() {
    return orFallback("getAppVersion", std::string("unknown"), [] { return getUtilClass().getAppVersion(); });
}

std::string PFCoreUtils::GetDeviceCRC() {
    return orFallback("getDeviceCRC", std::string("unknown"), [] { return getUtilClass().getDeviceCRC(); });
}

void PFCoreUtils::SocialShare(const std::string& title, const std::string& text, const std::string& link,
                              const std::string& imagePath) {
    // The space before the link is added even when the link is empty: text "b" without title or
    // link gives "b ".
    const std::string message = title.empty() ? text + " " + link : "【" + title + "】\n" + text + " " + link;
    getUtilClass().openShareDialog(message, imagePath);
}

std::string PFCoreUtils::GetAppName() {
    return orFallback("getAppName", std::string("unknown"), [] { return getUtilClass().getAppName(); });
}

bool PFCoreUtils::IsDebugVersion() {
    return orFallback("isDebugVersion", false, [] { return getUtilClass().isDebugVersion(); });
}

bool PFCoreUtils::IsAppOnDevice(const std::string& packageName) {
    return getUtilClass().isAppOnDevice(packageName);
}

std::string PFCoreUtils::EncodeBase64(const std::string& text) {
    return orFallback("encodeBase64", std::string(), [&] { return getUtilClass().encodeBase64(text); });
}

std::string PFCoreUtils::DecodeBase64(const std::string& text) {
    return orFallback("decodeBase64", std::string(), [&] { return getUtilClass().decodeBase64(text); });
}

std::string PFCoreUtils::GetMD5Hash(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest returns 0 on failure, which gives an empty string instead of digits. On success
    // it sets length to the digest's 16 bytes; the buffer has room for the largest digest OpenSSL
    // supports.
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr)) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0xAF gives index 10, "a", and then index 15, "f". The
        // digest must stay unsigned: a negative char would shift to a negative index.
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// ---- Base64 ----

// One codec for the whole program: the host engine's strict one.
std::string PFCoreUtils::Encrypter::encodeBytes(std::span<const std::uint8_t> bytes) {
    return Morva::Platform::Base64::encode(bytes);
}

std::optional<std::vector<std::uint8_t>> PFCoreUtils::Encrypter::decodeBytes(std::string_view text) {
    return Morva::Platform::Base64::decode(text);
}

std::string PFCoreUtils::Encrypter::Base64Encode(const std::string& text) {
    return encodeBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string PFCoreUtils::Encrypter::Base64Decode(const std::string& text) {
    auto bytes = decodeBytes(text);
    // Undecodable text comes back unchanged, so a result equal to the input can mean a failed
    // conversion; decodeBytes reports failure separately.
    return bytes ? std::string(bytes->begin(), bytes->end()) : text;
}

} // namespace com::varnok::playforge
