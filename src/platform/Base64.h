#pragma once
// Base64 text of bytes: the standard alphabet, "=" padding, no line breaks.
//
// Decoding is strict: the text must be exactly what encode writes for some bytes. A character
// outside the alphabet (white space included), a length that is not a multiple of four, padding
// anywhere but at the end, or unused bits that are not zero make it fail, never skipped.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Platform::Base64 {

std::string encode(std::span<const std::uint8_t> bytes);
// None when the text is not the encoding of any bytes.
std::optional<std::vector<std::uint8_t>> decode(std::string_view text);

} // namespace Morva::Platform::Base64
