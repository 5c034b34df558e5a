/*
 * Stores a monster record and its list of action rules as a run of untagged values, and reads it
 * back. Position alone tells the values apart, so each save and its load must handle the same
 * fields in the same order. The monster's own save and load hand each rule to a chunk helper; one
 * older version, which only load knows, has the rules in line instead.
 */
#include "data/rom/Monster.h"

#include "data/RomVersion.h"
#include "data/rom/StoredForms.h"

namespace Morva::Common::Rom {

void Monster::ActionPattern::save(BinaryWriter& w) {
    w.WriteInt32(turn);
    w.WriteInt32(minHPPercent);
    w.WriteInt32(maxHPPercent);
    w.WriteInt32(static_cast<std::int32_t>(action));
    w.WriteGuid(refByAction);
    w.WriteInt32(option);
}

void Monster::ActionPattern::load(BinaryReader& r) {
    turn = r.ReadInt32();
    minHPPercent = r.ReadInt32();
    maxHPPercent = r.ReadInt32();
    action = static_cast<ActionType>(r.ReadInt32());
    refByAction = r.ReadGuid();
    option = r.ReadInt32();
}

void Monster::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteGuid(graphic);
    w.WriteGuid(attackEffect);
    w.WriteString(description);
    // magic is stored after vitarity.
    for (std::int32_t v :
         {hitpoint, magicpoint, attack, defense, evasion, dexterity, power, vitarity, magic, speed})
        w.WriteInt32(v);
    writeDefensesAndResistances(w, *this);
    w.WriteInt32(static_cast<std::int32_t>(aiPattern));
    // The count goes first because load needs it to know where the rules end and money begins.
    w.WriteInt32(static_cast<std::int32_t>(actionList.size()));
    for (ActionPattern& pattern : actionList)
        writeChunk(w, pattern);
    w.WriteInt32(money);
    w.WriteInt32(exp);
    w.WriteGuid(dropItemA);
    w.WriteInt32(dropItemAPercent);
    w.WriteGuid(dropItemB);
    w.WriteInt32(dropItemBPercent);
    w.WriteInt32(encountType);
    w.WriteInt32(poisonDamegePercent);
}

void Monster::load(BinaryReader& r) {
    RomItem::load(r);
    graphic = r.ReadGuid();
    attackEffect = r.ReadGuid();
    description = r.ReadString();
    // Pointers let one loop fill the members; their order must match the list in save, with magic
    // ninth, after vitarity.
    for (std::int32_t* v :
         {&hitpoint, &magicpoint, &attack, &defense, &evasion, &dexterity, &power, &vitarity, &magic, &speed})
        *v = r.ReadInt32();
    readDefensesAndResistances(r, *this);
    aiPattern = static_cast<AIPattern>(r.ReadInt32());

    const std::int32_t n = r.ReadInt32();
    // Only this exact version takes the inline path; save has no such branch, so a record read
    // from it is written back with chunks.
    const bool inline_ = r.romVersion() == RomVersion::MONSTER_ACTIONS_INLINE_IN;
    // An inline rule takes four ints and a GUID; a chunk at least its byte count.
    actionList.clear();
    actionList.reserve(r.countBound(n, inline_ ? 32 : 4));
    // n - i is the number of rules still to read, this one included; a count of zero or less
    // leaves the list empty.
    for (std::int32_t i = 0; i < n && r.entryStored(n - i, inline_ ? 32 : 4); ++i) {
        // A rule joins the list once it has been read (a chunk that ends early, with defaults).
        ActionPattern pattern;
        // The inline form has no option, so that field keeps its initial value: 4 × 4 bytes of
        // ints and 16 of GUID make the 32 above.
        if (inline_) {
            pattern.turn = r.ReadInt32();
            pattern.minHPPercent = r.ReadInt32();
            pattern.maxHPPercent = r.ReadInt32();
            pattern.action = static_cast<ActionType>(r.ReadInt32());
            pattern.refByAction = r.ReadGuid();
        } else {
            readChunk(r, pattern);
        }
        actionList.push_back(std::move(pattern));
    }

    money = r.ReadInt32();
    exp = r.ReadInt32();
    dropItemA = r.ReadGuid();
    dropItemAPercent = r.ReadInt32();
    dropItemB = r.ReadGuid();
    dropItemBPercent = r.ReadInt32();
    encountType = r.ReadInt32();
    poisonDamegePercent = r.ReadInt32();
}

} // namespace Morva::Common::Rom
