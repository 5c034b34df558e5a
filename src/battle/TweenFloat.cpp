/*
 * Finds the value on the straight line between the current pass's ends.
 */
#include "battle/TweenFloat.h"

namespace Morva::Engine {

float TweenFloat::GetTweenValue(float parcent) {
    return from + (to - from) * parcent;
}

} // namespace Morva::Engine
