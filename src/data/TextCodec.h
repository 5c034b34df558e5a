#pragma once
// Decoding the bytes of packaged text files into UTF-8, and walking UTF-8 by code point.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Common {

// How the bytes of a text file are to be read (a byte-order mark wins over it).
enum class TextEncoding { Default, UTF8, UTF16LE, ASCII };

namespace TextCodec {

// The byte length of the well-formed UTF-8 sequence at pos, or 0 when the bytes there are
// not one (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t sequenceLength(std::string_view s, std::size_t pos);

// The code point at pos, advancing pos past it; an ill-formed byte gives U+FFFD and advances
// by one.
char32_t next(std::string_view s, std::size_t& pos);

// The parts of s between each sep; empty parts stay (so "a||b" gives three parts).
std::vector<std::string_view> split(std::string_view s, char sep);

// s with every occurrence of from (not empty) replaced by to, left to right, one pass.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to);

// The text of a file's bytes. A byte-order mark (UTF-8, UTF-16 LE or BE) wins over the given
// encoding; Default is UTF-8. Ill-formed input becomes U+FFFD; ASCII turns bytes above 127
// into "?".
std::string decode(std::span<const std::uint8_t> bytes, TextEncoding encoding);

} // namespace TextCodec
} // namespace Morva::Common
