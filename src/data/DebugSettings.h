#pragma once
// Debug switches held by the game main object. Nothing in the game turns them on, so the
// field and the battle always read them as false.

namespace Morva::Common {

class DebugSettings {
public:
    bool ignoreBattleEncount = false; // no random encounters
    bool ignoreEvent = false;         // touch and talk events do not start
    bool ignoreTerrainHeight = false; // walking ignores height differences
    bool battleHpAndMpMax = false;    // the party starts battles with full HP and MP
    bool battleStatusMax = false;     // the party fights with maximum status values
};

} // namespace Morva::Common
