/*
 * Runs the discard flow as a state machine over three windows that answer through their result
 * fields, where -1 means nothing decided yet. show stores the new item's GUID and count, opens the
 * guide and the list and locks the field; update advances the windows and then lets the handler of
 * the current state read its window's result. A chosen stack leads to the question, whose yes
 * changes the party and whose no returns to the list. Both ways out go through close, which gives
 * the lock back.
 */
#include "ui/ItemTrashController.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/rom/Item.h"
#include "field/MapScene.h"
#include "host/Graphics.h"
#include "platform/Log.h"
#include "ui/DetailWindow.h"
#include "ui/MenuController.h"
#include "ui/SelectWindow.h"

namespace Morva::Engine {

namespace {

using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;

// Null when the parameter set or its game settings are missing; callers then draw no label or use
// empty texts.
const Common::Rom::Glossary* glossaryOf(const CommonWindow::ParamSet* p) {
    return p && p->gs ? &p->gs->glossary : nullptr;
}

// The catalog the party's items come from; null without a game.
const Common::Catalog* catalogOf(const Common::GameData::Party* party) {
    return party ? party->catalog : nullptr;
}

} // namespace

// ---- The discard list ----

void TrashListWindow::Show() {
    // Show runs again each time the question is answered with no, so the sheets of the earlier
    // showing are dropped before the current ones are loaded.
    ClearDic();
    const Common::GameData::Party* listed = listedParty();
    if (listed) CreateDic(listed->items);
    if (!newItemGuid.isEmpty()) AddToDic(newItemGuid);
    ItemList::Show();
    if (p && p->owner) p->owner->playWindowSe(p->owner->windowSe().item);
    // Only what could be sold can be thrown away; the "no item" row of an empty inventory stays off.
    if (listed)
        for (std::size_t i = 0; i < listed->items.size() && i < flags.size(); ++i)
            flags[i] = listed->items[i].item && listed->items[i].item->IsSellable();
}

void TrashListWindow::Hide() {
    ItemList::Hide();
}

void TrashListWindow::AddToDic(const Common::Guid& guid) {
    const Common::Catalog* catalog = catalogOf(listedParty());
    // newItem is replaced even when the lookup fails, so it never keeps the item of an earlier
    // GUID.
    newItem = catalog ? catalog->getItemFromGuid<Common::Rom::Item>(guid) : nullptr;
    if (newItem) addIconSheet(iconDic, newItem->icon.guId, listedParty());
}

void TrashListWindow::UpdateCallback() {
    ItemList::UpdateCallback();
}

void TrashListWindow::DrawCallback() {
    DrawSelect(strs, flags, nums.get(), icons.get(), 0, 0);
    if (!owner || owner->mode == ItemTrashController::TrashMode::JUST_THROW_AWAY)
        DrawReturnBox(false);
    else
        DrawAbandonButton(owner->newItemSellable());
}

// enabled changes just the text's colour: the box can still be chosen, and updateItemSelect
// refuses it there.
void TrashListWindow::DrawAbandonButton(bool enabled) {
    const float h = float(getReturnBoxHeight());
    const Vector2 pos(0, float(innerHeight) - h), size(float(innerWidth), h);
    if (p) {
        if (!locked) p->unselBox.Draw(pos, size);
        if (returnSelected > 0) p->selBox.Draw(pos, size, blinker.getColor());
    }
    const TextDrawer* drawer = textDrawer();
    const Common::Rom::Glossary* g = glossaryOf(p);
    if (!drawer || !g) return;
    const std::string text = Common::formatComposite(g->inventoryAbandonItem, {newItem ? newItem->name : ""});
    drawer->DrawString(text, pos, size, HA::Center, VA::Center, enabled ? White : Gray, 0.9f);
    if (!newItem) return;
    // The icon is skipped when its sheet was not loaded or is no longer referenced; the label
    // stands without it.
    auto it = iconDic.find(newItem->icon.guId);
    if (it == iconDic.end() || Graphics::GetRefCount(it->second) <= 0) return;
    // The text is drawn centred at 0.9 scale, so its left edge is half of what the scaled width
    // leaves over, and the icon ends there. With an inner width of 600 and a measured width of
    // 200, the text is 180 wide and starts at 210, and the icon starts at 178.
    const int x = int((float(innerWidth) - drawer->MeasureString(text).x * 0.9f) / 2) - ICON_SIZE;
    const int y = int(pos.y + (h - float(ICON_SIZE)) / 2);
    Graphics::DrawChipImage(it->second, x, y, newItem->icon.x, newItem->icon.y, 1);
}

// ---- The flow ----

ItemTrashController::ItemTrashController()
    : guide(std::make_unique<DetailWindow>()), itemList(std::make_unique<TrashListWindow>()),
      ask(std::make_unique<AskWindow>()) {
    // The list reads the mode and the new item's sellability back through this pointer to choose
    // and colour its bottom box.
    itemList->owner = this;
}

ItemTrashController::~ItemTrashController() {
    itemList->ClearDic();
}

void ItemTrashController::initialize(MapScene* scene) {
    owner = scene;
    // This points into the pause menu's own parameter set, so that menu must outlive this
    // controller. Its game settings must also be filled in by now, because the guide's text is
    // read from them below and not refreshed later.
    res = scene && scene->menuWindow ? &scene->menuWindow->res : nullptr;
    GameMain* game = scene ? scene->owner : nullptr;
    itemList->party = game && game->data ? game->data->party.get() : nullptr;
    const int cx = Graphics::ScreenWidth() / 2;
    guide->Initialize(res, cx, 61, 624, 66);
    itemList->Initialize(res, cx, 303, 624, 422);
    ask->Initialize(res, cx, Graphics::ScreenHeight() / 2, 640, 160);
    if (const Common::Rom::Glossary* g = glossaryOf(res))
        guide->detail = g->inventoryFull + " " + g->inventoryWitchItemThrowAway;
}

bool ItemTrashController::newItemSellable() const {
    return itemList->newItem && itemList->newItem->IsSellable();
}

void ItemTrashController::playSe(int LoadedSe::*which) const {
    if (res && res->owner) res->owner->playWindowSe(res->owner->windowSe().*which);
}

void ItemTrashController::show(TrashMode trashMode, const Common::Guid& newItem, int count) {
    // Opened just to throw away, the flow ignores a GUID that was passed in, so the list gets no
    // new item.
    Common::Guid wanted = trashMode == TrashMode::JUST_THROW_AWAY ? Common::Guid{} : newItem;
    const Common::Catalog* catalog = catalogOf(itemList->listedPartyOrNull());
    if (!wanted.isEmpty() && !(catalog && catalog->getItemFromGuid<Common::Rom::Item>(wanted))) {
        // Nothing to store: the player may still make room, and leaving changes nothing.
        Platform::Log::warning("item discard: " + wanted.ToString() + " names no item; it opens to throw away only");
        trashMode = TrashMode::JUST_THROW_AWAY;
        wanted = Common::Guid{};
    }
    mode = trashMode;
    guide->Show();
    // The GUID must be set before the list's Show, which loads the item's icon from it. newItem is
    // cleared by hand because Show looks an item up just for a GUID that is not empty, and an
    // earlier opening's item would otherwise stay.
    itemList->newItemGuid = wanted;
    itemList->newItem = nullptr;
    itemList->disableCancel = true;
    itemList->Unlock();
    itemList->Show();
    itemList->result = -1;
    newItemNum = count;
    // A second opening while the flow is up keeps the one lock it holds.
    if (state == TrashState::HIDE && owner) owner->LockControl();
    state = TrashState::ITEMSELECT;
}

// The windows advance first, so a decision made in this frame is handled in this frame. One
// handler at most runs per call, so a step from the list to the question does not read the
// question's result at once.
void ItemTrashController::update() {
    guide->Update();
    itemList->Update();
    ask->Update();
    if (state == TrashState::ITEMSELECT)
        updateItemSelect();
    else if (state == TrashState::ASKSELECT)
        updateAskSelect();
}

void ItemTrashController::updateItemSelect() {
    const int r = itemList->result;
    if (r == -1) return;
    Common::GameData::Party* party = itemList->listedPartyOrNull();
    // A row counts as chosen when the index is not negative and the cursor is off the bottom box;
    // every other result falls through to the box's handling below.
    const bool onStack = r >= 0 && itemList->returnSelected == 0;
    if (onStack) {
        // The bounds tests also cover an empty inventory: its "no item" row decides 0 while the
        // party has 0 stacks, so it is refused like a stack that cannot be sold.
        const bool enabled = std::size_t(r) < itemList->flags.size() && itemList->flags[std::size_t(r)] && party &&
                             std::size_t(r) < party->items.size();
        if (!enabled) {
            itemList->result = -1;
            playSe(&LoadedSe::cancel);
            return;
        }
        playSe(&LoadedSe::decide);
        itemList->Hide();
        guide->Hide();
        // The row's flag is set, which Show grants just to rows that have an item, so the name can
        // be read without a null test.
        throwAwayItem = party->items[std::size_t(r)].item;
        const Common::Rom::Glossary* g = glossaryOf(res);
        ask->setInfo(g ? Common::formatComposite(g->inventoryAllOfStackThrowAway, {throwAwayItem->name}) : "",
                     g ? g->yes : "", g ? g->no : "");
        ask->Show();
        // The cursor starts on no, so pressing decide twice in a row keeps the stack.
        ask->selected = AskWindow::RESULT_CANCEL;
        state = TrashState::ASKSELECT;
        return;
    }
    // Leaving by the bottom box stores nothing, so the new item is lost. One that cannot be sold
    // may not be given up: the choice is refused and the list stays open.
    if (mode == TrashMode::JUST_THROW_AWAY || newItemSellable()) {
        close();
        return;
    }
    itemList->result = -1;
    playSe(&LoadedSe::cancel);
}

void ItemTrashController::updateAskSelect() {
    const int r = ask->result;
    if (r == -1) return;
    if (r == AskWindow::RESULT_OK) {
        playSe(&LoadedSe::decide);
        ask->Hide();
        close();
        if (Common::GameData::Party* party = itemList->listedPartyOrNull()) {
            // The old stack is set to 0 before the new item is stored, so its place in the full
            // inventory is free by then.
            if (throwAwayItem) party->SetItemNum(throwAwayItem->guId, 0);
            party->SetItemNum(itemList->newItemGuid, newItemNum);
        }
        throwAwayItem = nullptr;
        return;
    }
    // No (or the question's cancel, which has played its own sound).
    if (r == AskWindow::RESULT_CANCEL) playSe(&LoadedSe::cancel);
    ask->Hide();
    // Showing the list again rebuilds its sheets and flags, while the mode, the GUID, the count
    // and the field's lock stay as show left them.
    itemList->Show();
    itemList->result = -1;
    guide->Show();
    state = TrashState::ITEMSELECT;
}

// Pairs with the one lock taken in show. The state becomes HIDE, in which update calls no handler,
// so the flow cannot unlock twice.
void ItemTrashController::close() {
    state = TrashState::HIDE;
    itemList->Hide();
    guide->Hide();
    if (owner) owner->UnlockControl();
}

void ItemTrashController::draw() {
    guide->Draw();
    itemList->Draw();
    ask->Draw();
}

} // namespace Morva::Engine
