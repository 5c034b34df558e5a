#pragma once
// The demo's content for the building tool's battle test: a monster that shows both ends of a
// run of test battles with the demo's first hero. A Glass Ogre breaks at the first blow but hits
// hard and slowly: a hero who attacks beats two of them, taking one hit; a hero who only focuses
// falls to their two blows in the first turn.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the battle test's records, apart from the rest of the demo's (3700 .. 3799).
namespace BattleTestIds {
enum : int {
    MONSTER_GLASS_OGRE = 3700,
    MONSTER_GLASS_OGRE_IMAGE,
};
} // namespace BattleTestIds

// Adds the monster and its picture. False when the picture cannot be written.
bool addBattleTestContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
