// The strict Base64 decoder: whatever it accepts is exactly the encoding of what it decodes to,
// and every encoding decodes back to its bytes.
#include "platform/Base64.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto decoded = Morva::Platform::Base64::decode(text)) {
        if (Morva::Platform::Base64::encode(*decoded) != text) __builtin_trap();
    }
    const std::string encoded = Morva::Platform::Base64::encode({data, size});
    auto back = Morva::Platform::Base64::decode(encoded);
    if (!back || back->size() != size || !std::equal(back->begin(), back->end(), data)) __builtin_trap();
    return 0;
}
