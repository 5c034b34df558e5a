#pragma once
// The battle manager's rules: what each command does to the fighters, the order in which they
// act, the ailment rolls, poison and escape, how monsters choose their actions, and the targets
// of commands chosen without a target step. The state machine that calls these at fixed points
// of a turn, and the screens that show their results, build on this class.
//
// Sections: seams; the battle; turn order and ailments; weapons, charge and guard; skills and
// items; poison and escape; command execution; monster actions and automatic targets; hero
// command menu.
//
// Every draw comes from battleRandom, in the order given here; the manager never owns the
// records it reads (catalog, party) and owns the combatants it is given.
#include "battle/BattleCharacterBase.h"
#include "battle/BattleDamageTextInfo.h"
#include "battle/BattleEnemyData.h"
#include "battle/BattlePlayerData.h"
#include "battle/BattleRandom.h"
#include "battle/BattleViewerHooks.h"

#include <map>
#include <memory>
#include <vector>

namespace Morva::Common {
class Catalog;
}
namespace Morva::Common::Rom {
class Item;
class Skill;
} // namespace Morva::Common::Rom

namespace Morva::Engine {

class GameMain;

// ---- Seams ----

// The cursor over the fighters that carries the chosen single target, for the player's menu
// and for the monsters' choice alike.
class BattleTargetSelector {
public:
    virtual ~BattleTargetSelector() = default;
    virtual void Clear() = 0;
    virtual void AddBattleCharacter(BattleCharacterBase* character) = 0;
    // Cursor to that fighter; unchanged when it is not held.
    virtual void SetSelect(BattleCharacterBase* character) = 0;
    // The fighter under the cursor; null when none.
    virtual BattleCharacterBase* CurrentSelectCharacter() const = 0;
    // Cursor to the first fighter held.
    virtual void ResetSelect() = 0;
    // One frame of the player's cursor keys and taps; true when the player confirmed the fighter
    // under the cursor by a tap. A plain list takes no input.
    virtual bool InputUpdate() { return false; }
};

// A plain list with a cursor, for battles without a screen.
class ListTargetSelector : public BattleTargetSelector {
public:
    void Clear() override {
        characters.clear();
        selected = nullptr;
    }
    void AddBattleCharacter(BattleCharacterBase* character) override { characters.push_back(character); }
    void SetSelect(BattleCharacterBase* character) override;
    BattleCharacterBase* CurrentSelectCharacter() const override { return selected; }
    void ResetSelect() override { selected = characters.empty() ? nullptr : characters.front(); }

    std::vector<BattleCharacterBase*> characters;
    BattleCharacterBase* selected = nullptr;
};

class BattleSequenceManager {
public:
    static constexpr int DexterityMax = 100;
    static constexpr int DamageMin = 0;
    static constexpr int DamageMax = 99999;

    using Fighters = std::vector<BattleCharacterBase*>;
    using DamageTexts = std::vector<BattleDamageTextInfo>;
    using RecoveryList = std::vector<RecoveryStatusInfo>;

    // A generator seeded from the clock; catalog and party may be null (skills are then not
    // found and used items are not written back).
    explicit BattleSequenceManager(Common::Catalog* catalog = nullptr,
                                   Common::GameData::Party* party = nullptr);

    // ---- The battle ----

    // Takes the fighters (heroes in party order, then monsters in encounter order), numbers
    // them, and fills every fighter's own and opposing party lists.
    void setCombatants(std::vector<std::unique_ptr<BattlePlayerData>> heroes,
                       std::vector<std::unique_ptr<BattleEnemyData>> monsters);
    // The monster leaves the battle: out of the monster list and every fighter's party lists.
    void removeEscapedMonster(BattleEnemyData* monster);
    // Whether the fighter is still in the hero list or the monster list.
    bool isInBattle(const BattleCharacterBase* character) const;

    std::unique_ptr<BattleRandom> battleRandom;
    Common::Catalog* catalog;
    Common::GameData::Party* party;
    BattleViewerHooks* viewer = nullptr;
    // The screen's selector when one is set, else a plain one of the manager's own.
    BattleTargetSelector* commandTargetSelector;
    ListTargetSelector ownTargetSelector;
    std::vector<std::unique_ptr<BattleCharacterBase>> combatants; // owns every fighter
    std::vector<BattlePlayerData*> playerData;
    std::vector<BattleEnemyData*> enemyMonsterData;
    std::vector<BattleCharacterBase*> battleEntryCharacters;
    RecoveryList recoveryStatusInfo;
    int playerEscapeFailedCount = 0;
    // The glossary's miss word for Miss texts.
    std::string missText = "Miss";

    // ---- Turn order and ailments ----

    // The acting order of the turn: escapes of the party, then of monsters, then the guards by
    // UniqueID, then everyone else by speed, fastest first; ties keep the list order. Fighters
    // that are down are left out.
    void buildTurnOrder();
    // For every fighter with an exclusive ailment, one draw below 100: under 30 it recovers
    // from all four (queued in recoveryStatusInfo). Poison stays.
    void recoverTurnStartAilments();
    // The turn-start decay: every hero's bonus tick and every fighter's enhancement decay.
    void decayTurnStartEnhancements();
    // A hero's command forced by its ailments when its choice comes; false when it may choose.
    bool setForcedPlayerCommand(BattlePlayerData& hero);
    // When a fighter's turn comes: the ailments' forced command, then the critical roll of an
    // attack. True when the command is then Nothing_Down or Cancel (the turn is skipped).
    bool setForcedCommandAtTurn(BattleCharacterBase& fighter);

    // ---- Weapons, charge and guard ----

    // The damage of one weapon hit (negative heals); adds its text; HP is not changed.
    int CalcAttackWithWeaponDamage(BattleCharacterBase& attacker, BattleCharacterBase& target,
                                   AttackAttributeType attribute, bool isCritical, DamageTexts& texts);
    // Rolls an ailment attribute (7 .. 12) of the weapon on the target.
    void setAttributeWithWeaponDamage(BattleCharacterBase& target, AttackAttributeType attribute,
                                      int elementAttack);
    // Attack or Critical on the fighter's targets, after the pick of a confused or fascinated
    // attacker.
    void executeWeaponAttack(BattleCharacterBase& attacker, bool isCritical, DamageTexts& texts);
    void executeChargeOrGuard(BattleCharacterBase& fighter);

    // ---- Skills and items ----

    void PaySkillCost(BattleCharacterBase& effecter, const Common::Rom::Skill& skill);
    void EffectSkill(BattleCharacterBase& effecter, const Common::Rom::Skill& skill,
                     const Fighters& friendEffectTargets, const Fighters& enemyEffectTargets,
                     DamageTexts& texts, RecoveryList& recovery, Fighters& friendEffectedCharacters,
                     Fighters& enemyEffectedCharacters);
    // Splits the targets, applies the skill and records who it affected; with payCost only when
    // the effecter can pay (and then it pays). Returns the number of fighters affected.
    int applySkill(BattleCharacterBase& effecter, const Common::Rom::Skill& skill, bool payCost,
                   DamageTexts& texts);
    bool UseItem(const Common::Rom::Item& item, BattleCharacterBase& target, DamageTexts& texts,
                 RecoveryList& recovery);
    void executeItem(BattleCharacterBase& user, DamageTexts& texts);

    // ---- Poison and escape ----

    // The poison step after a fighter's turn slot; the damage dealt (0 when not poisoned).
    int processPoison(BattleCharacterBase& fighter, DamageTexts& texts);
    // The party's escape roll for the escaping hero; a failure counts for the next attempt.
    bool tryPlayerEscape(BattleCharacterBase& escaper);

    // ---- Command execution ----

    // Carries out the fighter's command; the effect lists and recoveryStatusInfo start empty.
    void executeBattleCommand(BattleCharacterBase& fighter, DamageTexts& texts);

    // ---- Monster actions and automatic targets ----

    // The monster's command, target and targetCharacter for this turn from its patterns.
    void selectEnemyCommand(BattleEnemyData& monster);
    void selectEnemyCommands();
    Fighters GetTargetCharacters(BattleCharacterBase& fighter);
    void CheckAndDoReTarget(BattleCharacterBase& fighter);
    bool IsReTarget(BattleCharacterBase& fighter);
    Fighters ReTarget(BattleCharacterBase& fighter, bool isFriendRecoveryDownStatus);

    // The skill a command applies: the battle command's for SameSkillEffect, the chosen one for
    // Skill, the item's for an item with a skill; null otherwise or when not found.
    const Common::Rom::Skill* commandSkill(const BattleCharacterBase& fighter) const;

    // ---- Hero command menu ----

    // One frame of the menu of the hero choosing (commandSelectPlayer): its command window, the
    // skill and item lists and the target step, until battleCommandState is CommandEnd (the
    // hero's record holds the command; the selector marks a single target) or CommandCancel.
    // Acts only from CommandSelect to Back_Command, with a hero and a screen that has its windows.
    void UpdateCommandSelect();

    // The game main object: the system sounds and the battle type; null plays no sound.
    GameMain* owner = nullptr;
    SelectBattleCommandState battleCommandState = SelectBattleCommandState::None;
    BattlePlayerData* commandSelectPlayer = nullptr;
    // The entries of the command window, in window order (not owned).
    std::vector<Common::Rom::BattleCommand*> playerBattleCommand;
    // The image id of each icon sheet the windows show; -1 for a GUID that is not an icon sheet.
    std::map<Common::Guid, int> iconTable;

private:
    // One fighter drawn from the candidates; none (and no draw) when there are none.
    BattleCharacterBase* drawOne(const Fighters& candidates);
    // The skill's friend (enemy) effect on one target of that side, adding the hit (and magic)
    // points taken to the totals a drain gives back; true when the target was affected.
    bool effectSkillOnFriend(BattleCharacterBase& effecter, const Common::Rom::Skill& skill,
                             BattleCharacterBase& target, DamageTexts& texts, RecoveryList& recovery,
                             long long& totalHP);
    bool effectSkillOnEnemy(BattleCharacterBase& effecter, const Common::Rom::Skill& skill,
                            BattleCharacterBase& target, DamageTexts& texts, long long& totalHP,
                            long long& totalMP);
};

} // namespace Morva::Engine
