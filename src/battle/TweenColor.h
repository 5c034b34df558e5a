#pragma once
#include "battle/TweenBase.h"
#include "host/adapter/ColorValue.h"

namespace Morva::Engine {

class TweenColor : public TweenBase<BrisalGfx::ColorValue> {
public:
    // Each channel moves in 0..1 and is packed back as channel × 255 truncated towards zero, so
    // half-way from 0 to 255 is 127.
    BrisalGfx::ColorValue GetTweenValue(float parcent) override;
};

} // namespace Morva::Engine
