/*
 * Ages a fighter's bonuses in one pass, then drops the spent ones in a second, which sees the
 * raised count.
 */
#include "battle/EnhanceEffect.h"

#include "battle/BattleCharacterBase.h"

#include <algorithm>

namespace Morva::Engine {

void UpdateEnhanceEffect(std::vector<EnhanceEffect>& effects) {
    for (EnhanceEffect& e : effects) {
        e.turnCount += 1;
        e.enhanceEffect = truncToInt(e.diff * static_cast<float>(e.enhanceEffect));
    }
    // A TurnEffect of 3 turns leaves on its third tick, whatever its amount.
    std::erase_if(effects, [](const EnhanceEffect& e) {
        return (e.type == EnhanceEffect::EnhanceEffectType::TurnEffect && e.turnCount >= e.durationTurn) ||
               (e.type == EnhanceEffect::EnhanceEffectType::DurationEffect && e.enhanceEffect <= 0);
    });
}

} // namespace Morva::Engine
