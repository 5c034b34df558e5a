/*
 * Converts bytes to Base64 text and back by packing three bytes, or four characters, into one
 * 24-bit number. Both directions use kAlphabet: the reverse table is built from it at compile
 * time, so they cannot disagree. decode() gives up at the first fault, even when earlier groups
 * were good.
 */
#include "platform/Base64.h"

#include <array>

namespace Morva::Platform::Base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeTable() {
    std::array<std::uint8_t, 256> t{};
    for (auto& v : t)
        v = kInvalid;
    for (std::uint8_t i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = i;
    return t;
}
constexpr auto kTable = makeTable();

} // namespace

std::string encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.resize((bytes.size() + 2) / 3 * 4);
    char* o = out.data();
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v =
            (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = kAlphabet[(v >> 6) & 63];
        *o++ = kAlphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // Missing bytes count as zero: the single byte FF gives digits 63 and 48, written "/w==".
        std::uint32_t v = std::uint32_t{bytes[i]} << 16;
        if (rest == 2) v |= std::uint32_t{bytes[i + 1]} << 8;
        *o++ = kAlphabet[(v >> 18) & 63];
        *o++ = kAlphabet[(v >> 12) & 63];
        *o++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *o++ = '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    // A nonempty text has at least 4 characters here, so the last but one exists. Empty text
    // decodes to no bytes and does not fail.
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.resize(text.size() / 4 * 3 - pad);
    std::uint8_t* o = out.data();
    const std::size_t groups = text.size() / 4;
    for (std::size_t g = 0; g < groups; ++g) {
        const bool last = g + 1 == groups;
        const std::size_t valid = last ? 4 - pad : 4;
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t d = 0;
            if (k < valid) {
                d = kTable[static_cast<unsigned char>(text[g * 4 + k])];
                if (d == kInvalid) return std::nullopt; // also a "=" before the padding
            }
            // Padding adds zero digits, so a short group keeps its bytes at the same shifts.
            v = (v << 6) | d;
        }
        if (valid == 4) {
            *o++ = static_cast<std::uint8_t>(v >> 16);
            *o++ = static_cast<std::uint8_t>(v >> 8);
            *o++ = static_cast<std::uint8_t>(v);
        } else if (valid == 3) {
            if (v & 0xFF) return std::nullopt; // bits the padding stands for must be zero
            *o++ = static_cast<std::uint8_t>(v >> 16);
            *o++ = static_cast<std::uint8_t>(v >> 8);
        } else {
            // Two digits carry 12 bits for one byte: "/x==" gives FF1000 and is refused.
            if (v & 0xFFFF) return std::nullopt;
            *o++ = static_cast<std::uint8_t>(v >> 16);
        }
    }
    return out;
}

} // namespace Morva::Platform::Base64
