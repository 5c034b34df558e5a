/*
 * Lists what can go into one slot and keeps selectedItem in step with the cursor. Show builds
 * items, strs, flags, nums and icons as parallel lists with the remove row at index 0, so one row
 * index fits them all.
 */
#include "ui/EquipItemList.h"

#include "data/GameSettings.h"
#include "data/rom/Hero.h"
#include "ui/ItemList.h"

#include <algorithm>

namespace Morva::Engine {

bool EquipItemList::GetUsableOnField(const Item* item) {
    return ItemList::GetUsableOnField(item);
}

void EquipItemList::Show() {
    setColumnNum(2);
    setRowNum(6, true, 1);
    PagedSelectWindow::Show();
    items.assign(1, ItemStack{});
    if (const Common::GameData::Party* listed = ItemList::partyOrGame(party))
        for (const ItemStack& stack : listed->items)
            if (stack.item && stack.item->type == targetType) items.push_back(stack);
    strs.assign(1, p && p->gs ? p->gs->glossary.removeItem : std::string());
    flags.assign(1, true);
    // The remove row has no stack, hence -1 in place of a count.
    nums = std::make_unique<std::vector<int>>(1, -1);
    icons = std::make_unique<std::vector<std::optional<IconRef>>>(1);
    for (size_t i = 1; i < items.size(); ++i) {
        const Item& item = *items[i].item;
        strs.push_back(GetContentText(item.name));
        // An item missing from the hero's list is allowed; only an entry holding false disables
        // the row.
        const bool* allowed = hero ? hero->availableItemsList.find(item.guId) : nullptr;
        flags.push_back(!allowed || *allowed);
        nums->push_back(items[i].num);
        icons->push_back(item.icon);
    }
    maxItems = int(items.size());
}

void EquipItemList::UpdateCallback() {
    PagedSelectWindow::UpdateCallback();
    selected = std::clamp(selected, 0, int(items.size()) - 1);
    selectedItem = items.empty() ? nullptr : items[size_t(selected)].item;
}

void EquipItemList::DrawCallback() {
    DrawSelect(strs, flags, nums.get(), icons.get(), 0, 0);
    DrawReturnBox(false);
}

} // namespace Morva::Engine
