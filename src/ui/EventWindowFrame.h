#pragma once
// What the field's small windows (message, choices, money, toast) share: they are no framework
// windows, but each grows open and shrinks closed over 12 frames with quadratic easing, its frame
// skin drawn centred on its position.
#include "host/adapter/BrisalMath.h"

namespace Morva::Engine::EventWindowFrame {

constexpr float ANIM_FRAME = 12;

// The size `frame` frames into an opening: max x (1 - (1 - t)^2), truncated.
inline BrisalMath::Vector2 opening(BrisalMath::Vector2 max, float frame) {
    const float t = frame / ANIM_FRAME, k = 1 - (1 - t) * (1 - t);
    return {float(int(max.x * k)), float(int(max.y * k))};
}
// The size `frame` frames into a closing: max x (1 - t^2), truncated.
inline BrisalMath::Vector2 closing(BrisalMath::Vector2 max, float frame) {
    const float t = frame / ANIM_FRAME, k = 1 - t * t;
    return {float(int(max.x * k)), float(int(max.y * k))};
}
inline BrisalMath::Vector2 truncated(BrisalMath::Vector2 v) {
    return {float(int(v.x)), float(int(v.y))};
}

} // namespace Morva::Engine::EventWindowFrame
