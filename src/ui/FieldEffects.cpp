#include "ui/FieldEffects.h"

#include "data/Catalog.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"
#include "ui/WindowOwner.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace Morva::Engine::FieldEffects {

namespace {

using Ailment = Hero::StatusAilments;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::TargetType;

std::int32_t saturate(std::int64_t v) {
    return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max()));
}

// value × percent / 100, truncated toward zero; in 64 bits, so that no maximum overflows.
std::int64_t percentOf(std::int32_t value, std::int32_t percent) {
    return std::int64_t(value) * percent / 100;
}

bool has(const Hero& hero, Ailment a) {
    return (hero.statusAilments & a) != Ailment::NONE;
}

// The recovery part shared by consumable items and friendly skill effects.
struct Recovery {
    bool revives = false;
    std::int32_t hitpoint = 0;
    std::int32_t hitpointPercent = 0;
    std::int32_t magicpoint = 0;
    std::int32_t magicpointPercent = 0;
    // The user's power and magic share of the heal (0 without a user).
    std::int64_t userBonus = 0;
    bool curesPoison = false;
};

// What a recovery would do to one hero, decided before anything changes.
struct Plan {
    // A revival on a hero who is not knocked out: nothing at all happens.
    bool refused = false;
    bool revive = false;
    std::int64_t heal = 0;
    bool healsHitpoint = false;
    std::int64_t magic = 0;
    bool healsMagicpoint = false;
    bool curesPoison = false;

    bool changes() const { return revive || healsHitpoint || healsMagicpoint || curesPoison; }
};

Plan planFor(const Recovery& r, const Hero& hero) {
    Plan plan;
    if (r.revives) {
        if (!has(hero, Ailment::DOWN)) {
            plan.refused = true;
            return plan;
        }
        plan.revive = true;
    }
    // A knocked-out hero takes no hit or magic points unless revived by this very use.
    if (plan.revive || !has(hero, Ailment::DOWN)) {
        std::int32_t hitpoint = plan.revive ? 1 : hero.hitpoint;
        plan.heal = std::int64_t(r.hitpoint) + percentOf(hero.maxHitpoint, r.hitpointPercent) + r.userBonus;
        // The revival's one hit point is part of the heal.
        if (plan.revive && plan.heal > 0) --plan.heal;
        plan.healsHitpoint = plan.heal > 0 && hitpoint < hero.maxHitpoint;
        plan.magic = std::int64_t(r.magicpoint) + percentOf(hero.maxMagicpoint, r.magicpointPercent);
        plan.healsMagicpoint = plan.magic > 0 && hero.magicpoint < hero.maxMagicpoint;
    }
    plan.curesPoison = r.curesPoison && has(hero, Ailment::POISON);
    return plan;
}

// Applies the plan; the caller brings the values into their ranges afterwards.
void apply(const Plan& plan, Hero& hero) {
    if (plan.revive) {
        hero.statusAilments = hero.statusAilments & ~Ailment::DOWN;
        hero.hitpoint = 1;
    }
    if (plan.healsHitpoint) hero.hitpoint = saturate(hero.hitpoint + plan.heal);
    if (plan.healsMagicpoint) hero.magicpoint = saturate(hero.magicpoint + plan.magic);
    if (plan.curesPoison) hero.statusAilments = hero.statusAilments & ~Ailment::POISON;
}

// The hit and magic point parts, which items and skill effects name alike.
template <class Effect>
Recovery recoveryOf(const Effect& e, bool revives, bool curesPoison, std::int64_t userBonus = 0) {
    return {revives,   e.hitpoint, e.hitpointPercent, e.magicpoint, e.magicpointPercent,
            userBonus, curesPoison};
}

Recovery recoveryOf(const Skill::SkillEffect& f, const Hero* user) {
    const std::int64_t bonus = user ? percentOf(user->magic, f.hitpoint_magicParcent) +
                                          percentOf(user->power, f.hitpoint_powerParcent)
                                    : 0;
    return recoveryOf(f, f.down, f.poison, bonus);
}

// Raises one value for good when the item's amount is above 0.
bool raise(std::int32_t& value, std::int32_t amount) {
    if (amount <= 0) return false;
    value = saturate(std::int64_t(value) + amount);
    return true;
}

// How a use ends: refused without a sound, refused with the cancel sound, or used.
enum class Outcome { Silent, Refused, Used };

Outcome useExpendable(const Scope& scope, const Item::Expendable& e, Hero& hero) {
    Plan plan = planFor(recoveryOf(e, e.recoveryDown, e.recoveryPoison), hero);
    if (plan.refused) return Outcome::Silent;
    bool changed = plan.changes();
    apply(plan, hero);
    // The raises apply to knocked-out heroes too.
    changed |= raise(hero.power, e.power);
    changed |= raise(hero.vitality, e.vitality);
    changed |= raise(hero.magic, e.magic);
    changed |= raise(hero.speed, e.speed);
    changed |= raise(hero.maxHitpoint, e.maxHitpoint);
    changed |= raise(hero.maxMagicpoint, e.maxMagitpoint);
    hero.consistency();
    if (scope.catalog) hero.refreshEquipmentEffect(true, *scope.catalog);
    return changed ? Outcome::Used : Outcome::Refused;
}

bool useCarriedSkill(const Scope& scope, const Item& item, Hero& hero) {
    const Skill* skill = scope.catalog && item.expendableWithSkill
                             ? scope.catalog->getItemFromGuid<Skill>(item.expendableWithSkill->skill)
                             : nullptr;
    if (!skill) return false;
    if (skill->option.target != TargetType::ALL && skill->option.target != TargetType::PARTY_ALL)
        return SkillEffect(nullptr, hero, *skill);
    // A whole-party skill reaches every member, whoever was chosen.
    bool any = false;
    for (auto& member : scope.party->members)
        if (member) any |= SkillEffect(nullptr, *member, *skill);
    return any;
}

Hero* memberAt(const Party* party, int index) {
    if (!party || index < 0 || size_t(index) >= party->members.size()) return nullptr;
    return party->members[size_t(index)].get();
}

void play(const Scope& scope, int id) {
    if (scope.owner) scope.owner->playWindowSe(id);
}

int cancelSe(const Scope& scope) {
    return scope.owner ? scope.owner->windowSe().cancel : -1;
}

// Counts one copy of the entry's item off the party's stack, which leaves the inventory at 0.
void consumeOne(Party& party, Party::ItemStack& entry) {
    auto stack = std::find_if(party.items.begin(), party.items.end(),
                              [&](const Party::ItemStack& s) { return s.item == entry.item; });
    if (stack == party.items.end()) {
        --entry.num;
        return;
    }
    bool same = &*stack == &entry;
    int left = stack->num - 1;
    stack->num = left;
    if (!same) entry.num = std::max(left, 0);
    if (left <= 0) party.items.erase(stack);
}

bool selectable(const PartyTargets& targets, size_t index) {
    return index < targets.selectableStates.size() && targets.selectableStates[index];
}

} // namespace

bool canUseSkillEffect(const Hero* user, const Hero& hero, const Skill& skill) {
    if (!skill.friendEffect) return false;
    Plan plan = planFor(recoveryOf(*skill.friendEffect, user), hero);
    return !plan.refused && plan.changes();
}

bool SkillEffect(const Hero* user, Hero& hero, const Skill& skill) {
    if (!skill.friendEffect) return false;
    Plan plan = planFor(recoveryOf(*skill.friendEffect, user), hero);
    if (plan.refused) return false;
    apply(plan, hero);
    hero.consistency();
    return plan.changes();
}

bool UseItem(const Scope& scope, int target, Party::ItemStack& itemStack) {
    // The entry used up its last copy while the target screen stayed open.
    if (itemStack.num == 0) return false;
    Hero* hero = memberAt(scope.party, target);
    const Item* item = itemStack.item;
    Outcome outcome = Outcome::Refused;
    if (hero && item) {
        if (item->type == ItemType::EXPENDABLE && item->expendable)
            outcome = useExpendable(scope, *item->expendable, *hero);
        else if (item->type == ItemType::EXPENDABLE_WITH_SKILL)
            outcome = useCarriedSkill(scope, *item, *hero) ? Outcome::Used : Outcome::Refused;
    }
    if (outcome == Outcome::Silent) return false;
    if (outcome == Outcome::Refused) {
        play(scope, cancelSe(scope));
        return false;
    }
    if (scope.owner) play(scope, scope.owner->windowSe().item);
    consumeOne(*scope.party, itemStack);
    return true;
}

void UseSkill(const Scope& scope, Hero& user, int target, const Skill& skill, const PartyTargets& targets) {
    std::vector<Hero*> heroes;
    if (targets.allSelect) {
        if (scope.party)
            for (size_t i = 0; i < scope.party->members.size(); ++i)
                if (selectable(targets, i) && scope.party->members[i])
                    heroes.push_back(scope.party->members[i].get());
    } else if (Hero* hero = memberAt(scope.party, target)) {
        heroes.push_back(hero);
    }
    bool usable = std::any_of(heroes.begin(), heroes.end(),
                              [&](const Hero* h) { return canUseSkillEffect(&user, *h, skill); });
    if (!usable) {
        play(scope, cancelSe(scope));
        return;
    }
    // The costs come first, so a user who is also a target is healed from the reduced value.
    user.hitpoint = saturate(std::int64_t(user.hitpoint) - skill.option.consumptionHitpoint);
    user.magicpoint = saturate(std::int64_t(user.magicpoint) - skill.option.consumptionMagicpoint);
    if (scope.owner) play(scope, scope.owner->windowSe().skill);
    for (Hero* h : heroes)
        SkillEffect(&user, *h, skill);
}

} // namespace Morva::Engine::FieldEffects
