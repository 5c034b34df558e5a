#pragma once
// The enumerations the battle shares between its rules, its command menu and its screens: the
// command a fighter carries out this turn, how a target reacts to it, the attribute of a weapon
// attack and how a fighter stands against an element.
#include <cstdint>

namespace Morva::Engine {

enum class BattleCommandType : std::int32_t {
    Nothing = 0,      // does nothing (asleep, paralysed, no command, no usable action)
    Nothing_Down = 1, // knocked out; skipped
    Cancel = 2,       // cancelled before acting (woken up or cured); skipped
    Attack = 3,
    Critical = 4, // always hits and deals critical damage
    Charge = 5,
    Guard = 6,
    SameSkillEffect = 7, // a battle command that carries its own skill
    Skill = 8,
    Item = 9,
    PlayerEscape = 10,
    MonsterEscape = 11,
    Skip = 12, // another hero already chose to run
    Back = 13  // back to the previous hero's choice
};

enum class ReactionType : std::int32_t { None = 0, Damage = 1, Heal = 2 };

// 0 to 6 index the element resistances (0 is no element); 7 to 12 inflict an ailment.
enum class AttackAttributeType : std::int32_t {
    None = 0,
    A = 1,
    B = 2,
    C = 3,
    D = 4,
    E = 5,
    F = 6,
    Poison = 7,
    Sleep = 8,
    Paralysis = 9,
    Death = 10,
    Confusion = 11,
    Fascination = 12
};

enum class AttributeToleranceType : std::int32_t {
    Normal = 0,
    Strong = 1,
    Weak = 2,
    Absorb = 3,
    Invalid = 4
};

} // namespace Morva::Engine

namespace Morva::Engine {

// Where the hero command menu stands: its command window, the lists, the target steps, and the
// two ends the state machine collects.
enum class SelectBattleCommandState : std::int32_t {
    None = 0,
    CommandSelect = 1,
    Attack_Command = 2,
    Attack_MakeTargetList = 3,
    Attack_SelectTarget = 4,
    Guard_Command = 5,
    Charge_Command = 6,
    SkillSameEffect_Command = 7,
    SkillSameEffect_MakeTargetList = 8,
    SkillSameEffect_SelectTarget = 9,
    Skill_Command = 10,
    Skill_SelectSkill = 11,
    Skill_MakeTargetList = 12,
    Skill_SelectTarget = 13,
    Item_Command = 14,
    Item_SelectItem = 15,
    Item_MakeTargetList = 16,
    Item_SelectTarget = 17,
    Escape_Command = 18,
    Back_Command = 19,
    CommandEnd = 20,   // a command is complete
    CommandCancel = 21 // cancelled in the command window
};

} // namespace Morva::Engine
