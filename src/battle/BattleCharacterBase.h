#pragma once
// A fighter of a running battle (a hero or a monster): the base values copied in when the battle
// starts, the temporary enhancements and timed bonuses, the ailment flags, this turn's command
// with its targets, and the values derived from them that the rules read.
//
// Sections: the fighter; derived values; ailments; skill targets; notifications.
//
// Fighters refer to each other only through plain pointers in the party lists, the target
// arrays and the candidate lists; the battle owns them for its length.
#include "battle/BattleCommandType.h"
#include "battle/EnhanceEffect.h"
#include "data/Guid.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/BattleCommand.h"
#include "host/adapter/BrisalMath.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Skill;
}

namespace Morva::Engine {

class EffectDrawer;

using StatusAilments = Common::GameData::Hero::StatusAilments;

// A float taken to an integer towards zero, held to the 32-bit range; NaN gives 0.
int truncToInt(double value);
// An amount of damage or healing held to -99999 .. 99999.
int clampDamage(long long value);

class BattleCharacterBase {
public:
    static constexpr int ATTRIBUTE_COUNT = 7; // no element, then A to F
    static constexpr int AILMENT_COUNT = 6;   // poison, sleep, paralysis, confusion, fascination, death

    BattleCharacterBase();
    virtual ~BattleCharacterBase() = default;
    BattleCharacterBase(const BattleCharacterBase&) = delete;
    BattleCharacterBase& operator=(const BattleCharacterBase&) = delete;

    // ---- The fighter ----

    int UniqueID = 0;
    int ExecuteCommandTurnCount = 1; // a monster's action-pattern turn
    BattleCommandType selectedBattleCommandType = BattleCommandType::Nothing;
    // The database command chosen, or ownBattleCommand for a monster's guard or charge.
    Common::Rom::BattleCommand* selectedBattleCommand = nullptr;
    std::unique_ptr<Common::Rom::BattleCommand> ownBattleCommand;
    std::vector<BattleCharacterBase*> targetCharacter;
    std::vector<BattleCharacterBase*> commandFriendEffectCharacters;
    std::vector<BattleCharacterBase*> commandEnemyEffectCharacters;
    std::vector<BattleCharacterBase*> friendPartyMember; // itself included
    std::vector<BattleCharacterBase*> enemyPartyMember;
    std::vector<BattleCharacterBase*> commandTargetList;
    std::vector<Common::Rom::Skill*> useableSkillList;
    std::vector<Common::GameData::Party::ItemStack> haveItemList;
    Common::Rom::Skill* selectedSkill = nullptr;
    // A copy of the inventory entry; its count is read from the party again when it is used.
    Common::GameData::Party::ItemStack selectedItem;
    int EscapeSuccessBaseParcent = 0;
    std::string EscapeSuccessMessage;
    int HitPoint = 0, MagicPoint = 0;
    int MaxHitPointBase = 0, MaxMagicPointBase = 0;
    int MaxHitPointEnhance = 0, MaxMagicPointEnhance = 0;
    int ElementAttack = 0;
    int AttackBase = 0;
    int DefenseBase = 0;
    int PowerBase = 0, VitalityBase = 0, MagicBase = 0, SpeedBase = 0, DexterityBase = 0, EvationBase = 0;
    int Critical = 0;
    std::vector<EnhanceEffect> attackEnhanceEffects;
    std::vector<EnhanceEffect> guardEnhanceEffects;
    int PowerEnhancement = 0, VitalityEnhancement = 0, MagicEnhancement = 0, SpeedEnhancement = 0,
        DexterityEnhancement = 0, EvationEnhancement = 0;
    int positiveEffectIndex = 0, negativeEffectIndex = 0, statusEffectIndex = 0;
    // The buff, debuff and ailment icon animations the battle screen plays in turn over the
    // fighter, at the indices above; the screen fills them.
    std::vector<std::shared_ptr<EffectDrawer>> positiveEffectDrawers, negativeEffectDrawers, statusEffectDrawers;
    AttackAttributeType AttackAttribute = AttackAttributeType::None;
    std::array<int, ATTRIBUTE_COUNT> ResistanceAttackAttributeEnhance{};
    std::array<int, ATTRIBUTE_COUNT> ResistanceAttackAttributeBase{}; // entry 0 is always 0
    // A hero's points at its equipment's array (shared, not copied); a monster's at its own.
    std::array<int, AILMENT_COUNT>* ResistanceAilmentStatus = &ownAilmentResistance;
    std::array<int, AILMENT_COUNT> ownAilmentResistance{};
    StatusAilments Status = StatusAilments::NONE;
    int PoisonDamegePercent = 0;
    Common::Guid AttackEffect;
    BrisalMath::Vector2 EffectPosition, DamageTextPosition;
    ReactionType CommandReactionType = ReactionType::None;
    std::string Name;
    bool IsSelect = false;
    // Set by the 3D stage to play motions: (fighter, isCommand, isStart).
    std::function<void(BattleCharacterBase*, bool, bool)> actionHandler;

    // ---- Derived values ----

    int MaxHitPoint() const { return MaxHitPointBase + MaxHitPointEnhance; }
    int MaxMagicPoint() const { return MaxMagicPointBase + MaxMagicPointEnhance; }
    // current / maximum; 0 while the maximum is not above 0.
    float HitPointParcent() const;
    float MagicPointParcent() const;
    // 1 + the charge bonuses / 100.
    float getChargeState() const;
    int Attack() const;
    int Power() const;
    int Defense() const;
    int Magic() const;
    int Speed() const;
    int Dexterity() const;
    int Evation() const;
    // The share of damage that gets through the guard bonuses, never below 0.
    float DamageRate() const;
    // Resistance to element i (0 .. 6) in percent; an index outside that range reads 0.
    int ResistanceAttackAttribute(int i) const;
    float ResistanceAttackAttributeParcent(int i) const;
    AttributeToleranceType AttackAttributeTolerance(int i) const;
    // Resistance to ailment i (0 .. 5); 0 outside that range.
    int ailmentResistance(int i) const;

    // The turn-start decay: every enhancement and element change shrinks to 0.8 of itself,
    // towards zero.
    void decayEnhancements();

    // ---- Ailments ----

    bool hasStatus(StatusAilments flag) const;
    bool isStatusExactly(StatusAilments value) const { return Status == value; }
    // Adds ailments under the exclusive-ailment rules; DOWN replaces every other flag and always
    // applies (otherwise a fighter holding two exclusive ailments at 0 HP would keep acting).
    void SetStatusAilment(StatusAilments set);
    // Clears the given ailments; DOWN among them clears everything.
    void RecoveryStatusAilment(StatusAilments r);

    // ---- Skill targets ----

    // Splits this turn's targets into those that get the skill's friend effect and those that
    // get its enemy effect, by the skill's target kind; both empty for an unknown kind.
    void GetSkillTarget(const Common::Rom::Skill& skill,
                        std::vector<BattleCharacterBase*>& friendEffectTargets,
                        std::vector<BattleCharacterBase*>& enemyEffectTargets) const;

    // ---- Notifications ----

    virtual void Update() = 0;
    virtual void ExecuteCommandStart();
    virtual void ExecuteCommandEnd();
    virtual void CommandReactionStart();
    virtual void CommandReactionEnd();
};

} // namespace Morva::Engine
