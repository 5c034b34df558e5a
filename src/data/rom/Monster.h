#pragma once
// A monster of the battle: its parameters, resistances, rewards, drops, how it forms an
// encounter group, and the rules by which it picks its actions.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common::Rom {

class Monster : public RomItem {
public:
    enum class AIPattern : std::int32_t { NORMAL = 0, CLEVER = 1, TRICKY = 2 };
    enum class ActionType : std::int32_t {
        ATTACK = 0,
        CRITICAL = 1,
        DO_NOTHING = 2,
        SKILL = 3,
        GUARD = 4,
        CHARGE = 5,
        ESCAPE = 6
    };

    // One action rule. Stored as a chunk without a record header of its own.
    class ActionPattern : public RomItem {
    public:
        void save(BinaryWriter& writer) override;
        void load(BinaryReader& reader) override;

        // The monster's turn count at which the rule applies; 0: when no rule of the turn applies.
        std::int32_t turn = 1;
        // The inclusive range of the monster's HP percentage in which the rule applies.
        std::int32_t minHPPercent = 0;
        std::int32_t maxHPPercent = 100;
        ActionType action = ActionType::ATTACK;
        // The Skill of a SKILL action.
        Guid refByAction;
        std::int32_t option = 50;
    };

    void save(BinaryWriter& writer) override;
    // Files of version RomVersion::MONSTER_ACTIONS_INLINE_IN store the action rules inline,
    // without their option (which stays 50); all others as chunks.
    void load(BinaryReader& reader) override;

    Guid graphic;
    // The Effect of its normal attack.
    Guid attackEffect;
    std::string description;
    std::int32_t hitpoint = 1;
    std::int32_t magicpoint = 0;
    std::int32_t attack = 0;
    std::int32_t magic = 0;
    std::int32_t defense = 0;
    std::int32_t evasion = 0;
    std::int32_t dexterity = 100;
    std::int32_t power = 1;
    std::int32_t vitarity = 1;
    std::int32_t speed = 1;
    // Defenses against the elements 1..6.
    std::int32_t attrADefense = 0;
    std::int32_t attrBDefense = 0;
    std::int32_t attrCDefense = 0;
    std::int32_t attrDDefense = 0;
    std::int32_t attrEDefense = 0;
    std::int32_t attrFDefense = 0;
    std::int32_t poisonResistant = 0;
    std::int32_t sleepResistant = 0;
    std::int32_t paralysisResistant = 0;
    std::int32_t confusionResistant = 0;
    std::int32_t fascinationResistant = 0;
    std::int32_t deathResistant = 0;
    // The percentage that the battle's poison damage uses.
    std::int32_t poisonDamegePercent = 10;
    AIPattern aiPattern = AIPattern::NORMAL;
    std::vector<ActionPattern> actionList;
    std::int32_t money = 0;
    std::int32_t exp = 0;
    Guid dropItemA;
    std::int32_t dropItemAPercent = 0;
    Guid dropItemB;
    std::int32_t dropItemBPercent = 0;
    // As a picked leader: 0 it comes alone, 1 the group is copies of it, 2 companions of types
    // 1 and 2 join it by weight; other values form no group.
    std::int32_t encountType = 1;
};

} // namespace Morva::Common::Rom
