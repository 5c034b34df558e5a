#pragma once
// The paged grid of the window framework: rowNum x columnNum boxes a page, each with an icon, a
// text and a number, a blinking highlight, page marks and arrows when there is more than one
// page, and a return box centred at the bottom. The keys move over the cells, across pages and
// into the return box (entered upwards from the top row or downwards from the bottom row); a
// tap highlights, a second tap decides; taps on the page band turn pages. The lists of the pause
// menu, the shop and the discard screen fill the item arrays, set the layout and call DrawSelect
// and DrawReturnBox from their DrawCallback. Main thread only.
//
// Sections: layout; input; drawing; fields.
#include "ui/ListWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

class PagedSelectWindow : public ListWindow {
public:
    static constexpr const char* EllipsisText = "...";
    // Wider texts are cut by GetContentText.
    static constexpr int CONTENT_TEXT_WIDTH = 256;

    // Starts at the first item unless locked or the cursor is kept, opens, gives the cursor back
    // to the list and labels the return box with the glossary's battle_cancel.
    void Show() override;
    // Closes; result := -1.
    void Hide() override;

    // ---- Layout ----

    void setColumnNum(int num);
    // rowNum rows a page with margin rows reserved below; the row height fills the inner
    // height, less room for the return box when it is used.
    void setRowNum(int num, bool useReturnButton, int margin);
    int getReturnBoxHeight() const { return itemHeight < 48 ? itemHeight : 48; }
    // Position and size of the return box in the inner area.
    std::vector<Vector2> getReturnBoxRect() const;
    // The top of the page arrows in the inner area.
    int getPageButtonPosY() const;

    // ---- Input ----

    // Loads the page arrow on first use, then the keys, the blinker and a pointer press.
    void UpdateCallback() override;
    // Pages, the cursor keys (unless the list is empty), decide and cancel, the clamp, the page.
    void ProcSelect(bool isMute);
    void ProcCursor(bool isMute);
    void ProcDecideAndCancel(bool isMute);
    // A touch at a canvas point: the return box, the page band, then the cells of the page.
    void clickSelect(Vector2 touch);

    // ---- Drawing ----

    void DrawCallback() override {}
    // A hook before each item's own drawing; nothing in the base.
    virtual void DrawMenuItem(int index, Vector2 pos, bool enabled) {}
    // The current page's cells from (x, y) of the inner area, then the page marks and arrows.
    // nums and icons may be null.
    void DrawSelect(const std::vector<std::string>& strs, const std::vector<bool>& flags,
                    const std::vector<int>* nums, const std::vector<std::optional<IconRef>>* icons, int x,
                    int y);
    void DrawMenuItem(const std::string& str, Vector2 pos, bool enabled, int num, const IconRef* icon);
    // The return box; isConfig labels it with the glossary's close.
    void DrawReturnBox(bool isConfig);
    // The text, cut with "..." to less than 256 pixels when it is 256 or wider.
    std::string GetContentText(const std::string& text) const;

    // ---- Fields ----

    std::int32_t rowNum = 0;
    // Stays 0: paging replaces scrolling.
    std::int32_t scrollPos = 0;
    std::int32_t pageNum = 0;
    std::int32_t maxPage = 0;
    std::int32_t itemNumPerPage = 0;
    // Extra gap between rows.
    std::int32_t itemOffset = 0;
    std::string closeText;
    // 0: the list has the cursor; 1: the return box, entered upwards, by a tap or for an empty
    // list; 2: the return box, entered downwards.
    std::int32_t returnSelected = 0;
    bool disableLeftAndRight = false;
    bool disableCancel = false;
    std::int32_t pageMarkOffsetY = 0;
    // Rows reserved under the items; 1 or more also shows the page arrows.
    std::int32_t marginRow = 0;
    std::int32_t cursorImgId = -1;
    std::int32_t cursorImgWidth = 0;
    std::int32_t cursorImgHeight = 0;

private:
    // The page-mark sheet's size; (0, 0) when it is not loaded.
    int sheetWidth() const;
    int sheetHeight() const;
    // Cell i of the current page in the inner area (the same rows for drawing and touch).
    Vector2 cellPosition(int i) const;
    // The first item after the current page, within the list.
    int pageEnd() const;
    // A place moved one page on: past the last page it wraps to the first; past the last item it
    // is pulled back onto the last row.
    int wrapForward(int s) const;
    void playUnlessMute(bool isMute, bool cancel) const;
};

} // namespace Morva::Engine
