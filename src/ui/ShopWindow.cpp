/*
 * Runs a shop session as a state machine stepped by Update: the top menu leads to buying or
 * selling, the goods list opens, an accepted row opens the count pane, and closing that pane
 * returns to the list or, when nothing more can be traded, to the menu. Initialize has to come
 * before Show, because it lays out the panes and sets up the texts, the list and the cursor image.
 * The rows live in parallel vectors (items, priceList and, while selling, numList) that share the
 * index nowSelected. Update changes the state, the pane sizes and the party; Draw paints only what
 * the current state calls for.
 */
#include "ui/ShopWindow.h"

#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/TextFormat.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/Controller.h"
#include "ui/EventWindowFrame.h"
#include "ui/ItemList.h"
#include "ui/MenuController.h"
#include "ui/StatusDigest.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <utility>

namespace Morva::Engine {

namespace {

using HA = TextDrawer::HorizontalAlignment;
using VA = TextDrawer::VerticalAlignment;
using Common::Rom::ItemType;
using K = Input::KeyStates;
using Vector2 = BrisalMath::Vector2;

bool repeat(K k) {
    return Input::KeyTest(Input::StateType::REPEAT, k);
}
bool trigger(K k) {
    return Input::KeyTest(Input::StateType::TRIGGER, k);
}

// The equipment slot an item of this type goes into; -1 for an item that is not equipped.
int slotOf(ItemType type) {
    // drawMember uses the result as an index into the member's equipments and fixEquipments, so
    // the numbers must match the order of those arrays. drawDetail takes a negative result as the
    // sign to draw no member comparison.
    switch (type) {
    case ItemType::WEAPON:
        return 0;
    case ItemType::SHIELD:
        return 1;
    case ItemType::HEAD:
        return 2;
    case ItemType::ARMOR:
        return 3;
    case ItemType::ACCESSORY:
        return 4;
    default:
        return -1;
    }
}

// The values the detail compares for an item of this type: attack and element attack for a
// weapon, defence and evasion for a shield, defence alone otherwise.
std::vector<int> comparedValues(const Common::GameData::Hero& h, ItemType type) {
    // The number and order of the values must match the labels in drawMember, which walks both by
    // the same index.
    const auto& e = h.equipmentEffect;
    if (type == ItemType::WEAPON) return {e.attack + h.power, e.elementAttack};
    // Evasion is capped before the comparison, so a change from 110 to 130 shows as 100 → 100.
    if (type == ItemType::SHIELD) return {e.defense + h.vitality, std::min(100, e.evation)};
    return {e.defense + h.vitality};
}

// The panes' sizes `frame` frames into their opening (towards full) or closing (towards none);
// true once the animation has ended, the sizes then full or none.
bool animate(float frame, bool opening, std::initializer_list<std::pair<Vector2*, Vector2>> panes) {
    // Once the time is up the sizes are set outright instead of eased, so a frame step that jumps
    // past ANIM_FRAME still ends on the exact full or empty size.
    const bool done = frame >= EventWindowFrame::ANIM_FRAME;
    for (const auto& [size, max] : panes)
        *size = done      ? (opening ? max : Vector2())
                : opening ? EventWindowFrame::opening(max, frame)
                          : EventWindowFrame::closing(max, frame);
    return done;
}

void fill(Vector2 pos, Vector2 size, BrisalGfx::ColorValue c) {
    Graphics::DrawFillRect(int(pos.x), int(pos.y), int(size.x), int(size.y), c.r, c.g, c.b, c.a, 0);
}

} // namespace

// ---- The goods list ----

void ShopWindow::ItemList::setList(const std::vector<Item*>& rows, const std::map<Common::Guid, int>& sheets,
                                   const std::vector<int>* numbers, bool isPrice) {
    // The row vectors are parallel and rebuilt together; clearing one without the others would
    // pair a name with another row's number or icon.
    items.clear();
    strs.clear();
    flags.clear();
    nums.clear();
    icons.clear();
    iconDic = sheets;
    // The placeholder row adds a text and a flag but no entry in items, so UpdateCallback finds no
    // item under the cursor and selectedItem stays null.
    if (rows.empty()) {
        strs.push_back(p && p->gs ? p->gs->glossary.noItem : std::string());
        flags.push_back(false);
        maxItems = 1;
        return;
    }
    // Without a party the money counts as the largest 32-bit value, which no int price exceeds, so
    // every price row is enabled.
    const std::int64_t money = party ? party->GetMoney() : INT32_MAX;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Item* item = rows[i];
        const int price = item ? item->price : 0;
        // A numbers vector shorter than the rows falls back to the item's own price for the rest.
        const int num = numbers && i < numbers->size() ? (*numbers)[i] : price;
        items.push_back({item, num});
        strs.push_back(item ? GetContentText(item->name) : std::string());
        icons.push_back(item ? std::optional<IconRef>(item->icon) : std::nullopt);
        nums.push_back(num);
        // With 100 money a row priced 100 is enabled and one priced 101 is not. In count mode the
        // item's own price decides, not the count.
        flags.push_back(isPrice ? money >= num : price > 0);
    }
    maxItems = int(rows.size());
}

void ShopWindow::ItemList::Show() {
    setColumnNum(1);
    setRowNum(5, true, 1);
    PagedSelectWindow::Show();
}

void ShopWindow::ItemList::Hide() {
    PagedSelectWindow::Hide();
}

void ShopWindow::ItemList::UpdateCallback() {
    PagedSelectWindow::UpdateCallback();
    // Computed after the base class has run, so it follows this frame's cursor. The range test
    // also covers the placeholder row, where items is empty.
    const bool onRow = returnSelected == 0 && selected >= 0 && std::size_t(selected) < items.size();
    selectedItem = onRow ? items[std::size_t(selected)].item : nullptr;
}

void ShopWindow::ItemList::DrawCallback() {
    DrawSelect(strs, flags, &nums, &icons, 0, 0);
    DrawReturnBox(false);
}

// ---- Life ----

ShopWindow::ShopWindow(MapScene* parent)
    : parent(parent), itemList(std::make_unique<ItemList>()), windowOwner(parent),
      noItem(std::make_unique<Item>()) {}

ShopWindow::~ShopWindow() {
    // The shop owns the sheets in iconDic; the list only holds a copy of the map, so they are
    // released here and not by the list.
    Engine::ItemList::clearIconSheets(iconDic);
    if (cursorImgId >= 0) Graphics::UnloadImage(cursorImgId);
}

ShopWindow::Party* ShopWindow::party() const {
    // The party is looked up again on each call instead of being stored, and any gap in the chain
    // gives null, which callers have to handle.
    GameMain* game = parent ? parent->owner : nullptr;
    return game && game->data ? game->data->party.get() : nullptr;
}

void ShopWindow::playSe(int LoadedSe::*which) const {
    // The member pointer picks which sound to play, and its id is read from the owner's sound set
    // at the moment of playing.
    windowOwner.playWindowSe(windowOwner.windowSe().*which);
}

void ShopWindow::Initialize(Window* winRes, int winImgId, Window* selRes, int selImgId, Window* /*unselRes*/,
                            int /*unselImgId*/, Common::Resource::Character* /*scrollRes*/) {
    window = WindowDrawer(winRes, winImgId);
    selBox = WindowDrawer(selRes, selImgId);
    GameMain* game = parent ? parent->owner : nullptr;
    gs = game && game->catalog ? game->catalog->getGameSettings() : nullptr;
    noItem->name = gs ? gs->glossary.noItem : std::string();

    const float vw = float(Graphics::ViewportWidth()), vh = float(Graphics::ViewportHeight());
    // The positions are pane centres, so the panes grow from the middle; Draw subtracts half the
    // current size. With a viewport 960 wide the list is centred at 212 and covers 12 to 412, and
    // the detail pane is centred at 680 and covers 412 to 948, so the two meet edge to edge.
    windowPos = Vector2(float(int(vw - DETAIL_WIDTH) / 2), float(int(vh) / 2));
    maxWindowSize = Vector2(WINDOW_WIDTH, WINDOW_HEIGHT);
    boxOffset = Vector2(4, 4);
    detailPos = Vector2(float(int(vw + WINDOW_WIDTH) / 2), float(int(vh) / 2));
    maxDetailSize = Vector2(DETAIL_WIDTH, WINDOW_HEIGHT);
    // LINE_HEIGHT is half of DESC_HEIGHT, which puts the strip's top edge exactly on the bottom
    // edge of the list pane.
    descPos = Vector2(float(int(vw) / 2), windowPos.y + WINDOW_HEIGHT / 2 + LINE_HEIGHT);
    maxDescSize = Vector2(FULL_WIDTH, DESC_HEIGHT);
    confirmPos = Vector2(float(int(vw) / 2), float(int(vh) / 2));
    maxConfirmSize = Vector2(CONFIRM_WIDTH, CONFIRM_HEIGHT);
    // The skin's padding is added to the height so that the inner area keeps the full
    // CONFIRM_HEIGHT for the text and the count box.
    if (winRes) maxConfirmSize.y += float(window.paddingTop() + window.paddingBottom());
    windowSize = detailSize = descSize = confirmSize = Vector2();

    CommonWindow::ParamSet* menu = parent && parent->menuWindow ? &parent->menuWindow->res : nullptr;
    itemList->party = party();
    itemList->Initialize(menu, int(windowPos.x), int(windowPos.y), WINDOW_WIDTH, WINDOW_HEIGHT);
    // Loaded only while no image is held, so a second Initialize does not load it again and lose
    // the first id.
    if (cursorImgId < 0) cursorImgId = Graphics::LoadImageDiv("updown.png", 2, 1);
}

void ShopWindow::Show(const std::vector<Item*>& goods, const std::vector<int>& prices) {
    buyList = goods;
    // buyPriceList ends up exactly as long as buyList, so one row index serves both; surplus
    // prices are ignored.
    buyPriceList.clear();
    // One price per item: a missing one is the item's own.
    for (std::size_t i = 0; i < goods.size(); ++i)
        buyPriceList.push_back(i < prices.size() ? prices[i] : goods[i] ? goods[i]->price : 0);
    setState(WindowState::OPEN_SHOPMENU);
    if (parent) parent->ShowMoneyWindow(true);
    traded = false;
    // A shop without goods offers only selling, which shortens the choices and shifts their
    // indices; updateShopMenu corrects for that.
    sellOnly = goods.empty();
}

void ShopWindow::setState(WindowState state) {
    windowState = state;
    // The animations measure time from the start of their state, so each change of state restarts
    // the clock.
    frame = 0;
}

// ---- Frame ----

void ShopWindow::Update() {
    // Refreshed before the list updates, and the list updates before the state switch, so
    // updateList reads the result of this same frame.
    itemList->party = party();
    itemList->Update();
    blinker.update();
    switch (windowState) {
    case WindowState::HIDE_WINDOW:
        break;
    case WindowState::OPEN_SHOPMENU:
        // The choices are asked for once, in this one-frame state; SHOW_SHOPMENU then polls for
        // the answer.
        if (parent && gs) {
            const auto& g = gs->glossary;
            parent->ShowChoices(sellOnly ? std::vector<std::string>{g.sell, g.shopCancel}
                                         : std::vector<std::string>{g.buy, g.sell, g.shopCancel});
        }
        setState(WindowState::SHOW_SHOPMENU);
        break;
    case WindowState::SHOW_SHOPMENU:
        updateShopMenu();
        break;
    case WindowState::OPENING_WINDOW:
        if (animate(frame, true, {{&windowSize, maxWindowSize}, {&detailSize, maxDetailSize}, {&descSize, maxDescSize}}))
            setState(WindowState::SHOW_WINDOW);
        break;
    case WindowState::CLOSING_WINDOW:
        if (animate(frame, false, {{&windowSize, maxWindowSize}, {&detailSize, maxDetailSize}, {&descSize, maxDescSize}}))
            setState(WindowState::OPEN_SHOPMENU);
        break;
    case WindowState::SHOW_WINDOW:
        updateList();
        break;
    case WindowState::OPENING_CONFIRM_WINDOW:
        if (animate(frame, true, {{&confirmSize, maxConfirmSize}})) setState(WindowState::SHOW_CONFIRM_WINDOW);
        break;
    case WindowState::CLOSING_CONFIRM_WINDOW:
        if (animate(frame, false, {{&confirmSize, maxConfirmSize}})) backToList();
        break;
    case WindowState::SHOW_CONFIRM_WINDOW:
        updateConfirm();
        break;
    }
    // Advanced after the switch, so a state entered in this Update already has one step on its
    // clock when it first runs.
    frame += GameMain::getRelativeParam60FPS();
}

void ShopWindow::updateShopMenu() {
    // Without a parent there is no answer to read, so the menu counts as still open and only the
    // cancel key leaves it.
    int chosen = parent ? parent->GetChoicesResult() : CHOICES_SELECTING;
    if (chosen == CHOICES_SELECTING) {
        if (trigger(K::CANCEL)) {
            playSe(&LoadedSe::cancel);
            if (parent) {
                parent->CloseChoices();
                parent->ShowMoneyWindow(false);
            }
            setState(WindowState::HIDE_WINDOW);
        }
        return;
    }
    // The sell-only menu lacks the buy entry: its answers 0 (sell) and 1 (leave) become 1 and 2,
    // the same numbers as in the full menu.
    if (sellOnly) ++chosen;
    if (chosen == 0)
        chooseBuy();
    else if (chosen == 1)
        chooseSell();
    else {
        playSe(&LoadedSe::cancel);
        setState(WindowState::HIDE_WINDOW);
        if (parent) parent->ShowMoneyWindow(false);
    }
}

void ShopWindow::chooseBuy() {
    Party* pty = party();
    // An inventory already over its limit has a negative count of free places: no room either.
    if (!pty || pty->checkInventoryEmptyNum() <= 0) {
        playSe(&LoadedSe::cancel);
        if (parent && gs) parent->ShowToast(gs->glossary.inventoryFull);
        // Going back to OPEN_SHOPMENU makes the next Update ask for the choices again, so the
        // player can still sell to free some room.
        setState(WindowState::OPEN_SHOPMENU);
        return;
    }
    playSe(&LoadedSe::decide);
    type = ShopType::BUY;
    nowSelected = 0;
    items = buyList;
    priceList = buyPriceList;
    // An absent numList is what marks the list as a price list for refillList, so it must be
    // dropped when buying starts.
    numList.reset();
    // The sheets have to be loaded before setList, because the list takes a copy of iconDic at
    // that point.
    loadIcons();
    itemList->setList(items, iconDic, &priceList, true);
    itemList->Show();
    setState(WindowState::OPENING_WINDOW);
}

void ShopWindow::chooseSell() {
    playSe(&LoadedSe::decide);
    type = ShopType::SELL;
    nowSelected = 0;
    buildSellList();
    loadIcons();
    itemList->setList(items, iconDic, &*numList, false);
    itemList->Show();
    setState(WindowState::OPENING_WINDOW);
}

void ShopWindow::buildSellList() {
    items.clear();
    priceList.clear();
    // Created even when the party is missing, because chooseSell dereferences it straight
    // afterwards.
    numList.emplace();
    if (Party* pty = party())
        for (const auto& stack : pty->items) {
            items.push_back(stack.item);
            numList->push_back(stack.num);
            priceList.push_back(stack.item ? stack.item->price : 0);
        }
    // The placeholder keeps items from ever being empty, which the row clamp in confirmTrade
    // relies on. It has a count of 0 and no price entry, so updateList refuses it.
    if (items.empty()) {
        items.push_back(noItem.get());
        numList->push_back(0);
    }
}

void ShopWindow::loadIcons() {
    // The previous list's sheets are released first; otherwise buying after selling would pile
    // them up.
    Engine::ItemList::clearIconSheets(iconDic);
    for (const Item* item : items)
        if (item) Engine::ItemList::addIconSheet(iconDic, item->icon.guId, party());
}

void ShopWindow::refillList() {
    // Whether numList exists picks both the numbers to show and the rule that enables a row. A
    // trade changes money and counts, so the rows must be rebuilt even if no item left the list.
    itemList->setList(items, iconDic, numList ? &*numList : &priceList, !numList);
}

int ShopWindow::priceAt(int row) const {
    // A row without a price entry reads as 0, which selling treats as not for sale.
    return row >= 0 && std::size_t(row) < priceList.size() ? priceList[std::size_t(row)] : 0;
}

ShopWindow::Item* ShopWindow::rowItem() const {
    return nowSelected >= 0 && std::size_t(nowSelected) < items.size() ? items[std::size_t(nowSelected)] : nullptr;
}

void ShopWindow::updateList() {
    // The list reports -1 while the player is still choosing, -2 when they leave, and otherwise
    // the index of the chosen row.
    const int result = itemList->result;
    if (result == -1) {
        nowSelected = itemList->selected;
        return;
    }
    if (result == -2) {
        itemList->Hide();
        setState(WindowState::CLOSING_WINDOW);
        return;
    }
    nowSelected = result;
    Item* item = rowItem();
    Party* pty = party();
    bool accepted = false;
    if (item && pty && type == ShopType::BUY) {
        const int p = priceAt(nowSelected);
        // The price must be covered at least once. For a free item, p is 0 and the division is
        // skipped, so the item's own limit stands in for what is affordable.
        if (pty->GetMoney() >= p) {
            // In 64 bits: a stack limit from the data may be anything.
            const std::int64_t affordable = p != 0 ? pty->GetMoney() / p : item->maxNum;
            // The smaller of room and affordable wins: with 100 money, price 30, limit 99 and 97
            // held, affordable is 3 and room is 2, so at most 2 can be bought. With 99 held, room
            // is 0; the pane still opens, but updateConfirm brings the count down to 0.
            const std::int64_t room = std::int64_t{item->maxNum} - pty->GetItemNum(item->guId, false);
            maxConfirmNum = int(std::clamp<std::int64_t>(std::min(room, affordable), INT32_MIN, INT32_MAX));
            confirmNum = 1;
            accepted = true;
        }
    } else if (item && numList && type == ShopType::SELL) {
        const int count = std::size_t(nowSelected) < numList->size() ? (*numList)[std::size_t(nowSelected)] : 0;
        // Items without a price cannot be sold. The count starts at 0 here, so confirming at once
        // sells nothing.
        if (count > 0 && priceAt(nowSelected) > 0) {
            maxConfirmNum = count;
            confirmNum = 0;
            accepted = true;
        }
    }
    // Put back to "still choosing" so that the same choice is not handled again on the next
    // Update, whether it was accepted or not.
    itemList->result = -1;
    if (!accepted) {
        playSe(&LoadedSe::cancel);
        return;
    }
    playSe(&LoadedSe::decide);
    // Update keeps running the list underneath the count pane, so it stays locked until backToList
    // unlocks it.
    itemList->Lock();
    setState(WindowState::OPENING_CONFIRM_WINDOW);
}

void ShopWindow::updateConfirm() {
    // Up wins when both directions are reported in the same frame.
    const bool up = repeat(K::UP), down = !up && repeat(K::DOWN);
    // Held in 64 bits so that a step past a limit of INT32_MAX wraps by the test below instead of
    // overflowing.
    std::int64_t count = confirmNum;
    if (up || down) {
        count += up ? 1 : -1;
        playSe(&LoadedSe::select);
        frame = 0;
        // A touch outside the pane is recorded in one Update and acted on in the next; a direction
        // key pressed in between withdraws it.
        confilmTouchState = ConfilmTouchState::NONE;
    }
    // The count wraps at both ends: with a limit of 5, up from 5 gives 0 and down from 0 gives 5.
    // It also runs without a key press, which pulls a starting count of 1 down to 0 when the limit
    // is 0.
    if (count > maxConfirmNum)
        count = 0;
    else if (count < 0)
        count = maxConfirmNum;
    confirmNum = int(count);

    // A touch cancel takes the same path as the decide key but with the count set to 0, so
    // confirmTrade plays the cancel sound and trades nothing.
    if (trigger(K::DECIDE) || confilmTouchState == ConfilmTouchState::CANCEL) {
        if (confilmTouchState == ConfilmTouchState::CANCEL) {
            confilmTouchState = ConfilmTouchState::NONE;
            confirmNum = 0;
        }
        setState(WindowState::CLOSING_CONFIRM_WINDOW);
        confirmTrade();
    } else if (trigger(K::CANCEL)) {
        playSe(&LoadedSe::cancel);
        setState(WindowState::CLOSING_CONFIRM_WINDOW);
    } else {
        // The count box must be placed exactly as in drawConfirm, or the touch zones drift away
        // from the box the player sees.
        const Vector2 topLeft = confirmPos - confirmSize / 2;
        const Vector2 inner = innerTopLeft(topLeft), innerArea = innerSize(confirmSize);
        trackConfirmTouch(Vector2(inner.x + float(int(innerArea.x)) - 96, inner.y + 8), topLeft, confirmSize);
    }
}

std::int64_t ShopWindow::tradeTotal(ShopType type, std::int64_t p, std::int64_t n) {
    // Half the price is rounded down per piece, before multiplying: three pieces at price 15 sell
    // for 3 * 7 = 21, not 22.
    return type == ShopType::BUY ? n * p : n * (p / 2);
}

void ShopWindow::confirmTrade() {
    Item* item = rowItem();
    Party* pty = party();
    // A count of 0 is the normal way to back out, so it ends quietly here, before money or
    // inventory is touched.
    if (confirmNum <= 0 || !item || !pty) {
        playSe(&LoadedSe::cancel);
        return;
    }
    playSe(&LoadedSe::buy);
    const int n = confirmNum;
    const std::int64_t total = tradeTotal(type, priceAt(nowSelected), n);
    const std::string done = gs ? (type == ShopType::BUY ? gs->glossary.tradeComplete : gs->glossary.sellComplete)
                                : std::string();
    if (type == ShopType::BUY) {
        // The count was limited to money / price when the pane opened, so the total stays within
        // the money held at that time.
        pty->AddMoney(-total);
        pty->AddItem(item->guId, n);
    } else {
        pty->AddMoney(total);
        pty->AddItem(item->guId, -n);
        // Selling may remove a whole stack, so the rows are read again from the inventory. The
        // item pointer was copied earlier and still serves for the message below.
        buildSellList();
        // Selling out the last of three rows leaves two, so row 2 becomes row 1. The list's own
        // cursor is moved to match.
        if (std::size_t(nowSelected) >= items.size()) nowSelected = int(items.size()) - 1;
        itemList->selected = nowSelected;
    }
    if (parent) parent->ShowToast(Common::formatComposite(done, {item->name}));
    // Stays set until the next Show, so the caller can still ask after the shop has closed.
    traded = true;
}

void ShopWindow::backToList() {
    setState(WindowState::SHOW_WINDOW);
    refillList();
    itemList->Unlock();
    Party* pty = party();
    const bool full = type == ShopType::BUY && (!pty || pty->checkInventoryEmptyNum() <= 0);
    // Tests the party's stacks and not items, which holds a placeholder row when there is nothing
    // to sell.
    const bool empty = type == ShopType::SELL && (!pty || pty->items.empty());
    if (full || empty) {
        // Replaces the SHOW_WINDOW state set above: with no room left to buy, or nothing left to
        // sell, the panes close and the top menu comes back.
        itemList->Hide();
        setState(WindowState::CLOSING_WINDOW);
    }
}

void ShopWindow::trackConfirmTouch(Vector2 box, Vector2 pane, Vector2 paneSize) {
    using BrisalIO::Controller;
    InputCore* input = Input::instance();
    const bool held = input && input->controller && input->controller->isTouchPressed();
    // pointerHeld still holds the state from the previous call, so a release is seen only on the
    // one call where the touch has just ended.
    const bool released = pointerHeld && !held;
    pointerHeld = held;
    if (released) {
        Controller::repeatTouchUp = Controller::repeatTouchDown = false;
        return;
    }
    if (!held) return;
    const Vector2 t = input->getTouchPos(0);
    const bool inColumn = t.x > box.x && t.x < box.x + CONFIRM_NUM_OFFSET;
    // The count itself is not changed here, only the Controller's shared up and down flags. The
    // box is 48 high, so its middle at box.y + 24 divides the zones. The up zone reaches 48 above
    // the pane and is tested before the outside check, so a touch there steps the count instead of
    // cancelling.
    if (inColumn && t.y > pane.y - 48 && t.y < box.y + 24) {
        Controller::repeatTouchUp = true;
        Controller::repeatTouchDown = false;
    } else if (inColumn && t.y > box.y + 24 && t.y < pane.y + paneSize.y) {
        Controller::repeatTouchDown = true;
        Controller::repeatTouchUp = false;
    } else if (t.y > pane.y + paneSize.y || t.y < pane.y || t.x < pane.x || t.x > pane.x + paneSize.x) {
        // A touch inside the pane but beside the column reaches no branch and leaves the flags as
        // they are, so a finger sliding sideways off the column keeps its direction until it is
        // lifted.
        confilmTouchState = ConfilmTouchState::CANCEL;
        Controller::repeatTouchUp = Controller::repeatTouchDown = false;
    }
}

// ---- Drawing ----

ShopWindow::Vector2 ShopWindow::innerTopLeft(Vector2 topLeft) const {
    // Without a skin there is no padding to take off, and the whole pane is usable.
    if (!window.WindowResource()) return topLeft;
    return topLeft + Vector2(float(window.paddingLeft()), float(window.paddingTop()));
}

ShopWindow::Vector2 ShopWindow::innerSize(Vector2 size) const {
    if (!window.WindowResource()) return size;
    return size - Vector2(float(window.paddingLeft() + window.paddingRight()),
                          float(window.paddingTop() + window.paddingBottom()));
}

void ShopWindow::Draw() {
    if (windowState == WindowState::HIDE_WINDOW || windowState == WindowState::OPEN_SHOPMENU ||
        windowState == WindowState::SHOW_SHOPMENU)
        return;
    const Vector2 listTopLeft = windowPos - windowSize / 2;
    const Vector2 descTopLeft = descPos - descSize / 2;
    const Vector2 detailTopLeft = detailPos - detailSize / 2;
    window.Draw(listTopLeft, windowSize);
    window.Draw(descTopLeft, descSize);
    window.Draw(detailTopLeft, detailSize);
    // The comparisons below depend on the numeric order of WindowState: the opening and closing
    // states (3 and 4) draw bare panes, 5 and up add the list's contents, 6 and up add the count
    // pane. A new state must keep that order.
    const int state = static_cast<int>(windowState);
    if (state >= static_cast<int>(WindowState::SHOW_WINDOW)) {
        itemList->Draw();
        drawDescription(descTopLeft, descSize);
        drawDetail(innerTopLeft(detailTopLeft), innerSize(detailSize));
    }
    if (state >= static_cast<int>(WindowState::OPENING_CONFIRM_WINDOW)) {
        const Vector2 confirmTopLeft = confirmPos - confirmSize / 2;
        window.Draw(confirmTopLeft, confirmSize);
        if (windowState == WindowState::SHOW_CONFIRM_WINDOW)
            drawConfirm(innerTopLeft(confirmTopLeft), innerSize(confirmSize));
    }
}

void ShopWindow::drawDescription(Vector2 topLeft, Vector2 size) const {
    const Item* item = itemList->selectedItem;
    if (itemList->returnSelected > 0 || !item || item->description.empty()) return;
    const Vector2 area(size.x - 2 * TEXT_OFFSET, size.y);
    const Vector2 m = textDrawer.MeasureString(item->description);
    // The text is only ever shrunk, never enlarged: a description 1808 wide in an area of 904 is
    // drawn at 0.5. A zero measure is skipped to avoid dividing by it.
    float scale = 1;
    if (m.x > 0) scale = std::min(scale, area.x / m.x);
    if (m.y > 0) scale = std::min(scale, size.y / m.y);
    textDrawer.DrawString(item->description, topLeft + Vector2(TEXT_OFFSET, 0), area, HA::Center, VA::Center, White,
                          scale);
}

void ShopWindow::drawDetail(Vector2 d, Vector2 size) const {
    const Item* item = itemList->selectedItem;
    const Party* pty = party();
    // drawMember uses the selected item and gs without testing them, so it relies on this return.
    if (itemList->returnSelected > 0 || !item || !gs) return;
    const auto& g = gs->glossary;
    std::string header;
    switch (item->type) {
    case ItemType::EXPENDABLE:
    case ItemType::EXPENDABLE_WITH_SKILL:
        header = g.expendableItem;
        break;
    case ItemType::WEAPON:
        if (item->weapon) {
            header = g.weapon + "\n" + g.attackPower + " : " + std::to_string(item->weapon->attack);
            if (item->weapon->attrAttack > 0) {
                header += " + " + std::to_string(item->weapon->attrAttack);
                // An attribute outside the table names no element.
                const int a = item->weapon->attribute;
                if (a >= 0 && std::size_t(a) < g.attrNames.size()) header += "\n" + g.attrNames[std::size_t(a)];
            }
        }
        break;
    case ItemType::SHIELD:
        if (item->equipable)
            header = g.shield + "\n" + g.defense + " : " + std::to_string(item->equipable->defense) + "\n" +
                     g.evasion + " : " + std::to_string(item->equipable->evasion) + "%";
        break;
    case ItemType::HEAD:
    case ItemType::ARMOR:
    case ItemType::ACCESSORY:
        if (item->equipable) {
            const std::string& kind =
                item->type == ItemType::HEAD ? g.head : item->type == ItemType::ARMOR ? g.armor : g.accessory;
            header = kind + "\n" + g.defense + " : " + std::to_string(item->equipable->defense);
        }
        break;
    default:
        break;
    }
    textDrawer.DrawString(header, d, White, 0);
    const int held = pty ? pty->GetItemNum(item->guId, false) : 0;
    textDrawer.DrawString(g.holdNum + " : " + std::to_string(held), d + Vector2(268, 0), White, 0);

    // Items that are not equipped end here, with only their header and held count; past this point
    // the slot is a valid index and the party exists.
    if (slotOf(item->type) < 0 || !pty) return;
    const int w2 = int(size.x) / 2;
    // Members fill two columns and two rows below a header 112 high. With an inner size of 536 by
    // 400, a cell is 268 by 144, and member 3 starts at (268, 256) from the top left.
    const int ch = int((size.y - 112) / 2);
    for (std::size_t i = 0; i < pty->members.size() && i < std::size_t(Party::MAX_PARTY); ++i) {
        // An empty place is skipped without moving the others up, so each member keeps a fixed
        // cell and the index still matches partyChars.
        if (!pty->members[i]) continue;
        const Vector2 origin(d.x + float(i % 2 ? w2 : 0), d.y + float(i < 2 ? 112 : 112 + ch));
        drawMember(*pty->members[i], int(i), origin, w2, ch);
    }
}

void ShopWindow::drawMember(const Common::GameData::Hero& member, int index, Vector2 origin, int w2, int ch) const {
    const Item* item = itemList->selectedItem;
    const Party* pty = party();
    const auto& g = gs->glossary;
    const int slot = slotOf(item->type);
    const Common::Rom::Hero* rom = member.rom;
    // A member is refused if the slot is fixed, or if the hero's list has an entry for the item
    // that says no; an item with no entry is allowed.
    bool refused = rom && rom->fixEquipments[std::size_t(slot)];
    if (rom && !refused)
        if (const bool* allowed = rom->availableItemsList.find(item->guId)) refused = !*allowed;
    const ColorValue color = refused ? Gray : White;

    fill(origin, Vector2(float(w2), 28), BandFill);
    MenuController* menu = parent ? parent->menuWindow.get() : nullptr;
    if (menu && menu->digest && std::size_t(index) < menu->res.partyChars.size())
        menu->digest->DrawChr(origin, Vector2(128, float(ch)), menu->res.partyChars[std::size_t(index)], color,
                              1.25f);
    const TextDrawer* menuText = menu && menu->res.textDrawer ? menu->res.textDrawer.get() : &textDrawer;
    menuText->DrawString((rom ? rom->name : std::string()) + "  ", origin, Vector2(float(w2), 28), HA::Right,
                         VA::Center, color, 0.75f);
    // A refused member still gets a grey name and status, but no values, since the item could not
    // be put on.
    if (refused) return;

    const Vector2 values(origin.x + float(w2 / 2), origin.y + 28);
    if (member.equipments[std::size_t(slot)] == item) {
        textDrawer.DrawString("    E", values, Green, 0.75f, 0);
        return;
    }
    // The comparison equips a copy: the member's own equipment and values never change.
    Common::GameData::Hero trial = member;
    trial.equipments[std::size_t(slot)] = const_cast<Item*>(item);
    // Without a catalog the copy keeps its old effect, so both sides of the comparison come out
    // equal.
    if (pty && pty->catalog) trial.refreshEquipmentEffect(false, *pty->catalog);
    const std::vector<int> now = comparedValues(member, item->type), next = comparedValues(trial, item->type);
    // There must be as many labels as comparedValues returns for the same type, because the loop
    // indexes both results by label.
    const std::vector<std::string> labels =
        item->type == ItemType::WEAPON   ? std::vector<std::string>{g.attackPower, g.elementAttackPower}
        : item->type == ItemType::SHIELD ? std::vector<std::string>{g.defense, g.evasion}
                                         : std::vector<std::string>{g.defense};
    float y = values.y;
    for (std::size_t k = 0; k < labels.size(); ++k) {
        textDrawer.DrawString(labels[k], Vector2(values.x, y), White, 0.75f, 0);
        y += 20;
        const std::string current = std::to_string(now[k]);
        textDrawer.DrawString(current, Vector2(values.x, y), White, 0.75f, 0);
        // MeasureString gives the full-size width while the text is drawn at 0.75, so a measured
        // 40 moves the arrow by 30. An unchanged value gets the same blue as a better one.
        const float after = values.x + textDrawer.MeasureString(current).x * 0.75f;
        textDrawer.DrawString(" \u2192 " + std::to_string(next[k]), Vector2(after, y),
                              next[k] < now[k] ? LightPink : LightBlue, 0.75f, 0);
        y += 20;
    }
}

void ShopWindow::drawConfirm(Vector2 c, Vector2 size) {
    const Item* item = rowItem();
    const CommonWindow::ParamSet* menu = itemList->p;
    const Vector2 box(c.x + float(int(size.x)) - 96, c.y + 8);
    const Vector2 boxSize(CONFIRM_NUM_OFFSET, 48);
    if (menu) menu->unselBox.Draw(box, boxSize);
    selBox.Draw(box, boxSize, blinker.getColor());
    // The arrows appear only if there is a count to change and the cursor image is loaded.
    if (maxConfirmNum != 0 && Graphics::GetRefCount(cursorImgId) > 0) {
        // The sheet holds two cells side by side, so a quarter of its width is half a cell, and 40
        // is half the box: for a width of 64, the 32-wide arrow starts at 24 and sits centred over
        // the 80-wide box.
        const int x = int(box.x) - Graphics::GetImageWidth(cursorImgId) / 4 + 40;
        const int cellH = Graphics::GetDivHeight(cursorImgId);
        Graphics::DrawChipImage(cursorImgId, x, int(box.y) - cellH, 0, 0, 1);
        Graphics::DrawChipImage(cursorImgId, x, int(box.y + boxSize.y), 1, 0, 1);
    }
    if (!item) return;
    if (auto it = iconDic.find(item->icon.guId); it != iconDic.end())
        Graphics::DrawChipImage(it->second, int(c.x) + 16, int(c.y) + 16, item->icon.x, item->icon.y, 1);
    // Centres the name in a 32-high line that starts 16 down, level with the icon: a text 24 high
    // begins at 4 + 16 = 20.
    const float lineY = c.y + (LINE_HEIGHT - textDrawer.MeasureString(item->name).y) / 2 + 16;
    textDrawer.DrawString(item->name, Vector2(c.x + boxOffset.x + 48, lineY), White, 0);
    const float right = c.x + size.x - 32;
    const std::string count = "x" + std::to_string(confirmNum);
    textDrawer.DrawString(count, Vector2(right - textDrawer.MeasureString(count).x, lineY), White, 0);
    // The cap applies to the displayed number only; confirmTrade moves the uncapped total.
    const std::int64_t total =
        std::min<std::int64_t>(tradeTotal(type, priceAt(nowSelected), confirmNum), MAX_TOTAL);
    const std::string money = std::to_string(total) + (gs ? gs->glossary.moneyName : std::string());
    const Vector2 m = textDrawer.MeasureString(money);
    textDrawer.DrawString(money, Vector2(right - m.x, c.y + 96 - m.y), White, 0);
}

} // namespace Morva::Engine
