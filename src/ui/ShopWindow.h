#pragma once
// The field's shop: a top menu of buy, sell and leave asked through the field's choices window,
// then a paged list of goods (or of the party's stacks when selling) beside a detail pane that
// compares each member's values with the item equipped, a description strip under them, and a
// count pane where the player picks how many to trade with the keys or by touch. The money
// window shows while the shop is open; trades are announced by the field's toast. Panes open and
// close over 12 frames with quadratic easing. Main thread only.
//
// Sections: constants and states; the goods list; life; frame; fields.
#include "data/Guid.h"
#include "data/gamedata/Party.h"
#include "host/Blinker.h"
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/FieldWindowOwner.h"
#include "ui/PagedSelectWindow.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Common {
namespace Resource {
class Character;
class Window;
} // namespace Resource
namespace Rom {
class GameSettings;
class Item;
} // namespace Rom
} // namespace Morva::Common

namespace Morva::Engine {

class MapScene;

class ShopWindow {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;
    using Item = Common::Rom::Item;
    using Party = Common::GameData::Party;
    using Window = Common::Resource::Window;

    // ---- Constants and states ----

    static constexpr int CHOICES_SELECTING = -1;
    static constexpr int FULL_WIDTH = 936;
    static constexpr int WINDOW_WIDTH = 400;
    static constexpr int WINDOW_HEIGHT = 400;
    static constexpr int CONFIRM_WIDTH = 480;
    static constexpr int CONFIRM_HEIGHT = 112;
    static constexpr int DETAIL_WIDTH = 536;
    static constexpr int DESC_HEIGHT = 64;
    static constexpr int TEXT_OFFSET = 16;
    static constexpr int SELECT_OFFSET = 12;
    static constexpr int LINE_HEIGHT = 32;
    static constexpr int CONFIRM_NUM_OFFSET = 80;
    static constexpr int SELL_NUM_OFFSET = 128;
    static constexpr int MAX_TOTAL = 9999999;

    static constexpr ColorValue White{255, 255, 255, 255};
    static constexpr ColorValue Gray{128, 128, 128, 255};
    static constexpr ColorValue Green{0, 128, 0, 255};
    static constexpr ColorValue LightPink{255, 182, 193, 255};
    static constexpr ColorValue LightBlue{173, 216, 230, 255};
    static constexpr ColorValue BandFill{32, 32, 32, 16};

    enum class ShopType : std::int32_t { BUY = 0, SELL = 1 };
    enum class WindowState : std::int32_t {
        HIDE_WINDOW = 0,
        OPEN_SHOPMENU = 1,
        SHOW_SHOPMENU = 2,
        OPENING_WINDOW = 3,
        CLOSING_WINDOW = 4,
        SHOW_WINDOW = 5,
        OPENING_CONFIRM_WINDOW = 6,
        CLOSING_CONFIRM_WINDOW = 7,
        SHOW_CONFIRM_WINDOW = 8
    };
    enum class ConfilmTouchState : std::int32_t { NONE = 0, UP = 1, DOWN = 2, DECIDE = 3, CANCEL = 4 };

    // ---- The goods list ----

    // One column of five rows with the return box; each row an item's name, icon and number
    // (its price when buying, the stack's count when selling).
    class ItemList : public PagedSelectWindow {
    public:
        using ItemStack = Common::GameData::Party::ItemStack;

        // The rows: one stack per item with the given number (the item's price when nums is
        // null). An empty array gives one disabled noItem row. With prices a row is enabled while
        // the party's money covers it, with counts while the item has a price. icons is copied
        // (the shop keeps and releases the sheets).
        void setList(const std::vector<Item*>& items, const std::map<Common::Guid, int>& icons,
                     const std::vector<int>* nums, bool isPrice);
        void Show() override;
        void Hide() override;
        // The framework's input, then the item under the cursor (none on the return box).
        void UpdateCallback() override;
        void DrawCallback() override;

        std::vector<std::string> strs;
        std::vector<bool> flags;
        std::vector<int> nums;
        std::vector<std::optional<IconRef>> icons;
        Item* selectedItem = nullptr;
        std::vector<ItemStack> items;
        // Whose money enables the rows; null: every priced row is enabled.
        Party* party = nullptr;
    };

    // ---- Life ----

    // parent: the field scene (not owned; may be null in tests of the panes).
    explicit ShopWindow(MapScene* parent);
    ShopWindow(const ShopWindow&) = delete;
    ShopWindow& operator=(const ShopWindow&) = delete;
    ~ShopWindow();

    // The pane skin and the selected-box skin (records not owned; null for none); the
    // unselected-box skin and the scroll mark are not used. Lays the panes out and loads
    // "updown.png" as two cells.
    void Initialize(Window* winRes, int winImgId, Window* selRes, int selImgId, Window* unselRes, int unselImgId,
                    Common::Resource::Character* scrollRes);
    // Opens the shop's top menu with these goods (catalog records, not owned) and prices (one
    // per item; a missing price is the item's own) and shows the money window.
    void Show(const std::vector<Item*>& goods, const std::vector<int>& prices);
    bool IsVisible() const { return windowState != WindowState::HIDE_WINDOW; }
    bool GetTraded() const { return traded; }
    // The field resets: nothing to do.
    void Reset() {}
    WindowState getWndowState() const { return windowState; }
    void DrawScrollMark() {}

    // ---- Frame ----

    void Update();
    void Draw();

    // The money a trade of n pieces at price p moves: n * p buying, n * (p / 2) selling, in 64
    // bits; the drawn total is this held to MAX_TOTAL.
    static std::int64_t tradeTotal(ShopType type, std::int64_t p, std::int64_t n);

    // ---- Fields ----

    MapScene* parent;
    WindowDrawer window;
    WindowDrawer selBox;
    TextDrawer textDrawer{1};
    std::unique_ptr<ItemList> itemList;
    Blinker blinker{White, {127, 127, 127, 127}, 30};
    Vector2 windowPos, windowSize, maxWindowSize, boxOffset;
    Vector2 descPos, maxDescSize, descSize;
    Vector2 confirmPos, maxConfirmSize, confirmSize;
    Vector2 detailPos, maxDetailSize, detailSize;
    std::int32_t nowSelected = 0;
    std::int32_t confirmNum = 1;
    std::int32_t maxConfirmNum = 99;
    std::vector<Item*> items;
    // The stack counts while selling; empty while buying.
    std::optional<std::vector<int>> numList;
    ShopType type = ShopType::BUY;
    std::map<Common::Guid, int> iconDic;
    Common::Rom::GameSettings* gs = nullptr;
    WindowState windowState = WindowState::HIDE_WINDOW;
    float frame = 0;
    std::vector<Item*> buyList;
    std::vector<int> buyPriceList;
    std::vector<int> priceList;
    bool traded = false;
    bool sellOnly = false;
    std::int32_t cursorImgId = -1;
    ConfilmTouchState confilmTouchState = ConfilmTouchState::NONE;

private:
    Party* party() const;
    void playSe(int LoadedSe::*which) const;
    void setState(WindowState state);
    void updateShopMenu();
    void chooseBuy();
    void chooseSell();
    void updateList();
    void updateConfirm();
    void confirmTrade();
    void backToList();
    // The rows of the sell list from the party's inventory (a placeholder row when it is empty).
    void buildSellList();
    void loadIcons();
    void refillList();
    int priceAt(int row) const;
    Item* rowItem() const;

    void drawDescription(Vector2 topLeft, Vector2 size) const;
    void drawDetail(Vector2 topLeft, Vector2 size) const;
    void drawMember(const Common::GameData::Hero& member, int index, Vector2 origin, int w2, int ch) const;
    void drawConfirm(Vector2 topLeft, Vector2 size);
    void trackConfirmTouch(Vector2 box, Vector2 paneTopLeft, Vector2 paneSize);
    Vector2 innerTopLeft(Vector2 topLeft) const;
    Vector2 innerSize(Vector2 size) const;

    FieldWindowOwner windowOwner;
    // The placeholder of an empty sell list.
    std::unique_ptr<Item> noItem;
    bool pointerHeld = false;
};

} // namespace Morva::Engine
