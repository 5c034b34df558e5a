// The field's shop and item discard flow, driven by the keys a player presses on a real field:
// the top menu with and without goods, the count's bounds and wrapping, what a trade costs and
// pays (odd prices, totals past 32 bits), the room rules, the comparison that must not touch the
// real hero, and the discard flow's stacks, question and locks.
#include "WalkWorld.h"

#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/rom/Item.h"
#include "host/adapter/Controller.h"
#include "host/adapter/Touch.h"
#include "platform/InputDevices.h"
#include "platform/Log.h"
#include "ui/ChoicesWindow.h"
#include "ui/DetailWindow.h"
#include "ui/ItemTrashController.h"
#include "ui/MenuController.h"
#include "ui/MoneyWindow.h"
#include "ui/SelectWindow.h"
#include "ui/ShopWindow.h"
#include "ui/ToastWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Common::Rom::Item;
using Common::Rom::ItemType;
using Engine::ItemTrashController;
using Engine::ShopWindow;
using ShopState = ShopWindow::WindowState;
using TrashState = ItemTrashController::TrashState;

// Runs a whole field scene frame by frame, feeding it key presses, then reads back the windows'
// states, the party's items and money, and the player's lock count. The steps build on each other:
// a window is opened, an entry or row is taken, a count or question is decided, and each step runs
// on until the next window can take input. Moves count from the present highlight, so a skipped or
// repeated step shifts what follows. The discard tests add a full inventory to the same world.
// Input devices and the menu state outlive a world, so destructors reset them.
struct ShopWorld : WalkWorld {
    ShopWorld() {
        // The tests compare the windows' texts with these strings, so a change here must be
        // carried into the expectations. The item's name takes the place of {0}: "Throw all {0}
        // away?" is later expected as "Throw all Gem away?".
        auto& g = settings->glossary;
        g.buy = "Buy";
        g.sell = "Sell";
        g.shopCancel = "Leave";
        g.noItem = "(nothing)";
        g.inventoryFull = "Your bag is full.";
        g.tradeComplete = "Bought {0}.";
        g.sellComplete = "Sold {0}.";
        g.inventoryAllOfStackThrowAway = "Throw all {0} away?";
        g.inventoryAbandonItem = "Leave {0}";
        g.yes = "Yes";
        g.no = "No";
        frames(2);
    }
    // The menu state is static and would carry over into the next test in the same process. This
    // body runs before WalkWorld's destructor, which releases the held keys.
    ~ShopWorld() { Engine::MenuController::state = Engine::MenuController::State::HIDE; }

    // The catalog takes ownership and the caller gets a plain pointer that must not be used after
    // the world is gone. A new GUID on every call keeps two items of the same name apart, and
    // count() looks items up by that GUID.
    Item* addItem(const std::string& name, int price, ItemType type = ItemType::EXPENDABLE, int maxNum = 99) {
        auto item = std::make_unique<Item>();
        item->guId = Common::Guid::NewGuid();
        item->name = name;
        item->price = price;
        item->type = type;
        item->maxNum = maxNum;
        // Only weapons get these two parts here; for other types a test must not reach through
        // item->weapon.
        if (type == ItemType::WEAPON) {
            item->weapon = std::make_unique<Item::Weapon>();
            item->equipable = std::make_unique<Item::Equipable>();
        }
        // Taken before the move, because the unique_ptr is null afterwards.
        Item* raw = item.get();
        catalog.addItem(std::move(item), Common::Catalog::ALWAYS);
        return raw;
    }
    ShopWindow& shop() { return *scene->shopWindow; }
    ItemTrashController& trash() { return *scene->trashWindow; }
    int locks() const { return scene->playerLocked.value(); }
    std::int32_t money() { return party().GetMoney(); }
    int count(const Item* item) { return party().GetItemNum(item->guId); }

    // One frame with the key down, one with nothing held. The empty frame matters: keys() sends an
    // event only when a key's state changes, so without it a repeated key would count as one long
    // hold. With times at 0 nothing is pressed, which the helpers below use for the first entry.
    void press(const std::string& key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            frames(1, {key});
            frames(1);
        }
    }
    // Long enough for the choices' and the panes' 12-frame animations, and a toast's stay.
    void settle(int n = 30) { frames(n); }
    void open(const std::vector<Item*>& goods, const std::vector<int>& prices = {}) {
        scene->ShowShop(goods, prices);
        settle();
    }
    // Takes an entry of the top menu: 0 buy, 1 sell (0 without goods).
    void chooseTop(int entry) {
        // Counts from the first entry, where the menu is expected to stand. Leaving is the last
        // entry, so its index depends on the goods: 2 with them, 1 without.
        press("Down", entry);
        press("Z");
        settle(40);
    }
    // Decides the list's row and waits for the count pane.
    void chooseRow(int row) {
        // Relative to the present highlight, not to the top of the list: two calls with 1 on a
        // list that stays open reach row 1 and then row 2.
        press("Down", row);
        press("Z");
        settle(16);
    }
    // Decides the count and waits past the toast and back to the list.
    void decideCount() {
        press("Z");
        settle(120);
    }
    // Goes straight to the input devices and past keys(), so the world's list of held keys knows
    // nothing of it. A Down therefore needs an Up of its own.
    static void mouse(Platform::InputEvent::State state, float x, float y) {
        Platform::InputEvent e;
        e.device = Platform::InputEvent::Device::Mouse;
        e.name = "left";
        e.state = state;
        e.x = x;
        e.y = y;
        Platform::InputDevices::apply(e);
    }
};

TEST(ShopTest, TheTopMenuOffersBuyingOnlyWithGoodsAndLeavingClosesTheShop) {
    ShopWorld w;
    Item* herb = w.addItem("Herb", 10);
    w.open({});
    EXPECT_EQ(w.scene->choicesWindow->choices, (std::vector<std::string>{"Sell", "Leave"}));
    EXPECT_TRUE(w.scene->IsShopVisible());
    EXPECT_TRUE(w.scene->moneyWindow->isVisible());
    // Without goods, entry 1 is "Leave"; in the second opening below it is entry 2.
    w.chooseTop(1);
    EXPECT_FALSE(w.scene->IsShopVisible());
    EXPECT_FALSE(w.scene->GetShopResult());

    w.open({herb}, {10});
    EXPECT_EQ(w.scene->choicesWindow->choices, (std::vector<std::string>{"Buy", "Sell", "Leave"}));
    w.chooseTop(2);
    EXPECT_FALSE(w.scene->IsShopVisible());
    // The shop already counts as closed here, but the money window is checked only after 30 more
    // frames.
    w.settle();
    EXPECT_FALSE(w.scene->moneyWindow->isVisible());
}

// Buying a herb at 10 with 30 in the purse: the bound is 3, the count starts at 1.
TEST(ShopTest, TheCountWrapsBetweenZeroAndTheBoundAndZeroTradesNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> keys;
        int bought;
    };
    // Traced from the starting count of 1 with a bound of 3: two Ups give 2, 3; a third gives 0;
    // two Downs give 0 and then 3.
    const Case cases[] = {
        {"decide on the first count", {}, 1},
        {"up to the bound", {"Up", "Up"}, 3},
        {"up past the bound gives 0", {"Up", "Up", "Up"}, 0},
        {"down below 0 gives the bound", {"Down", "Down"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case, so that purse, stack and shop result do not carry over from
        // the one before.
        ShopWorld w;
        Item* herb = w.addItem("Herb", 10);
        w.party().SetMoney(30);
        w.open({herb}, {10});
        w.chooseTop(0);
        ASSERT_EQ(w.shop().windowState, ShopState::SHOW_WINDOW);
        w.chooseRow(0);
        ASSERT_EQ(w.shop().windowState, ShopState::SHOW_CONFIRM_WINDOW);
        // 30 / 10 = 3. The stack could still take 99, so here the purse sets the bound.
        EXPECT_EQ(w.shop().maxConfirmNum, 3);
        EXPECT_EQ(w.shop().confirmNum, 1);
        for (const std::string& key : c.keys)
            w.press(key);
        w.decideCount();
        EXPECT_EQ(w.count(herb), c.bought);
        EXPECT_EQ(w.money(), 30 - 10 * c.bought);
        // The result tells whether anything was traded, not whether a count was decided: deciding
        // on 0 leaves it false.
        EXPECT_EQ(w.scene->GetShopResult(), c.bought > 0);
    }
}

TEST(ShopTest, ATouchOutsideTheCountPaneTradesNothing) {
    ShopWorld w;
    Item* herb = w.addItem("Herb", 10);
    w.party().SetMoney(100);
    w.open({herb}, {10});
    w.chooseTop(0);
    w.chooseRow(0);
    ASSERT_EQ(w.shop().windowState, ShopState::SHOW_CONFIRM_WINDOW);
    // The top-left corner of the screen lies far outside the pane in the middle.
    BrisalIO::Touch::setPointReader(&BrisalIO::Controller::readPlatformPoint);
    ShopWorld::mouse(Platform::InputEvent::State::Down, 0.02f, 0.02f);
    w.frames(3);
    ShopWorld::mouse(Platform::InputEvent::State::Up, 0.02f, 0.02f);
    w.settle();
    // The reader is shared by the whole process. It is set after the last ASSERT, which would
    // return from the test on failure, so a failed check cannot leave it in place for later tests.
    BrisalIO::Touch::setPointReader(nullptr);
    EXPECT_EQ(w.shop().windowState, ShopState::SHOW_WINDOW);
    EXPECT_EQ(w.count(herb), 0);
    EXPECT_EQ(w.money(), 100);
    EXPECT_FALSE(w.scene->GetShopResult());
}

// The bound is the room left in the stack (or the purse): an item held at its maximum has 0 at
// once; a stack held past it (an old save) has a negative bound, and nothing can be bought.
TEST(ShopTest, AnItemAtItsMaximumShowsZeroAndBuysNothing) {
    // With a maximum of 5, holding 5 gives a bound of 0 and holding 7 gives -2. The count shown
    // must be 0 in both cases and not follow the bound below zero.
    for (const int held : {5, 7}) {
        SCOPED_TRACE(held);
        ShopWorld w;
        Item* herb = w.addItem("Herb", 10, ItemType::EXPENDABLE, 5);
        w.party().items.push_back({herb, held});
        // Enough for 100 herbs, so the stack and not the purse is what stops the purchase.
        w.party().SetMoney(1000);
        w.open({herb}, {10});
        w.chooseTop(0);
        w.chooseRow(0);
        EXPECT_EQ(w.shop().maxConfirmNum, 5 - held);
        EXPECT_EQ(w.shop().confirmNum, 0);
        w.decideCount();
        EXPECT_EQ(w.count(herb), held);
        EXPECT_EQ(w.money(), 1000);
    }
}

TEST(ShopTest, SellingPaysHalfThePriceRoundedDownAndTheLastStackReturnsToTheTopMenu) {
    ShopWorld w;
    Item* gem = w.addItem("Gem", 7);
    w.party().items.push_back({gem, 3});
    w.open({});
    // Entry 0 sells here, because a shop without goods has no "Buy" entry.
    w.chooseTop(0);
    ASSERT_EQ(w.shop().type, ShopWindow::ShopType::SELL);
    w.chooseRow(0);
    EXPECT_EQ(w.shop().confirmNum, 0) << "selling starts at 0";
    EXPECT_EQ(w.shop().maxConfirmNum, 3);
    w.press("Down"); // 0 wraps to the whole stack
    w.decideCount();
    // Half is taken per piece before multiplying: 7 / 2 = 3, times 3 is 9. Halving the total of 21
    // instead would give 10.
    EXPECT_EQ(w.money(), 9) << "3 x (7 / 2)";
    EXPECT_EQ(w.count(gem), 0);
    EXPECT_TRUE(w.scene->GetShopResult());
    w.settle();
    EXPECT_EQ(w.shop().windowState, ShopState::SHOW_SHOPMENU);
    EXPECT_EQ(w.scene->choicesWindow->choices, (std::vector<std::string>{"Sell", "Leave"}));
}

TEST(ShopTest, SellingTheLastRowMovesTheHighlightToTheNewLastRow) {
    ShopWorld w;
    Item* gem = w.addItem("Gem", 8);
    Item* ore = w.addItem("Ore", 4);
    Item* key = w.addItem("Key", 0);
    w.party().items = {{gem, 1}, {key, 1}, {ore, 2}};
    w.open({});
    w.chooseTop(0);
    w.chooseRow(1);
    EXPECT_EQ(w.shop().windowState, ShopState::SHOW_WINDOW) << "an item without a price cannot be sold";
    // The refusal leaves the highlight on the key in row 1, so one more Down reaches row 2, the
    // ore.
    w.chooseRow(1);
    ASSERT_EQ(w.shop().windowState, ShopState::SHOW_CONFIRM_WINDOW);
    ASSERT_EQ(w.shop().nowSelected, 2);
    w.press("Down");
    w.decideCount();
    // Down wrapped the count from 0 to the whole stack of 2, and 2 x (4 / 2) = 4.
    EXPECT_EQ(w.money(), 4);
    EXPECT_EQ(w.shop().items.size(), 2u);
    // Three rows became two, so index 2 would point past the end; it must fall back to 1.
    EXPECT_EQ(w.shop().nowSelected, 1);
    EXPECT_EQ(w.shop().windowState, ShopState::SHOW_WINDOW);
}

// Totals are taken in 64 bits: a costly stack sold whole fills the purse instead of wrapping.
TEST(ShopTest, ATotalPastThirtyTwoBitsIsHeldToTheMostMoney) {
    ShopWorld w;
    Item* crown = w.addItem("Crown", INT_MAX);
    w.party().items.push_back({crown, 99});
    w.open({});
    w.chooseTop(0);
    w.chooseRow(0);
    w.press("Down");
    EXPECT_EQ(w.shop().confirmNum, 99);
    // 99 x 1073741823 = 106300440477, far past what 32 bits hold. The LL suffix makes the expected
    // value a 64-bit product too; with plain ints the test's own multiplication would overflow.
    EXPECT_EQ(ShopWindow::tradeTotal(ShopWindow::ShopType::SELL, INT_MAX, 99), 99LL * (INT_MAX / 2));
    w.decideCount();
    EXPECT_EQ(w.money(), Common::GameData::Party::MAX_MONEY);
}

TEST(ShopTest, BuyingWithoutRoomShowsTheToastAndTheTopMenuComesBack) {
    for (const int limit : {1, 0}) {
        SCOPED_TRACE(limit);
        ShopWorld w;
        Item* herb = w.addItem("Herb", 10);
        Item* gem = w.addItem("Gem", 8);
        w.party().items = {{gem, 1}};
        // A limit below the stacks held leaves a negative count of free places: no room either.
        w.party().inventoryMax = limit;
        w.party().SetMoney(100);
        w.open({herb}, {10});
        // Pressed directly instead of through chooseTop(), which would run 40 frames before the
        // first look. After 26 frames the toast must be up.
        w.press("Z");
        w.frames(26);
        EXPECT_TRUE(w.scene->toastWindow->isVisible());
        EXPECT_EQ(w.scene->toastWindow->text, "Your bag is full.");
        w.settle(120);
        EXPECT_EQ(w.shop().windowState, ShopState::SHOW_SHOPMENU);
        EXPECT_EQ(w.count(herb), 0);
    }
}

TEST(ShopTest, BuyingTheLastFreePlaceClosesTheList) {
    ShopWorld w;
    Item* herb = w.addItem("Herb", 10);
    // One place and no stack held: the first herb fills the inventory. The purse still has 90
    // afterwards, so it is the missing room and not the money that closes the list.
    w.party().inventoryMax = 1;
    w.party().SetMoney(100);
    w.open({herb}, {10});
    w.chooseTop(0);
    w.chooseRow(0);
    w.decideCount();
    EXPECT_EQ(w.count(herb), 1);
    w.settle();
    EXPECT_EQ(w.shop().windowState, ShopState::SHOW_SHOPMENU);
}

// The detail pane compares each member with the weapon equipped: on a copy, so the real hero
// keeps its equipment and values; an attribute outside the names' table names no element.
TEST(ShopTest, TheComparisonLeavesTheRealHeroAsItWas) {
    ShopWorld w;
    Item* blade = w.addItem("Blade", 50, ItemType::WEAPON);
    blade->weapon->attack = 12;
    blade->weapon->attrAttack = 5;
    blade->weapon->attribute = 40;
    w.party().SetMoney(500);
    Common::GameData::Hero& hero = *w.party().members[0];
    // These are copies taken before the shop opens. References would compare the hero with itself
    // and could not fail.
    const auto before = hero.equipments;
    const auto effect = hero.equipmentEffect;
    const int power = hero.power;
    w.open({blade}, {50});
    w.chooseTop(0);
    ASSERT_EQ(w.shop().itemList->selectedItem, blade);
    // frames() calls only Update(), so the panes are not drawn unless the test asks for it.
    for (int i = 0; i < 3; ++i)
        w.scene->Draw();
    EXPECT_EQ(hero.equipments, before);
    EXPECT_EQ(hero.equipmentEffect, effect);
    EXPECT_EQ(hero.power, power);
}

TEST(ShopTest, TheShopCommandGoesToItsElseBranchWhenNothingWasTraded) {
    using FuncType = Common::Rom::Script::Command::FuncType;
    for (const bool buy : {false, true}) {
        SCOPED_TRACE(buy);
        ShopWorld w;
        Item* herb = w.addItem("Herb", 10);
        w.party().SetMoney(100);
        auto script = std::make_unique<Common::Rom::Script>();
        script->guId = Common::Guid::NewGuid();
        script->trigger = Common::Rom::Script::Trigger::TALK;
        auto shop = script->commands.add(FuncType::SHOP, 0);
        shop.pushAttr(1);
        shop.pushAttr(herb->guId);
        shop.pushAttr(15);
        // The two SWITCH commands sit one level deeper than SHOP and ELSE. Switch 3 therefore
        // marks the branch taken after a trade and switch 4 the ELSE branch, and exactly one of
        // them must be on at the end.
        auto traded = script->commands.add(FuncType::SWITCH, 1);
        traded.pushAttr(3);
        traded.pushAttr(0);
        script->commands.add(FuncType::ELSE, 0);
        auto untouched = script->commands.add(FuncType::SWITCH, 1);
        untouched.pushAttr(4);
        untouched.pushAttr(0);
        script->commands.add(FuncType::ENDIF, 0);
        auto runner = std::make_unique<Engine::ScriptRunner>(w.scene.get(), nullptr, script.get());
        Engine::ScriptRunner* r = runner.get();
        // The scene now owns the runner, and r stays usable only until it is unregistered.
        w.scene->registerScriptRunner(script->guId, std::move(runner));
        r->Run();
        w.settle();
        ASSERT_TRUE(w.scene->IsShopVisible());
        // While only the top menu is up the price list is still empty; choosing to buy fills it
        // with the command's 15.
        EXPECT_EQ(w.shop().priceList.size(), 0u);
        if (buy) {
            w.chooseTop(0);
            EXPECT_EQ(w.shop().priceList, std::vector<int>{15}) << "the command's own price";
            w.chooseRow(0);
            w.decideCount();
            // This first X leaves the goods list for the top menu. The one after the if closes the
            // shop, and it is the only one needed when nothing is bought.
            w.press("X");
            w.settle();
        }
        w.press("X");
        w.settle(40);
        EXPECT_FALSE(w.scene->IsShopVisible());
        const auto& sw = w.game.data->system->Switches;
        EXPECT_EQ(sw[3], buy);
        EXPECT_EQ(sw[4], !buy);
        EXPECT_EQ(w.locks(), 0);
        // Must come before the end of the loop body: the script is declared after the world and so
        // is destroyed first, while the runner in the scene was built on a plain pointer to it.
        w.scene->unregisterScriptRunner(script->guId);
    }
}

TEST(ShopTest, AShopCommandStoppedWhileTheShopIsUpGivesTheLockBack) {
    using FuncType = Common::Rom::Script::Command::FuncType;
    ShopWorld w;
    Item* herb = w.addItem("Herb", 10);
    auto script = std::make_unique<Common::Rom::Script>();
    script->guId = Common::Guid::NewGuid();
    script->trigger = Common::Rom::Script::Trigger::TALK;
    auto shop = script->commands.add(FuncType::SHOP, 0);
    shop.pushAttr(1);
    shop.pushAttr(herb->guId);
    auto runner = std::make_unique<Engine::ScriptRunner>(w.scene.get(), nullptr, script.get());
    Engine::ScriptRunner* r = runner.get();
    w.scene->registerScriptRunner(script->guId, std::move(runner));
    r->Run();
    w.settle();
    ASSERT_TRUE(w.scene->IsShopVisible());
    // Ends the command while its window is still up, so the runner will not see the shop close.
    // The lock count of 0 after the X shows that neither the command's lock nor the shop's is left
    // behind.
    r->finalize();
    // The shop's own lock goes when the player leaves it.
    w.press("X");
    w.settle(40);
    EXPECT_FALSE(w.scene->IsShopVisible());
    EXPECT_EQ(w.locks(), 0);
    w.scene->unregisterScriptRunner(script->guId);
}

// ---- The discard flow ----

struct TrashWorld : ShopWorld {
    // Three stacks in three places make the inventory full, and the lamp is known to the catalog
    // but not held. Storing it needs a stack to go first. In two columns the gem is at index 0,
    // the key at 1 and the ore at 2.
    TrashWorld() {
        gem = addItem("Gem", 8);
        ore = addItem("Ore", 4);
        key = addItem("Key", 0);
        lamp = addItem("Lamp", 30);
        party().items = {{gem, 7}, {key, 1}, {ore, 2}};
        party().inventoryMax = 3;
    }
    void openFor(const Item* item, int n) {
        // A null item passes an empty GUID, which opens the flow just to throw something away,
        // with nothing waiting to be stored.
        scene->ShowTrashWindow(item ? item->guId : Common::Guid{}, n);
        settle(14);
    }
    // Moves to the stack (two columns) and decides it.
    void chooseStack(int index) {
        // Index 2 gives no Right and one Down, the ore; index 1 gives one Right, the key. This
        // counts from the first stack, so it suits a flow that has just opened.
        press("Right", index % 2);
        press("Down", index / 2);
        press("Z");
        settle(14);
    }
    Item *gem, *ore, *key, *lamp;
};

TEST(ShopTest, ThrowingAStackAwayRemovesItWholeAndStoresTheGivenCount) {
    for (const int n : {1, 3, 99}) {
        SCOPED_TRACE(n);
        TrashWorld w;
        w.openFor(w.lamp, n);
        EXPECT_EQ(w.locks(), 1);
        w.chooseStack(0);
        ASSERT_EQ(w.trash().state, TrashState::ASKSELECT);
        EXPECT_EQ(w.trash().ask->selected, Engine::AskWindow::RESULT_CANCEL) << "the question starts on no";
        EXPECT_EQ(w.trash().ask->text, "Throw all Gem away?");
        // The question starts on no, so Left is needed to reach yes.
        w.press("Left");
        w.press("Z");
        w.settle(14);
        EXPECT_FALSE(w.scene->IsTrashVisible());
        // All 7 gems go, whatever n is: the question is about the stack, while n is the number of
        // lamps stored in the freed place.
        EXPECT_EQ(w.count(w.gem), 0);
        EXPECT_EQ(w.count(w.lamp), std::min(n, w.lamp->maxNum));
        EXPECT_EQ(w.count(w.ore), 2);
        EXPECT_EQ(w.locks(), 0);
    }
}

TEST(ShopTest, AnsweringNoReturnsToTheListWithNothingChanged) {
    TrashWorld w;
    w.openFor(w.lamp, 1);
    w.chooseStack(2);
    ASSERT_EQ(w.trash().state, TrashState::ASKSELECT);
    // Z alone answers no, since that is where the question starts.
    w.press("Z");
    w.settle(14);
    EXPECT_EQ(w.trash().state, TrashState::ITEMSELECT);
    EXPECT_TRUE(w.trash().guide->isVisible());
    EXPECT_TRUE(w.trash().itemList->isVisible());
    EXPECT_EQ(w.count(w.ore), 2);
    EXPECT_EQ(w.count(w.lamp), 0);
}

// A stack without a price stays; the bottom box gives up a sellable new item, refuses an
// unsellable one, and in the plain throw-away form always closes.
TEST(ShopTest, TheBottomBoxAndTheUnsellableStack) {
    struct Case {
        const char* name;
        bool newItem;
        int price;
        bool closes;
    };
    const Case cases[] = {
        {"a sellable new item is given up", true, 30, true},
        {"an unsellable new item must make room", true, 0, false},
        {"only throwing away", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrashWorld w;
        w.lamp->price = c.price;
        // In the last case no item is passed, so the lamp's price of 0 has no part in the outcome.
        w.openFor(c.newItem ? w.lamp : nullptr, 2);
        // Index 1 is the key, whose price of 0 keeps the question from coming up. The highlight
        // stays on it, and the Down that follows starts from there.
        w.chooseStack(1);
        EXPECT_EQ(w.trash().state, TrashState::ITEMSELECT) << "the key has no price";
        w.press("Down"); // from the key's row into the bottom box
        w.press("Z");
        w.settle(14);
        EXPECT_EQ(w.scene->IsTrashVisible(), !c.closes);
        EXPECT_EQ(w.party().items.size(), 3u);
        EXPECT_EQ(w.count(w.lamp), 0);
        // A refusal keeps the flow up and its lock held; each way of closing gives the lock back.
        EXPECT_EQ(w.locks(), c.closes ? 0 : 1);
    }
}

TEST(ShopTest, ASecondOpeningLocksOnceAndAnUnknownItemOpensToThrowAwayOnly) {
    TrashWorld w;
    std::vector<std::string> warnings;
    // The sink writes into a local vector, so it must be taken out again before the test returns.
    // No ASSERT stands between the two calls.
    Platform::Log::setSink([&](Platform::LogLevel level, std::string_view m) {
        if (level == Platform::LogLevel::Warning) warnings.emplace_back(m);
    });
    w.openFor(w.lamp, 1);
    // Opens again while the first flow is still up. The lamp is replaced by an unknown GUID, and
    // the lock count must stay at 1, or closing once would leave the player locked.
    w.scene->ShowTrashWindow(Common::Guid::NewGuid(), 4);
    w.settle(14);
    Platform::Log::setSink({});
    EXPECT_EQ(w.locks(), 1);
    EXPECT_EQ(w.trash().mode, ItemTrashController::TrashMode::JUST_THROW_AWAY);
    EXPECT_EQ(warnings.size(), 1u);
    w.chooseStack(0);
    w.press("Left");
    w.press("Z");
    w.settle(14);
    EXPECT_EQ(w.count(w.gem), 0);
    // Three stacks less the gem leaves two; the 4 asked for with the unknown GUID adds no stack.
    EXPECT_EQ(w.party().items.size(), 2u) << "nothing is stored for a GUID that names no item";
    EXPECT_EQ(w.locks(), 0);
}

// The throw-out command opens the flow to throw away only, and only while something is held.
TEST(ShopTest, TheThrowOutCommandOpensTheFlowWhileTheBagHoldsAnything) {
    for (const bool holds : {true, false}) {
        SCOPED_TRACE(holds);
        TrashWorld w;
        if (!holds) w.party().items.clear();
        auto script = std::make_unique<Common::Rom::Script>();
        script->guId = Common::Guid::NewGuid();
        script->trigger = Common::Rom::Script::Trigger::TALK;
        script->commands.add(Common::Rom::Script::Command::FuncType::ITEM_THROW_OUT, 0);
        auto runner = std::make_unique<Engine::ScriptRunner>(w.scene.get(), nullptr, script.get());
        Engine::ScriptRunner* r = runner.get();
        w.scene->registerScriptRunner(script->guId, std::move(runner));
        r->Run();
        w.settle(14);
        EXPECT_EQ(w.scene->IsTrashVisible(), holds);
        if (holds) {
            EXPECT_EQ(w.trash().mode, ItemTrashController::TrashMode::JUST_THROW_AWAY);
            EXPECT_EQ(r->state, Engine::ScriptRunner::ScriptState::Running) << "it waits while the flow is up";
            w.press("Up"); // into the bottom box
            w.press("Z");
            w.settle(14);
            EXPECT_FALSE(w.scene->IsTrashVisible());
        }
        // Reached in two ways: with an empty bag the command ends without opening anything,
        // otherwise it ends once the flow has closed.
        EXPECT_EQ(r->state, Engine::ScriptRunner::ScriptState::Stopped);
        EXPECT_EQ(w.locks(), 0);
        w.scene->unregisterScriptRunner(script->guId);
    }
}

TEST(ShopTest, TheNoItemRowOfAnEmptyInventoryIsDisabled) {
    TrashWorld w;
    w.party().items.clear();
    // With a limit of 0 even an empty inventory has no place for the key, so the flow opens with a
    // single placeholder row.
    w.party().inventoryMax = 0;
    w.openFor(w.key, 1);
    // One disabled row is expected. It is an ASSERT because the Z below tests something only if
    // that row is the one it lands on.
    ASSERT_EQ(w.trash().itemList->flags, std::vector<bool>{false});
    w.press("Z");
    w.settle(14);
    EXPECT_EQ(w.trash().state, TrashState::ITEMSELECT);
    EXPECT_TRUE(w.party().items.empty());
}

} // namespace
} // namespace Morva::Test
