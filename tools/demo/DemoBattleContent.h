#pragma once
// The demo's battle content: its monsters (a plain one, a fast one that poisons and flees, a
// clever caster, a tricky healer, a boss and one that starts knocked out), the battle commands of
// every kind on the heroes (one hero has none), the attack, ailment and self-destruct skills, the
// battle window skins and panel pictures, and the glossary texts the battle shows.
#include "demo/DemoContent.h"
#include "demo/DemoPack.h"

namespace Morva::Demo {

// Ids of the battle content, apart from the rest of the demo's.
namespace BattleIds {
enum : int {
    CMD_CHARGE = 2000,
    CMD_RALLY, // a command with its own skill
    CMD_BACK,
    SKILL_FLAME_WAVE = 2010,
    SKILL_LULL,
    SKILL_RALLY,
    SKILL_MEND,
    SKILL_VENOM,
    SKILL_HEX_BOLT,
    SKILL_LAST_ROAR,
    MONSTER_MOSSBACK = 2030,
    MONSTER_NEEDLEWING,
    MONSTER_HEXCALLER,
    MONSTER_MENDER,
    MONSTER_OLD_TUSK,
    MONSTER_HUSK,
    MONSTER_IMAGE_FIRST = 2040, // one picture per monster, in the order above
    WINDOW_FIRST = 2060,        // the five battle window skins
};
} // namespace BattleIds

// Adds the battle content to the records buildRecords made (the heroes and the settings must be
// there). False when a picture cannot be written.
bool buildBattleContent(DemoPack& pack, DemoDatabase& db);

} // namespace Morva::Demo
