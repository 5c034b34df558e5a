#pragma once
// Turning the field's floats into cells and pixels. A pad axis, an angle or a position that is
// not a finite number (a damaged save, a broken driver, a division by a zero frame step) counts
// as zero before it is turned into an integer, and a finite value beyond the integer range is
// held to it, so no conversion is undefined.
#include <cmath>
#include <limits>

namespace Morva::Engine {

inline float finiteOr0(float v) {
    return std::isfinite(v) ? v : 0.0f;
}
inline double finiteOr0(double v) {
    return std::isfinite(v) ? v : 0.0;
}

// Truncates towards zero, as the field's cell arithmetic does.
inline int truncToInt(double v) {
    v = finiteOr0(v);
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (v <= lo) return std::numeric_limits<int>::min();
    if (v >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(v);
}

// An angle in degrees wrapped into [0, 360); 0 for one that is not finite.
inline float wrapDegrees(float deg) {
    if (!std::isfinite(deg)) return 0;
    float a = std::fmod(deg, 360.0f);
    if (a < 0) a += 360;
    // fmod of a value just below zero can round the sum up to 360.
    return a >= 360 ? 0 : a;
}

} // namespace Morva::Engine
