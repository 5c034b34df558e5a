/*
 * Reads and writes item records, whose middle section depends on the item type. The common fields
 * and the type come first, then the parts that type calls for, then the model and the maximum
 * number. load and save choose the parts by the same branches, so a new type with a part needs
 * both changed. Each part keeps its own field order, and in two places load also converts values
 * as it reads them.
 */
#include "data/rom/Item.h"

#include "data/RomVersion.h"
#include "data/rom/StoredForms.h"

namespace Morva::Common::Rom {
namespace {

// The chance of an ailment attack in files that stored none.
constexpr std::int32_t OLD_AILMENT_CHANCE = 20;

// Decides for both load and save whether an Equipable part is present. Weapons count as equipment,
// so they have that part and a Weapon part after it.
bool isEquipment(ItemType type) {
    return type == ItemType::WEAPON || type == ItemType::SHIELD || type == ItemType::HEAD ||
           type == ItemType::ARMOR || type == ItemType::ACCESSORY;
}

} // namespace

void Item::Expendable::load(BinaryReader& r) {
    effect = r.ReadGuid();
    for (std::int32_t* v : {&hitpoint, &magicpoint, &hitpointPercent, &magicpointPercent, &maxHitpoint,
                            &maxMagitpoint, &power, &vitality, &speed})
        *v = r.ReadInt32();
    for (bool* b : {&recoveryPoison, &recoverySleep, &recoveryParalysis, &recoveryConfusion,
                    &recoveryFascination, &availableInField, &availableInBattle, &recoveryDown})
        *b = r.ReadBoolean();
    // Magic is stored after the flags, apart from the other parameters, so it cannot join the loop
    // above.
    magic = r.ReadInt32();
}

void Item::Expendable::save(BinaryWriter& w) {
    w.WriteGuid(effect);
    for (std::int32_t v : {hitpoint, magicpoint, hitpointPercent, magicpointPercent, maxHitpoint,
                           maxMagitpoint, power, vitality, speed})
        w.WriteInt32(v);
    for (bool b : {recoveryPoison, recoverySleep, recoveryParalysis, recoveryConfusion, recoveryFascination,
                   availableInField, availableInBattle, recoveryDown})
        w.WriteBoolean(b);
    w.WriteInt32(magic);
}

void Item::ExpendableWithSkill::load(BinaryReader& r) {
    availableInField = r.ReadBoolean();
    availableInBattle = r.ReadBoolean();
    skill = r.ReadGuid();
}

void Item::ExpendableWithSkill::save(BinaryWriter& w) {
    w.WriteBoolean(availableInField);
    w.WriteBoolean(availableInBattle);
    w.WriteGuid(skill);
}

void Item::Equipable::load(BinaryReader& r) {
    for (std::int32_t* v : {&defense, &weight, &hitpoint, &magicpoint, &power})
        *v = r.ReadInt32();
    // A vitality bonus counts as defense.
    defense += r.ReadInt32();
    // Cleared because the bonus has just moved into defense. Stored defense 10 and vitality 3 load
    // as 13 and 0; save then writes 13 and 0, so another load does not add the bonus twice.
    vitality = 0;
    for (std::int32_t* v : {&magic, &speed, &evasion, &dexterity})
        *v = r.ReadInt32();
    // The value is dropped, but the read must stay to keep the following fields in place; save
    // writes 0 there.
    r.ReadInt32(); // reserved
    readDefensesAndResistances(r, *this);
    magicCostPercent = r.ReadInt32();
    cannotRemove = r.ReadBoolean();
    critical = r.ReadInt32();
}

void Item::Equipable::save(BinaryWriter& w) {
    for (std::int32_t v :
         {defense, weight, hitpoint, magicpoint, power, vitality, magic, speed, evasion, dexterity})
        w.WriteInt32(v);
    w.WriteInt32(0); // reserved
    writeDefensesAndResistances(w, *this);
    w.WriteInt32(magicCostPercent);
    w.WriteBoolean(cannotRemove);
    w.WriteInt32(critical);
}

void Item::Weapon::load(BinaryReader& r) {
    effect = r.ReadGuid();
    attack = r.ReadInt32();
    attribute = r.ReadInt32();
    attrAttack = r.ReadInt32();
    motion = r.ReadString();
    // Attributes above 6 are ailments, for which attrAttack is a chance. In an older file,
    // attribute 8 with 0 becomes 20, while attribute 3 with 0 stays 0, and a chance other than 0
    // is kept.
    if (r.romVersion() <= RomVersion::WEAPON_AILMENT_CHANCE_STORED_AFTER && attribute > 6 && attrAttack == 0)
        attrAttack = OLD_AILMENT_CHANCE;
}

void Item::Weapon::save(BinaryWriter& w) {
    w.WriteGuid(effect);
    w.WriteInt32(attack);
    w.WriteInt32(attribute);
    w.WriteInt32(attrAttack);
    w.WriteString(motion);
}

void Item::load(BinaryReader& r) {
    RomItem::load(r);
    description = r.ReadString();
    price = r.ReadInt32();
    icon = Resource::IconRef(r);
    type = readEnum<ItemType>(r);
    // All parts are dropped first, so loading over an item of another type leaves none of its old
    // parts behind. Code such as createEquipmentDescription tells items apart by which parts are
    // present.
    expendable.reset();
    expendableWithSkill.reset();
    equipable.reset();
    weapon.reset();
    if (type == ItemType::EXPENDABLE) {
        readPart(r, expendable);
    } else if (type == ItemType::EXPENDABLE_WITH_SKILL) {
        readPart(r, expendableWithSkill);
    } else if (isEquipment(type)) {
        readPart(r, equipable);
        // The Weapon part follows the Equipable part directly; save keeps the same order.
        if (type == ItemType::WEAPON) readPart(r, weapon);
    }
    model = r.ReadGuid();
    maxNum = r.ReadInt32();
}

void Item::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteString(description);
    w.WriteInt32(price);
    icon.save(w);
    // The type must precede the parts, since load needs it to know which ones follow. It alone
    // decides what is written: a part that does not belong to the type is left out of the file.
    writeEnum(w, type);
    if (type == ItemType::EXPENDABLE) {
        writePart(w, expendable);
    } else if (type == ItemType::EXPENDABLE_WITH_SKILL) {
        writePart(w, expendableWithSkill);
    } else if (isEquipment(type)) {
        writePart(w, equipable);
        if (type == ItemType::WEAPON) writePart(w, weapon);
    }
    w.WriteGuid(model);
    w.WriteInt32(maxNum);
}

} // namespace Morva::Common::Rom
