#pragma once
// The float colour of the drawing interface: four channels, nominally 0..1.
namespace BrisalGfx {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}

    static const Color White;

    friend constexpr bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color Color::White{1, 1, 1, 1};

} // namespace BrisalGfx
