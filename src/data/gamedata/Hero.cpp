/*
 * Computes a hero's numbers from its database record, its experience and its worn items, and
 * stores and reloads them. Values such as maxHitpoint and power already contain the item bonuses,
 * and equipmentEffect remembers what was added, so a change of equipment goes through
 * refreshEquipmentEffect, which takes the old bonuses out before it adds the new ones. AddExp
 * moves the values by differences of growth, which leaves those bonuses in place. It ends in
 * consistency(), which trims HP and MP to their maxima and decides on DOWN. Growth depends on
 * level and the experience curve on rom, so both must be set before either is asked for.
 */
#include "data/gamedata/Hero.h"

#include "data/rom/Effect.h"

#include "data/Catalog.h"
#include "data/gamedata/Party.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

namespace Morva::Common::GameData {
namespace {

// The clamp comes before the cast, so 3000000000 becomes 2147483647 instead of wrapping to a
// negative number.
std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t clampLevel(std::int32_t level) {
    return std::clamp(level, 1, Hero::MAX_LEVEL);
}

// The first Effect record in load order; none when the database has no effect.
Guid firstEffectGuid(const Catalog& catalog) {
    const Rom::Effect* effect = catalog.findFirstItem<Rom::Effect>();
    return effect ? effect->guId : Guid{};
}

bool knows(const std::vector<Rom::Skill*>& skills, const Rom::Skill* skill) {
    return std::find(skills.begin(), skills.end(), skill) != skills.end();
}

} // namespace

// ---- The equipment bonuses ----

void Hero::EquipmentEffect::save(BinaryWriter& w) const {
    // Nothing in the stream names these values, so load must list them in the same order. The
    // bonuses left out here, such as attack and defense, are computed again from the slots by
    // Hero::load.
    for (std::int32_t v : {maxHitpoint, maxMagicpoint, hitpoint, magicpoint, power, vitality, speed, magic})
        w.WriteInt32(v);
}

void Hero::EquipmentEffect::load(BinaryReader& r) {
    for (std::int32_t* v :
         {&maxHitpoint, &maxMagicpoint, &hitpoint, &magicpoint, &power, &vitality, &speed, &magic})
        *v = r.ReadInt32();
}

// ---- Growth values ----

std::int32_t Hero::growthValue(std::int32_t start, float growth, float growthRate, std::int32_t level) {
    // Start 100, growth 10 and rate 1.5 at level 3 give 100 + 10 + 15 = 125; level 1 gives the
    // start value itself.
    float v = static_cast<float>(start);
    float g = growth;
    for (std::int32_t i = 1; i < clampLevel(level); ++i) {
        v = v + g;
        g = g * growthRate;
    }
    // Caps plus infinity as well. A NaN passes through, because std::min returns its first
    // argument when the comparison is false, and is caught by the next test.
    v = std::min(v, static_cast<float>(MAX_STATUS));
    // Growth from data may run to minus infinity or NaN.
    if (std::isnan(v)) return 0;
    // Converting a float outside the int32 range is undefined, so the low end is answered before
    // the cast. Negative results are not raised to 0 here; consistency() does that for the hero's
    // own values.
    if (v <= static_cast<float>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

std::int32_t Hero::calcStatus(std::int32_t start, float growth, float growthRate) const {
    return growthValue(start, growth, growthRate, level);
}

std::int32_t Hero::calcMaxHitPoint(const Rom::Hero& r) const {
    return calcStatus(r.hp, r.hpGrowth, r.hpGrowthRate);
}

std::int32_t Hero::calcMaxMagicPoint(const Rom::Hero& r) const {
    return calcStatus(r.mp, r.mpGrowth, r.mpGrowthRate);
}

int Hero::curve() const {
    return rom ? std::clamp(rom->levelGrowthRate, 0, EXP_CURVES - 1) : 2;
}

// ---- Equipment ----

Hero::EquipmentEffect Hero::calcEquipmentEffect(const std::array<Rom::Item*, EQUIPMENT_SLOTS>& items,
                                                const Catalog& catalog) {
    EquipmentEffect e;
    bool weaponWorn = false;
    // Saturates at each addition, so extreme values from item data cannot overflow the running
    // sum.
    auto add = [](std::int32_t& to, std::int32_t v) { to = saturate(std::int64_t{to} + v); };
    for (Rom::Item* item : items) {
        if (!item) continue;
        if (const Rom::Item::Equipable* q = item->equipable.get()) {
            add(e.defense, q->defense);
            add(e.weight, q->weight);
            add(e.maxHitpoint, q->hitpoint);
            add(e.maxMagicpoint, q->magicpoint);
            add(e.power, q->power);
            add(e.vitality, q->vitality);
            add(e.magic, q->magic);
            add(e.speed, q->speed);
            add(e.evation, q->evasion);
            add(e.dexterity, q->dexterity);
            // Both arrays are matched to elementDefense and ailmentDefense by position, so their
            // order carries the meaning.
            const std::int32_t elements[] = {q->attrADefense, q->attrBDefense, q->attrCDefense,
                                             q->attrDDefense, q->attrEDefense, q->attrFDefense};
            const std::int32_t ailments[] = {q->poisonResistant,      q->sleepResistant,
                                             q->paralysisResistant,   q->confusionResistant,
                                             q->fascinationResistant, q->deathResistant};
            for (int i = 0; i < MAX_ELEMENTS; ++i)
                add(e.elementDefense[i], elements[i]);
            for (int i = 0; i < MAX_STATUS_AILMENTS; ++i)
                add(e.ailmentDefense[i], ailments[i]);
            add(e.reduceMagicCostPercent, q->magicCostPercent);
            add(e.critical, q->critical);
        }
        // Attack adds up over several weapons, while element, element attack and effect are
        // overwritten, so the last weapon in slot order decides them.
        if (const Rom::Item::Weapon* w = item->weapon.get()) {
            add(e.attack, w->attack);
            e.attackElement = w->attribute;
            e.elementAttack = w->attrAttack;
            e.attackEffect = w->effect;
            weaponWorn = true;
        }
    }
    // Decided by the weapon part of an item, not by the first slot: a hero wearing only a ring
    // with dexterity 5 ends up with 100.
    if (!weaponWorn) {
        e.attackEffect = firstEffectGuid(catalog);
        add(e.dexterity, 95);
    }
    return e;
}

void Hero::equipmentConsistency() {
    EquipmentEffect& e = equipmentEffect;
    using I = std::int64_t;
    // A value of 9000 with a bonus of 1500 keeps a bonus of 999. The bonus turns negative when the
    // value alone is above the limit.
    auto upper = [](std::int32_t value, std::int32_t& bonus) {
        if (I{value} + bonus > MAX_STATUS) bonus = saturate(I{MAX_STATUS} - value);
    };
    upper(maxHitpoint, e.maxHitpoint);
    upper(maxMagicpoint, e.maxMagicpoint);
    // Power and attack share one limit. Once they pass it together, the whole remainder goes into
    // the power bonus: power 9500 with bonuses 300 and 400 gives 499 and 0. Vitality and defense
    // work the same way.
    if (I{power} + e.power + e.attack > MAX_STATUS) {
        e.power = saturate(I{MAX_STATUS} - power);
        e.attack = 0;
    }
    if (I{vitality} + e.vitality + e.defense > MAX_STATUS) {
        e.vitality = saturate(I{MAX_STATUS} - vitality);
        e.defense = 0;
    }
    upper(speed, e.speed);
    upper(magic, e.magic);

    // Maximum HP may not fall below 1, unlike the others, whose floor is 0: 30 HP with a bonus of
    // -50 gets -29 instead.
    if (I{maxHitpoint} + e.maxHitpoint <= 0) e.maxHitpoint = saturate(1 - I{maxHitpoint});
    if (I{maxMagicpoint} + e.maxMagicpoint < 0) e.maxMagicpoint = saturate(-I{maxMagicpoint});
    if (I{power} + e.power + e.attack < 0) {
        e.power = saturate(-I{power});
        e.attack = 0;
    }
    if (I{vitality} + e.vitality + e.defense < 0) {
        e.vitality = saturate(-I{vitality});
        e.defense = 0;
    }
    if (I{speed} + e.speed < 0) e.speed = saturate(-I{speed});
    if (I{magic} + e.magic < 0) e.magic = saturate(-I{magic});

    // These have no base value in the hero to be summed with, so the bonus alone is held at 0 or
    // more.
    for (std::int32_t* v : {&e.elementAttack, &e.critical, &e.dexterity, &e.evation})
        *v = std::max(*v, 0);
}

void Hero::refreshEquipmentEffect(bool applyConsistency, const Catalog& catalog) {
    // The two arrays must stay in the same order, since each bonus goes to the value at its index.
    // Current HP and MP are not touched.
    auto apply = [this](const EquipmentEffect& e, int sign) {
        const std::int32_t bonus[] = {e.maxHitpoint, e.maxMagicpoint, e.power, e.vitality, e.magic, e.speed};
        std::int32_t* value[] = {&maxHitpoint, &maxMagicpoint, &power, &vitality, &magic, &speed};
        for (int i = 0; i < 6; ++i)
            *value[i] = saturate(std::int64_t{*value[i]} + std::int64_t{sign} * bonus[i]);
    };
    // Must run while equipmentEffect still holds the bonuses added last time. With power 60, of
    // which 10 is bonus, a new bonus of 15 gives 50, then 65. The trimming in between therefore
    // works on the bare values.
    apply(equipmentEffect, -1);
    equipmentEffect = calcEquipmentEffect(equipments, catalog);
    equipmentConsistency();
    apply(equipmentEffect, 1);
    // Without this step current HP and MP may stay above maxima that have just dropped.
    if (applyConsistency) consistency();
}

void Hero::consistency() {
    for (std::int32_t* v : {&magicpoint, &maxMagicpoint, &power, &magic, &vitality, &speed})
        *v = std::max(*v, 0);
    // Raised before HP is cut to it; a maximum of 0 would otherwise knock out a hero who still has
    // HP.
    if (maxHitpoint <= 0) maxHitpoint = 1;

    hitpoint = std::min(hitpoint, MAX_STATUS);
    magicpoint = std::min(magicpoint, MAX_STATUS);
    hitpoint = std::min(hitpoint, maxHitpoint);
    magicpoint = std::min(magicpoint, maxMagicpoint);

    for (std::int32_t* v : {&power, &magic, &vitality, &speed})
        *v = std::min(*v, MAX_STATUS);

    // The assignment drops the other ailments: poison and sleep (3) become DOWN (32). With HP
    // above 0 only the DOWN bit goes, so 33 becomes 1.
    if (hitpoint <= 0) {
        hitpoint = 0;
        statusAilments = StatusAilments::DOWN;
    } else {
        statusAilments = statusAilments & ~StatusAilments::DOWN;
    }
}

// ---- Experience and level ----

void Hero::AddExp(std::int32_t addexp, const Catalog& catalog) {
    if (!rom) return;
    const Rom::Hero& r = *rom;
    struct Param {
        std::int32_t* value;
        std::int32_t start;
        float growth, rate;
    };
    const Param params[] = {{&maxHitpoint, r.hp, r.hpGrowth, r.hpGrowthRate},
                            {&maxMagicpoint, r.mp, r.mpGrowth, r.mpGrowthRate},
                            {&power, r.power, r.powerGrowth, r.powerGrowthRate},
                            {&vitality, r.vitality, r.vitalityGrowth, r.vitalityGrowthRate},
                            {&magic, r.magic, r.magicGrowth, r.magicGrowthRate},
                            {&speed, r.speed, r.speedGrowth, r.speedGrowthRate}};
    std::int32_t old[6];
    // Taken before the level changes, because calcStatus reads the current level.
    for (int i = 0; i < 6; ++i)
        old[i] = calcStatus(params[i].start, params[i].growth, params[i].rate);

    const auto& row = Party::expTable[static_cast<std::size_t>(curve())];
    const std::int64_t e = std::int64_t{exp} + addexp;
    // The sum is taken in 64 bits and capped at the last column of the curve's row.
    exp = e < 0 ? 0 : static_cast<std::int32_t>(std::min<std::int64_t>(e, row[EXP_COLUMNS - 1]));

    // Column level - 1 holds the experience needed for the next level. With a row starting 10, 25,
    // 60, experience 30 passes two columns and gives level 3. Counting from 1 each time is what
    // lets the level fall.
    level = 1;
    while (level < MAX_LEVEL && exp >= row[static_cast<std::size_t>(level - 1)])
        ++level;

    // The list is walked in its stored (ascending) order; an entry out of order ends the walk.
    const auto& list = r.skillLearnLevelsList;
    // The step moves on only when the entry has another level, so several skills of one level are
    // all learnt. Entries 1, 3, 3, 5 at level 4 yield the first three.
    std::size_t at = 0;
    for (std::int32_t step = 1; at < list.size() && step <= level;) {
        if (list[at].level != step) {
            ++step;
            continue;
        }
        Rom::Skill* skill = catalog.getItemFromGuid<Rom::Skill>(list[at].skill);
        // The walk starts from level 1 on every call, so known skills come up again and must not
        // be added twice. Skills stay known when the level falls.
        if (skill && !knows(skills, skill)) skills.push_back(skill);
        ++at;
    }

    // Only the difference is applied, so item bonuses and other gains survive: power 70 whose
    // growth value goes from 40 to 46 becomes 76.
    for (int i = 0; i < 6; ++i) {
        const std::int32_t now = calcStatus(params[i].start, params[i].growth, params[i].rate);
        *params[i].value =
            saturate(std::min<std::int64_t>(MAX_STATUS, std::int64_t{*params[i].value} - old[i] + now));
    }
    consistency();
}

void Hero::SetLevel(std::int32_t newLevel, const Catalog& catalog) {
    newLevel = clampLevel(newLevel);
    // Only the experience is reset. The old level must stay until AddExp has taken the old growth
    // values, or the differences would be wrong.
    exp = 0;
    const auto& row = Party::expTable[static_cast<std::size_t>(curve())];
    // Level n begins at column n - 2, the counterpart of the level count in AddExp: level 5 takes
    // column 3.
    AddExp(newLevel >= 2 ? row[static_cast<std::size_t>(newLevel - 2)] : 0, catalog);
    hitpoint = maxHitpoint;
    magicpoint = maxMagicpoint;
}

// ---- Stored form ----

void Hero::save(BinaryWriter& w) const {
    // The record has no field names or version of its own, so order and widths here must match
    // load exactly.
    w.WriteGuid(rom ? rom->guId : Guid{});
    for (std::int32_t v : {level, maxHitpoint, maxMagicpoint, hitpoint, magicpoint, power, vitality, magic,
                           speed, exp, static_cast<std::int32_t>(statusAilments)})
        w.WriteInt32(v);
    for (const Rom::Item* item : equipments)
        w.WriteGuid(item ? item->guId : Guid{});
    w.WriteInt32(static_cast<std::int32_t>(skills.size()));
    for (const Rom::Skill* skill : skills)
        w.WriteGuid(skill->guId);
    equipmentEffect.save(w);
}

void Hero::load(Catalog& catalog, BinaryReader& r) {
    rom = catalog.getItemFromGuid<Rom::Hero>(readGuid(r));
    level = clampLevel(r.ReadInt32());
    for (std::int32_t* v :
         {&maxHitpoint, &maxMagicpoint, &hitpoint, &magicpoint, &power, &vitality, &magic, &speed, &exp})
        *v = r.ReadInt32();
    statusAilments = static_cast<StatusAilments>(r.ReadInt32());
    for (Rom::Item*& slot : equipments)
        slot = catalog.getItemFromGuid<Rom::Item>(readGuid(r));
    // The stored record holds only part of the bonuses, so the full set is computed first. It also
    // stands if the record ends before the stored bonuses.
    equipmentEffect = calcEquipmentEffect(equipments, catalog);
    equipmentConsistency();
    skills.clear();
    const std::int32_t count = r.ReadInt32();
    // The reader is told how many entries are still due and their size, 16 bytes for a GUID,
    // before each read.
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 16); ++i)
        if (Rom::Skill* skill = catalog.getItemFromGuid<Rom::Skill>(readGuid(r))) skills.push_back(skill);
    // The stored bonuses replace the computed ones because they belong to the values read above;
    // refreshEquipmentEffect then takes out what was put in, even if item data has changed.
    equipmentEffect.load(r);
}

} // namespace Morva::Common::GameData
