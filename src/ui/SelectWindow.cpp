/*
 * Runs a wrapping grid cursor over maxItems cells, and draws and hit-tests that grid.
 * UpdateCallback moves selected by keys first and then handles a tap, so a tap is compared with
 * the highlight the keys have just left. A key choice is left in result, as the item index or -2
 * for cancel, and Show resets it to -1. AskWindow reuses this with two cells in one row at the
 * bottom of the window.
 */
#include "ui/SelectWindow.h"

#include "host/Graphics.h"
#include "host/Input.h"

namespace Morva::Engine {

namespace {
bool key(Input::StateType type, Input::KeyStates k) {
    return Input::KeyTest(type, k);
}
// Cursor keys repeat while held, but decide and cancel fire once per press.
constexpr auto REPEAT = Input::StateType::REPEAT;
constexpr auto TRIGGER = Input::StateType::TRIGGER;
using K = Input::KeyStates;
} // namespace

void SelectWindow::Show() {
    if (!locked && forgetsCursor()) selected = 0;
    result = -1;
    CommonWindow::Show();
}

void SelectWindow::UpdateCallback() {
    updateScrollFlags(scrollPos);
    ProcSelect();
    blinker.update();
    Vector2 touch;
    if (pointerPressed(touch)) clickSelect(touch);
}

void SelectWindow::ProcSelect() {
    // full counts the items in complete rows and lets a vertical move wrap within its column. With
    // n = 7 and c = 3, full is 6: up from 0 goes to 6, while up from 1 finds no item 7 and goes to
    // 4; down from 4 returns to 1.
    const int n = maxItems, c = columns(), full = (n / c) * c;
    int s = selected;
    bool moved = true;
    if (!disableUpDown && key(REPEAT, K::UP)) {
        if (s - c >= 0)
            s -= c;
        else if (s + full < n)
            s += full;
        else
            s = s - c + full;
    } else if (!disableUpDown && key(REPEAT, K::DOWN)) {
        if (s + c < n)
            s += c;
        else if (s - full >= 0)
            s -= full;
        else
            s = s + c - full;
    } else if (!disableLeftRight && key(REPEAT, K::LEFT)) {
        s = s - 1 < 0 ? n - 1 : s - 1;
    } else if (!disableLeftRight && key(REPEAT, K::RIGHT)) {
        s = s + 1 > n - 1 ? 0 : s + 1;
    } else {
        // Decide and cancel are read only when no cursor key fired, so one frame cannot both move
        // and decide by key.
        moved = false;
        if (key(TRIGGER, K::DECIDE)) {
            result = s;
        } else if (key(TRIGGER, K::CANCEL)) {
            result = -2;
            playCancelSe();
        }
    }
    if (moved) playSelectSe();
    selected = s;
    // Scrolls only when the highlighted row sticks out of the view. With itemHeight 40,
    // innerHeight 200 and row 7, top is 280 and the goal 120, so scrollPos goes 0, 60, 90, 105.
    const int top = itemHeight * (s / c);
    if (top < scrollPos)
        scrollPos = (top + scrollPos) / 2;
    else if (top + itemHeight > scrollPos + innerHeight)
        scrollPos = (top + itemHeight + scrollPos - innerHeight) / 2;
}

void SelectWindow::clickSelect(Vector2 touch) {
    const Vector2 origin = innerOrigin();
    const int c = columns();
    const float w = float(cellWidth()), h = float(itemHeight);
    for (int i = 0; i < maxItems; ++i) {
        // The rows are taken where they are drawn: scrolled by scrollPos.
        const float x = origin.x + float(i % c) * w;
        const float y = origin.y + cellsTop() + float((i / c) * itemHeight - scrollPos);
        if (!strictlyInside(touch, x, y, w, h)) continue;
        tapItem(i);
        return;
    }
}

void SelectWindow::DrawSelect(const std::vector<std::string>& strs, const std::vector<bool>& flags,
                              const std::vector<int>* nums,
                              const std::vector<std::optional<IconRef>>* icons) {
    const int c = columns();
    const Vector2 size{float(cellWidth()), float(itemHeight)};
    const bool both = nums && icons;
    for (int i = 0; i < maxItems; ++i) {
        const Vector2 pos(float((i % c) * cellWidth()), float((i / c) * itemHeight));
        drawItemBoxes(pos, size, i == selected);
        DrawMenuItem(at<std::string>(&strs, i, ""), pos, at<bool>(&flags, i, true),
                     both ? at(nums, i, -1) : -1, both ? iconAt(icons, i) : nullptr);
    }
}

void SelectWindow::DrawMenuItem(const std::string& str, Vector2 pos, bool enabled, int num,
                                const IconRef* icon) {
    drawItemLabel(str, Vector2(pos.x, pos.y - float(scrollPos)), enabled, num, icon, ItemLabel{8, 1, 0});
}

// The order of the answers makes their item indexes equal RESULT_OK and RESULT_CANCEL. The cancel
// key still gives -2, so callers have to expect that too.
void AskWindow::setInfo(const std::string& question, const std::string& p1, const std::string& p2) {
    text = question;
    strs = {p1, p2};
    flags = {true, true};
    disableUpDown = true;
    maxItems = 2;
    columnNum = 2;
}

void AskWindow::DrawCallback() {
    if (const TextDrawer* drawer = textDrawer())
        drawer->DrawString(text, Vector2(0, 0), Vector2(float(innerWidth), 64),
                           TextDrawer::HorizontalAlignment::Center, TextDrawer::VerticalAlignment::Center,
                           White, 1);
    // The answers stand in the bottom row: the draw offset moves down until the next viewport.
    if (GraphicsCore* core = Graphics::instance()) core->mSpriteOffset.y += float(innerHeight - itemHeight);
    // The shift just added equals cellsTop(), which clickSelect adds to each row; change both
    // together or taps miss the answers.
    DrawSelect(strs, flags, nullptr, nullptr);
}

} // namespace Morva::Engine
