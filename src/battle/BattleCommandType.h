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
