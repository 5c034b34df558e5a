#pragma once
// The byte colour value that windows, pictures and the battle tint their drawings with: four
// 8-bit channels, straight alpha, packed into 32 bits with red in the lowest byte and alpha in
// the highest. The zero value is transparent black.
#include <cstdint>

namespace BrisalGfx {

struct ColorValue {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr ColorValue() = default;
    constexpr ColorValue(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_)
        : r(r_), g(g_), b(b_), a(a_) {}

    friend constexpr bool operator==(const ColorValue&, const ColorValue&) = default;
};

} // namespace BrisalGfx
