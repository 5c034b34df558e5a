/*
 * Interpolates x and y separately, with the same progress for both.
 */
#include "battle/TweenVector2.h"

namespace Morva::Engine {

BrisalMath::Vector2 TweenVector2::GetTweenValue(float parcent) {
    return {from.x + (to.x - from.x) * parcent, from.y + (to.y - from.y) * parcent};
}

} // namespace Morva::Engine
