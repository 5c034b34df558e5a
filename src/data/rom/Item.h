#pragma once
// An item: price, icon, model, stack size and one kind part by its type (consumable,
// skill-using, equipment, weapon). Stored as the record header, the common fields, and the
// kind parts as chunks between them.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"
#include "data/rom/IconRef.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Morva::Common::Rom {

// Stored as Int32; a stored value outside 0..7 is kept (saturated to the small type) and means
// an item without a kind part.
enum class ItemType : std::int8_t {
    NO_EFFECT = 0,
    EXPENDABLE = 1,
    EXPENDABLE_WITH_SKILL = 2,
    WEAPON = 3,
    SHIELD = 4,
    HEAD = 5,
    ARMOR = 6,
    ACCESSORY = 7
};

class Item : public RomItem {
public:
    // A consumable: what it restores, raises and cures, and where it can be used.
    class Expendable : public RomItem {
    public:
        void save(BinaryWriter& w) override;
        void load(BinaryReader& r) override;

        // The Effect record shown on use.
        Guid effect;
        std::int32_t hitpoint = 0;
        std::int32_t magicpoint = 0;
        // Percentages of the maximum.
        std::int32_t hitpointPercent = 0;
        std::int32_t magicpointPercent = 0;
        // Lasting raises of maximum HP, maximum MP and the four parameters.
        std::int32_t maxHitpoint = 0;
        std::int32_t maxMagitpoint = 0;
        std::int32_t power = 0;
        std::int32_t vitality = 0;
        std::int32_t magic = 0;
        std::int32_t speed = 0;
        bool recoveryPoison = false;
        bool recoverySleep = false;
        bool recoveryParalysis = false;
        bool recoveryConfusion = false;
        bool recoveryFascination = false;
        bool availableInField = false;
        bool availableInBattle = false;
        // Revives a knocked-out hero.
        bool recoveryDown = false;
    };

    // An item that uses a skill.
    class ExpendableWithSkill : public RomItem {
    public:
        void save(BinaryWriter& w) override;
        void load(BinaryReader& r) override;

        // The Skill record used.
        Guid skill;
        bool availableInField = false;
        bool availableInBattle = false;
    };

    // Equipment: parameter bonuses, element defenses and ailment resistances.
    class Equipable : public RomItem {
    public:
        void save(BinaryWriter& w) override;
        // The stored vitality bonus is added to defense; vitality stays 0.
        void load(BinaryReader& r) override;

        std::int32_t defense = 0;
        std::int32_t weight = 0;
        std::int32_t hitpoint = 0;
        std::int32_t magicpoint = 0;
        std::int32_t power = 0;
        std::int32_t vitality = 0;
        std::int32_t magic = 0;
        std::int32_t speed = 0;
        std::int32_t evasion = 0;
        std::int32_t dexterity = 0;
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
        std::int32_t magicCostPercent = 0;
        bool cannotRemove = false;
        std::int32_t critical = 0;
    };

    // The attack of a weapon.
    class Weapon : public RomItem {
    public:
        static constexpr std::int32_t ATTR_POISON_INDEX = 7;

        void save(BinaryWriter& w) override;
        // In files before ailment attacks had a chance of their own, an ailment attribute
        // (above 6) with no chance stored gets 20.
        void load(BinaryReader& r) override;

        // The attack's Effect record.
        Guid effect;
        std::int32_t attack = 0;
        // The attribute index: 0 none, 1..6 elements, 7..12 ailments.
        std::int32_t attribute = 0;
        // For 1..6 the elemental attack; for 7..12 the chance of inflicting the ailment.
        std::int32_t attrAttack = 0;
        // The attack motion's name.
        std::string motion;
    };

    // Reads the kind parts that its type calls for, and no others.
    void load(BinaryReader& r) override;
    // Writes the kind parts the type calls for (a missing one is written with its defaults).
    void save(BinaryWriter& w) override;

    bool IsSellable() const { return price > 0; }

    std::string description;
    std::int32_t price = 1;
    Resource::IconRef icon;
    ItemType type = ItemType::NO_EFFECT;
    // The item's model resource.
    Guid model;
    // The most items of this kind that one inventory stack holds.
    std::int32_t maxNum = 99;
    // The kind parts: EXPENDABLE has expendable; EXPENDABLE_WITH_SKILL expendableWithSkill;
    // WEAPON equipable and weapon; SHIELD, HEAD, ARMOR and ACCESSORY equipable; others none.
    std::unique_ptr<Expendable> expendable;
    std::unique_ptr<ExpendableWithSkill> expendableWithSkill;
    std::unique_ptr<Equipable> equipable;
    std::unique_ptr<Weapon> weapon;
};

} // namespace Morva::Common::Rom
