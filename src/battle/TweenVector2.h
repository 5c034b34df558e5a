#pragma once
#include "battle/TweenBase.h"
#include "host/adapter/BrisalMath.h"

namespace Morva::Engine {

class TweenVector2 : public TweenBase<BrisalMath::Vector2> {
public:
    // Each component moves on its own straight line.
    BrisalMath::Vector2 GetTweenValue(float parcent) override;
};

} // namespace Morva::Engine
