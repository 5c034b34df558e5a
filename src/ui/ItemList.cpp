/*
 * Lists a party's item stacks and manages the icon sheets they need. Show copies names, usability,
 * counts and icons into parallel lists, one entry per stack in inventory order, so a row number is
 * also an index into the party's items. Updates read the live inventory to find the selected item,
 * while the drawn rows stay as they were until Show runs again. Icon images have their own
 * lifetime: CreateDic adds them to iconDic and ClearDic unloads them, independently of Show and
 * Hide.
 */
#include "ui/ItemList.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/resource/Icon.h"
#include "data/rom/Item.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "host/Graphics.h"

namespace Morva::Engine {

namespace {
using Common::Rom::ItemType;
} // namespace

Common::GameData::Party* ItemList::partyOrGame(Common::GameData::Party* party) {
    if (party) return party;
    GameMain* game = HostEntry::game();
    return game && game->data ? game->data->party.get() : nullptr;
}

bool ItemList::GetUsableOnField(const Item* item) {
    if (!item) return false;
    // The type decides which block of data is read, and a missing block counts as not usable.
    if (item->type == ItemType::EXPENDABLE) return item->expendable && item->expendable->availableInField;
    if (item->type == ItemType::EXPENDABLE_WITH_SKILL)
        return item->expendableWithSkill && item->expendableWithSkill->availableInField;
    return false;
}

void ItemList::Show() {
    setColumnNum(2);
    setRowNum(6, true, 1);
    PagedSelectWindow::Show();
    const Common::GameData::Party* listed = listedParty();
    strs.clear();
    flags.clear();
    if (!listed || listed->items.empty()) {
        strs.push_back(p && p->gs ? p->gs->glossary.noItem : std::string());
        flags.push_back(false);
        // With no counts or icons, DrawCallback passes null for both; maxItems is still 1 so that
        // the message has a row.
        nums.reset();
        icons.reset();
        maxItems = 1;
        return;
    }
    nums = std::make_unique<std::vector<int>>();
    icons = std::make_unique<std::vector<std::optional<IconRef>>>();
    // A stack without an item still adds to all four lists, with an empty name and no icon,
    // because skipping it would shift the later rows against the inventory.
    for (const ItemStack& stack : listed->items) {
        strs.push_back(stack.item ? GetContentText(stack.item->name) : std::string());
        flags.push_back(GetUsableOnField(stack.item));
        nums->push_back(stack.num);
        icons->push_back(stack.item ? std::optional<IconRef>(stack.item->icon) : std::nullopt);
    }
    maxItems = int(listed->items.size());
}

void ItemList::Hide() {
    PagedSelectWindow::Hide();
}

void ItemList::UpdateCallback() {
    PagedSelectWindow::UpdateCallback();
    const Common::GameData::Party* listed = listedParty();
    const bool empty = !listed || listed->items.empty();
    if (returnSelected == 0 && !empty) {
        // The inventory can shrink after the rows were built: with the cursor on 5 and four stacks
        // left, it moves to 3. The list is known not to be empty here, so the limit is never
        // negative.
        selected = std::min(selected, int(listed->items.size()) - 1);
        selectedItem = listed->items[size_t(selected)].item;
    } else {
        selectedItem = nullptr;
        if (empty) selected = 0;
    }
}

void ItemList::DrawCallback() {
    DrawSelect(strs, flags, nums.get(), icons.get(), 0, 0);
    DrawReturnBox(false);
}

void ItemList::addIconSheet(std::map<Common::Guid, int>& dic, const Common::Guid& sheet,
                            const Common::GameData::Party* party) {
    // Many items can share a sheet; this keeps each sheet to one load and one matching unload.
    if (dic.count(sheet)) return;
    const Common::Catalog* catalog = party && party->catalog ? party->catalog : HostEntry::catalog();
    const auto* icon = catalog ? catalog->getItemFromGuid<Common::Resource::Icon>(sheet) : nullptr;
    // A sheet that is not found leaves no entry, so a later call looks it up again.
    if (icon) dic[sheet] = Graphics::LoadImage(icon->path, ICON_SIZE, ICON_SIZE);
}

void ItemList::clearIconSheets(std::map<Common::Guid, int>& dic) {
    for (const auto& [sheet, id] : dic)
        Graphics::UnloadImage(id);
    // Emptying the map lets the same sheets be loaded afresh later; image ids copied from it no
    // longer hold.
    dic.clear();
}

void ItemList::CreateDic(const std::vector<ItemStack>& entries) {
    for (const ItemStack& stack : entries)
        if (stack.item) addIconSheet(iconDic, stack.item->icon.guId, listedParty());
}

void ItemList::CreateDic(const std::vector<std::unique_ptr<Hero>>& members) {
    // Each member's slots go through the overload for item arrays, which skips empty ones.
    for (const auto& hero : members)
        if (hero) CreateDic(hero->equipments);
}

void ItemList::CreateDic(const std::array<Item*, Hero::EQUIPMENT_SLOTS>& items) {
    for (const Item* item : items)
        if (item) addIconSheet(iconDic, item->icon.guId, listedParty());
}

void ItemList::ClearDic() {
    clearIconSheets(iconDic);
}

} // namespace Morva::Engine
