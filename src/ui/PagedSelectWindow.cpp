/*
 * Runs a grid of items split into pages, with a return box below, by keys and touch.
 * UpdateCallback lets ProcSelect refresh maxPage, move the cursor, handle decide and cancel and
 * derive pageNum from selected; then clickSelect uses those values for a touch. returnSelected is
 * 0 in the grid, 1 when the box was entered from the top row, by touch or for an empty list, and 2
 * from the bottom row. result becomes an item index, -2 for backing out, or -1 on Hide. Drawing
 * and touch share the layout functions, so a change there moves both.
 */
#include "ui/PagedSelectWindow.h"

#include "data/GameSettings.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "ui/MenuController.h"
#include "ui/TextUnits.h"

#include <algorithm>

namespace Morva::Engine {

namespace {
using K = Input::KeyStates;
bool repeat(K k) {
    return Input::KeyTest(Input::StateType::REPEAT, k);
}
bool trigger(K k) {
    return Input::KeyTest(Input::StateType::TRIGGER, k);
}
// While the pause menu lists equipment, its slots stand 36 pixels lower than the grid's rows.
constexpr int EQUIP_LIST_OFFSET = 36;
} // namespace

void PagedSelectWindow::Show() {
    // A locked window keeps its cursor; pageNum follows selected at the next ProcSelect.
    if (!locked && forgetsCursor()) selected = 0;
    CommonWindow::Show();
    returnSelected = 0;
    closeText = p && p->gs ? p->gs->glossary.battle_cancel : std::string();
}

void PagedSelectWindow::Hide() {
    CommonWindow::Hide();
    // Clears the choice, so a caller must read result before hiding the window.
    result = -1;
}

// ---- Layout ----

void PagedSelectWindow::setColumnNum(int num) {
    columnNum = num;
    pageNum = 0;
    // Both setters multiply by the other's current count, so either may be called first.
    itemNumPerPage = num * rowNum;
}

void PagedSelectWindow::setRowNum(int num, bool useReturnButton, int margin) {
    marginRow = margin;
    rowNum = num;
    pageNum = 0;
    itemNumPerPage = columnNum * num;
    if (num + margin != 0) itemHeight = innerHeight / (num + margin);
    // The rows give up room for the return box: 480 pixels for 8 rows and a margin of 2 make 48
    // each, less (48 + 20) / 8 = 8, so 40.
    if (useReturnButton && num != 0) itemHeight -= (std::min(itemHeight, 48) + 20) / num;
}

std::vector<PagedSelectWindow::Vector2> PagedSelectWindow::getReturnBoxRect() const {
    const Vector2 size{float(cellWidth()), float(getReturnBoxHeight())};
    return {Vector2((float(innerWidth) - size.x) * 0.5f, float(innerHeight) - size.y), size};
}

int PagedSelectWindow::getPageButtonPosY() const {
    // Stacked up from the bottom: return box, page marks, offset, arrows. For example, 400 - 48 -
    // 16 - 4 - 32 puts the arrows' top at 300.
    return innerHeight - getReturnBoxHeight() - sheetHeight() - pageMarkOffsetY - cursorImgHeight;
}

int PagedSelectWindow::sheetWidth() const {
    return p && Graphics::GetRefCount(p->pageImgId) > 0 ? Graphics::GetImageWidth(p->pageImgId) : 0;
}

int PagedSelectWindow::sheetHeight() const {
    return p && Graphics::GetRefCount(p->pageImgId) > 0 ? Graphics::GetImageHeight(p->pageImgId) : 0;
}

PagedSelectWindow::Vector2 PagedSelectWindow::cellPosition(int i) const {
    // i counts over the whole list: with 2 columns and 8 per page, item 11 stands in column 1, row
    // (11 % 8) / 2 = 1. The minimum of 1 avoids a remainder by zero before a layout is set.
    const int P = std::max(itemNumPerPage, 1);
    return Vector2(float((i % columns()) * cellWidth()),
                   float((itemHeight + itemOffset) * ((i % P) / columns())));
}

int PagedSelectWindow::pageEnd() const {
    return std::min(itemNumPerPage * (pageNum + 1), maxItems);
}

int PagedSelectWindow::wrapForward(int s) const {
    const int n = maxItems, c = columns();
    // With 11 items, 2 columns and 8 per page, 17 lies past both pages and becomes 1, while 13 is
    // an empty cell of the last page and becomes 11 - 2 + 1 = 10.
    if (s >= maxPage * itemNumPerPage) return s - maxPage * itemNumPerPage;
    if (s >= n) return n - c + n % c;
    return s;
}

// ---- Input ----

void PagedSelectWindow::UpdateCallback() {
    if (cursorImgId < 0) {
        cursorImgId = Graphics::LoadImage("./res/system/arrow.png", 0, 0);
        cursorImgWidth = Graphics::GetRefCount(cursorImgId) > 0 ? Graphics::GetImageWidth(cursorImgId) : 0;
        cursorImgHeight = Graphics::GetRefCount(cursorImgId) > 0 ? Graphics::GetImageHeight(cursorImgId) : 0;
    }
    updateScrollFlags(scrollPos);
    ProcSelect(false);
    blinker.update();
    Vector2 touch;
    if (pointerPressed(touch)) clickSelect(touch);
}

void PagedSelectWindow::ProcSelect(bool isMute) {
    if (itemNumPerPage > 0) maxPage = (maxItems + itemNumPerPage - 1) / itemNumPerPage;
    // With no items the return box is the sole target, so decide backs out.
    if (maxItems == 0)
        returnSelected = 1;
    else if (maxItems > 0)
        ProcCursor(isMute);
    ProcDecideAndCancel(isMute);
    // The cursor code may step past the last item and relies on this clamp. The upper bound comes
    // first, so an empty list goes to -1 and then to 0.
    if (selected >= maxItems) selected = maxItems - 1;
    if (selected < 0) selected = 0;
    if (itemNumPerPage > 0) pageNum = selected / itemNumPerPage;
}

void PagedSelectWindow::playUnlessMute(bool isMute, bool cancel) const {
    if (isMute) return;
    if (cancel)
        playCancelSe();
    else
        playSelectSe();
}

void PagedSelectWindow::ProcCursor(bool isMute) {
    const int c = columns(), P = itemNumPerPage, pg = pageNum, n = maxItems, M = maxPage;
    int& s = selected;
    int& rs = returnSelected;
    if (repeat(K::UP)) {
        if (rs <= 0) {
            if (s - c < pg * P)
                rs = 1;
            else
                s -= c;
        } else if (rs == 1) {
            // Wraps to the bottom of the page in the same column. With 11 items, 8 per page and 2
            // columns, item 8 gives 6, then 14, then goes up row by row past the empty cells to
            // 10.
            int t = s - c;
            if (t < pg * P) t += P;
            while (t >= n)
                t -= c;
            s = t;
            rs = 0;
        } else {
            rs = 0;
        }
    } else if (repeat(K::DOWN)) {
        if (rs <= 0) {
            if (s + c >= P * (pg + 1) || s + c >= n)
                rs = 2;
            else
                s += c;
        } else if (rs == 2) {
            int t = s + c;
            // Wraps to the page's top row in the same column: in that list, item 10 gives 12, then
            // 12 % 2 + 8 = 8.
            if (t >= n)
                t = t % c + pg * P;
            else if (t >= P * (pg + 1))
                t -= P;
            s = t;
            rs = 0;
        } else {
            rs = 0;
        }
    } else if (!disableLeftAndRight && repeat(K::LEFT)) {
        if (rs <= 0) {
            if (s % c != 0) {
                s -= 1;
            } else {
                // Goes to the last column of the same row one page back. In that list, item 2
                // gives -5, then 11, which ProcSelect pulls back to 10.
                s = s + c - 1 - P;
                if (s < 0) s += M * P;
            }
        }
    } else if (!disableLeftAndRight && repeat(K::RIGHT)) {
        // The last column leads to the first column of the same row one page on: item 3 gives 3 +
        // 1 - 2 + 8 = 10.
        if (rs <= 0) s = s % c == c - 1 ? wrapForward(s + 1 - c + P) : s + 1;
    } else {
        return;
    }
    playUnlessMute(isMute, false);
}

void PagedSelectWindow::ProcDecideAndCancel(bool isMute) {
    bool cancel = false;
    if (trigger(K::DECIDE)) {
        // Deciding on the return box backs out, even where cancel is switched off.
        if (returnSelected <= 0)
            result = selected;
        else
            cancel = true;
    } else if (!disableCancel && trigger(K::CANCEL)) {
        cancel = true;
    }
    if (!cancel) return;
    result = -2;
    playUnlessMute(isMute, true);
}

void PagedSelectWindow::clickSelect(Vector2 touch) {
    const Vector2 origin = innerOrigin();
    const float left = origin.x, top = origin.y;
    const std::vector<Vector2> box = getReturnBoxRect();
    if (strictlyInside(touch, left + box[0].x, top + box[0].y, box[1].x, box[1].y)) {
        // The first touch selects the box; a touch on the selected box backs out.
        if (returnSelected > 0) {
            result = -2;
            playCancelSe();
        } else {
            returnSelected = 1;
            playSelectSe();
        }
        return;
    }
    const int P = itemNumPerPage, M = maxPage;
    if (M >= 2) {
        // The band covers the arrows and the page marks below them: left of the middle turns back,
        // right of it forward. The new page shows once ProcSelect has updated pageNum.
        const float bandTop = top + float(getPageButtonPosY());
        const float bandBottom = bandTop + float(sheetHeight() + cursorImgHeight);
        const float middle = float(int(windowPos.x));
        if (touch.y > bandTop && touch.y < bandBottom) {
            if (touch.x > left && touch.x < middle) {
                selected -= P;
                if (selected < 0) selected += M * P;
                playSelectSe();
                return;
            }
            if (touch.x > middle && touch.x < left + float(innerWidth)) {
                selected = wrapForward(selected + P);
                playSelectSe();
                return;
            }
        }
    }
    const float equipShift =
        MenuController::state == MenuController::State::EQUIPLIST ? EQUIP_LIST_OFFSET : 0;
    for (int i = pageNum * P; i < pageEnd(); ++i) {
        const Vector2 cell = cellPosition(i);
        if (!strictlyInside(touch, left + cell.x, top + cell.y + equipShift, float(cellWidth()),
                            float(itemHeight)))
            continue;
        // Coming from the return box, a touch just moves the cursor; the next one reaches tapItem.
        if (returnSelected > 0) {
            returnSelected = 0;
            selected = i;
            playSelectSe();
            continue;
        }
        tapItem(i);
        return;
    }
}

// ---- Drawing ----

void PagedSelectWindow::DrawSelect(const std::vector<std::string>& strs, const std::vector<bool>& flags,
                                   const std::vector<int>* nums,
                                   const std::vector<std::optional<IconRef>>* icons, int x, int y) {
    const Vector2 origin{float(x), float(y)};
    for (int i = pageNum * itemNumPerPage; i < pageEnd(); ++i) {
        const Vector2 pos = origin + cellPosition(i);
        drawItemBoxes(pos + Vector2(1, 1), Vector2(float(cellWidth() - 2), float(itemHeight - 2)),
                      i == selected && returnSelected == 0);
        const bool enabled = at<bool>(&flags, i, true);
        DrawMenuItem(i, pos, enabled);
        DrawMenuItem(at<std::string>(&strs, i, ""), pos, enabled, at(nums, i, -1), iconAt(icons, i));
    }
    if (maxPage < 2) return;
    const int sw = sheetWidth(), sh = sheetHeight(), hw = sw / 2;
    const int markY = innerHeight - getReturnBoxHeight() - sh - pageMarkOffsetY;
    if (sw > 0) {
        auto mark = [&](int page, int markX) {
            // The sheet's left half marks the current page, its right half the others.
            const float half = page == pageNum ? 0 : float(hw);
            Graphics::DrawImage(p->pageImgId,
                                BrisalMath::Rectangle(float(markX), float(markY), float(hw), float(sh)),
                                BrisalMath::Rectangle(half, 0, float(hw), float(sh)), 1);
        };
        // The product is widened so that it cannot overflow an int. Five marks of 16 in a width of
        // 400 start at (400 - 80) / 2 = 160.
        if (innerWidth >= static_cast<long long>(sw) * maxPage / 2) {
            const int x0 = (innerWidth - maxPage * hw) / 2;
            for (int i = 0; i < maxPage; ++i)
                mark(i, x0 + i * hw);
        } else {
            // Too many pages for the width: the marks overlap, the current page's on top.
            auto overlapX = [&](int i) { return int(static_cast<long long>(innerWidth - hw) * i / maxPage); };
            // Drawing runs from both ends towards the current page. In a width of 100, the last of
            // ten marks of 16 starts at 84 * 9 / 10 = 75 and still ends inside.
            for (int i = 0; i < pageNum; ++i)
                mark(i, overlapX(i));
            for (int i = maxPage - 1; i > pageNum; --i)
                mark(i, overlapX(i));
            mark(pageNum, overlapX(pageNum));
        }
    }
    if (marginRow < 1 || cursorImgId < 0) return;
    // The arrows move down when the rows reach below their usual place: 8 items 40 high in 2
    // columns end at 160.
    const int ay = std::max(getPageButtonPosY(), itemNumPerPage * itemHeight / columns());
    const float aw = float(cursorImgWidth), ah = float(cursorImgHeight);
    Graphics::DrawImage(cursorImgId, 0, ay, 1);
    // The negative width starts at the right edge and runs left, so one picture serves both sides.
    Graphics::DrawImage(cursorImgId, BrisalMath::Rectangle(float(innerWidth), float(ay), -aw, ah),
                        BrisalMath::Rectangle(0, 0, aw, ah), 1);
}

void PagedSelectWindow::DrawMenuItem(const std::string& str, Vector2 pos, bool enabled, int num,
                                     const IconRef* icon) {
    // The quarter is taken in whole numbers before the cast: a row 10 pixels higher than the icon
    // gives 2, not 2.5.
    drawItemLabel(str, pos, enabled, num, icon, ItemLabel{float((itemHeight - ICON_SIZE) / 4), 0.75f, 8});
}

void PagedSelectWindow::DrawReturnBox(bool isConfig) {
    const std::vector<Vector2> box = getReturnBoxRect();
    drawItemBoxes(box[0], box[1], returnSelected > 0);
    // Replaces the text set by Show, and stays in closeText until the next Show.
    if (isConfig) closeText = p && p->gs ? p->gs->glossary.close : std::string();
    if (const TextDrawer* drawer = textDrawer())
        drawer->DrawString(closeText, box[0], box[1], TextDrawer::HorizontalAlignment::Center,
                           TextDrawer::VerticalAlignment::Center, White, 0.9f);
}

std::string PagedSelectWindow::GetContentText(const std::string& text) const {
    const TextDrawer* drawer = textDrawer();
    if (!drawer || drawer->MeasureString(text).x < float(CONTENT_TEXT_WIDTH)) return text;
    // The ellipsis gets its room first: a limit of 300 and an ellipsis of 20 leave 280 for the
    // text. If no character fits, the ellipsis stands alone.
    const float room = float(CONTENT_TEXT_WIDTH) - drawer->MeasureString(EllipsisText).x;
    std::string cut = text;
    while (!cut.empty() && drawer->MeasureString(cut).x > room)
        cut = TextUnits::dropLast(cut);
    return cut + EllipsisText;
}

} // namespace Morva::Engine
