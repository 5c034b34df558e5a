#pragma once
// The running state of one hero, made from its database record (Rom::Hero): level, experience,
// HP, MP, the four parameters, status ailments, six equipment slots, known skills and the
// bonuses of the worn equipment.
//
// Sections: the ailment flags; the equipment bonuses; the hero.
//
// Values are 32-bit as stored; sums that may pass that range (values from a save slot or from
// scripts) are taken in 64 bits and saturated. A level from data or from a caller is held to
// 1..MAX_LEVEL and an experience curve index to the rows of the experience table.
#include "data/gamedata/IGameDataItem.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Morva::Common {
class Catalog;
namespace Rom {
class Hero;
class Item;
class Skill;
} // namespace Rom
} // namespace Morva::Common

namespace Morva::Common::GameData {

class Hero : public IGameDataItem {
public:
    static constexpr int MAX_STATUS = 9999;
    static constexpr int MIN_STATUS = 0;
    static constexpr int MAX_ELEMENTS = 6;
    static constexpr int MAX_STATUS_AILMENTS = 6;
    static constexpr int MAX_LEVEL = 99;
    static constexpr int EQUIPMENT_SLOTS = 6;

    // ---- The ailment flags ----

    enum class StatusAilments : std::int32_t {
        NONE = 0,
        POISON = 1,
        SLEEP = 2,
        PARALYSIS = 4,
        CONFUSION = 8,
        FASCINATION = 16,
        DOWN = 32 // knocked out
    };

    // ---- The equipment bonuses ----

    class EquipmentEffect {
    public:
        // The eight first values, as a hero record stores them (speed before magic).
        void save(BinaryWriter& writer) const;
        void load(BinaryReader& reader);

        std::int32_t maxHitpoint = 0;
        std::int32_t maxMagicpoint = 0;
        // Stored, never computed.
        std::int32_t hitpoint = 0;
        std::int32_t magicpoint = 0;
        std::int32_t power = 0;
        std::int32_t vitality = 0;
        std::int32_t magic = 0;
        std::int32_t speed = 0;
        // The sum of the weapons' attack, and the last weapon's attribute, attribute attack and
        // Effect record.
        std::int32_t attack = 0;
        std::int32_t attackElement = 0;
        std::int32_t elementAttack = 0;
        Guid attackEffect;
        std::int32_t defense = 0;
        std::int32_t weight = 0;
        std::int32_t evation = 0;
        std::int32_t dexterity = 0;
        // One per element 1..6.
        std::array<std::int32_t, MAX_ELEMENTS> elementDefense{};
        // Poison, sleep, paralysis, confusion, fascination, death.
        std::array<std::int32_t, MAX_STATUS_AILMENTS> ailmentDefense{};
        std::int32_t reduceMagicCostPercent = 0;
        std::int32_t critical = 0;

        friend bool operator==(const EquipmentEffect&, const EquipmentEffect&) = default;
    };

    // ---- The hero ----

    // The growth value of a parameter at a level (single precision): the start value plus the
    // growth added level - 1 times, the growth multiplied by the rate after each addition; at
    // most MAX_STATUS, truncated toward zero.
    static std::int32_t growthValue(std::int32_t start, float growth, float growthRate, std::int32_t level);

    // The growth values of HP and MP of that record at this hero's level.
    std::int32_t calcMaxHitPoint(const Rom::Hero& record) const;
    std::int32_t calcMaxMagicPoint(const Rom::Hero& record) const;
    std::int32_t calcStatus(std::int32_t start, float growth, float growthRate) const;

    // The bonuses of the items in the slots. Without a weapon the normal attack plays the
    // catalog's first Effect record (empty when it has none) and dexterity is 95 higher.
    static EquipmentEffect calcEquipmentEffect(const std::array<Rom::Item*, EQUIPMENT_SLOTS>& items,
                                               const Catalog& catalog);
    // Trims equipmentEffect so that no value with its bonus leaves 0..MAX_STATUS.
    void equipmentConsistency();
    // Takes the current bonuses out of the values, recomputes them from equipments, trims them
    // and adds them back; then consistency() when applyConsistency.
    void refreshEquipmentEffect(bool applyConsistency, const Catalog& catalog);
    // Brings every value into its range; sets DOWN alone at 0 HP, clears DOWN otherwise.
    void consistency();
    // Adds experience (negative takes it away, down to 0; at most the curve's maximum),
    // recomputes the level (which may fall), learns the skills up to it and moves each value
    // by the change of its growth value. Nothing for a hero without a record.
    void AddExp(std::int32_t addexp, const Catalog& catalog);
    // The level (held to 1..MAX_LEVEL) from no experience, then HP and MP at their maxima.
    void SetLevel(std::int32_t level, const Catalog& catalog);

    // The experience curve: the record's levelGrowthRate held to the table's rows (2 without a
    // record).
    int curve() const;

    void save(BinaryWriter& writer) const override;
    // The record and the items and skills by GUID (those that name none are left out); the
    // level is held to 1..MAX_LEVEL, the other numbers are taken as stored. The bonuses are
    // computed from the slots, then their first eight values are the stored ones.
    void load(Catalog& catalog, BinaryReader& reader) override;

    Rom::Hero* rom = nullptr;
    std::int32_t level = 1;
    std::int32_t maxHitpoint = 0;
    std::int32_t maxMagicpoint = 0;
    std::int32_t hitpoint = 0;
    std::int32_t magicpoint = 0;
    std::int32_t power = 0;
    std::int32_t vitality = 0;
    std::int32_t magic = 0;
    std::int32_t speed = 0;
    std::int32_t exp = 0;
    StatusAilments statusAilments = StatusAilments::NONE;
    // Weapon, shield, head, body, first and second accessory; null for an empty slot.
    std::array<Rom::Item*, EQUIPMENT_SLOTS> equipments{};
    // In the order learnt.
    std::vector<Rom::Skill*> skills;
    EquipmentEffect equipmentEffect;
    // Not saved.
    std::int32_t powerEnhancement = 0;
    std::int32_t vitalityEnhancement = 0;
    std::int32_t magicEnhancement = 0;
    std::int32_t speedEnhancement = 0;
    std::array<std::int32_t, MAX_ELEMENTS> elementDefense{};
};

constexpr Hero::StatusAilments operator|(Hero::StatusAilments a, Hero::StatusAilments b) {
    return static_cast<Hero::StatusAilments>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Hero::StatusAilments operator&(Hero::StatusAilments a, Hero::StatusAilments b) {
    return static_cast<Hero::StatusAilments>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr Hero::StatusAilments operator~(Hero::StatusAilments a) {
    return static_cast<Hero::StatusAilments>(~static_cast<std::int32_t>(a));
}

} // namespace Morva::Common::GameData
