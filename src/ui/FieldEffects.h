#pragma once
// What items and skills do when the pause menu uses them outside battle: on the field only hit
// points, magic points, revival, poison and, for items, the lasting raises of six values take
// effect. Each operation decides whether the use would change anything, applies it to the
// heroes' saved state, pays the costs, uses up the item and plays the menu's feedback sound (the
// item or skill sound on a use, the cancel sound on a refusal). Values are brought back into
// their ranges by Hero::consistency afterwards; sums that could pass 32 bits (a large maximum
// times a percentage) are taken in 64 bits and saturated first. Main thread only.
//
// These are the menu's rules, apart from the battle's item use and the skill record's effect
// block, whose names they share.
#include "data/gamedata/Party.h"

#include <span>

namespace Morva::Common {
class Catalog;
namespace Rom {
class Skill;
}
} // namespace Morva::Common

namespace Morva::Engine {

class WindowOwner;

namespace FieldEffects {

using Common::GameData::Hero;
using Common::GameData::Party;
using Common::Rom::Skill;

// What the effects reach of the game: the party (its members and inventory), the catalog (the
// skill an item carries, the equipment bonuses) and the owner whose sounds give the feedback.
// None is owned; without an owner nothing is heard.
struct Scope {
    Party* party = nullptr;
    Common::Catalog* catalog = nullptr;
    const WindowOwner* owner = nullptr;
};

// The party panel's choice of targets: every selectable member (allSelect) or the one chosen.
// selectableStates has one entry per party member; a member past its end is not selectable.
struct PartyTargets {
    bool allSelect = false;
    std::span<const bool> selectableStates;
};

// Uses one copy of the entry on the member at index target (the entry the info window shows:
// the party's own stack or a copy of it). False when nothing changed: silently when the entry's
// count is already 0 or a revival item meets a hero who is not knocked out, else with the cancel
// sound; the item is kept. True on a use: the item sound, the party's stack of that item and the
// entry count one down, and the party's stack leaves the inventory at 0 (a copy then reads 0, so
// a further call with it does nothing). A target outside the party is refused with the cancel
// sound. Takes no ownership.
bool UseItem(const Scope& scope, int target, Party::ItemStack& itemStack);

// The user casts the skill on the member at index target, or with targets.allSelect on every
// selectable member. Refused with the cancel sound, nothing paid, when the skill would change
// none of them (or the target is outside the party); otherwise the user pays the HP and MP costs
// first, the skill sound plays, then each target receives the effect.
void UseSkill(const Scope& scope, Hero& user, int target, const Skill& skill, const PartyTargets& targets);

// Whether the skill's friendly effect would change the hero; the same rules as SkillEffect
// without changing anything. user may be null (no power and magic bonus).
bool canUseSkillEffect(const Hero* user, const Hero& hero, const Skill& skill);

// Applies the skill's friendly effect to the hero: revival, healing of HP (with the user's power
// and magic bonus when a user is given) and MP, the poison cure; then consistency. True when
// the hero changed; false, and nothing changed, without a friendly effect. user may be null (a
// skill carried by an item).
bool SkillEffect(const Hero* user, Hero& hero, const Skill& skill);

} // namespace FieldEffects
} // namespace Morva::Engine
