#include "battle/TweenColor.h"

#include <cstdint>

namespace Morva::Engine {

namespace {

std::uint8_t lerpChannel(std::uint8_t from, std::uint8_t to, float parcent) {
    const float f = from / 255.0f;
    const float t = to / 255.0f;
    const float scaled = (f + (t - f) * parcent) * 255.0f;
    // A progress outside 0..1 (or NaN) passed in by a caller must not wrap the byte.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return static_cast<std::uint8_t>(scaled);
}

} // namespace

BrisalGfx::ColorValue TweenColor::GetTweenValue(float parcent) {
    return {lerpChannel(from.r, to.r, parcent), lerpChannel(from.g, to.g, parcent),
            lerpChannel(from.b, to.b, parcent), lerpChannel(from.a, to.a, parcent)};
}

} // namespace Morva::Engine
