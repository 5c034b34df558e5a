/*
 * Derives a fighter's battle values from its stored base numbers and temporary changes, keeps its
 * ailment flags consistent, and sorts a skill's targets into friend and enemy lists. The derived
 * values are computed afresh on every call, so a changed base, enhancement or bonus shows at once
 * and there is no cache to refresh. Sums are made in 64 bits and then held to a range, so extreme
 * data cannot wrap around. Ailments and target lists work directly on the fighter's public fields,
 * and the command notifications at the end pass through one optional handler.
 */
#include "battle/BattleCharacterBase.h"

#include "data/Util.h"
#include "data/rom/BattleCommand.h"
#include "data/rom/Skill.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Morva::Engine {

using Common::Util;
using Common::Rom::Skill;
using Common::Rom::TargetType;

// Converting a double outside the int range is undefined in C++, so NaN and both ends are settled
// before the cast. Infinities end up at the matching limit.
int truncToInt(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    if (value <= lo) return std::numeric_limits<int>::min();
    if (value >= hi) return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// The wide parameter lets a caller's total arrive unwrapped before it is cut: 150000 becomes
// 99999.
int clampDamage(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -99999, 99999));
}

namespace {

// Adds up the percentages of the timed bonuses for getChargeState and DamageRate; an empty list
// gives 0, which leaves both at 1.
int sumOf(const std::vector<EnhanceEffect>& effects) {
    long long sum = 0;
    for (const EnhanceEffect& e : effects)
        sum += e.enhanceEffect;
    return static_cast<int>(
        std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int nonNegative(long long v) {
    return static_cast<int>(std::clamp<long long>(v, 0, std::numeric_limits<int>::max()));
}

// The ailments that compete with one another in SetStatusAilment. POISON is left out, so it can
// stand beside any one of them.
constexpr int exclusiveMask =
    static_cast<int>(StatusAilments::PARALYSIS) | static_cast<int>(StatusAilments::SLEEP) |
    static_cast<int>(StatusAilments::CONFUSION) | static_cast<int>(StatusAilments::FASCINATION);

int bits(StatusAilments s) {
    return static_cast<int>(s);
}

} // namespace

BattleCharacterBase::BattleCharacterBase() = default;

float BattleCharacterBase::HitPointParcent() const {
    const int max = MaxHitPoint();
    return max > 0 ? static_cast<float>(HitPoint) / static_cast<float>(max) : 0.0f;
}

float BattleCharacterBase::MagicPointParcent() const {
    const int max = MaxMagicPoint();
    return max > 0 ? static_cast<float>(MagicPoint) / static_cast<float>(max) : 0.0f;
}

float BattleCharacterBase::getChargeState() const {
    return 1.0f + static_cast<float>(sumOf(attackEnhanceEffects)) / 100.0f;
}

int BattleCharacterBase::Attack() const {
    // The charge scales weapon and strength together: AttackBase 50, PowerBase 30,
    // PowerEnhancement 10 and a charge bonus of 50 give 1.5 * 90 = 135. Widening the first operand
    // makes the whole sum 64-bit.
    const float v = getChargeState() *
                    static_cast<float>(static_cast<long long>(AttackBase) + PowerBase + PowerEnhancement);
    return std::max(0, truncToInt(v));
}

int BattleCharacterBase::Power() const {
    const float v =
        getChargeState() * static_cast<float>(static_cast<long long>(PowerBase) + PowerEnhancement);
    return std::max(0, truncToInt(v));
}

int BattleCharacterBase::Defense() const {
    // Guard bonuses are not part of this value; they act separately through DamageRate.
    return nonNegative(static_cast<long long>(DefenseBase) + VitalityBase + VitalityEnhancement);
}
int BattleCharacterBase::Magic() const {
    return nonNegative(static_cast<long long>(MagicBase) + MagicEnhancement);
}
int BattleCharacterBase::Speed() const {
    return nonNegative(static_cast<long long>(SpeedBase) + SpeedEnhancement);
}
int BattleCharacterBase::Dexterity() const {
    return nonNegative(static_cast<long long>(DexterityBase) + DexterityEnhancement);
}
int BattleCharacterBase::Evation() const {
    return nonNegative(static_cast<long long>(EvationBase) + EvationEnhancement);
}

float BattleCharacterBase::DamageRate() const {
    // Guard bonuses of 30 let 0.7 of the damage through, and 120 lets none through. A negative
    // total raises the rate above 1, as there is no upper limit.
    return std::max(0.0f, 1.0f - static_cast<float>(sumOf(guardEnhanceEffects)) / 100.0f);
}

int BattleCharacterBase::ResistanceAttackAttribute(int i) const {
    if (i < 0 || i >= ATTRIBUTE_COUNT) return 0;
    const long long r =
        static_cast<long long>(ResistanceAttackAttributeBase[i]) + ResistanceAttackAttributeEnhance[i];
    return static_cast<int>(
        std::clamp<long long>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

float BattleCharacterBase::ResistanceAttackAttributeParcent(int i) const {
    // The damage factor for an element: resistance 25 gives 0.75, -50 gives 1.5, and 150 gives
    // -0.5, the negative range that AttackAttributeTolerance calls Absorb up to 200.
    return 1.0f - static_cast<float>(ResistanceAttackAttribute(i)) / 100.0f;
}

AttributeToleranceType BattleCharacterBase::AttackAttributeTolerance(int i) const {
    const int r = ResistanceAttackAttribute(i);
    // The tests run upward, so each band ends where the next begins: 100 is still Strong although
    // its factor is already 0, 101 to 200 is Absorb, and anything higher is Invalid.
    if (r == 0) return AttributeToleranceType::Normal;
    if (r < 0) return AttributeToleranceType::Weak;
    if (r <= 100) return AttributeToleranceType::Strong;
    if (r <= 200) return AttributeToleranceType::Absorb;
    return AttributeToleranceType::Invalid;
}

int BattleCharacterBase::ailmentResistance(int i) const {
    // The pointer may lead to equipment data shared with a hero, so it is checked for null as well
    // as the index for range.
    if (i < 0 || i >= AILMENT_COUNT || !ResistanceAilmentStatus) return 0;
    return (*ResistanceAilmentStatus)[i];
}

void BattleCharacterBase::decayEnhancements() {
    // Truncation makes small values die out instead of lingering: 10 goes 8, 6, 4, 3, 2, 1, 0, and
    // -1 goes straight to 0. The charge and guard bonus lists are not touched, nor is HitPoint
    // lowered when the maximum shrinks.
    auto decay = [](int& v) { v = truncToInt(static_cast<float>(v) * 0.8f); };
    decay(MaxHitPointEnhance);
    decay(MaxMagicPointEnhance);
    decay(PowerEnhancement);
    decay(VitalityEnhancement);
    decay(MagicEnhancement);
    decay(SpeedEnhancement);
    decay(DexterityEnhancement);
    decay(EvationEnhancement);
    for (int& v : ResistanceAttackAttributeEnhance)
        decay(v);
}

bool BattleCharacterBase::hasStatus(StatusAilments flag) const {
    return Util::HasFlag(Status, flag);
}

void BattleCharacterBase::SetStatusAilment(StatusAilments set) {
    const int s0 = bits(Status);
    const int exclusive = s0 & exclusiveMask;
    // Subtracting 1 and masking removes the lowest set bit, so anything left means at least two
    // exclusive ailments are held.
    const bool twoExclusive = (exclusive & (exclusive - 1)) != 0;
    const bool setsDown = Util::HasFlag(set, StatusAilments::DOWN);
    // A fallen fighter, or one with two exclusive ailments, accepts nothing but DOWN; even NONE is
    // ignored here, and RecoveryStatusAilment is the way out.
    if (Util::HasFlag(Status, StatusAilments::DOWN) || twoExclusive) {
        if (setsDown) Status = StatusAilments::DOWN;
        return;
    }
    int s = s0;
    auto has = [&](StatusAilments f) { return Util::HasFlag(set, f); };
    // The order of these steps decides which ailment wins. Each clears some of those before it, so
    // CONFUSION and SLEEP set together leave SLEEP. Ones not cleared stay: PARALYSIS over SLEEP
    // leaves only PARALYSIS, but SLEEP over PARALYSIS keeps both and triggers the block above next
    // time.
    if (has(StatusAilments::CONFUSION))
        s = (s & ~(bits(StatusAilments::CONFUSION) | bits(StatusAilments::FASCINATION))) |
            bits(StatusAilments::CONFUSION);
    if (has(StatusAilments::FASCINATION)) s |= bits(StatusAilments::FASCINATION);
    if (has(StatusAilments::SLEEP))
        s = (s & ~(bits(StatusAilments::SLEEP) | bits(StatusAilments::CONFUSION) |
                   bits(StatusAilments::FASCINATION))) |
            bits(StatusAilments::SLEEP);
    if (has(StatusAilments::PARALYSIS)) s = (s & ~exclusiveMask) | bits(StatusAilments::PARALYSIS);
    if (has(StatusAilments::POISON)) s |= bits(StatusAilments::POISON);

    if (set == StatusAilments::NONE)
        Status = StatusAilments::NONE;
    else if (setsDown)
        Status = StatusAilments::DOWN;
    else
        Status = static_cast<StatusAilments>(s);
}

void BattleCharacterBase::RecoveryStatusAilment(StatusAilments r) {
    int s = bits(Status);
    // DOWN is not in this list, so curing other ailments never raises a fallen fighter. HitPoint
    // is not changed here either.
    for (StatusAilments f : {StatusAilments::POISON, StatusAilments::SLEEP, StatusAilments::FASCINATION,
                             StatusAilments::PARALYSIS, StatusAilments::CONFUSION})
        if (Util::HasFlag(r, f)) s &= ~bits(f);
    Status = Util::HasFlag(r, StatusAilments::DOWN) ? StatusAilments::NONE : static_cast<StatusAilments>(s);
}

void BattleCharacterBase::GetSkillTarget(const Skill& skill,
                                         std::vector<BattleCharacterBase*>& friendEffectTargets,
                                         std::vector<BattleCharacterBase*>& enemyEffectTargets) const {
    // Both lists are emptied before the sources are read, so neither may be this fighter's
    // targetCharacter or a party list.
    friendEffectTargets.clear();
    enemyEffectTargets.clear();
    // Only a skill whose friend effect lifts DOWN may reach friends at 0 HP; enemies at 0 HP are
    // left out regardless.
    const bool revives = skill.friendEffect && skill.friendEffect->down;
    auto self = const_cast<BattleCharacterBase*>(this);
    auto friends = [&](bool withSelf) {
        for (BattleCharacterBase* f : friendPartyMember)
            if ((withSelf || f != this) && (revives || f->HitPoint > 0)) friendEffectTargets.push_back(f);
    };
    auto livingEnemies = [&] {
        for (BattleCharacterBase* e : enemyPartyMember)
            if (e->HitPoint > 0) enemyEffectTargets.push_back(e);
    };
    // Chosen targets are copied as they stand, without an HP check, so one that fell after being
    // picked is still in the list.
    auto chosen = [&](std::vector<BattleCharacterBase*>& out) {
        out.insert(out.end(), targetCharacter.begin(), targetCharacter.end());
    };
    switch (skill.option.target) {
    case TargetType::PARTY_ONE:
    case TargetType::OTHERS:
        chosen(friendEffectTargets);
        break;
    case TargetType::PARTY_ALL:
        friends(true);
        break;
    case TargetType::ENEMY_ONE:
        chosen(enemyEffectTargets);
        break;
    case TargetType::ENEMY_ALL:
        livingEnemies();
        break;
    case TargetType::SELF:
        friendEffectTargets.push_back(self);
        break;
    case TargetType::ALL:
        friends(true);
        livingEnemies();
        break;
    case TargetType::SELF_ENEMY_ONE:
        friendEffectTargets.push_back(self);
        chosen(enemyEffectTargets);
        break;
    case TargetType::SELF_ENEMY_ALL:
        friendEffectTargets.push_back(self);
        livingEnemies();
        break;
    // Here the user is left out of the friends, unlike ALL, which includes it.
    case TargetType::OTHERS_ALL:
        friends(false);
        livingEnemies();
        break;
    case TargetType::PARTY_ONE_ENEMY_ALL:
        chosen(friendEffectTargets);
        livingEnemies();
        break;
    case TargetType::PARTY_ALL_ENEMY_ONE:
        friends(true);
        chosen(enemyEffectTargets);
        break;
    case TargetType::OTHERS_ENEMY_ONE:
        friends(false);
        chosen(enemyEffectTargets);
        break;
    default:
        break;
    }
}

// Without a handler the four notifications do nothing. They are virtual, so an override has to
// call the base version if the handler is still to run.
void BattleCharacterBase::ExecuteCommandStart() {
    if (actionHandler) actionHandler(this, true, true);
}
void BattleCharacterBase::ExecuteCommandEnd() {
    if (actionHandler) actionHandler(this, true, false);
}
void BattleCharacterBase::CommandReactionStart() {
    if (actionHandler) actionHandler(this, false, true);
}
void BattleCharacterBase::CommandReactionEnd() {
    if (actionHandler) actionHandler(this, false, false);
}

} // namespace Morva::Engine
