#pragma once
// The discard flow of a full inventory: a guide line at the top, the party's stacks in the pause
// menu's inventory list (only stacks that can be sold can be thrown away) and a yes/no question.
// Throwing a stack away removes it whole and stores the item that did not fit; the list's bottom
// box gives that item up instead (or, when the flow was opened only to throw away, just closes
// it). The player's control is locked from the opening until the flow ends. Main thread only.
#include "data/Guid.h"
#include "ui/ItemList.h"

#include <cstdint>
#include <memory>

namespace Morva::Common::Rom {
class Item;
}

namespace Morva::Engine {

class AskWindow;
class DetailWindow;
class ItemTrashController;
class MapScene;
struct LoadedSe;

// The inventory list of the discard flow: the rows that can be sold are enabled, and its bottom
// box is the button that gives the new item up.
class TrashListWindow : public ItemList {
public:
    // Reloads the stacks' icon sheets (and the new item's), lists the stacks, plays the item
    // sound; only sellable stacks are enabled.
    void Show() override;
    void Hide() override;
    // Looks the item up, keeps it as newItem and loads its icon sheet; an unknown GUID leaves
    // newItem null.
    void AddToDic(const Common::Guid& guid);
    void UpdateCallback() override;
    void DrawCallback() override;
    // The bottom box as the abandon button, labelled with the new item's name.
    void DrawAbandonButton(bool enabled);
    // The party listed (ItemList::party, else the game's); null without one.
    Common::GameData::Party* listedPartyOrNull() const { return listedParty(); }

    ItemTrashController* owner = nullptr;
    Common::Guid newItemGuid;
    Common::Rom::Item* newItem = nullptr;
};

class ItemTrashController {
public:
    enum class TrashMode : std::int32_t { ADD_NEW_ITEM = 0, JUST_THROW_AWAY = 1 };
    enum class TrashState : std::int32_t { HIDE = 0, INIT = 1, ITEMSELECT = 2, ASKSELECT = 3 };

    ItemTrashController();
    ~ItemTrashController();
    ItemTrashController(const ItemTrashController&) = delete;
    ItemTrashController& operator=(const ItemTrashController&) = delete;

    // Keeps the field scene (not owned; may be null: then nothing locks and no sound plays) and
    // lays the guide, the list and the question out on the pause menu's parameter set.
    void initialize(MapScene* owner);
    // Opens the flow: the guide and the list, the count of the new item to store, the player
    // locked (once, however often it is called while open). A GUID that names no item opens it
    // as JUST_THROW_AWAY (logged).
    void show(TrashMode mode, const Common::Guid& newItem, int newItemNum);
    void update();
    // The guide, the list and the question, in that order.
    void draw();
    bool isVisible() const { return state != TrashState::HIDE; }

    // Whether the new item may be given up (it has a price).
    bool newItemSellable() const;

    TrashMode mode = TrashMode::ADD_NEW_ITEM;
    TrashState state = TrashState::HIDE;
    MapScene* owner = nullptr;
    std::unique_ptr<DetailWindow> guide;
    std::unique_ptr<TrashListWindow> itemList;
    std::unique_ptr<AskWindow> ask;
    std::int32_t newItemNum = 0;
    // The pause menu's parameter set; null before initialize.
    CommonWindow::ParamSet* res = nullptr;
    Common::Rom::Item* throwAwayItem = nullptr;

private:
    void updateItemSelect();
    void updateAskSelect();
    void close();
    void playSe(int LoadedSe::*which) const;
};

} // namespace Morva::Engine
