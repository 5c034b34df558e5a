#pragma once
// The pause menu's candidates for one equipment slot: a "remove" row, then every inventory stack
// of the slot's item type, enabled unless the hero's record forbids the item. Main thread only.
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "ui/PagedSelectWindow.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Hero;
}

namespace Morva::Engine {

class EquipItemList : public PagedSelectWindow {
public:
    using Item = Common::Rom::Item;
    using ItemStack = Common::GameData::Party::ItemStack;

    // Two columns of six rows a page with the return box; the remove row and the stacks of
    // targetType from the party's inventory (EquipItemList::party, else the game's).
    void Show() override;
    // The framework's input, then the item of the row under the cursor (null on the remove row).
    void UpdateCallback() override;
    void DrawCallback() override;
    // The item list's rule.
    static bool GetUsableOnField(const Item* item);

    // The rows; row 0 has no item.
    std::vector<ItemStack> items;
    std::vector<std::string> strs;
    std::vector<bool> flags;
    std::unique_ptr<std::vector<int>> nums;
    std::unique_ptr<std::vector<std::optional<IconRef>>> icons;
    Item* selectedItem = nullptr;
    // The hero's record (not owned; null allows every item).
    Common::Rom::Hero* hero = nullptr;
    Common::Rom::ItemType targetType = Common::Rom::ItemType::WEAPON;
    // The party listed; null means the game's.
    Common::GameData::Party* party = nullptr;
};

} // namespace Morva::Engine
