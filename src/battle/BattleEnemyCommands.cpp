// How monsters choose their actions and targets, the targets of commands chosen without a
// target step, and the replacement of targets that are gone when a fighter acts.
#include "battle/BattleSequenceManager.h"

#include "data/Catalog.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Item.h"
#include "data/rom/Monster.h"
#include "data/rom/Skill.h"

#include <algorithm>

namespace Morva::Engine {

using Common::Rom::BattleCommand;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Monster;
using Common::Rom::Skill;
using Common::Rom::TargetType;
using Fighters = BattleSequenceManager::Fighters;

namespace {

// Reads the status flag, not the hit points. Some picks below test HitPoint and others this flag;
// CheckBattleCharacterDown keeps the two in step, so it has to run after damage and before targets
// are looked at again.
bool isDown(const BattleCharacterBase* c) {
    return c->hasStatus(StatusAilments::DOWN);
}

// Keeps the order of the list and returns the same pointers, so the result owns nothing.
template <class Pred> Fighters filter(const Fighters& list, Pred pred) {
    Fighters out;
    for (BattleCharacterBase* c : list)
        if (pred(c)) out.push_back(c);
    return out;
}

// For these types the target list holds just the one picked opponent; the user or the party half
// of a mixed type is not put into it by GetTargetCharacters.
bool namesOneOpponent(TargetType t) {
    return t == TargetType::ENEMY_ONE || t == TargetType::SELF_ENEMY_ONE ||
           t == TargetType::PARTY_ALL_ENEMY_ONE || t == TargetType::OTHERS_ENEMY_ONE;
}
bool namesOneFriend(TargetType t) {
    return t == TargetType::PARTY_ONE || t == TargetType::PARTY_ONE_ENEMY_ALL;
}
// A skill without a friendEffect counts as one that does not revive, so callers need no null check
// of their own.
bool revives(const Skill& s) {
    return s.friendEffect && s.friendEffect->down;
}

// Tells items that act through a skill from plain ones, since the two find their targets by
// different rules in GetTargetCharacters.
bool isItemWithSkill(const BattleCharacterBase& f) {
    return f.selectedBattleCommandType == BattleCommandType::Item && f.selectedItem.item &&
           f.selectedItem.item->type == ItemType::EXPENDABLE_WITH_SKILL;
}

} // namespace

void BattleSequenceManager::selectEnemyCommands() {
    // The loop walks a copy of the pointer list, so it stays valid even if enemyMonsterData
    // changes during a choice; the monsters themselves are not copied.
    for (BattleEnemyData* m : std::vector<BattleEnemyData*>(enemyMonsterData))
        selectEnemyCommand(*m);
}

void BattleSequenceManager::selectEnemyCommand(BattleEnemyData& monster) {
    // A fallen monster leaves before its enhancements and turn counter are touched, so if it is
    // revived it goes on from the turn where it stopped.
    if (monster.HitPoint < 1) {
        monster.selectedBattleCommandType = BattleCommandType::Nothing_Down;
        return;
    }
    // The effects advance once per choice, as the turn counter does at the end. A second call for
    // the same turn would move both on twice.
    UpdateEnhanceEffect(monster.attackEnhanceEffects);
    UpdateEnhanceEffect(monster.guardEnhanceEffects);

    // A monster without a maximum counts as unhurt rather than dividing by zero.
    const int maxHp = monster.MaxHitPoint();
    // The rate is cut to a whole percent before the range test: 50 of 120 hit points is 41.67 and
    // counts as 41, so a pattern for 42 to 100 does not match.
    const int hpRate =
        maxHp > 0 ? truncToInt(static_cast<float>(monster.HitPoint) / static_cast<float>(maxHp) * 100.0f)
                  : 100;
    // Gives the reference below something lasting to bind to when the monster has no record; such
    // a monster ends up with the command Nothing.
    static const std::vector<Monster::ActionPattern> noPatterns;
    const std::vector<Monster::ActionPattern>& patterns =
        monster.monster ? monster.monster->actionList : noPatterns;
    const Monster::AIPattern ai = monster.monster ? monster.monster->aiPattern : Monster::AIPattern::NORMAL;

    auto skillOf = [&](const Monster::ActionPattern& p) -> Skill* {
        return catalog ? catalog->getItemFromGuid<Skill>(p.refByAction) : nullptr;
    };
    // Both ends belong to the range, so at 50 percent a pattern for 0 to 50 and one for 50 to 100
    // are both candidates.
    auto inRange = [&](const Monster::ActionPattern& p) {
        return p.minHPPercent <= hpRate && hpRate <= p.maxHPPercent;
    };
    std::vector<const Monster::ActionPattern*> candidates;
    // Patterns written for exactly this turn come first. The candidates are pointers into the
    // record's list, which must not change until the choice is made.
    for (const auto& p : patterns)
        if (p.turn == monster.ExecuteCommandTurnCount && inRange(p)) candidates.push_back(&p);
    // These two kinds drop skills they cannot pay for. A hit point cost equal to what is left is
    // refused because paying it would leave zero, while a magic cost equal to what is left is
    // allowed. A skill missing from the catalog stays in the list and leads to Nothing if drawn.
    if (ai == Monster::AIPattern::CLEVER || ai == Monster::AIPattern::TRICKY)
        std::erase_if(candidates, [&](const Monster::ActionPattern* p) {
            if (p->action != Monster::ActionType::SKILL) return false;
            const Skill* s = skillOf(*p);
            return s && (s->option.consumptionHitpoint >= monster.HitPoint ||
                         s->option.consumptionMagicpoint > monster.MagicPoint);
        });
    // Turn 0 marks patterns for any turn, used when none is left for the current one. This comes
    // after the cost check, so a turn whose skills were all too dear also falls back to them.
    if (candidates.empty())
        for (const auto& p : patterns)
            if (p.turn == 0 && inRange(p)) candidates.push_back(&p);

    Fighters targets;
    auto livingHeroes = [&] {
        return filter(monster.enemyPartyMember, [](BattleCharacterBase* c) { return c->HitPoint > 0; });
    };
    // Stays in force when there is no candidate, when the drawn skill is not in the catalog, or
    // when the action has no case below.
    monster.selectedBattleCommandType = BattleCommandType::Nothing;
    if (!candidates.empty()) {
        // Every candidate has the same weight. The clamp keeps the index inside the list whatever
        // number source is plugged in; the list is known not to be empty here.
        const Monster::ActionPattern& p = *candidates[static_cast<std::size_t>(
            std::clamp(battleRandom->Next(static_cast<int>(candidates.size())), 0,
                       static_cast<int>(candidates.size()) - 1))];
        switch (p.action) {
        case Monster::ActionType::ATTACK:
        case Monster::ActionType::CRITICAL:
            monster.selectedBattleCommandType = p.action == Monster::ActionType::ATTACK
                                                    ? BattleCommandType::Attack
                                                    : BattleCommandType::Critical;
            targets = livingHeroes();
            break;
        case Monster::ActionType::SKILL: {
            Skill* s = skillOf(p);
            if (!s) break;
            monster.selectedSkill = s;
            monster.selectedBattleCommandType = BattleCommandType::Skill;
            const TargetType t = s->option.target;
            // Candidates are gathered for skills that need one picked target. For the other target
            // types the list stays empty and GetTargetCharacters works out the group itself.
            // Friends are not filtered by hit points, so a fallen one can be picked.
            if (namesOneOpponent(t))
                targets = livingHeroes();
            else if (namesOneFriend(t))
                targets = monster.friendPartyMember;
            break;
        }
        case Monster::ActionType::GUARD:
        case Monster::ActionType::CHARGE:
            // The monster owns this command, and selectedBattleCommand is a plain pointer to it.
            // Assigning a new one destroys the last turn's command, so the pointer has to be set
            // again straight after.
            monster.ownBattleCommand = std::make_unique<BattleCommand>();
            monster.ownBattleCommand->power = p.option;
            monster.selectedBattleCommand = monster.ownBattleCommand.get();
            monster.selectedBattleCommandType =
                p.action == Monster::ActionType::GUARD ? BattleCommandType::Guard : BattleCommandType::Charge;
            break;
        case Monster::ActionType::ESCAPE:
            monster.selectedBattleCommandType = BattleCommandType::MonsterEscape;
            break;
        default:
            break;
        }
    }

    monster.commandTargetList = targets;
    // The selector is shared by all fighters, so the previous one's entries must go first;
    // otherwise GetTargetCharacters could read a target chosen for someone else.
    commandTargetSelector->Clear();
    for (BattleCharacterBase* c : targets)
        commandTargetSelector->AddBattleCharacter(c);
    if (!targets.empty()) {
        BattleCharacterBase* chosen = nullptr;
        // Draws 0 to 74 go for the candidate with the fewest hit points, the first in list order
        // on a tie. A higher draw, or another AI kind, picks at random.
        if (ai == Monster::AIPattern::TRICKY && battleRandom->Next(100) <= 74)
            chosen = *std::min_element(
                targets.begin(), targets.end(),
                [](BattleCharacterBase* a, BattleCharacterBase* b) { return a->HitPoint < b->HitPoint; });
        else
            chosen = drawOne(targets);
        commandTargetSelector->SetSelect(chosen);
    }
    // Must follow SetSelect and the choice of command and skill, because GetTargetCharacters reads
    // all of them.
    monster.targetCharacter = GetTargetCharacters(monster);

    int maxTurn = 0;
    for (const auto& p : patterns)
        maxTurn = std::max(maxTurn, p.turn);
    // The counter moves on after the choice and wraps to 1, never to 0, which is kept for the
    // fallback patterns. With turns 1 to 3 listed it runs 1, 2, 3, 1; with nothing but turn 0
    // patterns it stays at 1.
    monster.ExecuteCommandTurnCount += 1;
    if (patterns.empty() || monster.ExecuteCommandTurnCount > maxTurn) monster.ExecuteCommandTurnCount = 1;
}

// Turns the chosen command into a target list. Single targets come from the shared selector, so
// the call has to be made while the selector still holds this fighter's choice; groups are built
// from the fighter's own friend and enemy lists. An empty list means the command has no one to act
// on.
Fighters BattleSequenceManager::GetTargetCharacters(BattleCharacterBase& fighter) {
    auto current = [&]() -> Fighters {
        BattleCharacterBase* c = commandTargetSelector->CurrentSelectCharacter();
        return c ? Fighters{c} : Fighters{};
    };
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::Attack:
    case BattleCommandType::Critical: {
        // A pick with no one left to pick chooses no one.
        if (fighter.isStatusExactly(StatusAilments::FASCINATION)) {
            // The status overrules whatever was selected: fascination strikes at random among the
            // opponents, confusion below among the fighter's own side.
            BattleCharacterBase* c =
                drawOne(filter(fighter.enemyPartyMember, [](auto* c) { return !isDown(c); }));
            return c ? Fighters{c} : Fighters{};
        }
        if (fighter.isStatusExactly(StatusAilments::CONFUSION)) {
            BattleCharacterBase* c =
                drawOne(filter(fighter.friendPartyMember, [](auto* c) { return !isDown(c); }));
            return c ? Fighters{c} : Fighters{};
        }
        return current();
    }
    case BattleCommandType::Charge:
    case BattleCommandType::Guard:
        return {&fighter};
    case BattleCommandType::SameSkillEffect:
    case BattleCommandType::Skill:
    case BattleCommandType::Item: {
        // Plain items stop here, before a skill is looked up. An expendable one goes to the
        // selected fighter and the rest get no target.
        if (fighter.selectedBattleCommandType == BattleCommandType::Item && !isItemWithSkill(fighter))
            return fighter.selectedItem.item && fighter.selectedItem.item->type == ItemType::EXPENDABLE
                       ? current()
                       : Fighters{};
        const Skill* s = commandSkill(fighter);
        if (!s) return {};
        const TargetType t = s->option.target;
        const bool rev = revives(*s);
        if (t == TargetType::OTHERS_ENEMY_ONE && isItemWithSkill(fighter)) return {};
        if (namesOneOpponent(t) || namesOneFriend(t)) return current();
        switch (t) {
        case TargetType::PARTY_ALL:
            // A reviving skill takes the whole party, the standing members included; other skills
            // leave out those at zero hit points.
            return filter(fighter.friendPartyMember, [&](auto* c) { return rev || c->HitPoint > 0; });
        case TargetType::ENEMY_ALL:
            return filter(fighter.enemyPartyMember, [](auto* c) { return c->HitPoint > 0; });
        case TargetType::SELF:
            return {&fighter};
        case TargetType::OTHERS:
            return filter(fighter.friendPartyMember,
                          [&](auto* c) { return c != &fighter && (rev || c->HitPoint > 0); });
        default:
            return {};
        }
    }
    default:
        return {};
    }
}

// Compares the targets stored at command time with the state at the moment of acting. An empty
// target list gives false, so a command that began without targets is not given any later.
bool BattleSequenceManager::IsReTarget(BattleCharacterBase& fighter) {
    auto gone = [&](const BattleCharacterBase* c) { return !isInBattle(c); };
    auto skillNeeds = [&](const Skill& s, bool forItem) {
        const TargetType t = s.option.target;
        if (forItem && t == TargetType::OTHERS_ENEMY_ONE) return false;
        for (BattleCharacterBase* c : fighter.targetCharacter) {
            if (namesOneOpponent(t) && s.enemyEffect && (gone(c) || isDown(c))) return true;
            // A friend is wrong when its state does not fit the effect: a healing skill (down
            // false) needs a new target if the friend has fallen, and a reviving one (down true)
            // if the friend already stands again.
            if (namesOneFriend(t) && s.friendEffect && (gone(c) || isDown(c) != s.friendEffect->down))
                return true;
        }
        return false;
    };
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::Attack:
    case BattleCommandType::Critical:
        return std::any_of(fighter.targetCharacter.begin(), fighter.targetCharacter.end(),
                           [&](BattleCharacterBase* c) { return gone(c) || isDown(c); });
    case BattleCommandType::SameSkillEffect:
    case BattleCommandType::Skill: {
        const Skill* s = commandSkill(fighter);
        return s && skillNeeds(*s, false);
    }
    case BattleCommandType::Item: {
        const Item* item = fighter.selectedItem.item;
        if (!item) return false;
        if (item->type == ItemType::EXPENDABLE && item->expendable) {
            const bool down = item->expendable->recoveryDown;
            return std::any_of(fighter.targetCharacter.begin(), fighter.targetCharacter.end(),
                               [&](BattleCharacterBase* c) { return gone(c) || isDown(c) != down; });
        }
        const Skill* s = commandSkill(fighter);
        return s && skillNeeds(*s, true);
    }
    default:
        return false;
    }
}

// Draws one replacement at random from those who still fit. The flag tells whether the friend
// sought should be fallen or standing; the item cases work that out from the item or its skill
// instead. With no one fitting, the list comes back empty.
Fighters BattleSequenceManager::ReTarget(BattleCharacterBase& fighter, bool isFriendRecoveryDownStatus) {
    auto one = [&](const Fighters& candidates) -> Fighters {
        BattleCharacterBase* c = drawOne(candidates);
        return c ? Fighters{c} : Fighters{};
    };
    auto othersNotDown = [&] { return filter(fighter.enemyPartyMember, [](auto* c) { return !isDown(c); }); };
    auto ownMatching = [&] {
        return filter(fighter.friendPartyMember,
                      [&](auto* c) { return isDown(c) == isFriendRecoveryDownStatus; });
    };
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::Attack:
    case BattleCommandType::Critical:
        return one(fighter.hasStatus(StatusAilments::CONFUSION) ? ownMatching() : othersNotDown());
    case BattleCommandType::Charge:
    case BattleCommandType::Guard:
        return {&fighter};
    case BattleCommandType::SameSkillEffect:
    case BattleCommandType::Skill: {
        const Skill* s = commandSkill(fighter);
        if (!s) return {};
        if (namesOneOpponent(s->option.target)) return one(othersNotDown());
        if (namesOneFriend(s->option.target)) return one(ownMatching());
        return {};
    }
    case BattleCommandType::Item: {
        const Item* item = fighter.selectedItem.item;
        if (!item) return {};
        if (item->type == ItemType::EXPENDABLE) {
            const bool down = item->expendable && item->expendable->recoveryDown;
            return one(filter(fighter.friendPartyMember,
                              [&](auto* c) { return down ? c->HitPoint == 0 : c->HitPoint > 0; }));
        }
        const Skill* s = commandSkill(fighter);
        if (!s || s->option.target == TargetType::OTHERS_ENEMY_ONE) return {};
        if (namesOneOpponent(s->option.target))
            return one(filter(fighter.enemyPartyMember, [](auto* c) { return c->HitPoint > 0; }));
        if (namesOneFriend(s->option.target)) {
            const bool rev = revives(*s);
            return one(filter(fighter.friendPartyMember,
                              [&](auto* c) { return rev ? c->HitPoint == 0 : c->HitPoint > 0; }));
        }
        return {};
    }
    default:
        return {};
    }
}

// Works out the flag for ReTarget from the item's recoveryDown or the skill's down effect. For
// attacks it stays false, so a confused attacker is given a friend who still stands.
void BattleSequenceManager::CheckAndDoReTarget(BattleCharacterBase& fighter) {
    if (!IsReTarget(fighter)) return;
    bool flag = false;
    const Item* item = fighter.selectedItem.item;
    if (fighter.selectedBattleCommandType == BattleCommandType::Item && item &&
        item->type == ItemType::EXPENDABLE)
        flag = item->expendable && item->expendable->recoveryDown;
    else if (fighter.selectedBattleCommandType != BattleCommandType::Attack &&
             fighter.selectedBattleCommandType != BattleCommandType::Critical)
        if (const Skill* s = commandSkill(fighter)) flag = revives(*s);
    fighter.targetCharacter = ReTarget(fighter, flag);
}

} // namespace Morva::Engine
