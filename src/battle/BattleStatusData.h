#pragma once
// The values one hero's status panel shows, and the parameters it marks as raised.
#include "data/gamedata/Hero.h"

#include <cstdint>
#include <string>

namespace Morva::Engine {

struct BattleStatusData {
    enum StatusIconType : std::int32_t {
        None = 0,
        PowerUp = 1,
        VitalityUp = 2,
        MagicUp = 4,
        SpeedUp = 8,
        PowerDown = 16,
        VitalityDown = 32,
        MagicDown = 64,
        SpeedDown = 128
    };
    std::string Name;
    int HitPoint = 0;
    int MagicPoint = 0;
    int MaxHitPoint = 0;
    int MaxMagicPoint = 0;
    Common::GameData::Hero::StatusAilments StatusAilments = Common::GameData::Hero::StatusAilments::NONE;
    std::int32_t ParameterStatus = None;
};

} // namespace Morva::Engine
