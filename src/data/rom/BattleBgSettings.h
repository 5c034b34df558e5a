#pragma once
// The battle background chosen for a battle test: the background record (a map for the 3D
// stage or a 2D image record) and the centre of the battle field on it.
#include "data/RomItem.h"

#include <cstdint>

namespace Morva::Common::Rom {

class BattleBgSettings {
public:
    // Not owned: the catalog's record; none for no background.
    RomItem* bgRom = nullptr;
    std::int32_t centerX = 0;
    std::int32_t centerY = 0;
};

} // namespace Morva::Common::Rom
