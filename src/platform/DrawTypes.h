#pragma once
// Small value types of 2D drawing: pixel points and rectangles (y grows downwards, origin at the
// top-left of the frame) and straight-alpha RGBA colours with components in 0..1. Plain values of
// the core (the particle system uses them too): nothing here needs a GL context.

#include <cstdint>

namespace Morva::Platform {

struct PointF {
    float x = 0, y = 0;
    friend bool operator==(const PointF&, const PointF&) = default;
};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    friend bool operator==(const RectF&, const RectF&) = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color fromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
    }
    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace Morva::Platform
