#pragma once
// The demo's encounters and game over: the game-over picture, the victory and game-over music,
// the start map's random encounters with its two monsters, and a ledge on the terrace where the
// boss (Old Tusk) waits alone and is strong enough to win.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

namespace EncounterIds {
enum : int {
    BGM_VICTORY = 3500,
    BGM_GAMEOVER,
};
} // namespace EncounterIds

// The start map's encounters: a meeting every 60 to 99 steps on the whole map, and the boss on
// the terrace's west end (cells x 1..6, z 1..5), met on the second step there.
constexpr int kEncounterMinSteps = 60;
constexpr int kEncounterMaxSteps = 100;
constexpr int kBossAreaX = 1, kBossAreaZ = 1, kBossAreaWidth = 6, kBossAreaDepth = 5;

// Adds it to the records and maps the other builders made (the settings, the start map and the
// boss's record must be there). False when a file cannot be written.
bool addEncounterContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
