#pragma once
// A skill: its use options and its effects on the user's side and on the opposing side. Which
// effects it has follows its target: friends, enemies, or both.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"
#include "data/rom/IconRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Morva::Common::Rom {

// Stored as Int32; a value outside 0..12 is kept (saturated to the small type) and means a skill
// with both effects.
enum class TargetType : std::int8_t {
    PARTY_ONE = 0,
    PARTY_ALL = 1,
    ENEMY_ONE = 2,
    ENEMY_ALL = 3,
    SELF = 4,
    OTHERS = 5,
    ALL = 6,
    SELF_ENEMY_ONE = 7,
    SELF_ENEMY_ALL = 8,
    OTHERS_ALL = 9,
    PARTY_ONE_ENEMY_ALL = 10,
    PARTY_ALL_ENEMY_ONE = 11,
    OTHERS_ENEMY_ONE = 12
};

class Skill : public RomItem {
public:
    class Option : public RomItem {
    public:
        void save(BinaryWriter& w) override;
        void load(BinaryReader& r) override;

        bool availableInField = false;
        bool availableInBattle = false;
        // The HP and MP cost.
        std::int32_t consumptionHitpoint = 0;
        std::int32_t consumptionMagicpoint = 0;
        std::int32_t group = 1;
        TargetType target = TargetType::PARTY_ONE;
        bool drain = false;
        bool selfDestruct = false;
        // The use motion's name.
        std::string motion;
    };

    class SkillEffect : public RomItem {
    public:
        void save(BinaryWriter& w) override;
        void load(BinaryReader& r) override;

        // The Effect record shown.
        Guid effect;
        std::int32_t hitpoint = 0;
        std::int32_t magicpoint = 0;
        std::int32_t hitpointPercent = 0;
        std::int32_t magicpointPercent = 0;
        // The HP amount in percent of the user's power and of the user's magic.
        std::int32_t hitpoint_powerParcent = 0;
        std::int32_t hitpoint_magicParcent = 0;
        // Parameter changes.
        std::int32_t power = 0;
        std::int32_t vitality = 0;
        std::int32_t magic = 0;
        std::int32_t speed = 0;
        std::int32_t evation = 0;
        std::int32_t dexterity = 0;
        // Ailments.
        bool poison = false;
        bool sleep = false;
        bool paralysis = false;
        bool confusion = false;
        bool fascination = false;
        bool down = false;
        // Element defense changes.
        std::int32_t attrAdefense = 0;
        std::int32_t attrBdefense = 0;
        std::int32_t attrCdefense = 0;
        std::int32_t attrDdefense = 0;
        std::int32_t attrEdefense = 0;
        std::int32_t attrFdefense = 0;
        std::int32_t attribute = 0;
        // In percent.
        std::int32_t hitRate = 100;
    };

    // Whether a skill of this target affects the user's side, and the opposing side.
    static bool hasFriendEffect(TargetType target);
    static bool hasEnemyEffect(TargetType target);

    // Reads the effects that the target calls for; the others are none.
    void load(BinaryReader& r) override;
    // Writes the effects the target calls for (a missing one with its defaults).
    void save(BinaryWriter& w) override;

    std::string description;
    Resource::IconRef icon;
    Option option;
    // The effect on the user's side, and on the opposing side.
    std::unique_ptr<SkillEffect> friendEffect;
    std::unique_ptr<SkillEffect> enemyEffect;
};

} // namespace Morva::Common::Rom
