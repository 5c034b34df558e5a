/*
 * Keeps the player's group: heroes in the party and those who left it, carried items, money, and
 * changed names and graphics. Heroes move between members and others without being rebuilt, so one
 * who returns keeps level, equipment and skills. Items are held as one stack per record, and
 * AddItem and SetItemNum keep each within the item's maxNum while adding gains to itemDict. Names
 * and graphics are looked up first among the changes, then in the database record. save and load
 * walk the same fields in the same order, with each hero in a chunk of its own.
 */
#include "data/gamedata/Party.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Skill.h"

#include <algorithm>
#include <limits>

namespace Morva::Common::GameData {
namespace {

std::int32_t saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// A hero without a record matches no GUID, not even an empty one.
bool isOf(const std::unique_ptr<Hero>& h, const Guid& heroGuid) {
    return h->rom && h->rom->guId == heroGuid;
}

} // namespace

// The catalog is kept as a plain pointer, so it must outlive the party, and it must already have
// its game settings.
Party::Party(Catalog& c) : catalog(&c) {
    inventoryMax = c.getGameSettings()->inventoryMax;
}

// ---- Members ----

Hero* Party::AddMember(Rom::Hero* rom) {
    // The pointer comes back only for a newly made hero. Null also means that a former member has
    // rejoined, so callers cannot take it as a failure.
    if (!rom) return nullptr;
    auto back = std::find_if(others.begin(), others.end(), [rom](const auto& h) { return h->rom == rom; });
    if (back != others.end()) {
        // The hero object itself stays where it is, since only its owning pointer moves; pointers
        // to it remain valid. It joins at the end of the order.
        members.push_back(std::move(*back));
        others.erase(back);
        return nullptr;
    }
    members.push_back(createHeroFromRom(*catalog, *rom));
    return members.back().get();
}

std::unique_ptr<Hero> Party::createHeroFromRom(const Catalog& catalog, Rom::Hero& rom) {
    auto hero = std::make_unique<Hero>();
    // The record goes in first because curve() reads it, then the level, on which the experience
    // and all growth values below depend.
    hero->rom = &rom;
    hero->level = std::clamp(rom.level, 1, Hero::MAX_LEVEL);
    // The least experience that gives this level, so a later AddExp arrives at the same level:
    // level 5 takes column 3, level 1 has 0.
    hero->exp =
        hero->level > 1
            ? expTable[static_cast<std::size_t>(hero->curve())][static_cast<std::size_t>(hero->level - 2)]
            : 0;
    hero->maxHitpoint = hero->calcMaxHitPoint(rom);
    hero->maxMagicpoint = hero->calcMaxMagicPoint(rom);
    hero->power = hero->calcStatus(rom.power, rom.powerGrowth, rom.powerGrowthRate);
    hero->vitality = hero->calcStatus(rom.vitality, rom.vitalityGrowth, rom.vitalityGrowthRate);
    hero->magic = hero->calcStatus(rom.magic, rom.magicGrowth, rom.magicGrowthRate);
    hero->speed = hero->calcStatus(rom.speed, rom.speedGrowth, rom.speedGrowthRate);
    // Tests every entry, so the order of the list does not matter here, unlike in Hero::AddExp.
    for (const auto& entry : rom.skillLearnLevelsList)
        if (entry.level <= hero->level)
            if (Rom::Skill* skill = catalog.getItemFromGuid<Rom::Skill>(entry.skill))
                hero->skills.push_back(skill);
    // The order is that of the hero's slots, since the index is used for both.
    const Guid initial[] = {rom.equipments.weapon, rom.equipments.shield,       rom.equipments.head,
                            rom.equipments.body,   rom.equipments.accessory[0], rom.equipments.accessory[1]};
    for (int i = 0; i < Hero::EQUIPMENT_SLOTS; ++i)
        if (!initial[i].isEmpty())
            hero->equipments[static_cast<std::size_t>(i)] = catalog.getItemFromGuid<Rom::Item>(initial[i]);
    // The values so far are bare growth and equipmentEffect is still all zero, so taking out the
    // old bonuses changes nothing and the item bonuses go in once.
    hero->refreshEquipmentEffect(true, catalog);
    // HP was still 0 during the refresh, which therefore set DOWN. Filling it to the maximum, now
    // with bonuses, and running consistency() again clears the flag.
    hero->hitpoint = hero->maxHitpoint;
    hero->magicpoint = hero->maxMagicpoint;
    hero->consistency();
    return hero;
}

void Party::RemoveMember(const Guid& heroGuid) {
    auto it = std::find_if(members.begin(), members.end(), [&](const auto& h) { return isOf(h, heroGuid); });
    if (it == members.end()) return;
    // The hero is set aside, not destroyed, so AddMember can bring the same one back.
    others.push_back(std::move(*it));
    members.erase(it);
}

bool Party::ExistMember(const Guid& heroGuid) const {
    return std::any_of(members.begin(), members.end(), [&](const auto& h) { return isOf(h, heroGuid); });
}

Hero* Party::GetMember(const Guid& heroGuid, bool includeOthers) const {
    // Members are searched before others, so an active hero wins if both lists hold the record.
    for (const auto& h : members)
        if (isOf(h, heroGuid)) return h.get();
    if (includeOthers)
        for (const auto& h : others)
            if (isOf(h, heroGuid)) return h.get();
    return nullptr;
}

// ---- Names and graphics ----

std::string Party::getHeroName(const Guid& heroGuid) const {
    // Works for any hero of the database, in the party or not; a GUID known to neither source
    // gives an empty name.
    if (const std::string* changed = changedHeroName.find(heroGuid)) return *changed;
    if (const Rom::Hero* rom = catalog->getItemFromGuid<Rom::Hero>(heroGuid)) return rom->name;
    return {};
}

void Party::setHeroName(const Guid& heroGuid, std::string newName) {
    changedHeroName.set(heroGuid, std::move(newName));
}

void Party::AddChangedGraphic(const Guid& heroGuid, const Guid& face, const Guid& model) {
    changedHeroGraphic.set(heroGuid, ChangedGraphic{face, model});
}

Guid Party::getMemberFace(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= members.size() ||
        !members[static_cast<std::size_t>(index)]->rom)
        return {};
    const Rom::Hero& rom = *members[static_cast<std::size_t>(index)]->rom;
    // A changed graphic replaces face and model together, so an entry with an empty face yields
    // that empty face and not the record's.
    if (const ChangedGraphic* g = changedHeroGraphic.find(rom.guId)) return g->face;
    return rom.face;
}

Guid Party::getMemberGraphic(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= members.size() ||
        !members[static_cast<std::size_t>(index)]->rom)
        return {};
    const Rom::Hero& rom = *members[static_cast<std::size_t>(index)]->rom;
    if (const ChangedGraphic* g = changedHeroGraphic.find(rom.guId)) return g->model;
    return rom.graphic;
}

// ---- Money ----

void Party::SetMoney(std::int64_t value) {
    // The 64-bit parameter lets AddMoney pass a sum beyond the int32 range here before it is cut:
    // 100 with -250 added ends at 0.
    money = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, MAX_MONEY));
}

void Party::AddMoney(std::int64_t value) {
    SetMoney(std::int64_t{money} + value);
}

// ---- Items ----

Party::ItemStack* Party::findStack(const Guid& itemGuid) {
    // The result points into the items vector, so it is void after the next insertion or removal.
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const ItemStack& s) { return s.item->guId == itemGuid; });
    return it == items.end() ? nullptr : &*it;
}

const Party::ItemStack* Party::findStack(const Guid& itemGuid) const {
    return const_cast<Party*>(this)->findStack(itemGuid);
}

std::int32_t Party::GetItemNum(const Guid& itemGuid, bool includeEquipped) const {
    std::int64_t n = 0;
    if (const ItemStack* s = findStack(itemGuid)) n = s->num;
    // Adds what members wear, one per slot: a stack of 3 and two wearers give 5. Heroes in others
    // are not counted.
    if (includeEquipped)
        for (const auto& h : members)
            for (const Rom::Item* item : h->equipments)
                if (item && item->guId == itemGuid) ++n;
    return saturate(n);
}

void Party::AddItem(const Guid& itemGuid, std::int32_t num) {
    Rom::Item* item = catalog->getItemFromGuid<Rom::Item>(itemGuid);
    if (!item) return;
    // A negative number takes items away. The 64-bit type keeps the sums below from overflowing.
    std::int64_t n = std::min(num, item->maxNum);
    if (ItemStack* s = findStack(itemGuid)) {
        // Reduces the gain to what still fits: with maxNum 99 and 95 held, adding 10 becomes 4. A
        // stack already above the limit gets a negative n and drops to it.
        if (s->num + n > item->maxNum) n = std::int64_t{item->maxNum} - s->num;
        s->num = saturate(s->num + n);
        // Only gains are counted, and only the part that was really added.
        if (n > 0) AddItemToDict(itemGuid, saturate(n));
        // Comes last because erasing makes s invalid. With 3 held, adding -5 leaves -2 and the
        // stack goes.
        if (s->num < 1) items.erase(items.begin() + (s - items.data()));
        return;
    }
    // With no stack there is nothing to take away from.
    if (n < 0) return;
    items.push_back(ItemStack{item, saturate(n)});
    AddItemToDict(itemGuid, saturate(n));
}

void Party::SetItemNum(const Guid& itemGuid, std::int32_t num) {
    Rom::Item* item = catalog->getItemFromGuid<Rom::Item>(itemGuid);
    if (!item) return;
    const std::int32_t n = std::min(num, item->maxNum);
    if (ItemStack* s = findStack(itemGuid)) {
        if (n <= 0) {
            items.erase(items.begin() + (s - items.data()));
            return;
        }
        // Must come before the new number is stored, as the gain is measured against the old one:
        // from 2 to 5 counts 3, a decrease counts nothing.
        if (n > s->num) AddItemToDict(itemGuid, saturate(std::int64_t{n} - s->num));
        s->num = n;
        return;
    }
    AddItem(itemGuid, n);
}

// A running total of items gained; the callers here pass no losses, so using items up does not
// lower it.
void Party::AddItemToDict(const Guid& itemGuid, std::int32_t num) {
    if (std::int32_t* count = itemDict.find(itemGuid))
        *count = saturate(std::int64_t{*count} + num);
    else
        itemDict.set(itemGuid, num);
}

std::int32_t Party::checkInventoryEmptyNum() const {
    // A negative inventoryMax means the limit of the game settings. Room is counted in stacks, not
    // pieces: limit 20 with 17 stacks leaves 3. The result is negative when more are held, and
    // AddItem does not check it.
    const std::int64_t limit = inventoryMax >= 0 ? inventoryMax : catalog->getGameSettings()->inventoryMax;
    return saturate(limit - static_cast<std::int64_t>(items.size()));
}

bool Party::isGameOver() const {
    // True for a party without members too. Heroes in others do not count, whatever their HP.
    return std::none_of(members.begin(), members.end(), [](const auto& h) { return h->hitpoint > 0; });
}

// ---- Stored form ----

void Party::save(BinaryWriter& w) const {
    // The chunk around each hero gives its length, so a hero record that ends early does not shift
    // the reading of what follows.
    for (const auto* list : {&members, &others}) {
        w.WriteInt32(static_cast<std::int32_t>(list->size()));
        for (const auto& h : *list)
            GameDataManager::saveChunk(*h, w);
    }
    w.WriteInt32(static_cast<std::int32_t>(items.size()));
    for (const ItemStack& s : items) {
        w.WriteGuid(s.item->guId);
        w.WriteInt32(s.num);
    }
    w.WriteInt32(money);
    w.WriteInt32(static_cast<std::int32_t>(itemDict.size()));
    for (const auto& [guid, count] : itemDict) {
        w.WriteGuid(guid);
        w.WriteInt32(count);
    }
    w.WriteInt32(static_cast<std::int32_t>(changedHeroGraphic.size()));
    for (const auto& [guid, g] : changedHeroGraphic) {
        w.WriteGuid(guid);
        w.WriteGuid(g.face);
        w.WriteGuid(g.model);
    }
    w.WriteInt32(static_cast<std::int32_t>(changedHeroName.size()));
    for (const auto& [guid, name] : changedHeroName) {
        w.WriteGuid(guid);
        w.WriteString(name);
    }
    w.WriteInt32(inventoryMax);
}

void Party::load(Catalog& c, BinaryReader& r) {
    for (auto* list : {&members, &others}) {
        list->clear();
        const std::int32_t count = r.ReadInt32();
        // An entry takes at least 4 bytes, the byte count that opens its chunk.
        for (std::int32_t i = 0; i < count && r.entryStored(count - i, 4); ++i) {
            auto hero = std::make_unique<Hero>();
            GameDataManager::readChunk(c, *hero, r);
            // The chunk is read in full before this test, so a hero whose record is gone from the
            // catalog is dropped while the reader stands at the next one.
            if (hero->rom) list->push_back(std::move(hero));
        }
    }
    items.clear();
    std::int32_t count = r.ReadInt32();
    // 20 bytes an entry: a GUID of 16 and an int32. Both are read before the lookup, so an unknown
    // item is skipped without losing the place.
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 20); ++i) {
        const Guid guid = readGuid(r);
        const std::int32_t num = r.ReadInt32();
        if (Rom::Item* item = c.getItemFromGuid<Rom::Item>(guid)) items.push_back(ItemStack{item, num});
    }
    money = r.ReadInt32();
    itemDict.clear();
    count = r.ReadInt32();
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 20); ++i) {
        // Read in a statement of its own because C++ does not fix the order in which arguments are
        // evaluated. Counts are kept even for items the catalog lacks.
        const Guid guid = readGuid(r);
        itemDict.set(guid, r.ReadInt32());
    }
    changedHeroGraphic.clear();
    count = r.ReadInt32();
    // Three GUIDs of 16 bytes make 48. Entries for heroes missing from the catalog are left out,
    // whereas changed names below are kept for any GUID.
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 48); ++i) {
        const Guid hero = readGuid(r);
        const Guid face = readGuid(r);
        const Guid model = readGuid(r);
        if (c.getItemFromGuid<Rom::Hero>(hero)) changedHeroGraphic.set(hero, ChangedGraphic{face, model});
    }
    changedHeroName.clear();
    count = r.ReadInt32();
    // 17 is the least an entry can take: the GUID and one byte for the name.
    for (std::int32_t i = 0; i < count && r.entryStored(count - i, 17); ++i) {
        const Guid hero = readGuid(r);
        setHeroName(hero, r.ReadString());
    }
    // Last in the record, so one that ends before it keeps the limit set by the constructor.
    inventoryMax = r.ReadInt32();
}

} // namespace Morva::Common::GameData
