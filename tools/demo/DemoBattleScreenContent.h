#pragma once
// What the demo's 2D battle screen shows beyond the battle's windows: the digit sheet of the
// damage numbers, the balloon tail of the command menu, the buff, debuff and ailment icons (one
// looping effect each, named as the screen looks them up), and the lakeside's battle background.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the battle screen's content, apart from the rest of the demo's.
namespace BattleScreenIds {
enum : int {
    ICON_SHEET = 3300, // the icons' effect sheet
    ICON_FIRST,        // the icon effects, in the screen's order (the ailment "Poison" is the field's)
    BACKGROUND_LAKESIDE = 3340,
};
} // namespace BattleScreenIds

// Adds the pictures and records, and gives the start map's battles the lakeside background (the
// maps must be built). False when a picture cannot be written.
bool buildBattleScreenContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
