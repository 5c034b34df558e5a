#pragma once
// The portal client: HTTPS GET requests on libcurl, polled once per frame on the main thread by a
// routine, each ending in exactly one of its success and failure actions. Only https addresses are
// fetched, with the certificate and host name checked (against the settings' CA file when one is
// set); bodies over 4 MiB, images over 4096 pixels on a side and damaged PNGs are refused before
// they are kept or decoded. While the settings say the device is offline nothing is sent (the failure action runs).
// Failure texts carry no stack trace; the details go to the log.
#include "publisher/SimpleWebview.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Morva::Platform {
class Image;
class SceneObject;
} // namespace Morva::Platform

namespace com::varnok::playforge {

class RavioAdMsgParser {
public:
    // The portal's answer: a text that does not start with "{" gives a record without items.
    // Throws (std::exception) for malformed JSON or members of the wrong kind.
    static SimpleWebview::WebAdInfo ParseJson(std::string_view text);
};

class RavioAdAdc {
public:
    using TextAction = std::function<void(const std::string&)>;
    using InfoAction = std::function<void(const SimpleWebview::WebAdInfo&)>;
    using TextureAction =
        std::function<void(Morva::Platform::SceneObject* parent, std::shared_ptr<Morva::Platform::Image>)>;

    static constexpr std::size_t MAX_BODY_BYTES = 4u << 20;
    static constexpr int MAX_IMAGE_SIDE = 4096;
    static constexpr long JSON_TIMEOUT_MS = 2000;
    static constexpr long TEXTURE_TIMEOUT_MS = 10000;

    // GETs the address (2 s to connect, 2 s in all). Success gets the body with "\r\n ;," trimmed
    // from its end when it then starts with "{" and ends with "}"; failure gets "not a valid json",
    // "HTTP status N", "Request Finished with Error! " and the error, or a time-out text. With an
    // owner, the request is dropped (neither action) when the owner is destroyed.
    static void HTTPReqJson(const std::string& address, TextAction success, TextAction failure,
                            const Morva::Platform::SceneObject* owner = nullptr);
    // GETs an image (10 s time-outs) and decodes it (PNG or JPEG) once its size is checked; the
    // request belongs to the parent and is dropped when the parent is destroyed.
    static void HTTPFetchTexture(Morva::Platform::SceneObject* parent, const std::string& address,
                                 TextureAction success, TextAction failure);
    // The advertisement configuration for the bundle and channel: the portal's
    // "/ads/?p=..&b=..&f=json&c=..". Without a portal address, failure gets "no portal address".
    static void FetchRavioAdcInfo(const std::string& bundleId, const std::string& channelId, InfoAction success,
                                  TextAction failure);
    static void FetchIDFA() {}

    // The configuration query address ("" without a portal address); ids are escaped.
    static std::string configQuery(const std::string& bundleId, const std::string& channelId,
                                   RuntimePlatform platform);
    // The text percent-escaped for a query value (RFC 3986 unreserved characters stay).
    static std::string escape(std::string_view text);
    // The body as success would get it, or nothing ("not a valid json").
    static std::optional<std::string> acceptJsonBody(std::string_view body);
    // The decoded image of the bytes, or nothing (logged) when they are no PNG or JPEG, a PNG chunk
    // claims more bytes than there are, or the size is over MAX_IMAGE_SIDE on a side; all of this is
    // checked before anything is decoded.
    static std::shared_ptr<Morva::Platform::Image> decodeImage(std::string_view bytes);

    // Requests started and not yet ended.
    static int pendingCount();
};

} // namespace com::varnok::playforge
