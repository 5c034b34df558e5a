/*
 * Makes, reads, prints and hashes 128-bit identifiers held as 16 bytes. Parse and ToString go
 * through the same byte-to-digit table, so text written by ToString parses back to the same bytes.
 * NewGuid draws from a random engine kept per thread.
 */
#include "data/Guid.h"

#include <cstring>
#include <random>

namespace Morva::Common {
namespace {

// Gives -1 for a character that is no hex digit, which Parse turns into a failed parse.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Text position of each stored byte's two hex digits in the 32 digits of the text form.
constexpr int kTextOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

// Each thread seeds its own engine on its first call, so drawing numbers needs no lock.
std::mt19937_64& generator() {
    // GUIDs must differ between runs, so this is not the game's seedable generator.
    thread_local std::mt19937_64 gen([] {
        std::random_device rd;
        std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
        return std::mt19937_64(seq);
    }());
    return gen;
}

} // namespace

Guid Guid::NewGuid() {
    Guid g;
    std::uint64_t a = generator()(), b = generator()();
    std::memcpy(g.bytes.data(), &a, 8);
    std::memcpy(g.bytes.data() + 8, &b, 8);
    // Version 4 in the third group's high digit, the variant bits in the fourth group.
    g.bytes[7] = static_cast<std::uint8_t>((g.bytes[7] & 0x0F) | 0x40);
    // Keeping the low six bits and setting the top two to 10 makes the fourth group start with 8,
    // 9, a or b.
    g.bytes[8] = static_cast<std::uint8_t>((g.bytes[8] & 0x3F) | 0x80);
    if (g.isEmpty()) g.bytes[0] = 1;
    return g;
}

std::optional<Guid> Guid::Parse(std::string_view text) {
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    // 38 is the 36-character hyphenated form plus two brackets; 32 bare digits in brackets make 34
    // and are refused below.
    if (text.size() == 38 &&
        ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')')))
        text = text.substr(1, 36);

    char digits[32];
    if (text.size() == 36) {
        int n = 0;
        for (std::size_t i = 0; i < 36; ++i) {
            bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
            if (hyphen) {
                if (text[i] != '-') return std::nullopt;
            } else {
                digits[n++] = text[i];
            }
        }
    } else if (text.size() == 32) {
        std::memcpy(digits, text.data(), 32);
    } else {
        return std::nullopt;
    }

    Guid g;
    for (int i = 0; i < 16; ++i) {
        int t = kTextOrder[i];
        // For text starting "00112233", byte 0 has t = 3 and reads digits 6 and 7, giving 0x33.
        int hi = hexValue(digits[2 * t]), lo = hexValue(digits[2 * t + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        g.bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
    }
    return g;
}

std::string Guid::ToString() const {
    static constexpr char hex[] = "0123456789abcdef";
    char digits[32];
    for (int i = 0; i < 16; ++i) {
        int t = kTextOrder[i];
        digits[2 * t] = hex[bytes[i] >> 4];
        digits[2 * t + 1] = hex[bytes[i] & 0x0F];
    }
    std::string out;
    out.reserve(36);
    for (int i = 0; i < 32; ++i) {
        // These positions count digits, not characters, so they differ from the 8, 13, 18 and 23
        // in Parse.
        if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
        out.push_back(digits[i]);
    }
    return out;
}

std::size_t GuidHash::operator()(const Guid& g) const noexcept {
    std::uint64_t a, b;
    std::memcpy(&a, g.bytes.data(), 8);
    std::memcpy(&b, g.bytes.data() + 8, 8);
    // Stored GUIDs need not be random (hand-made ones are common), so mix both halves.
    std::uint64_t h = a * 0x9E3779B97F4A7C15ULL ^ (b + 0x632BE59BD9B4E019ULL + (a << 6) + (a >> 2));
    // A multiplication carries bits only upwards, so these shifts bring the high half down into
    // the low bits.
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

} // namespace Morva::Common
