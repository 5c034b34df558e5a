#pragma once
// The pause menu's inventory: a paged two-column list of the party's item stacks with icons and
// counts, the rows enabled for items usable on the field. It also loads the icon sheets of the
// inventory and of the members' equipment, which the menu lends to the equipment and status
// windows. The discard screen's list builds on it. Main thread only.
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "ui/PagedSelectWindow.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Item;
}

namespace Morva::Engine {

class ItemList : public PagedSelectWindow {
public:
    using Item = Common::Rom::Item;
    using ItemStack = Common::GameData::Party::ItemStack;
    using Hero = Common::GameData::Hero;

    // Two columns of six rows a page with the return box; one row per stack of the party's
    // inventory (ItemList::party, else the game's), or one disabled noItem row when it is empty.
    void Show() override;
    void Hide() override;
    // The framework's input, then the stack under the cursor (none while the return box has it).
    void UpdateCallback() override;
    void DrawCallback() override;

    // True for a consumable or a consumable carrying a skill that may be used on the field.
    static bool GetUsableOnField(const Item* item);
    // Loads each icon sheet these entries, members' slots or items name that is not yet in
    // iconDic (32-pixel cells). A GUID that names no icon sheet is skipped.
    void CreateDic(const std::vector<ItemStack>& entries);
    void CreateDic(const std::vector<std::unique_ptr<Hero>>& members);
    void CreateDic(const std::array<Item*, Hero::EQUIPMENT_SLOTS>& items);
    // Unloads every image of iconDic and empties it.
    void ClearDic();

    std::vector<std::string> strs;
    std::vector<bool> flags;
    // Null for the noItem row.
    std::unique_ptr<std::vector<int>> nums;
    std::unique_ptr<std::vector<std::optional<IconRef>>> icons;
    // The item under the cursor, or null.
    Item* selectedItem = nullptr;
    // The party listed; null means the game's.
    Common::GameData::Party* party = nullptr;

    // Loads the icon sheet into dic under its GUID unless it is there already; nothing when the
    // party's catalog (or the booted one) names no icon sheet by it. The skill list shares these.
    static void addIconSheet(std::map<Common::Guid, int>& dic, const Common::Guid& sheet,
                             const Common::GameData::Party* party);
    static void clearIconSheets(std::map<Common::Guid, int>& dic);
    // The party given, else the game's; null when there is none.
    static Common::GameData::Party* partyOrGame(Common::GameData::Party* party);

protected:
    // The party listed, or null when there is no game.
    Common::GameData::Party* listedParty() const { return partyOrGame(party); }
};

} // namespace Morva::Engine
