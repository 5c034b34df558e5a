#pragma once
// A hero as the game's author defined it: start level, parameters with their growth, the
// experience curve, skills by level, the items it may use, battle commands and the initial
// equipment. The party makes a hero's saved state from it.
//
// A parameter's stored value is its value at level 1; at level L it is that value plus the
// growth added once for each level from 2 to L, the growth multiplied by the growth rate after
// each addition.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/OrderedMap.h"
#include "data/RomItem.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common::Rom {

class Hero : public RomItem {
public:
    struct SkillLearnLevel {
        SkillLearnLevel() = default;
        SkillLearnLevel(const Guid& skill, std::int32_t level) : skill(skill), level(level) {}
        // The Skill record learned.
        Guid skill;
        std::int32_t level = 1;
        friend bool operator==(const SkillLearnLevel&, const SkillLearnLevel&) = default;
    };

    // The item records a new hero of this kind wears.
    struct Equipments {
        Guid weapon;
        Guid shield;
        Guid head;
        Guid body;
        std::array<Guid, 2> accessory{};
        friend bool operator==(const Equipments&, const Equipments&) = default;
    };

    struct AvailableItem {
        Guid item;
        bool isAvailable = false;
    };

    // The equipment slots, in the order of fixEquipments.
    static constexpr int EQUIPMENT_SLOTS = 6;

    // An item list that names one GUID twice keeps the first entry.
    void load(BinaryReader& r) override;
    void save(BinaryWriter& w) override;

    // The hero's character graphic and face image.
    Guid graphic;
    Guid face;
    std::string description;
    std::int32_t level = 1;
    std::int32_t power = 10;
    float powerGrowth = 2;
    float powerGrowthRate = 1.01f;
    std::int32_t vitality = 10;
    float vitalityGrowth = 2;
    float vitalityGrowthRate = 1.01f;
    std::int32_t magic = 10;
    float magicGrowth = 2;
    float magicGrowthRate = 1.01f;
    std::int32_t speed = 10;
    float speedGrowth = 2;
    float speedGrowthRate = 1.01f;
    // The row 0..4 of the party's experience table.
    std::int32_t levelGrowthRate = 2;
    // The percentage that poison damage uses for this hero.
    std::int32_t poisonDamegePercent = 10;
    std::vector<SkillLearnLevel> skillLearnLevelsList;
    // Whether the hero may use or equip an item; an item without an entry is allowed.
    OrderedMap<Guid, bool> availableItemsList;
    // BattleCommand records, in menu order.
    std::vector<Guid> battleCommandList;
    Equipments equipments;
    // Per slot (weapon, shield, head, body, first accessory, second accessory): the player
    // cannot change it.
    std::array<bool, EQUIPMENT_SLOTS> fixEquipments{};
    bool isAutoBattle = false;
    bool isLevelFixed = false;
    std::int32_t hp = 30;
    float hpGrowth = 5;
    float hpGrowthRate = 1.01f;
    std::int32_t mp = 10;
    float mpGrowth = 2;
    float mpGrowthRate = 1.01f;
};

} // namespace Morva::Common::Rom
