#include "publisher/PFCoreUtils.h"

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
    return PFCoreUtils::Encrypter::encodeBytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string PFNativeStandIn::decodeBase64(const std::string& text) {
    calls_.push_back({"decodeBase64", {text}});
    auto bytes = PFCoreUtils::Encrypter::decodeBytes(text);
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
    if (!EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr)) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// ---- Base64 ----

std::string PFCoreUtils::Encrypter::encodeBytes(std::span<const std::uint8_t> bytes) {
    // Encoded block by block (the encoder takes an int length) straight into the result; each block
    // writes a terminating zero, which the next block overwrites and the last one has room for.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    size_t put = 0;
    constexpr size_t block = 3 * 4096; // whole groups of three, so no padding falls inside
    for (size_t at = 0; at < bytes.size(); at += block) {
        const size_t n = std::min(block, bytes.size() - at);
        put += static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data() + put),
                                                   bytes.data() + at, static_cast<int>(n)));
    }
    out.resize(put);
    return out;
}

std::optional<std::vector<std::uint8_t>> PFCoreUtils::Encrypter::decodeBytes(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                              c == '+' || c == '/';
        // Padding only in the last two places, and nothing but padding after it.
        const bool padding = c == '=' && i + 2 >= text.size() && (i + 1 == text.size() || text[i + 1] == '=');
        if (!alphabet && !padding) return std::nullopt;
    }
    size_t pad = 0;
    if (text.ends_with("=="))
        pad = 2;
    else if (text.ends_with('='))
        pad = 1;
    // Decoded block by block (the decoder takes an int length) straight into the result.
    std::vector<std::uint8_t> out(text.size() / 4 * 3);
    size_t put = 0;
    constexpr size_t block = 4 * 4096;
    for (size_t at = 0; at < text.size(); at += block) {
        const size_t n = std::min(block, text.size() - at);
        const int written = EVP_DecodeBlock(
            out.data() + put, reinterpret_cast<const unsigned char*>(text.data() + at), static_cast<int>(n));
        if (written < 0) return std::nullopt;
        put += static_cast<size_t>(written);
    }
    // The block decoder counts padding as zero bytes.
    out.resize(put - pad);
    return out;
}

std::string PFCoreUtils::Encrypter::Base64Encode(const std::string& text) {
    return encodeBytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string PFCoreUtils::Encrypter::Base64Decode(const std::string& text) {
    auto bytes = decodeBytes(text);
    return bytes ? std::string(bytes->begin(), bytes->end()) : text;
}

} // namespace com::varnok::playforge
