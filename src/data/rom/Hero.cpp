/*
 * Reads and writes a hero record as one fixed sequence of fields. load and save are mirror images
 * without a version test, so a field added, dropped or moved in one must change in the other, or
 * everything after it is read from the wrong place. The stored order differs from the order of the
 * members in the class. load replaces the contents of the lists it fills, so a hero can be loaded
 * again.
 */
#include "data/rom/Hero.h"

#include "data/rom/StoredForms.h"

#include <tuple>

namespace Morva::Common::Rom {

void Hero::load(BinaryReader& r) {
    RomItem::load(r);
    graphic = r.ReadGuid();
    level = r.ReadInt32();
    // The tuples hold pointers so that the reads land in the members. Each parameter is stored as
    // value, growth, growth rate before the next one begins; HP and MP have the same form but come
    // much later.
    for (auto [value, growth, rate] : {std::tuple{&power, &powerGrowth, &powerGrowthRate},
                                       std::tuple{&vitality, &vitalityGrowth, &vitalityGrowthRate},
                                       std::tuple{&magic, &magicGrowth, &magicGrowthRate},
                                       std::tuple{&speed, &speedGrowth, &speedGrowthRate}}) {
        *value = r.ReadInt32();
        *growth = r.ReadSingle();
        *rate = r.ReadSingle();
    }
    skillLearnLevelsList.clear();
    // The count is read once, when the loop starts; zero or a negative count reads no entries. An
    // entry takes 20 bytes, 16 for the GUID and 4 for the level.
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 20); ++i) {
        // Read into a local first, because C++ does not fix the order in which two reads inside
        // one argument list would run.
        Guid skill = r.ReadGuid();
        skillLearnLevelsList.emplace_back(skill, r.ReadInt32());
    }
    availableItemsList.clear();
    // An entry takes 17 bytes here, a GUID and a one-byte flag.
    for (std::int32_t i = 0, n = r.ReadInt32(); i < n && r.entryStored(n - i, 17); ++i) {
        Guid item = r.ReadGuid();
        availableItemsList.tryAdd(item, r.ReadBoolean());
    }
    equipments.weapon = r.ReadGuid();
    equipments.shield = r.ReadGuid();
    equipments.head = r.ReadGuid();
    equipments.body = r.ReadGuid();
    equipments.accessory[0] = r.ReadGuid();
    isAutoBattle = r.ReadBoolean();
    isLevelFixed = r.ReadBoolean();
    readGuidList(r, battleCommandList);
    // The second accessory is stored after the battle commands, apart from the other equipment.
    // Moving it up beside the first would shift the fields between them.
    equipments.accessory[1] = r.ReadGuid();
    description = r.ReadString();
    face = r.ReadGuid();
    hp = r.ReadInt32();
    hpGrowth = r.ReadSingle();
    hpGrowthRate = r.ReadSingle();
    mp = r.ReadInt32();
    mpGrowth = r.ReadSingle();
    mpGrowthRate = r.ReadSingle();
    for (bool& fixed : fixEquipments)
        fixed = r.ReadBoolean();
    levelGrowthRate = r.ReadInt32();
    poisonDamegePercent = r.ReadInt32();
}

void Hero::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteGuid(graphic);
    w.WriteInt32(level);
    for (auto [value, growth, rate] :
         {std::tuple{power, powerGrowth, powerGrowthRate},
          std::tuple{vitality, vitalityGrowth, vitalityGrowthRate},
          std::tuple{magic, magicGrowth, magicGrowthRate}, std::tuple{speed, speedGrowth, speedGrowthRate}}) {
        w.WriteInt32(value);
        w.WriteSingle(growth);
        w.WriteSingle(rate);
    }
    w.WriteInt32(static_cast<std::int32_t>(skillLearnLevelsList.size()));
    for (const SkillLearnLevel& s : skillLearnLevelsList) {
        w.WriteGuid(s.skill);
        w.WriteInt32(s.level);
    }
    w.WriteInt32(static_cast<std::int32_t>(availableItemsList.size()));
    for (const auto& [item, available] : availableItemsList) {
        w.WriteGuid(item);
        w.WriteBoolean(available);
    }
    w.WriteGuid(equipments.weapon);
    w.WriteGuid(equipments.shield);
    w.WriteGuid(equipments.head);
    w.WriteGuid(equipments.body);
    w.WriteGuid(equipments.accessory[0]);
    w.WriteBoolean(isAutoBattle);
    w.WriteBoolean(isLevelFixed);
    writeGuidList(w, battleCommandList);
    w.WriteGuid(equipments.accessory[1]);
    w.WriteString(description);
    w.WriteGuid(face);
    w.WriteInt32(hp);
    w.WriteSingle(hpGrowth);
    w.WriteSingle(hpGrowthRate);
    w.WriteInt32(mp);
    w.WriteSingle(mpGrowth);
    w.WriteSingle(mpGrowthRate);
    for (bool fixed : fixEquipments)
        w.WriteBoolean(fixed);
    w.WriteInt32(levelGrowthRate);
    w.WriteInt32(poisonDamegePercent);
}

} // namespace Morva::Common::Rom
