// Arbitrary bytes as the portal's answer: the body check, the answer's reading and the tile image's
// size check and decoding. Whatever is accepted is a prefix of the body that starts with "{" and
// ends with "}"; nothing may crash or leak.
#include "platform/Image.h"
#include "platform/Log.h"
#include "publisher/RavioAdAdc.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string_view>

using namespace com::varnok::playforge;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Morva::Platform::LogCapture quiet;
    const std::string_view body(reinterpret_cast<const char*>(data), size);

    if (auto json = RavioAdAdc::acceptJsonBody(body)) {
        if (json->front() != '{' || json->back() != '}' || !body.starts_with(*json)) __builtin_trap();
        try {
            const SimpleWebview::WebAdInfo info = RavioAdMsgParser::ParseJson(*json);
            for (const auto& item : info.Items)
                (void)SimpleWebview::isOpenableLink(item.Link);
        } catch (const std::exception&) {
        }
    }
    // The reader also meets texts that do not start with "{".
    try {
        (void)RavioAdMsgParser::ParseJson(body);
    } catch (const std::exception&) {
    }

    if (auto image = RavioAdAdc::decodeImage(body))
        if (image->width() > RavioAdAdc::MAX_IMAGE_SIDE || image->height() > RavioAdAdc::MAX_IMAGE_SIDE)
            __builtin_trap();
    return 0;
}
