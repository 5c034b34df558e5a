/*
 * Reads and writes a skill record as a fixed sequence of fields with no tags between them, so each
 * save must mirror its load in order and width. The target inside the option block decides which
 * effect blocks follow: load and save both put it to the same two predicates, which keeps reader
 * and writer in step.
 */
#include "data/rom/Skill.h"

#include "data/rom/StoredForms.h"

namespace Morva::Common::Rom {

// Does not call RomItem::load, so the option block begins directly with its own fields; the same
// holds for SkillEffect.
void Skill::Option::load(BinaryReader& r) {
    availableInField = r.ReadBoolean();
    availableInBattle = r.ReadBoolean();
    consumptionHitpoint = r.ReadInt32();
    consumptionMagicpoint = r.ReadInt32();
    target = readEnum<TargetType>(r);
    drain = r.ReadBoolean();
    selfDestruct = r.ReadBoolean();
    group = r.ReadInt32();
    motion = r.ReadString();
}

void Skill::Option::save(BinaryWriter& w) {
    w.WriteBoolean(availableInField);
    w.WriteBoolean(availableInBattle);
    w.WriteInt32(consumptionHitpoint);
    w.WriteInt32(consumptionMagicpoint);
    writeEnum(w, target);
    w.WriteBoolean(drain);
    w.WriteBoolean(selfDestruct);
    w.WriteInt32(group);
    w.WriteString(motion);
}

void Skill::SkillEffect::load(BinaryReader& r) {
    effect = r.ReadGuid();
    // The stored order differs from the declaration order: dexterity comes before evation, and the
    // two Parcent fields come last, after hitRate.
    for (std::int32_t* v : {&hitpoint, &magicpoint, &hitpointPercent, &magicpointPercent, &power, &vitality,
                            &magic, &speed, &dexterity, &evation})
        *v = r.ReadInt32();
    for (bool* b : {&poison, &sleep, &paralysis, &confusion, &fascination, &down})
        *b = r.ReadBoolean();
    for (std::int32_t* v :
         {&attrAdefense, &attrBdefense, &attrCdefense, &attrDdefense, &attrEdefense, &attrFdefense,
          &attribute, &hitRate, &hitpoint_powerParcent, &hitpoint_magicParcent})
        *v = r.ReadInt32();
}

void Skill::SkillEffect::save(BinaryWriter& w) {
    w.WriteGuid(effect);
    for (std::int32_t v : {hitpoint, magicpoint, hitpointPercent, magicpointPercent, power, vitality, magic,
                           speed, dexterity, evation})
        w.WriteInt32(v);
    for (bool b : {poison, sleep, paralysis, confusion, fascination, down})
        w.WriteBoolean(b);
    for (std::int32_t v : {attrAdefense, attrBdefense, attrCdefense, attrDdefense, attrEdefense, attrFdefense,
                           attribute, hitRate, hitpoint_powerParcent, hitpoint_magicParcent})
        w.WriteInt32(v);
}

bool Skill::hasFriendEffect(TargetType target) {
    return target != TargetType::ENEMY_ONE && target != TargetType::ENEMY_ALL;
}

// Lists the targets without an enemy side, so a value outside the enum, such as 13, falls to the
// default and, as hasFriendEffect accepts it too, has both effects.
bool Skill::hasEnemyEffect(TargetType target) {
    switch (target) {
    case TargetType::PARTY_ONE:
    case TargetType::PARTY_ALL:
    case TargetType::SELF:
    case TargetType::OTHERS:
        return false;
    default:
        return true;
    }
}

void Skill::load(BinaryReader& r) {
    RomItem::load(r);
    description = r.ReadString();
    icon = Resource::IconRef(r);
    readChunk(r, option);
    // Clears effects left by an earlier load; otherwise a record reloaded with target SELF would
    // keep its old enemyEffect.
    friendEffect.reset();
    enemyEffect.reset();
    if (hasFriendEffect(option.target)) readPart(r, friendEffect);
    if (hasEnemyEffect(option.target)) readPart(r, enemyEffect);
}

void Skill::save(BinaryWriter& w) {
    RomItem::save(w);
    w.WriteString(description);
    icon.save(w);
    writeChunk(w, option);
    // An effect held for a side the target excludes is not written: with ENEMY_ONE, friendEffect
    // is dropped from the stored form.
    if (hasFriendEffect(option.target)) writePart(w, friendEffect);
    if (hasEnemyEffect(option.target)) writePart(w, enemyEffect);
}

} // namespace Morva::Common::Rom
