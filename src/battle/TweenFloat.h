/*
 * Makes the frame-based tween usable for float by supplying its interpolation step.
 */
#pragma once
#include "battle/TweenBase.h"

namespace Morva::Engine {

class TweenFloat : public TweenBase<float> {
public:
    float GetTweenValue(float parcent) override;
};

} // namespace Morva::Engine
