#pragma once
// One timed bonus of a fighter (a charge on its attack, a guard against damage), in percent, and
// the per-turn tick that ages a list of them.
#include "battle/BattleCommandType.h"

#include <vector>

namespace Morva::Engine {

class EnhanceEffect {
public:
    enum class EnhanceEffectType : std::int32_t {
        TurnEffect = 0,     // ends after durationTurn ticks
        DurationEffect = 1, // ends when its amount has decayed to 0 or below
        CommandEffect = 2   // tied to a command kind; the tick never removes it
    };

    EnhanceEffect() = default;
    EnhanceEffect(int enhanceEffect, int durationTurn, float diff)
        : type(EnhanceEffectType::TurnEffect), enhanceEffect(enhanceEffect), durationTurn(durationTurn),
          diff(diff) {}
    EnhanceEffect(int enhanceEffect, float diff)
        : type(EnhanceEffectType::DurationEffect), enhanceEffect(enhanceEffect), diff(diff) {}
    EnhanceEffect(int enhanceEffect, BattleCommandType commandType)
        : type(EnhanceEffectType::CommandEffect), enhanceEffect(enhanceEffect), commandType(commandType) {}

    EnhanceEffectType type = EnhanceEffectType::TurnEffect;
    int enhanceEffect = 0; // the amount in percent
    int turnCount = 0;     // ticks so far
    int durationTurn = 0;
    float diff = 0; // factor applied to the amount at every tick
    BattleCommandType commandType = BattleCommandType::Nothing;
};

// The tick: every record ages by one turn and its amount is multiplied by its factor; turn
// bonuses past their duration and decaying bonuses at 0 or below leave the list.
void UpdateEnhanceEffect(std::vector<EnhanceEffect>& effects);

} // namespace Morva::Engine
