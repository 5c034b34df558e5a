#pragma once
// The battle's paged grid of choices (commands, skills, items): RowCount x ColumnCount cells a
// page in left-to-right, top-to-bottom order, a cursor that the keys move over cells, pages and
// a cancel button, taps on cells, the cancel button and the page arrows (not on the 2D battle
// screen), page icons, a "none" text for an empty list, and a footer box with a description or
// a page counter. It keeps no window state: its owner refills the list, calls Update when keys
// are to move the cursor, Draw every frame, and reads the cursor and the `decided` flag.
// Main thread only.
//
// Sections: kinds; life; the list; the cursor; geometry; drawing; properties.
#include "data/resource/Icon.h"
#include "host/TextDrawer.h"
#include "host/adapter/BrisalMath.h"
#include "ui/WindowDrawer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

class GameMain;

class ChoiceWindowDrawer {
public:
    using Vector2 = BrisalMath::Vector2;
    using ColorValue = BrisalGfx::ColorValue;
    using IconRef = Common::Resource::Icon::Ref;

    // ---- Kinds ----

    enum class ItemType : std::int32_t { Item = 0, Cancel = 1 };
    enum class ItemSortOrientation : std::int32_t {
        Scroll_Z = 0,
        Scroll_MirrorN = 1,
        PageTurn_Z = 2,
        PageTurn_MirrorN = 3
    };
    enum class HeaderStyle : std::int32_t { None = 0 };
    enum class FooterStyle : std::int32_t { None = 0, InfoDescription = 1, PageText = 2 };

    struct ChoiceItemData {
        std::optional<IconRef> iconRef;
        std::int32_t iconImageId = 0;
        std::string text;
        // The decimal text of a count; none when the item shows no number.
        std::optional<std::string> number;
        bool enable = true;
    };

    static constexpr const char* EllipsisText = "...";
    // Item texts longer than this many characters are cut.
    static constexpr std::size_t MAX_TEXT_CHARACTERS = 10;

    // ---- Life ----

    // owner: the game (not owned; may be null: no sounds, taps allowed); windowDrawer: the frame
    // of the grid and the footer. Loads the page-mark sheet and the page arrow.
    ChoiceWindowDrawer(GameMain* owner, const WindowDrawer& windowDrawer, const TextDrawer& textDrawer,
                       int row, int column, int margin);
    // Releases the page-mark sheet (the arrow stays loaded).
    void Release();

    // ---- The list ----

    void AddChoiceData(const std::string& text, bool enable);
    void AddChoiceData(int iconImageId, const IconRef& iconRef, const std::string& text, bool enable);
    void AddChoiceData(const std::string& text, int number, bool enable);
    void AddChoiceData(int iconImageId, const IconRef& iconRef, const std::string& text, int number,
                       bool enable);
    // Empties the list; the cursor stays where it is until the next Update.
    void ClearChoiceListData() { choiceItemList.clear(); }
    int ChoiceItemCount() const { return int(choiceItemList.size()); }
    int ChoiceItemTopIndex() const { return 0; }
    int ChoiceItemLastIndex() const { return ChoiceItemCount() - 1; }

    // ---- The cursor ----

    // The keys: left, right, up and down, each tested; then the cursor is pulled onto the list
    // (an empty list puts it on the cancel button).
    void Update();
    void SelectTopItem();
    void SelectLastItem();
    void SelectItem(int itemIndex);
    void SelectPrevColumnItem(int moveColumnCount);
    void SelectNextColumnItem(int moveColumnCount);
    void SelectPrevRowItem(int moveRowCount);
    void SelectNextRowItem(int moveRowCount);
    int CurrentSelectItemIndex() const {
        return RowColumnToIndex(currentSelectItemRow, currentSelectItemColumn);
    }
    // The enable flag of the item under the cursor; false when there is none.
    bool CurrentSelectItemEnable() const;
    // The current page from 1, and the number of pages (1 for an empty list).
    int CurrentPageCount() const { return currentPage() + 1; }
    int TotalPageCount() const;
    int CurrentPageTopRowCount() const { return RowCount * currentPage(); }
    int CurrentPageLastRowCount() const { return lastRow(currentSelectItemColumn); }

    // ---- Geometry ----

    int RowColumnToIndex(int row, int column) const;
    void IndexToRowColumn(int index, int& row, int& column) const;
    // The cell at a page row and column (or of an item) for a grid of that size, in window
    // coordinates; the size of one cell.
    Vector2 CalcChoiceItemPosition(int row, int column, Vector2 windowSize) const;
    Vector2 CalcChoiceItemPosition(int index, Vector2 windowSize) const;
    Vector2 CalcChoiceItemAreaSize(Vector2 windowSize) const;
    // The room under the cells for the page icons and the cancel button.
    int GetFooterItemHeight() const;

    // ---- Drawing ----

    // The frame, arrows, cells, page icons, cancel button and footer at windowPosition, in
    // window coordinates through the draw offset; taps are tested as they are drawn.
    void Draw(Vector2 windowPosition, Vector2 windowSize, HeaderStyle headerStyle, FooterStyle footerStyle);
    // The touch tests Draw makes, in canvas coordinates.
    void clickSelect(Vector2 touch, Vector2 cellPosition, Vector2 cellSize, int index);
    void clickCancelSelect(Vector2 touch, Vector2 position, Vector2 size);
    void clickPageCursor(Vector2 touch, Vector2 windowPosition, Vector2 windowSize, float gridHeight);

    // ---- Properties ----

    GameMain* owner;
    std::vector<ChoiceItemData> choiceItemList;
    ItemSortOrientation itemSortOrientation = ItemSortOrientation::PageTurn_Z;
    TextDrawer textDrawer;
    std::int32_t currentSelectItemRow = 0;
    std::int32_t currentSelectItemColumn = 0;
    std::int32_t displayItemRow = 0;
    std::int32_t displayItemColumn = 0;
    WindowDrawer BaseWindowDrawer;
    std::int32_t RowCount;
    std::int32_t ColumnCount;
    ItemType CurrentSelectItemType = ItemType::Item;
    // Box under every cell and under the cancel button; none draws nothing.
    WindowDrawer ChoiceItemBackgroundDrawer;
    ColorValue EnableItemTextColor{255, 255, 255, 255};
    ColorValue DisableItemTextColor{128, 128, 128, 255};
    float ItemTextScale = 1;
    Vector2 ChoiceItemIconPositionOffset;
    Vector2 ChoiceItemTextPositionOffset;
    Vector2 ChoiceItemNumberPositionOffset;
    std::string ItemNoneText;
    std::int32_t RowSpaceMarginPixel = 0;
    std::int32_t ColumnSpaceMarginPixel = 0;
    WindowDrawer CursorDrawer;
    ColorValue CursorColor{255, 255, 255, 255};
    // No cancel button while empty.
    std::string CancelButtonText;
    std::int32_t CancelButtonHeight = 0;
    Vector2 TextAreaSize;
    std::int32_t WindowFrameThickness = 0;
    bool IsDisplayPageIcon = false;
    std::int32_t PageIconId = -1;
    std::int32_t PageIconMarginPixel = 0;
    std::optional<IconRef> HeaderTitleIcon;
    std::optional<IconRef> FooterTitleIcon;
    std::string HeaderTitleText;
    std::string FooterTitleText;
    std::string FooterMainDescriptionText;
    std::string FooterSubDescriptionText;
    bool IsPlayItemSelectSe = true;
    // Set by a tap on the highlighted cell or cancel button; the owner reads and clears it.
    bool decided = false;
    std::int32_t marginRow;
    std::int32_t cursorImgId = -1;
    std::int32_t imgWidth = 0;
    std::int32_t imgHeight = 0;

private:
    int perPage() const { return RowCount * ColumnCount > 0 ? RowCount * ColumnCount : 1; }
    int columns() const { return ColumnCount > 0 ? ColumnCount : 1; }
    int currentPage() const;
    int lastPage() const;
    // Rows with an item in the column, and the last row of the current page that has one.
    int rows(int column) const;
    int lastRow(int column) const;
    void playSelect() const;
    bool tapsAllowed() const;
    int sheetWidth() const;
    int sheetHeight() const;
    void drawCell(int k, int index, Vector2 windowPosition, Vector2 gridSize, bool touched, Vector2 touch);
    void drawFooter(Vector2 windowSize, FooterStyle footerStyle);
};

} // namespace Morva::Engine
