/*
 * Shows a list of choices as a paged grid in a skinned window and keeps its cursor, which keys
 * move in Update and taps move in Draw. The cursor is a row, a column and a type telling whether
 * it stands on an item or on the cancel button; the rows count on from page to page. Update moves
 * the cursor and then pulls it back into the list, so it has to run after the list shrinks and
 * before Draw, which takes the page to show from the cursor. A tap on the entry already selected
 * sets decided.
 */
#include "ui/ChoiceWindowDrawer.h"

#include "data/TextCodec.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "ui/TextUnits.h"

#include <algorithm>

namespace Morva::Engine {

namespace {
using H = TextDrawer::HorizontalAlignment;
using V = TextDrawer::VerticalAlignment;
using BrisalMath::Rectangle;
constexpr BrisalGfx::ColorValue kWhite{255, 255, 255, 255};

bool repeat(Input::KeyStates key) {
    return Input::KeyTest(Input::StateType::REPEAT, key);
}

// The borders do not count as inside, so a tap on the edge shared by two touching areas hits
// neither.
bool inside(BrisalMath::Vector2 p, BrisalMath::Vector2 at, BrisalMath::Vector2 size) {
    return p.x > at.x && p.x < at.x + size.x && p.y > at.y && p.y < at.y + size.y;
}

// The width is asked only while the image is referenced; otherwise 0 stands in, so the layout can
// go on without the picture.
int loadedWidth(int id) {
    return Graphics::GetRefCount(id) > 0 ? Graphics::GetImageWidth(id) : 0;
}
int loadedHeight(int id) {
    return Graphics::GetRefCount(id) > 0 ? Graphics::GetImageHeight(id) : 0;
}
} // namespace

// ---- Life ----

ChoiceWindowDrawer::ChoiceWindowDrawer(GameMain* owner, const WindowDrawer& windowDrawer,
                                       const TextDrawer& textDrawer, int row, int column, int margin)
    : owner(owner), textDrawer(textDrawer), BaseWindowDrawer(windowDrawer), RowCount(row),
      ColumnCount(column), marginRow(margin) {
    PageIconId = Graphics::LoadImage("./res/system/page_icons.png", 0, 0);
    cursorImgId = Graphics::LoadImage("./res/system/arrow.png", 0, 0);
    // The arrow is measured once here, while the page icon sheet is measured afresh on each call
    // of sheetWidth and sheetHeight.
    imgWidth = loadedWidth(cursorImgId);
    imgHeight = loadedHeight(cursorImgId);
}

void ChoiceWindowDrawer::Release() {
    if (PageIconId >= 0) Graphics::UnloadImage(PageIconId);
}

// ---- The list ----

void ChoiceWindowDrawer::AddChoiceData(const std::string& text, bool enable) {
    // Without an iconRef drawCell draws no icon and does not read the image id 0; without a number
    // it leaves the right side of the cell blank.
    choiceItemList.push_back({std::nullopt, 0, text, std::nullopt, enable});
}

void ChoiceWindowDrawer::AddChoiceData(int iconImageId, const IconRef& iconRef, const std::string& text,
                                       bool enable) {
    choiceItemList.push_back({iconRef, iconImageId, text, std::nullopt, enable});
}

void ChoiceWindowDrawer::AddChoiceData(const std::string& text, int number, bool enable) {
    choiceItemList.push_back({std::nullopt, 0, text, std::to_string(number), enable});
}

void ChoiceWindowDrawer::AddChoiceData(int iconImageId, const IconRef& iconRef, const std::string& text,
                                       int number, bool enable) {
    choiceItemList.push_back({iconRef, iconImageId, text, std::to_string(number), enable});
}

// ---- The cursor ----

int ChoiceWindowDrawer::currentPage() const {
    return CurrentSelectItemIndex() / perPage();
}

int ChoiceWindowDrawer::lastPage() const {
    return (ChoiceItemCount() - 1) / perPage();
}

// 13 items at 6 per page give 12 / 6 + 1 = 3 pages. An empty list still counts as one page when a
// page holds more than one item, as -1 / 6 truncates to 0.
int ChoiceWindowDrawer::TotalPageCount() const {
    return (ChoiceItemCount() - 1) / perPage() + 1;
}

// Counts the items in a column over all pages, with the list filled row by row: each full row
// gives one, and a part-filled last row gives one more to its first n % c columns. 7 items in 3
// columns give 3, 2 and 2.
int ChoiceWindowDrawer::rows(int column) const {
    const int n = ChoiceItemCount(), c = columns();
    return n / c + (column <= n % c - 1 ? 1 : 0);
}

// The last row that the current page and this column both reach. With 3 rows, 2 columns and 9
// items, page 1 ends at row 5, but column 0 ends at row 4 and column 1 at row 3.
int ChoiceWindowDrawer::lastRow(int column) const {
    return std::min(RowCount * (currentPage() + 1) - 1, rows(column) - 1);
}

// An index outside the list gives false, so an empty list has no enabled selection.
bool ChoiceWindowDrawer::CurrentSelectItemEnable() const {
    const int i = CurrentSelectItemIndex();
    return i >= 0 && i < ChoiceItemCount() && choiceItemList[size_t(i)].enable;
}

void ChoiceWindowDrawer::playSelect() const {
    if (owner) Audio::PlaySound(owner->se.select, 0, 1, 1);
}

void ChoiceWindowDrawer::SelectTopItem() {
    SelectItem(0);
    CurrentSelectItemType = ItemType::Item;
}

void ChoiceWindowDrawer::SelectLastItem() {
    SelectItem(ChoiceItemLastIndex());
    CurrentSelectItemType = ItemType::Item;
}

// Works row by row whatever itemSortOrientation says, and adds the rows of the pages before. With
// 3 rows, 2 columns and 6 items per page, item 9 is place 3 on page 1: row 3 / 2 + 3 = 4, column
// 1.
void ChoiceWindowDrawer::SelectItem(int i) {
    const int P = perPage(), C = columns();
    currentSelectItemRow = (i % P) / C + RowCount * (i / P);
    currentSelectItemColumn = (i % P) % C;
}

// Moves k columns left. From the left edge it goes to the page before, at the same height in the
// last column; from page 0 it wraps round to the last page.
void ChoiceWindowDrawer::SelectPrevColumnItem(int k) {
    const int R = RowCount, C = columns(), P = perPage(), N = ChoiceItemCount();
    // These are references to the cursor fields, so each assignment moves the cursor at once;
    // whatever needs the old page must be worked out before it.
    int& r = currentSelectItemRow;
    int& c = currentSelectItemColumn;
    if (c - k >= 0) {
        c -= k;
        CurrentSelectItemType = ItemType::Item;
    } else if (currentPage() >= 1) {
        r -= R;
        c = C - 1;
    } else if (N % P > 0 && N % P < C) {
        // The last page holds less than one row: its last item.
        r = (N / C) % R + R * lastPage();
        c = C - 1 - N % C;
    } else {
        // Keeps the height on the page but goes no lower than the last full row, since a
        // part-filled row has no item in the last column. With 3 rows, 2 columns and 9 items, the
        // wrap lands on row 3, not on row 4, which holds item 8 alone.
        r = R * lastPage() + std::min(r % R, (N / C - 1) % R);
        c = C - 1;
    }
    playSelect();
}

// Moves k columns right. The last item is handled before the ordinary step, because the cell
// beside it may be empty or the list may have to wrap to page 0.
void ChoiceWindowDrawer::SelectNextColumnItem(int k) {
    const int R = RowCount, C = columns(), P = perPage(), N = ChoiceItemCount();
    int& r = currentSelectItemRow;
    int& c = currentSelectItemColumn;
    if (CurrentSelectItemIndex() == N - 1 && N % P == 1) {
        // The last item is alone on its page, so the cursor goes straight back to the first item.
        r = 0;
        c = 0;
    } else if (CurrentSelectItemIndex() == N - 1 && N % C != 0) {
        // The last row is part-filled, so the cursor takes the next column one row up: from item 8
        // of 9 in 2 columns (row 4, column 0) a step of 1 goes to row 3, column 1, which is item
        // 7.
        r = lastRow(c) - 1;
        c += k;
    } else if (CurrentSelectItemIndex() == N - 1) {
        r %= R;
        c = 0;
    } else if (c + k < C) {
        c += k;
        CurrentSelectItemType = ItemType::Item;
    } else {
        c = 0;
        // With a page to follow, the cursor keeps its height there, held to the list's last row:
        // with 3 rows, 2 columns and 9 items, row 2 would become 5 and is held to 4. From the last
        // page it returns to page 0.
        if (RowColumnToIndex(r, 0) / P + 1 < TotalPageCount())
            r = std::min(r + R, N / C + (N % C != 0) - 1);
        else
            r %= R;
        if (RowColumnToIndex(r, 0) >= N) r = N / C;
    }
    playSelect();
}

// Up and down stay on the current page. Past its top the cursor goes to the cancel button when
// that has a text, else round to the column's last row; the row and column are kept while the
// cursor is on the button.
void ChoiceWindowDrawer::SelectPrevRowItem(int k) {
    int& r = currentSelectItemRow;
    if (r - k >= RowCount * currentPage()) {
        r -= k;
        CurrentSelectItemType = ItemType::Item;
    } else if (CancelButtonText.empty()) {
        r = lastRow(currentSelectItemColumn);
    } else {
        CurrentSelectItemType = ItemType::Cancel;
    }
    playSelect();
}

void ChoiceWindowDrawer::SelectNextRowItem(int k) {
    int& r = currentSelectItemRow;
    if (r + k <= lastRow(currentSelectItemColumn)) {
        r += k;
        CurrentSelectItemType = ItemType::Item;
    } else if (CancelButtonText.empty()) {
        r = RowCount * currentPage();
    } else {
        CurrentSelectItemType = ItemType::Cancel;
    }
    playSelect();
}

// Left and right do nothing on the cancel button. Up from it enters the page at the bottom and
// down enters at the top, so page and button form a ring.
void ChoiceWindowDrawer::Update() {
    using K = Input::KeyStates;
    if (repeat(K::LEFT) && CurrentSelectItemType == ItemType::Item) SelectPrevColumnItem(1);
    if (repeat(K::RIGHT) && CurrentSelectItemType == ItemType::Item) SelectNextColumnItem(1);
    if (repeat(K::UP)) {
        if (CurrentSelectItemType == ItemType::Cancel) {
            currentSelectItemRow = lastRow(currentSelectItemColumn);
            CurrentSelectItemType = ItemType::Item;
            playSelect();
        } else {
            SelectPrevRowItem(1);
        }
    }
    if (repeat(K::DOWN)) {
        if (CurrentSelectItemType == ItemType::Cancel) {
            CurrentSelectItemType = ItemType::Item;
            currentSelectItemRow = RowCount * currentPage();
            playSelect();
        } else {
            SelectNextRowItem(1);
        }
    }
    const int n = ChoiceItemCount();
    // Corrects the cursor after the moves and after changes to the list. In an empty list, for
    // instance, lastRow gives -1, which must not remain as the row.
    if (n == 0 || CurrentSelectItemIndex() < 0) {
        currentSelectItemRow = currentSelectItemColumn = 0;
    } else if (CurrentSelectItemIndex() > n - 1) {
        SelectItem(n - 1);
    }
    // With no item to stand on, the cursor is put on the cancel type even when the button has no
    // text and is not drawn.
    if (n == 0) CurrentSelectItemType = ItemType::Cancel;
}

// ---- Geometry ----

int ChoiceWindowDrawer::RowColumnToIndex(int row, int column) const {
    switch (itemSortOrientation) {
    case ItemSortOrientation::Scroll_Z:
    case ItemSortOrientation::PageTurn_Z:
        return column + row * ColumnCount;
    case ItemSortOrientation::Scroll_MirrorN:
    case ItemSortOrientation::PageTurn_MirrorN:
        return row + column * RowCount;
    }
    return 0;
}

// The Scroll orders count rows or columns on through the whole list, while the PageTurn orders
// start again on each page. With 3 rows, 2 columns and 6 per page, index 9 is row 4, column 1 in
// Scroll_Z but row 1, column 1 in PageTurn_Z. The page is lost there, so RowColumnToIndex does not
// lead back to 9.
void ChoiceWindowDrawer::IndexToRowColumn(int i, int& row, int& column) const {
    const int R = RowCount > 0 ? RowCount : 1, C = columns(), P = perPage();
    switch (itemSortOrientation) {
    case ItemSortOrientation::Scroll_Z:
        row = i / C, column = i % C;
        return;
    case ItemSortOrientation::Scroll_MirrorN:
        row = i % R, column = i / R;
        return;
    case ItemSortOrientation::PageTurn_Z:
        row = (i % P) / C, column = (i % P) % C;
        return;
    case ItemSortOrientation::PageTurn_MirrorN:
        row = (i % P) % R, column = (i % P) / R;
        return;
    }
    row = column = 0;
}

int ChoiceWindowDrawer::sheetWidth() const {
    return loadedWidth(PageIconId);
}

int ChoiceWindowDrawer::sheetHeight() const {
    return loadedHeight(PageIconId);
}

// The icon strip keeps its height even with a single page, when Draw paints no icons, so the cells
// keep their size as the list grows to a second page.
int ChoiceWindowDrawer::GetFooterItemHeight() const {
    int h = IsDisplayPageIcon && PageIconId >= 0 ? sheetHeight() + 2 * PageIconMarginPixel : 0;
    if (!CancelButtonText.empty()) h += CancelButtonHeight;
    return h;
}

// The marginRow rows share the height but hold no items, which leaves room under the grid: 400
// pixels for 4 rows and 1 margin row give cells of 80 and 80 left over. Division drops odd pixels.
// Without a skin window neither padding nor footer is taken off.
ChoiceWindowDrawer::Vector2 ChoiceWindowDrawer::CalcChoiceItemAreaSize(Vector2 windowSize) const {
    const int w = int(windowSize.x), h = int(windowSize.y);
    const WindowDrawer& skin = BaseWindowDrawer;
    const int iw = skin.window ? w - skin.paddingLeft() - skin.paddingRight() : w;
    const int ih = skin.window ? h - skin.paddingTop() - skin.paddingBottom() - GetFooterItemHeight() : h;
    const int rowsShown = RowCount + marginRow;
    return Vector2(float(iw / columns()), float(rowsShown > 0 ? ih / rowsShown : 0));
}

ChoiceWindowDrawer::Vector2 ChoiceWindowDrawer::CalcChoiceItemPosition(int row, int column,
                                                                       Vector2 windowSize) const {
    const Vector2 cell = CalcChoiceItemAreaSize(windowSize);
    Vector2 pos(cell.x * float(column), cell.y * float(row));
    // Moves the cell in by one margin; drawCell takes two margins off its size, so the gap is
    // equal on both sides.
    if (ColumnCount >= 2) pos.x += float(ColumnSpaceMarginPixel);
    if (RowCount >= 2) pos.y += float(RowSpaceMarginPixel);
    if (BaseWindowDrawer.window)
        pos = pos + Vector2(float(BaseWindowDrawer.paddingLeft()), float(BaseWindowDrawer.paddingTop()));
    return pos;
}

ChoiceWindowDrawer::Vector2 ChoiceWindowDrawer::CalcChoiceItemPosition(int index, Vector2 windowSize) const {
    int row = 0, column = 0;
    IndexToRowColumn(index, row, column);
    return CalcChoiceItemPosition(row, column, windowSize);
}

// ---- Drawing ----

bool ChoiceWindowDrawer::tapsAllowed() const {
    // Taps are ignored in a 2D battle; without an owner they are allowed.
    return !(owner && owner->IsBattle2D());
}

// A tap on another item only selects it; a tap on the selected one decides. The enable flag is not
// looked at here, CurrentSelectItemEnable reports it.
void ChoiceWindowDrawer::clickSelect(Vector2 touch, Vector2 cellPosition, Vector2 cellSize, int index) {
    if (!inside(touch, cellPosition, cellSize)) return;
    if (index != CurrentSelectItemIndex()) {
        SelectItem(index);
        CurrentSelectItemType = ItemType::Item;
        playSelect();
    } else {
        decided = true;
    }
}

void ChoiceWindowDrawer::clickCancelSelect(Vector2 touch, Vector2 position, Vector2 size) {
    if (!inside(touch, position, size)) return;
    // Tested before the type is set, so the first tap only moves the cursor to the button and the
    // next one decides.
    if (CurrentSelectItemType == ItemType::Cancel) decided = true;
    CurrentSelectItemType = ItemType::Cancel;
}

void ChoiceWindowDrawer::clickPageCursor(Vector2 touch, Vector2 windowPosition, Vector2 windowSize,
                                         float gridHeight) {
    // Each half of the strip counts as its arrow over its full width, so the tap need not hit the
    // picture.
    const float half = windowSize.x * 0.5f;
    const float top = windowPosition.y + gridHeight +
                      float(BaseWindowDrawer.paddingTop() - imgHeight - GetFooterItemHeight());
    if (!(touch.y > top && touch.y < top + float(imgHeight))) return;
    if (touch.x > windowPosition.x && touch.x < windowPosition.x + half) {
        // With two columns a step of 2 cannot stay in the row: c - 2 is below 0 from either
        // column, so the call changes the page or wraps.
        SelectPrevColumnItem(2);
        playSelect();
    } else if (touch.x > windowPosition.x + half && touch.x < windowPosition.x + windowSize.x) {
        SelectNextColumnItem(2);
        playSelect();
    }
}

void ChoiceWindowDrawer::Draw(Vector2 windowPosition, Vector2 windowSize, HeaderStyle,
                              FooterStyle footerStyle) {
    // From here to RestoreViewport drawing is relative to the window. Touch positions are not, so
    // windowPosition is added to each area tested for a tap.
    Graphics::SetViewport(int(windowPosition.x), int(windowPosition.y), int(windowSize.x), int(windowSize.y));
    const float gridHeight = windowSize.y - TextAreaSize.y;
    const Vector2 grid(windowSize.x, gridHeight);
    BaseWindowDrawer.Draw(Vector2(0, 0), grid);

    Vector2 touch;
    InputCore* input = Input::instance();
    const bool touched = tapsAllowed() && input && input->isTouchDown(0);
    if (touched) touch = input->getTouchPos(0);

    const int pages = TotalPageCount(), footerHeight = GetFooterItemHeight();
    // The arrows stand in the space the margin rows leave free, so without such a row they are not
    // drawn and take no taps.
    if (marginRow >= 1 && pages >= 2) {
        const int ay = int(gridHeight) - imgHeight - footerHeight;
        Graphics::DrawImage(cursorImgId, 0, ay, 1);
        // The right arrow is the same picture mirrored: it starts at the window's right edge and
        // has a negative width.
        Graphics::DrawImage(
            cursorImgId, Rectangle(float(int(windowSize.x)), float(ay), float(-imgWidth), float(imgHeight)),
            Rectangle(0, 0, float(imgWidth), float(imgHeight)), 1);
        if (touched) clickPageCursor(touch, windowPosition, windowSize, gridHeight);
    }

    // Read after the arrows' tap, so that a page turned by it is already drawn in this call.
    const int P = perPage(), page = currentPage();
    for (int k = 0; k < P; ++k)
        drawCell(k, page * P + k, windowPosition, grid, touched, touch);

    const int skinLeft = BaseWindowDrawer.paddingLeft(), skinBottom = BaseWindowDrawer.paddingBottom();
    const int iw = int(windowSize.x) - skinLeft - BaseWindowDrawer.paddingRight();
    if (IsDisplayPageIcon && PageIconId >= 0 && pages >= 2) {
        // The sheet holds two icons side by side: the left half marks the current page, the right
        // half the others.
        const int half = sheetWidth() / 2, sh = sheetHeight();
        const int y = int(gridHeight - float(skinBottom + footerHeight - PageIconMarginPixel));
        for (int p = 1; p <= pages; ++p) {
            // Centres the row of icons: 3 pages with icons 16 wide start at -24, -8 and 8 from the
            // middle.
            const int x = int(float(skinLeft + iw / 2) + float(half) * (float(p - 1) - float(pages) * 0.5f));
            const float source = p - 1 == page ? 0 : float(half);
            Graphics::DrawImage(PageIconId, Rectangle(float(x), float(y), float(half), float(sh)),
                                Rectangle(source, 0, float(half), float(sh)), 1);
        }
    }

    if (!CancelButtonText.empty()) {
        const int bw = iw / 2;
        const Vector2 at(windowSize.x * 0.5f - float(bw) * 0.5f,
                         gridHeight - float(skinBottom + CancelButtonHeight));
        const Vector2 size{float(bw), float(CancelButtonHeight)};
        ChoiceItemBackgroundDrawer.Draw(at, size);
        if (CurrentSelectItemType == ItemType::Cancel) CursorDrawer.Draw(at, size, CursorColor);
        if (touched) clickCancelSelect(touch, windowPosition + at, size);
        textDrawer.DrawString(CancelButtonText, at, size, H::Center, V::Center, EnableItemTextColor, 1);
    }

    // The text area is moved up by the frame's thickness so that its frame overlaps the grid's
    // lower edge.
    BaseWindowDrawer.Draw(Vector2(0, gridHeight - float(WindowFrameThickness)), TextAreaSize);
    drawFooter(windowSize, footerStyle);
    Graphics::RestoreViewport();
}

// k is the place on the page and i the index in the list. Places are filled row by row, matching
// SelectItem.
void ChoiceWindowDrawer::drawCell(int k, int i, Vector2 windowPosition, Vector2 grid, bool touched,
                                  Vector2 touch) {
    const Vector2 cell = CalcChoiceItemAreaSize(grid);
    Vector2 drawn = cell;
    if (ColumnCount >= 2) drawn.x -= float(2 * ColumnSpaceMarginPixel);
    if (RowCount >= 2) drawn.y -= float(2 * RowSpaceMarginPixel);
    const Vector2 pos = CalcChoiceItemPosition(k / columns(), k % columns(), grid);
    if (i >= ChoiceItemCount()) {
        // Places past the end stay blank, except that an empty list shows ItemNoneText in its
        // first place.
        if (k != 0 || ChoiceItemCount() != 0) return;
        ChoiceItemBackgroundDrawer.Draw(pos, drawn);
        textDrawer.DrawString(ItemNoneText, pos + ChoiceItemTextPositionOffset, cell, H::Left, V::Center,
                              EnableItemTextColor, ItemTextScale);
        return;
    }
    // The tap comes before the cursor is drawn, so a newly selected cell shows the cursor at once.
    if (touched) clickSelect(touch, windowPosition + pos, drawn, i);
    const ChoiceItemData& item = choiceItemList[size_t(i)];
    ChoiceItemBackgroundDrawer.Draw(pos, drawn);
    if (CurrentSelectItemType == ItemType::Item && i == CurrentSelectItemIndex())
        CursorDrawer.Draw(pos, drawn, CursorColor);
    if (item.iconRef) {
        const Common::Resource::Icon::Rect r = item.iconRef->getRect();
        // The last term centres an icon 32 high: a cell drawn 48 high moves it down by (48 - 32) /
        // 2 = 8.
        Graphics::DrawImage(item.iconImageId, int(pos.x + ChoiceItemIconPositionOffset.x),
                            int(pos.y + ChoiceItemIconPositionOffset.y + float(int(drawn.y - 32) / 2)),
                            Rectangle(float(r.x), float(r.y), float(r.width), float(r.height)), 1);
    }
    const ColorValue color = item.enable ? EnableItemTextColor : DisableItemTextColor;
    // The ellipsis is added after the cut, so a shortened text exceeds MAX_TEXT_CHARACTERS by its
    // length.
    const std::string text = TextUnits::count(item.text) > MAX_TEXT_CHARACTERS
                                 ? TextUnits::prefix(item.text, MAX_TEXT_CHARACTERS) + EllipsisText
                                 : item.text;
    textDrawer.DrawString(text, pos + ChoiceItemTextPositionOffset, drawn, H::Left, V::Center, color,
                          ItemTextScale);
    if (item.number)
        textDrawer.DrawString(*item.number, pos + ChoiceItemNumberPositionOffset, drawn, H::Right, V::Center,
                              color, ItemTextScale);
}

// Any style other than these two draws no text.
void ChoiceWindowDrawer::drawFooter(Vector2 windowSize, FooterStyle footerStyle) {
    const float skinLeft = float(BaseWindowDrawer.paddingLeft());
    const float innerWidth = windowSize.x - skinLeft - float(BaseWindowDrawer.paddingRight());
    if (footerStyle == FooterStyle::PageText) {
        const std::string text = "\u25C0 " + std::to_string(CurrentPageCount()) + "/" +
                                 std::to_string(TotalPageCount()) + " \u25B6";
        textDrawer.DrawString(text, Vector2(skinLeft, windowSize.y - float(BaseWindowDrawer.paddingBottom())),
                              int(innerWidth), H::Center, kWhite, 1);
    } else if (footerStyle == FooterStyle::InfoDescription) {
        // Line ends are unified first, so that no carriage return is left to be measured and
        // drawn.
        const std::string text = Common::TextCodec::replaceAll(FooterMainDescriptionText, "\r\n", "\n");
        float y = windowSize.y - TextAreaSize.y;
        for (std::string_view line : Common::TextCodec::split(text, '\n')) {
            const float width = textDrawer.MeasureString(std::string(line)).x;
            // Lines are only ever shrunk: 600 wide in 400 gives about 0.67, while 300 stays at 1.
            // An empty line of width 0 must not reach the division.
            const float scale = width > 0 ? std::min(1.0f, innerWidth / width) : 1.0f;
            textDrawer.DrawString(std::string(line), Vector2(skinLeft, y), kWhite, scale, 0);
            y += 32;
        }
    }
}

} // namespace Morva::Engine
