#pragma once
// The bridge to the publisher's native utility library: a fixed table of operations
// (PFNativeLibrary) with one stand-in of our own, reached through the static facade PFCoreUtils. No
// class or method is looked up by name. A failing native call gives the operation's fallback value.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace com::varnok::playforge {

// The native library's operations. Implementations may throw; the facade turns that into fallbacks.
class PFNativeLibrary {
public:
    virtual ~PFNativeLibrary() = default;
    virtual void showAlertDialog(const std::string& title, const std::string& text) = 0;
    virtual std::string readTextFileFromAssets(const std::string& fileName) = 0;
    virtual std::string getAppVersion() = 0;
    virtual std::string getDeviceCRC() = 0;
    virtual void openShareDialog(const std::string& message, const std::string& imagePath) = 0;
    virtual std::string getAppName() = 0;
    virtual bool isDebugVersion() = 0;
    virtual bool isAppOnDevice(const std::string& packageName) = 0;
    virtual std::string encodeBase64(const std::string& text) = 0;
    virtual std::string decodeBase64(const std::string& text) = 0;
};

// The stand-in: answers from this program and records every call (name and arguments) for tests.
// The alert and the share sheet are log lines; packaged files come through the installed reader; no
// device fingerprint is formed ("unknown").
class PFNativeStandIn : public PFNativeLibrary {
public:
    struct Call {
        std::string method;
        std::vector<std::string> args;
    };
    const std::vector<Call>& calls() const { return calls_; }

    void showAlertDialog(const std::string& title, const std::string& text) override;
    std::string readTextFileFromAssets(const std::string& fileName) override;
    std::string getAppVersion() override;
    std::string getDeviceCRC() override;
    void openShareDialog(const std::string& message, const std::string& imagePath) override;
    std::string getAppName() override;
    bool isDebugVersion() override;
    bool isAppOnDevice(const std::string& packageName) override;
    std::string encodeBase64(const std::string& text) override;
    std::string decodeBase64(const std::string& text) override;

private:
    std::vector<Call> calls_;
};

class PFCoreUtils {
public:
    // Reads a packaged file's text by name; nothing when the file is not packaged.
    using AssetTextReader = std::function<std::optional<std::string>(std::string_view fileName)>;

    // The app installs the database layer's file access at boot; tests install their own.
    static void setAssetTextReader(AssetTextReader reader);
    static const AssetTextReader& assetTextReader();

    // The native library (the stand-in unless another was installed); never null.
    static PFNativeLibrary& getUtilClass();
    // Replaces the library; null goes back to a fresh stand-in.
    static void setUtilClass(std::unique_ptr<PFNativeLibrary> library);

    // Each operation below gives its fallback when the native call fails.
    static void ShowAlertDialog(const std::string& title, const std::string& text); // failure swallowed
    static std::string ReadTextFileFromAssets(const std::string& fileName);         // ""
    static std::string GetAppVersion();                                             // "unknown"
    static std::string GetDeviceCRC();                                              // "unknown"
    // "【title】\ntext link", or "text link" without a title; a failure reaches the caller.
    static void SocialShare(const std::string& title, const std::string& text, const std::string& link,
                            const std::string& imagePath);
    static std::string GetAppName();                           // "unknown"
    static bool IsDebugVersion();                              // false
    static bool IsAppOnDevice(const std::string& packageName); // a failure reaches the caller
    static std::string EncodeBase64(const std::string& text);  // ""
    static std::string DecodeBase64(const std::string& text);  // ""

    // 32 lower-case hexadecimal digits of the MD5 of the text's bytes.
    static std::string GetMD5Hash(std::string_view text);

    class Encrypter {
    public:
        // Standard Base64 of the text's UTF-8 bytes, and back; a failing conversion returns the input.
        static std::string Base64Encode(const std::string& text);
        static std::string Base64Decode(const std::string& text);

        // Standard Base64 of bytes, and back; nothing for text that is not Base64.
        static std::string encodeBytes(std::span<const std::uint8_t> bytes);
        static std::optional<std::vector<std::uint8_t>> decodeBytes(std::string_view text);
    };
};

} // namespace com::varnok::playforge
