// The battle rules: turn order, ailment rolls and forced commands, weapons, charge and guard,
// skills, items, poison, escape and the execution of a command.
#include "battle/BattleSequenceManager.h"

#include "data/Catalog.h"
#include "data/Util.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Morva::Engine {

using Common::Util;
using Common::Rom::BattleCommand;
using Common::Rom::Item;
using Common::Rom::ItemType;
using Common::Rom::Skill;
using TextType = BattleDamageTextInfo::TextType;

namespace {

bool has(const BattleCharacterBase& c, StatusAilments f) {
    return c.hasStatus(f);
}
void clearFlags(BattleCharacterBase& c, std::initializer_list<StatusAilments> flags) {
    int s = static_cast<int>(c.Status);
    for (StatusAilments f : flags)
        s &= ~static_cast<int>(f);
    c.Status = static_cast<StatusAilments>(s);
}
void addFlag(BattleCharacterBase& c, StatusAilments f) {
    c.Status = c.Status | f;
}
// Keeps the order of first appearance, so a fighter reached both as friend and as enemy is listed
// once.
void appendUnique(std::vector<BattleCharacterBase*>& list, BattleCharacterBase* c) {
    if (std::find(list.begin(), list.end(), c) == list.end()) list.push_back(c);
}
// The lowest int has no positive counterpart, so it becomes the highest int instead of
// overflowing.
int absInt(int v) {
    return v == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : std::abs(v);
}
// truncate(percent / 100 × base) in float.
long long percentOf(int percent, int base) {
    // 25 percent of 130 is 32.5 and gives 32.
    return truncToInt(static_cast<float>(percent) / 100.0f * static_cast<float>(base));
}
// truncate(clamp(amount × (1 − resistance / 100) × rate)) in float.
int resisted(int amount, const BattleCharacterBase& target, int attribute) {
    // The clamp comes before the conversion so that the float is within int range. A resistance
    // above 100 makes the factor negative, which turns damage into healing.
    const float v =
        static_cast<float>(amount) * target.ResistanceAttackAttributeParcent(attribute) * target.DamageRate();
    return truncToInt(std::clamp(v, -99999.0f, 99999.0f));
}
// Callers do their sums in 64 bits and come here to saturate at the int limits instead of
// wrapping. It serves magic points too, and it knows nothing of a fighter's maximum; clampPoints
// applies that.
int clampHp(long long v) {
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The ailments that one successful roll in recoverTurnStartAilments cures together. Poison and
// DOWN are not among them.
constexpr StatusAilments exclusiveAilments[] = {StatusAilments::SLEEP, StatusAilments::PARALYSIS,
                                                StatusAilments::CONFUSION, StatusAilments::FASCINATION};

} // namespace

// A character outside the list is ignored and the earlier selection stays.
void ListTargetSelector::SetSelect(BattleCharacterBase* character) {
    if (std::find(characters.begin(), characters.end(), character) != characters.end()) selected = character;
}

// Takes ownership of all fighters in combatants; playerData, enemyMonsterData and the party lists
// hold plain pointers to the same objects. Moving a unique_ptr doesn't move the fighter, so
// pointers taken before the move stay valid. Ids run on from heroes to monsters and skip null
// entries: two heroes and three monsters get 1 to 2 and 3 to 5.
void BattleSequenceManager::setCombatants(std::vector<std::unique_ptr<BattlePlayerData>> heroes,
                                          std::vector<std::unique_ptr<BattleEnemyData>> monsters) {
    combatants.clear();
    playerData.clear();
    enemyMonsterData.clear();
    battleEntryCharacters.clear();
    recoveryStatusInfo.clear();
    playerEscapeFailedCount = 0;
    int id = 1;
    for (auto& h : heroes) {
        if (!h) continue;
        h->UniqueID = id++;
        playerData.push_back(h.get());
        combatants.push_back(std::move(h));
    }
    for (auto& m : monsters) {
        if (!m) continue;
        m->UniqueID = id++;
        enemyMonsterData.push_back(m.get());
        combatants.push_back(std::move(m));
    }
    // Built after both loops so that the lists are complete. A fighter is also a member of its own
    // friend list, which matters where a confused one draws a target.
    Fighters heroList(playerData.begin(), playerData.end());
    Fighters monsterList(enemyMonsterData.begin(), enemyMonsterData.end());
    for (BattlePlayerData* h : playerData) {
        h->friendPartyMember = heroList;
        h->enemyPartyMember = monsterList;
    }
    for (BattleEnemyData* m : enemyMonsterData) {
        m->friendPartyMember = monsterList;
        m->enemyPartyMember = heroList;
    }
}

// The monster leaves the lists that rules pick targets from, but combatants still owns it, so
// pointers to it held elsewhere stay valid. battleEntryCharacters isn't touched either, and
// isInBattle is the way to tell that such an entry has gone.
void BattleSequenceManager::removeEscapedMonster(BattleEnemyData* monster) {
    std::erase(enemyMonsterData, monster);
    for (auto& c : combatants) {
        std::erase(c->friendPartyMember, monster);
        std::erase(c->enemyPartyMember, monster);
    }
}

bool BattleSequenceManager::isInBattle(const BattleCharacterBase* character) const {
    return std::find(playerData.begin(), playerData.end(), character) != playerData.end() ||
           std::find(enemyMonsterData.begin(), enemyMonsterData.end(), character) != enemyMonsterData.end();
}

// An empty list returns null without using a draw, while a list of one still uses one. This
// matters to scripted battles, where the sequence of draws has to match.
BattleCharacterBase* BattleSequenceManager::drawOne(const Fighters& candidates) {
    if (candidates.empty()) return nullptr;
    const int i = battleRandom->Next(static_cast<int>(candidates.size()));
    return candidates[static_cast<std::size_t>(
        std::clamp<int>(i, 0, static_cast<int>(candidates.size()) - 1))];
}

// ---- Turn order and ailments ----

void BattleSequenceManager::buildTurnOrder() {
    // Fighters with Nothing_Down get no place in the order. Heroes are collected before monsters,
    // and the stable sort below relies on that to settle ties.
    Fighters all;
    for (BattlePlayerData* h : playerData)
        if (h->selectedBattleCommandType != BattleCommandType::Nothing_Down) all.push_back(h);
    for (BattleEnemyData* m : enemyMonsterData)
        if (m->selectedBattleCommandType != BattleCommandType::Nothing_Down) all.push_back(m);
    auto take = [&](BattleCommandType type) {
        Fighters out;
        // Moves the matching fighters out of all while keeping their order, so a fighter ends up
        // in one group and what remains in all is everyone without a special place.
        std::erase_if(all, [&](BattleCharacterBase* c) {
            if (c->selectedBattleCommandType != type) return false;
            out.push_back(c);
            return true;
        });
        return out;
    };
    Fighters playerEscape = take(BattleCommandType::PlayerEscape);
    Fighters monsterEscape = take(BattleCommandType::MonsterEscape);
    Fighters guard = take(BattleCommandType::Guard);
    std::stable_sort(guard.begin(), guard.end(), [](BattleCharacterBase* a, BattleCharacterBase* b) {
        return a->UniqueID < b->UniqueID;
    });
    // Equal speeds keep their collected order, so heroes go before monsters. A hero with 30, a
    // hero with 50 and a monster with 50 act as hero 50, monster 50, hero 30.
    std::stable_sort(all.begin(), all.end(),
                     [](BattleCharacterBase* a, BattleCharacterBase* b) { return a->Speed() > b->Speed(); });
    battleEntryCharacters.clear();
    for (Fighters* part : {&playerEscape, &monsterEscape, &guard, &all})
        battleEntryCharacters.insert(battleEntryCharacters.end(), part->begin(), part->end());
}

void BattleSequenceManager::recoverTurnStartAilments() {
    Fighters all(playerData.begin(), playerData.end());
    all.insert(all.end(), enemyMonsterData.begin(), enemyMonsterData.end());
    for (BattleCharacterBase* c : all) {
        const bool any = std::any_of(std::begin(exclusiveAilments), std::end(exclusiveAilments),
                                     [&](StatusAilments f) { return has(*c, f); });
        if (!any) continue;
        // Draws 0 to 29 cure, which is 30 in 100. Fighters without one of the four ailments were
        // skipped above and use no draw.
        if (battleRandom->Next(100) > 29) continue;
        // The cures are noted before the flags are cleared, since the test reads those same flags.
        for (StatusAilments f : exclusiveAilments)
            if (has(*c, f)) recoveryStatusInfo.emplace_back(c, f);
        clearFlags(*c, {StatusAilments::SLEEP, StatusAilments::PARALYSIS, StatusAilments::CONFUSION,
                        StatusAilments::FASCINATION});
    }
}

void BattleSequenceManager::decayTurnStartEnhancements() {
    for (BattlePlayerData* h : playerData) {
        UpdateEnhanceEffect(h->attackEnhanceEffects);
        UpdateEnhanceEffect(h->guardEnhanceEffects);
        h->decayEnhancements();
    }
    for (BattleEnemyData* m : enemyMonsterData)
        m->decayEnhancements();
}

// Picks the command for a hero whose ailment takes the choice away, the most disabling ailment
// first: DOWN beats sleep and paralysis, which beat confusion and fascination. A false result
// leaves command and targets untouched for the player to choose.
bool BattleSequenceManager::setForcedPlayerCommand(BattlePlayerData& hero) {
    if (has(hero, StatusAilments::DOWN)) {
        hero.selectedBattleCommandType = BattleCommandType::Nothing_Down;
    } else if (has(hero, StatusAilments::SLEEP) || has(hero, StatusAilments::PARALYSIS)) {
        hero.selectedBattleCommandType = BattleCommandType::Nothing;
    } else if (has(hero, StatusAilments::CONFUSION) || has(hero, StatusAilments::FASCINATION)) {
        hero.selectedBattleCommandType = BattleCommandType::Attack;
    } else {
        return false;
    }
    hero.targetCharacter = GetTargetCharacters(hero);
    return true;
}

// Looks at the ailments again when the fighter's turn comes, since an earlier fighter may have put
// it to sleep or cured it after the commands were chosen. Skip is left alone. A true result means
// that the command is Nothing_Down or Cancel.
bool BattleSequenceManager::setForcedCommandAtTurn(BattleCharacterBase& fighter) {
    BattleCommandType& cmd = fighter.selectedBattleCommandType;
    if (cmd != BattleCommandType::Skip) {
        if (has(fighter, StatusAilments::SLEEP) || has(fighter, StatusAilments::PARALYSIS))
            cmd = BattleCommandType::Nothing;
        else if (has(fighter, StatusAilments::FASCINATION) || has(fighter, StatusAilments::CONFUSION))
            cmd = BattleCommandType::Attack;
    }
    // This comes after the ailment check, so a forced attack can turn critical too. With Critical
    // at 10, draws 0 to 9 succeed; commands other than Attack use no draw.
    if (cmd == BattleCommandType::Attack && battleRandom->Next(100) < fighter.Critical)
        cmd = BattleCommandType::Critical;
    return cmd == BattleCommandType::Nothing_Down || cmd == BattleCommandType::Cancel;
}

// ---- Weapons, charge and guard ----

int BattleSequenceManager::CalcAttackWithWeaponDamage(BattleCharacterBase& attacker,
                                                      BattleCharacterBase& target,
                                                      AttackAttributeType attribute, bool isCritical,
                                                      DamageTexts& texts) {
    const int atk = attacker.Attack();
    const int def = target.Defense();
    // A critical hit halves the weight of defence. Attack 100 against defence 40 gives 40 - 10 =
    // 30, or 40 - 5 = 35 when critical. The floor at 0 keeps high defence from turning the weapon
    // part into healing.
    float base = static_cast<float>(atk) / 2.5f - static_cast<float>(def) / (isCritical ? 8.0f : 4.0f);
    base = std::max(base, 0.0f);
    float element = 0;
    const int a = static_cast<int>(attribute);
    // Attributes outside 0 to 6 add no elemental part. An ElementAttack of 20 against a resistance
    // of 50 adds 10, and a resistance above 100 makes this part negative.
    if (a >= 0 && a <= 6)
        element = static_cast<float>(attacker.ElementAttack) *
                  (1.0f - static_cast<float>(target.ResistanceAttackAttribute(a)) / 100.0f);
    const float rate = target.DamageRate();
    const double d = battleRandom->NextDouble();
    const float product = (base + element) * rate;
    // The draw takes off up to a tenth. With base 30, element 10, rate 1 and a draw of 0.5 the
    // result is 40 × 0.95 = 38; the critical case is 45 × 1.5 × 0.95 = 64.125, cut to 64.
    const double value = (isCritical ? 1.5 : 1.0) * static_cast<double>(product) * (1.0 - d / 10.0);
    const int damage = std::clamp(truncToInt(value), -DamageMax, DamageMax);
    // The text shows a negative result as healing without its sign, but the returned value stays
    // negative, so the caller's subtraction adds hit points.
    if (damage < 0)
        texts.emplace_back(TextType::HitPointHeal, &target, std::to_string(-damage));
    else
        texts.emplace_back(isCritical ? TextType::CriticalDamage : TextType::HitPointDamage, &target,
                           std::to_string(damage));
    return damage;
}

// Rolls for the ailment that the weapon's attribute carries. index is the ailment's place in the
// target's resistances, and an attribute without an ailment returns before anything is drawn.
void BattleSequenceManager::setAttributeWithWeaponDamage(BattleCharacterBase& target,
                                                         AttackAttributeType attribute, int elementAttack) {
    int index = -1;
    StatusAilments flag = StatusAilments::NONE;
    switch (attribute) {
    case AttackAttributeType::Poison:
        index = 0, flag = StatusAilments::POISON;
        break;
    case AttackAttributeType::Sleep:
        index = 1, flag = StatusAilments::SLEEP;
        break;
    case AttackAttributeType::Paralysis:
        index = 2, flag = StatusAilments::PARALYSIS;
        break;
    case AttackAttributeType::Confusion:
        index = 3, flag = StatusAilments::CONFUSION;
        break;
    case AttackAttributeType::Fascination:
        index = 4, flag = StatusAilments::FASCINATION;
        break;
    case AttackAttributeType::Death:
        index = 5, flag = StatusAilments::DOWN;
        break;
    default:
        return;
    }
    const int r = battleRandom->Next(100);
    // The attack has to reach the resistance after the draw is taken off. An elementAttack of 60
    // against a resistance of 20 lands on draws 0 to 40, so 41 times in 100.
    if (static_cast<long long>(elementAttack) - r < target.ailmentResistance(index)) return;
    target.SetStatusAilment(flag);
    if (flag == StatusAilments::DOWN) target.HitPoint = 0;
}

void BattleSequenceManager::executeWeaponAttack(BattleCharacterBase& attacker, bool isCritical,
                                                DamageTexts& texts) {
    // Confused and fascinated attackers lose their chosen target and get a random living one now:
    // from their own side when fascinated, from both sides when confused. The attacker is in its
    // own friend list, so it can draw itself. With no candidate the target list stays empty and
    // the loop below does nothing.
    if (has(attacker, StatusAilments::CONFUSION) || has(attacker, StatusAilments::FASCINATION)) {
        Fighters candidates;
        for (BattleCharacterBase* c : attacker.friendPartyMember)
            if (c->HitPoint > 0) candidates.push_back(c);
        if (has(attacker, StatusAilments::CONFUSION))
            for (BattleCharacterBase* c : attacker.enemyPartyMember)
                if (c->HitPoint > 0) candidates.push_back(c);
        attacker.targetCharacter.clear();
        if (BattleCharacterBase* t = drawOne(candidates)) attacker.targetCharacter.push_back(t);
    }
    for (BattleCharacterBase* t : attacker.targetCharacter) {
        // A critical attack can't miss and uses no draw here.
        if (!isCritical) {
            const long long dex = attacker.Dexterity();
            const long long eva = t->Evation();
            const int r = battleRandom->Next(10000);
            // Dexterity 90 against evasion 10 gives 90 × 90 = 8100, so draws 0 to 8099 of 10000
            // hit, which is 81 percent. An evasion of 100 makes the product 0, and even a draw of
            // 0 misses.
            if ((100 - eva) * dex <= r) {
                texts.emplace_back(TextType::Miss, t, missText);
                t->CommandReactionType = ReactionType::None;
                continue;
            }
        }
        // Nothing here limits the result to the range from 0 to the maximum; the hit points may go
        // below zero or, with negative damage, above the maximum.
        t->HitPoint =
            clampHp(static_cast<long long>(t->HitPoint) -
                    CalcAttackWithWeaponDamage(attacker, *t, attacker.AttackAttribute, isCritical, texts));
        // A hit ends sleep, confusion and fascination but not paralysis, and the target loses its
        // pending command.
        if (has(*t, StatusAilments::SLEEP) || has(*t, StatusAilments::CONFUSION) ||
            has(*t, StatusAilments::FASCINATION)) {
            // An attacker that hits itself keeps its command, because that command is the one
            // being carried out.
            if (t != &attacker) t->selectedBattleCommandType = BattleCommandType::Cancel;
            // Recovery is noted just for survivors, though the flags are cleared either way.
            if (t->HitPoint >= 1)
                for (StatusAilments f :
                     {StatusAilments::SLEEP, StatusAilments::CONFUSION, StatusAilments::FASCINATION})
                    if (has(*t, f)) recoveryStatusInfo.emplace_back(t, f);
            clearFlags(*t, {StatusAilments::SLEEP, StatusAilments::CONFUSION, StatusAilments::FASCINATION});
        }
        // This has to follow the waking above. The other way round, a sleep weapon's new sleep
        // would be cleared by the same hit.
        setAttributeWithWeaponDamage(*t, attacker.AttackAttribute, attacker.ElementAttack);
        t->CommandReactionType = ReactionType::Damage;
        attacker.commandEnemyEffectCharacters.push_back(t);
    }
}

void BattleSequenceManager::executeChargeOrGuard(BattleCharacterBase& fighter) {
    const bool charge = fighter.selectedBattleCommandType == BattleCommandType::Charge;
    // Without a selected command an effect is still added, with power 0.
    const int power = fighter.selectedBattleCommand ? fighter.selectedBattleCommand->power : 0;
    for (BattleCharacterBase* t : fighter.targetCharacter) {
        t->CommandReactionType = ReactionType::None;
        if (charge)
            t->attackEnhanceEffects.emplace_back(power, 2, 1.0f);
        else
            t->guardEnhanceEffects.emplace_back(power, 1, 1.0f);
    }
}

// ---- Skills and items ----

void BattleSequenceManager::PaySkillCost(BattleCharacterBase& effecter, const Skill& skill) {
    // Costs of zero or less change nothing, so a negative cost can't give points. There is no
    // floor here: applySkill checks beforehand that the user can pay.
    if (skill.option.consumptionHitpoint > 0)
        effecter.HitPoint =
            clampHp(static_cast<long long>(effecter.HitPoint) - skill.option.consumptionHitpoint);
    if (skill.option.consumptionMagicpoint > 0)
        effecter.MagicPoint =
            clampHp(static_cast<long long>(effecter.MagicPoint) - skill.option.consumptionMagicpoint);
}

namespace {

// The HP amount of a skill effect on a target, clamped.
int skillHpAmount(const Skill::SkillEffect& e, const BattleCharacterBase& effecter,
                  const BattleCharacterBase& target) {
    // Four parts are cut to whole numbers one by one and then added in 64 bits. A flat 50, 10
    // percent of a target's 300 maximum and 50 percent of the effecter's 80 attack give 50 + 30 +
    // 40 = 120. The maximum is the target's, while attack and magic are the effecter's.
    const long long amount = static_cast<long long>(e.hitpoint) +
                             percentOf(e.hitpointPercent, target.MaxHitPoint()) +
                             percentOf(e.hitpoint_powerParcent, effecter.Attack()) +
                             percentOf(e.hitpoint_magicParcent, effecter.Magic());
    return clampDamage(amount);
}
int skillMpAmount(const Skill::SkillEffect& e, const BattleCharacterBase& target) {
    return clampDamage(static_cast<long long>(e.magicpoint) +
                       percentOf(e.magicpointPercent, target.MaxMagicPoint()));
}
// Tests the settings and not the resulting amount, so an effect whose amount is cut to 0 still
// runs and leaves a text.
bool hasHpPart(const Skill::SkillEffect& e) {
    return e.hitpoint != 0 || e.hitpointPercent != 0 || e.hitpoint_powerParcent != 0 ||
           e.hitpoint_magicParcent != 0;
}

// Pairs a field of the skill effect with the enhancement it changes, through member pointers, so
// that applyBuffs handles friend and enemy effects with one loop.
struct BuffField {
    int Skill::SkillEffect::*effect;
    int BattleCharacterBase::*enhancement;
};
constexpr BuffField buffFields[] = {
    {&Skill::SkillEffect::power, &BattleCharacterBase::PowerEnhancement},
    {&Skill::SkillEffect::vitality, &BattleCharacterBase::VitalityEnhancement},
    {&Skill::SkillEffect::magic, &BattleCharacterBase::MagicEnhancement},
    {&Skill::SkillEffect::speed, &BattleCharacterBase::SpeedEnhancement},
    {&Skill::SkillEffect::dexterity, &BattleCharacterBase::DexterityEnhancement},
    {&Skill::SkillEffect::evation, &BattleCharacterBase::EvationEnhancement},
};
// The order counts: entry i changes resistance slot i + 1, and slot 0 is not touched by skills.
constexpr int Skill::SkillEffect::*attrFields[] = {
    &Skill::SkillEffect::attrAdefense, &Skill::SkillEffect::attrBdefense, &Skill::SkillEffect::attrCdefense,
    &Skill::SkillEffect::attrDdefense, &Skill::SkillEffect::attrEdefense, &Skill::SkillEffect::attrFdefense};

// Sets each non-zero change (negated for debuffs) whose size reaches the current one's.
bool applyBuffs(const Skill::SkillEffect& e, BattleCharacterBase& t, int sign) {
    bool changed = false;
    auto apply = [&](int value, int& current) {
        // Sizes are compared without sign. Against a current 30, a 20 is ignored, while a debuff
        // of 30 replaces it with -30. An equal value is set again and counts as a change, so the
        // skill counts as having worked.
        if (value == 0 || absInt(value) < absInt(current)) return;
        current = sign > 0
                      ? value
                      : (value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value);
        changed = true;
    };
    for (const BuffField& f : buffFields)
        apply(e.*(f.effect), t.*(f.enhancement));
    for (int i = 0; i < 6; ++i)
        apply(e.*(attrFields[i]), t.ResistanceAttackAttributeEnhance[static_cast<std::size_t>(i) + 1]);
    return changed;
}

// The lower bound is applied last, so the result is 0 even if a maximum were negative.
void clampPoints(BattleCharacterBase& c) {
    c.HitPoint = std::max(0, std::min(c.HitPoint, c.MaxHitPoint()));
    c.MagicPoint = std::max(0, std::min(c.MagicPoint, c.MaxMagicPoint()));
}

// A skill's change of one target's hit points, as damage: a positive `damage` takes hit points
// through the target's tolerance of the attribute (absorbed, nothing, or resisted and, with
// drain, no more than the target has); a negative one heals. A zero heals on the friend side
// (zeroHeals) and meets the tolerance on the enemy side. Returns the hit points taken, which a
// drain gives to the effecter.
long long changeSkillHp(BattleCharacterBase& t, int damage, bool zeroHeals, int attribute, bool drain,
                        BattleSequenceManager::DamageTexts& texts) {
    // A damage of -120 adds 120 hit points and shows 120. Healing skips the tolerance and returns
    // 0, so it doesn't reduce the running total that drain is paid from. The maximum isn't applied
    // here; both callers run clampPoints afterwards.
    if (damage < 0 || (damage == 0 && zeroHeals)) {
        t.HitPoint = clampHp(static_cast<long long>(t.HitPoint) - damage);
        texts.emplace_back(TextType::HitPointHeal, &t, std::to_string(-static_cast<long long>(damage)));
        return 0;
    }
    switch (t.AttackAttributeTolerance(attribute)) {
    case AttributeToleranceType::Absorb: {
        // With a resistance of 150 and a damage rate of 1, 100 damage becomes -50, so the target
        // gains 50 and the text shows 50.
        const int v = resisted(damage, t, attribute);
        t.HitPoint = clampHp(static_cast<long long>(t.HitPoint) - v);
        texts.emplace_back(TextType::HitPointHeal, &t, std::to_string(-static_cast<long long>(v)));
        return 0;
    }
    case AttributeToleranceType::Invalid:
        texts.emplace_back(TextType::HitPointDamage, &t, "0");
        return 0;
    default: {
        int v = resisted(damage, t, attribute);
        // Limits the gain to what the target had: 80 damage to a target with 30 left drains 30.
        if (drain) v = std::min(v, t.HitPoint);
        t.HitPoint = clampHp(static_cast<long long>(t.HitPoint) - v);
        texts.emplace_back(TextType::HitPointDamage, &t, std::to_string(absInt(v)));
        return absInt(v);
    }
    }
}

// The same for magic points: a positive `damage` takes them (with drain, no more than the target
// has) and, with texts, says so. Returns the points taken.
int changeSkillMp(BattleCharacterBase& t, int damage, bool drain, BattleSequenceManager::DamageTexts* texts) {
    // A negative damage gives points. The friend side uses it that way and passes no texts, so
    // restored magic points go unannounced there.
    if (drain) damage = std::min(damage, t.MagicPoint);
    t.MagicPoint = clampHp(static_cast<long long>(t.MagicPoint) - damage);
    if (texts) texts->emplace_back(TextType::MagicPointDamage, &t, std::to_string(absInt(damage)));
    return damage;
}

} // namespace

bool BattleSequenceManager::effectSkillOnFriend(BattleCharacterBase& effecter, const Skill& skill,
                                                BattleCharacterBase& t, DamageTexts& texts,
                                                RecoveryList& recovery, long long& totalHP) {
    const Skill::SkillEffect& F = *skill.friendEffect;
    bool affected = false;
    // A reviving effect gives points just to targets whose status is exactly DOWN, and other
    // effects just to targets that aren't. The cures and buffs below don't depend on this.
    const bool eligible = F.down == t.isStatusExactly(StatusAilments::DOWN);
    if (hasHpPart(F) && eligible) {
        // The amount is negated because changeSkillHp counts in damage: a positive friend amount
        // heals, and a negative one hurts through the target's tolerance and adds to totalHP.
        totalHP += changeSkillHp(t, -skillHpAmount(F, effecter, t), true, F.attribute, false, texts);
        affected = true;
    }
    if ((F.magicpoint != 0 || F.magicpointPercent != 0) && eligible) {
        changeSkillMp(t, -skillMpAmount(F, t), false, nullptr);
        affected = true;
    }
    if (F.poison && has(t, StatusAilments::POISON)) {
        clearFlags(t, {StatusAilments::POISON});
        recovery.emplace_back(&t, StatusAilments::POISON);
        affected = true;
    }
    const std::pair<bool, StatusAilments> cures[] = {{F.sleep, StatusAilments::SLEEP},
                                                     {F.paralysis, StatusAilments::PARALYSIS},
                                                     {F.confusion, StatusAilments::CONFUSION},
                                                     {F.fascination, StatusAilments::FASCINATION}};
    for (const auto& [cures_, flag] : cures) {
        if (!cures_ || !has(t, flag)) continue;
        clearFlags(t, {flag});
        // The pending command was chosen or forced under the ailment, so it is dropped with the
        // cure. Curing poison above leaves the command alone, since poison doesn't dictate one.
        t.selectedBattleCommandType = BattleCommandType::Cancel;
        recovery.emplace_back(&t, flag);
        affected = true;
    }
    if (F.down && t.isStatusExactly(StatusAilments::DOWN)) {
        t.RecoveryStatusAilment(StatusAilments::DOWN);
        recovery.emplace_back(&t, StatusAilments::DOWN);
        if (viewer && dynamic_cast<BattleEnemyData*>(&t)) viewer->AddFadeInCharacter(&t);
        affected = true;
    }
    if (applyBuffs(F, t, 1)) affected = true;
    // With damage in the running total, a target without hit points falls. Otherwise one that
    // isn't exactly DOWN is lifted to 1, for example a target just revived by an effect that gives
    // no hit points. A target still DOWN stays as it is.
    if (t.HitPoint <= 0) {
        if (totalHP >= 1)
            t.Status = StatusAilments::DOWN;
        else if (!t.isStatusExactly(StatusAilments::DOWN))
            t.HitPoint = 1;
    }
    clampPoints(t);
    t.CommandReactionType = totalHP >= 1 ? ReactionType::Damage : ReactionType::None;
    return affected;
}

bool BattleSequenceManager::effectSkillOnEnemy(BattleCharacterBase& effecter, const Skill& skill,
                                               BattleCharacterBase& t, DamageTexts& texts, long long& totalHP,
                                               long long& totalMP) {
    const Skill::SkillEffect& E = *skill.enemyEffect;
    // A hitRate of 100 can't fail, as the highest draw is 99, and a rate of 0 can't succeed. A
    // miss ends here, with no further draws for this target.
    if (battleRandom->Next(100) >= E.hitRate) {
        texts.emplace_back(TextType::Miss, &t, missText);
        t.CommandReactionType = ReactionType::None;
        return false;
    }
    bool affected = false;
    bool missed = false;
    // One draw against the resistance; true when the ailment lands.
    auto lands = [&](int index) {
        // A resistance of 30 stops draws 0 to 29, so the ailment lands 70 times in 100.
        if (t.ailmentResistance(index) > battleRandom->Next(100)) {
            missed = true;
            return false;
        }
        affected = true;
        return true;
    };
    auto cancel = [&] {
        // Skip outranks a cancelled command, as it does in setForcedCommandAtTurn.
        if (t.selectedBattleCommandType != BattleCommandType::Skip)
            t.selectedBattleCommandType = BattleCommandType::Cancel;
    };
    // In each of these conditions lands comes last, so an ailment that the skill lacks or the
    // target's state blocks uses no draw and doesn't count as a miss. The order matters too: an
    // ailment that lands here can block those tested after it.
    if (E.poison && lands(0)) addFlag(t, StatusAilments::POISON);
    if (E.sleep && lands(1)) {
        // Sleep replaces confusion and fascination, and because it is set before the later tests,
        // it keeps the same skill from adding paralysis, confusion or fascination.
        clearFlags(t, {StatusAilments::CONFUSION, StatusAilments::FASCINATION});
        addFlag(t, StatusAilments::SLEEP);
        cancel();
    }
    if (E.paralysis && !has(t, StatusAilments::FASCINATION) && !has(t, StatusAilments::CONFUSION) &&
        !has(t, StatusAilments::SLEEP) && lands(2)) {
        clearFlags(t, {StatusAilments::SLEEP, StatusAilments::CONFUSION, StatusAilments::FASCINATION});
        addFlag(t, StatusAilments::PARALYSIS);
        cancel();
    }
    if (E.confusion && !has(t, StatusAilments::SLEEP) && lands(3)) {
        // Confusion replaces fascination, but the test below doesn't let fascination replace
        // confusion.
        clearFlags(t, {StatusAilments::FASCINATION});
        addFlag(t, StatusAilments::CONFUSION);
        cancel();
    }
    if (E.fascination && !has(t, StatusAilments::CONFUSION) && !has(t, StatusAilments::SLEEP) && lands(4)) {
        addFlag(t, StatusAilments::FASCINATION);
        cancel();
    }
    if (E.down && lands(5)) {
        // Wipes the target's other ailments as well, including those that landed just above.
        t.Status = StatusAilments::NONE;
        t.HitPoint = 0;
    }
    if (hasHpPart(E)) {
        totalHP +=
            changeSkillHp(t, skillHpAmount(E, effecter, t), false, E.attribute, skill.option.drain, texts);
        affected = true;
    }
    if (E.magicpoint != 0 || E.magicpointPercent != 0) {
        totalMP += changeSkillMp(t, skillMpAmount(E, t), skill.option.drain, &texts);
        affected = true;
    }
    // The sign of -1 turns positive values in the skill into reductions on the target.
    if (applyBuffs(E, t, -1)) affected = true;
    clampPoints(t);
    // One text covers all the failed ailment rolls, and it can appear beside damage or an ailment
    // that did land.
    if (missed) texts.emplace_back(TextType::Miss, &t, missText);
    t.CommandReactionType = affected ? ReactionType::Damage : ReactionType::None;
    return affected;
}

void BattleSequenceManager::EffectSkill(BattleCharacterBase& effecter, const Skill& skill,
                                        const Fighters& friendEffectTargets,
                                        const Fighters& enemyEffectTargets, DamageTexts& texts,
                                        RecoveryList& recovery, Fighters& friendEffectedCharacters,
                                        Fighters& enemyEffectedCharacters) {
    // The lists are results, emptied so that they hold just the fighters affected by this call.
    // The friend side runs first and the enemy side adds to the same totals.
    friendEffectedCharacters.clear();
    enemyEffectedCharacters.clear();
    // Running totals: a friend target's reaction sees the damage dealt to the friends before it.
    long long totalHP = 0, totalMP = 0;

    if (skill.friendEffect)
        for (BattleCharacterBase* t : friendEffectTargets)
            if (effectSkillOnFriend(effecter, skill, *t, texts, recovery, totalHP))
                friendEffectedCharacters.push_back(t);

    if (skill.enemyEffect)
        for (BattleCharacterBase* t : enemyEffectTargets)
            if (effectSkillOnEnemy(effecter, skill, *t, texts, totalHP, totalMP))
                enemyEffectedCharacters.push_back(t);

    // Drain is paid once from the sum over the targets: losses of 40, 25 and 10 give the effecter
    // 75 in one text. The text shows the full sum even if clampPoints then trims the gain to the
    // maximum.
    if (skill.option.drain) {
        if (totalHP >= 1) {
            effecter.HitPoint = clampHp(effecter.HitPoint + totalHP);
            texts.emplace_back(TextType::HitPointHeal, &effecter, std::to_string(totalHP));
        }
        if (totalMP >= 1) {
            effecter.MagicPoint = clampHp(effecter.MagicPoint + totalMP);
            texts.emplace_back(TextType::MagicPointHeal, &effecter, std::to_string(totalMP));
        }
    }
    // This follows the drain, or the drained hit points would keep the effecter alive.
    if (skill.option.selfDestruct) effecter.HitPoint = 0;
    clampPoints(effecter);
}

int BattleSequenceManager::applySkill(BattleCharacterBase& effecter, const Skill& skill, bool payCost,
                                      DamageTexts& texts) {
    // The hit points must exceed their cost, so that paying leaves at least 1, while magic points
    // may be spent to 0. With 30 of each, a hit point cost of 30 is refused and a magic point cost
    // of 30 is accepted. A refusal pays nothing, clears the targets and returns 0.
    if (payCost && !(effecter.HitPoint > skill.option.consumptionHitpoint &&
                     effecter.MagicPoint >= skill.option.consumptionMagicpoint)) {
        effecter.targetCharacter.clear();
        return 0;
    }
    Fighters friendTargets, enemyTargets, friendAffected, enemyAffected;
    // The targets are gathered before targetCharacter is emptied and rebuilt below.
    effecter.GetSkillTarget(skill, friendTargets, enemyTargets);
    if (payCost) PaySkillCost(effecter, skill);
    EffectSkill(effecter, skill, friendTargets, enemyTargets, texts, recoveryStatusInfo, friendAffected,
                enemyAffected);
    // From here on targetCharacter holds the fighters that the skill affected, without duplicates,
    // and no longer the ones that were chosen. The two command lists keep the sides apart, and the
    // returned count includes a fighter twice if both sides affected it.
    effecter.targetCharacter.clear();
    for (BattleCharacterBase* c : friendAffected)
        appendUnique(effecter.targetCharacter, c);
    for (BattleCharacterBase* c : enemyAffected)
        appendUnique(effecter.targetCharacter, c);
    effecter.commandFriendEffectCharacters.insert(effecter.commandFriendEffectCharacters.end(),
                                                  friendAffected.begin(), friendAffected.end());
    effecter.commandEnemyEffectCharacters.insert(effecter.commandEnemyEffectCharacters.end(),
                                                 enemyAffected.begin(), enemyAffected.end());
    return static_cast<int>(friendAffected.size() + enemyAffected.size());
}

bool BattleSequenceManager::UseItem(const Item& item, BattleCharacterBase& target, DamageTexts& texts,
                                    RecoveryList& recovery) {
    const Item::Expendable* X = item.expendable.get();
    if (!X) return false;
    // The status is kept from before the item works, so that the cures and the revival below are
    // judged by the state in which the target was given the item.
    const StatusAilments start = target.Status;
    const bool startDown = start == StatusAilments::DOWN;
    // As with skills, a reviving item gives points just to a target that is exactly DOWN, and
    // other items to one that isn't.
    const bool eligible = X->recoveryDown == startDown;
    bool result = false;
    long long hp = 0, mp = 0;
    if (eligible) {
        // The result depends on the item's settings and not on any room for points, so healing a
        // fighter with full hit points still counts as a use.
        if (X->hitpoint >= 1) hp += X->hitpoint, result = true;
        if (X->hitpointPercent >= 1) hp += percentOf(X->hitpointPercent, target.MaxHitPoint()), result = true;
        if (X->magicpoint >= 1) mp += X->magicpoint, result = true;
        if (X->magicpointPercent >= 1)
            mp += percentOf(X->magicpointPercent, target.MaxMagicPoint()), result = true;
    }
    // The text shows the full amount, even where the cap below trims it. A flat 50 plus 10 percent
    // of 300 shows 80.
    if (hp >= 1) {
        target.HitPoint = clampHp(target.HitPoint + hp);
        texts.emplace_back(TextType::HitPointHeal, &target, std::to_string(hp));
    }
    if (mp >= 1) {
        target.MagicPoint = clampHp(target.MagicPoint + mp);
        texts.emplace_back(TextType::MagicPointHeal, &target, std::to_string(mp));
    }
    target.HitPoint = std::min(target.HitPoint, target.MaxHitPoint());
    target.MagicPoint = std::min(target.MagicPoint, target.MaxMagicPoint());
    if (eligible) {
        auto raise = [&](int value, int& current, bool strictly) {
            if (value < 1) return;
            // An equal value is set again and makes the use count, except where strictly is true.
            // With 20 in place, a 20 counts for power but not for magic.
            if (strictly ? value > absInt(current) : value >= absInt(current)) {
                current = value;
                result = true;
            }
        };
        raise(X->maxHitpoint, target.MaxHitPointEnhance, false);
        raise(X->maxMagitpoint, target.MaxMagicPointEnhance, false);
        raise(X->power, target.PowerEnhancement, false);
        raise(X->vitality, target.VitalityEnhancement, false);
        raise(X->speed, target.SpeedEnhancement, false);
        raise(X->magic, target.MagicEnhancement, true);
    }
    const std::pair<bool, StatusAilments> cures[] = {{X->recoveryPoison, StatusAilments::POISON},
                                                     {X->recoverySleep, StatusAilments::SLEEP},
                                                     {X->recoveryParalysis, StatusAilments::PARALYSIS},
                                                     {X->recoveryConfusion, StatusAilments::CONFUSION},
                                                     {X->recoveryFascination, StatusAilments::FASCINATION}};
    for (const auto& [cures_, flag] : cures) {
        // The cures don't look at eligible. Apart from poison, they also drop the pending command,
        // as skills do.
        if (!cures_ || !Util::HasFlag(start, flag)) continue;
        clearFlags(target, {flag});
        if (flag != StatusAilments::POISON) target.selectedBattleCommandType = BattleCommandType::Cancel;
        recovery.emplace_back(&target, flag);
        result = true;
    }
    if (startDown && X->recoveryDown) {
        target.RecoveryStatusAilment(StatusAilments::DOWN);
        if (viewer && dynamic_cast<BattleEnemyData*>(&target)) viewer->AddFadeInCharacter(&target);
        recovery.emplace_back(&target, StatusAilments::DOWN);
        // The item's hit points were added further up. This covers an item that gives none, so
        // that the revived target stands with 1.
        if (static_cast<long long>(X->hitpoint) + percentOf(X->hitpointPercent, target.MaxHitPoint()) <= 0) {
            target.HitPoint = std::min(1, target.MaxHitPoint());
            texts.emplace_back(TextType::HitPointHeal, &target, "1");
        }
        result = true;
    }
    return result;
}

void BattleSequenceManager::executeItem(BattleCharacterBase& user, DamageTexts& texts) {
    Item* item = user.selectedItem.item;
    if (!item) return;
    // The count is read anew from the party on each call, so repeated calls keep going down from
    // the stored number. Without a party, the number in selectedItem is the stock.
    auto consume = [&] {
        int n = party ? party->GetItemNum(item->guId) : user.selectedItem.num;
        n -= 1;
        user.selectedItem.num = n;
        if (party) party->SetItemNum(item->guId, n);
    };
    if (item->type == ItemType::EXPENDABLE) {
        for (BattleCharacterBase* t : user.targetCharacter) {
            // Runs for each target, so an item that works on three fighters is counted down three
            // times, and a target it does nothing for costs none.
            if (UseItem(*item, *t, texts, recoveryStatusInfo)) consume();
            t->CommandReactionType = ReactionType::None;
            user.commandFriendEffectCharacters.push_back(t);
        }
    } else if (item->type == ItemType::EXPENDABLE_WITH_SKILL) {
        if (user.targetCharacter.empty()) return;
        const Skill* skill = commandSkill(user);
        if (!skill) return;
        // The skill is free of its own hit point and magic point costs here. The item is the
        // price, taken once however many fighters are affected, and kept if none is.
        if (applySkill(user, *skill, false, texts) > 0) consume();
    }
}

// ---- Poison and escape ----

int BattleSequenceManager::processPoison(BattleCharacterBase& fighter, DamageTexts& texts) {
    if (!has(fighter, StatusAilments::POISON) || fighter.PoisonDamegePercent < 1) return 0;
    const float share = static_cast<float>(fighter.PoisonDamegePercent) / 100.0f;
    // At 10 percent, a maximum of 250 loses 25, and a maximum of 5 would lose 0.5, cut to 0 and
    // raised to 1. The share is of the maximum, so it doesn't shrink as the fighter weakens.
    const int damage = std::max(1, truncToInt(static_cast<float>(fighter.MaxHitPoint()) * share));
    // Hit points stop at 0, but the text and the returned value keep the full damage.
    fighter.HitPoint = static_cast<int>(std::max(0LL, static_cast<long long>(fighter.HitPoint) - damage));
    texts.emplace_back(TextType::HitPointDamage, &fighter, std::to_string(damage));
    return damage;
}

bool BattleSequenceManager::tryPlayerEscape(BattleCharacterBase& escaper) {
    long long chance = escaper.EscapeSuccessBaseParcent;
    // A base chance of 100 or more skips the comparison of speeds.
    if (chance <= 99) {
        int partyMax = 0, enemyMax = 0;
        for (BattlePlayerData* h : playerData)
            partyMax = std::max(partyMax, h->Speed());
        // At least 1, because it is the divisor below.
        partyMax = std::max(partyMax, 1);
        for (BattleEnemyData* m : enemyMonsterData)
            enemyMax = std::max(enemyMax, m->Speed());
        // The speeds are divided as whole numbers, so the chance moves in steps of 100. With a
        // party speed of 60, an enemy at 50 gives a quotient of 0 and 150 percent, one at 90 gives
        // 1 and 50 percent, and one at 120 gives 2 and -50 percent.
        chance += truncToInt((1.5f - static_cast<float>(enemyMax / partyMax)) * 100.0f);
    }
    // Failures add up over the battle until setCombatants resets the count. After three failures a
    // chance of -50 becomes -5, which the clamp lifts to 0.
    chance += 15LL * playerEscapeFailedCount;
    chance = std::clamp<long long>(chance, 0, 100);
    const int r = battleRandom->Next(100);
    // The draw may equal the chance, so 50 succeeds on draws 0 to 50, and even a chance of 0
    // succeeds on a draw of 0.
    if (chance >= r) return true;
    playerEscapeFailedCount += 1;
    return false;
}

// ---- Command execution ----

void BattleSequenceManager::executeBattleCommand(BattleCharacterBase& fighter, DamageTexts& texts) {
    // The methods called below append to these lists, so leftovers would be credited to this
    // command. recoveryStatusInfo is shared with recoverTurnStartAilments, whose entries must be
    // read before the first command runs.
    fighter.commandFriendEffectCharacters.clear();
    fighter.commandEnemyEffectCharacters.clear();
    recoveryStatusInfo.clear();
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::Attack:
        executeWeaponAttack(fighter, false, texts);
        break;
    case BattleCommandType::Critical:
        executeWeaponAttack(fighter, true, texts);
        break;
    case BattleCommandType::Charge:
    case BattleCommandType::Guard:
        executeChargeOrGuard(fighter);
        break;
    case BattleCommandType::SameSkillEffect:
    case BattleCommandType::Skill: {
        const Skill* skill = commandSkill(fighter);
        if (!skill) {
            fighter.targetCharacter.clear();
            break;
        }
        // Skill pays its cost; SameSkillEffect gets the same effect for free.
        applySkill(fighter, *skill, fighter.selectedBattleCommandType == BattleCommandType::Skill, texts);
        break;
    }
    case BattleCommandType::Item:
        executeItem(fighter, texts);
        break;
    default:
        // The remaining commands have no effect here beyond dropping the targets. An escape is
        // decided in tryPlayerEscape.
        fighter.targetCharacter.clear();
        break;
    }
}

// Finds the skill behind a command: through the command's reference, the chosen skill itself, or
// the skill an item carries. The caller doesn't own the result and has to handle null, which also
// stands for a missing catalog or selection and for an item of another type.
const Skill* BattleSequenceManager::commandSkill(const BattleCharacterBase& fighter) const {
    switch (fighter.selectedBattleCommandType) {
    case BattleCommandType::SameSkillEffect:
        return fighter.selectedBattleCommand && catalog
                   ? catalog->getItemFromGuid<Skill>(fighter.selectedBattleCommand->refGuid)
                   : nullptr;
    case BattleCommandType::Skill:
        return fighter.selectedSkill;
    case BattleCommandType::Item: {
        const Item* item = fighter.selectedItem.item;
        if (!item || item->type != ItemType::EXPENDABLE_WITH_SKILL || !item->expendableWithSkill || !catalog)
            return nullptr;
        return catalog->getItemFromGuid<Skill>(item->expendableWithSkill->skill);
    }
    default:
        return nullptr;
    }
}

} // namespace Morva::Engine
