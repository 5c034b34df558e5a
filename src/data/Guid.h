#pragma once
// The 128-bit identity of every record, reference, save entry and resource.
#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Morva::Common {

// Held in its stored byte order: the first text group as a little-endian 32-bit number, the
// second and third as little-endian 16-bit numbers, then the last eight bytes as written.
struct Guid {
    std::array<std::uint8_t, 16> bytes{};

    static constexpr Guid Empty() { return Guid{}; }
    // A new random (version 4) GUID.
    static Guid NewGuid();
    // The 8-4-4-4-12 hex text (also braced, in parentheses, or as 32 bare digits), white space
    // around it allowed; none for anything else.
    static std::optional<Guid> Parse(std::string_view text);
    // Exactly the 16 stored bytes.
    static Guid fromBytes(const std::uint8_t* data) {
        Guid g;
        for (std::size_t i = 0; i < 16; ++i)
            g.bytes[i] = data[i];
        return g;
    }

    // A GUID written in the code as its 8-4-4-4-12 hex text; text that is not one does not
    // compile.
    static consteval Guid fromText(const char (&text)[37]) {
        constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            throw "not a hex digit";
        };
        std::uint8_t digits[32] = {};
        int n = 0;
        for (int i = 0; i < 36; ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                if (text[i] != '-') throw "a hyphen is missing";
                continue;
            }
            digits[n++] = static_cast<std::uint8_t>(hex(text[i]));
        }
        Guid g;
        for (int i = 0; i < 16; ++i)
            g.bytes[i] = static_cast<std::uint8_t>(digits[2 * order[i]] << 4 | digits[2 * order[i] + 1]);
        return g;
    }

    bool isEmpty() const { return *this == Guid{}; }
    // Lower-case 8-4-4-4-12 hex text.
    std::string ToString() const;

    friend bool operator==(const Guid&, const Guid&) = default;
    friend auto operator<=>(const Guid&, const Guid&) = default;
};

struct GuidHash {
    std::size_t operator()(const Guid& g) const noexcept;
};

} // namespace Morva::Common

template <> struct std::hash<Morva::Common::Guid> {
    std::size_t operator()(const Morva::Common::Guid& g) const noexcept {
        return Morva::Common::GuidHash{}(g);
    }
};
