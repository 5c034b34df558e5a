/*
 * Turns layout texts into pages of key cells, and turns cursor keys, buttons and touch into an
 * executed key. Loading goes from text to lines, to tokens, to cells padded into a rectangle. A
 * wide key becomes two cells of one kind, and only its first cell has a nonzero character; cursor
 * search, touch and page turning rely on this to land on the start of a key. An update moves the
 * highlight first, then follows the pointer, then sets inputState, so the canExecute left by the
 * touch step is ready when a release is noticed.
 */
#include "ui/InputWindow.h"

#include "data/TextCodec.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "host/Input.h"
#include "host/adapter/Controller.h"
#include "platform/Log.h"
#include "ui/WindowOwner.h"

#include <algorithm>
#include <string_view>

namespace Morva::Engine {

namespace {

using InputType = InputObject::InputType;
using K = Input::KeyStates;

// One key of a layout line before it is laid into cells: its kind, the character it types, how
// many cells it spans and its picture (empty for none).
struct Token {
    InputType type;
    char16_t character;
    int cells;
    std::string picture;
};

// The letter is not typed, since only CHARACTER keys set currentInput. It has to be nonzero,
// because a zero character marks a cell where no key starts.
Token wideKey(InputType type, char16_t character, std::string picture) {
    return {type, character, 2, std::move(picture)};
}

// The keys of one layout line. A character beyond 16 bits (a key holds one text unit) is an
// empty cell, logged; a lone backslash at the end is an empty cell.
std::vector<Token> tokensOf(std::string_view line, int pageIndex) {
    std::vector<Token> tokens;
    std::size_t pos = 0;
    while (pos < line.size()) {
        // The call moves pos past the character it reads, which is what ends the loop and lets a
        // backslash fetch its partner below.
        const char32_t c = Common::TextCodec::next(line, pos);
        if (c == U'\\') {
            if (pos >= line.size()) {
                tokens.push_back({InputType::NONE, 0, 1, {}});
                break;
            }
            switch (Common::TextCodec::next(line, pos)) {
            case U'c':
                tokens.push_back(wideKey(InputType::CANCEL, u'c', "./res/system/back.png"));
                break;
            case U'd':
                tokens.push_back(wideKey(InputType::DELETE, u'd', "./res/system/delete.png"));
                break;
            case U'e':
                tokens.push_back(wideKey(InputType::END, u'e', "./res/system/end.png"));
                break;
            case U't':
                // The number is the index of the page being filled, so the first page loads
                // type0.png and the second type1.png.
                tokens.push_back(wideKey(InputType::TYPE, u't',
                                         "./res/system/type" + std::to_string(pageIndex) + ".png"));
                break;
            case U's':
                // A plain space in the layout is a blank cell, so this escape is the way to get a
                // key that types one.
                tokens.push_back({InputType::CHARACTER, u' ', 1, {}});
                break;
            case U'\\':
                tokens.push_back({InputType::CHARACTER, u'\\', 1, {}});
                break;
            default:
                tokens.push_back({InputType::NONE, 0, 2, {}});
                break;
            }
        } else if (c == U' ' || c == U'\u3000' || c == 0) {
            // NUL counts as blank as well: a CHARACTER key with character 0 would look like the
            // second half of a wide key to the cursor code.
            tokens.push_back({InputType::NONE, 0, 1, {}});
        } else if (c > 0xFFFF) {
            Platform::Log::repeatable(Platform::LogLevel::Warning, "text entry layout",
                                      "text entry: a key beyond 16 bits is left empty");
            tokens.push_back({InputType::NONE, 0, 1, {}});
        } else {
            tokens.push_back({InputType::CHARACTER, static_cast<char16_t>(c), 1, {}});
        }
    }
    return tokens;
}

// Width in cells, not in keys: a line with "a" and then "\d" has two tokens but is three cells
// wide.
int cellsOf(const std::vector<Token>& tokens) {
    int n = 0;
    for (const Token& t : tokens)
        n += t.cells;
    return n;
}

// The layout text's lines, split at "\r\n" and at "\n".
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::string_view line : Common::TextCodec::split(text, '\n')) {
        // A carriage return left in place would become a character key of its own and widen the
        // row.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
    }
    return lines;
}

// Blank cells, plain characters and the second halves of wide keys have image 0 and are passed
// over, so a wide key's picture is unloaded once.
void releasePictures(const std::vector<InputWindow::Page>& pages) {
    for (const auto& page : pages)
        for (const auto& row : page)
            for (const InputObject& cell : row)
                if (cell.imageId > 0) Graphics::UnloadImage(cell.imageId);
}

bool repeat(K key) {
    return Input::KeyTest(Input::StateType::REPEAT, key);
}
bool trigger(K key) {
    return Input::KeyTest(Input::StateType::TRIGGER, key);
}

} // namespace

InputWindow::InputWindow() : blinker(White, ColorValue(127, 127, 127, 127), 30) {}

// ---- Layout ----

void InputWindow::LoadStrings(const std::vector<std::string>& strs) {
    // The old pages are moved aside rather than cleared, because their image ids are still needed
    // for the release further down.
    const std::vector<Page> old = std::move(inputObjectsList);
    inputObjectsList.assign(MAX_PAGES, Page{});
    // Only the first four texts are looked at, and an empty one among them uses up a place: from
    // a, empty, b, c, d the pages are a, b and c.
    std::vector<std::string> layouts(strs.begin(), strs.begin() + std::min<std::size_t>(strs.size(), MAX_PAGES));
    // An empty first text discards the others too, leaving a single page with the back key.
    if (layouts.empty() || layouts.front().empty()) layouts = {"\\c"};
    maxRow = 0;
    maxListIndex = 0;
    for (const std::string& layout : layouts) {
        if (layout.empty()) continue;
        // maxListIndex serves as both the target index and the count of pages so far, so skipped
        // texts leave no gap and turning pages can wrap with a plain modulo.
        maxRow = std::max(maxRow, LoadCharacter(layout, maxListIndex));
        ++maxListIndex;
    }
    // The new pictures are loaded before the old ones go, so a picture that stays is kept.
    releasePictures(old);
    // The page in view is kept if it still exists; with page 3 in view and two pages loaded, page
    // 1 is shown.
    selectListIndex = std::clamp(selectListIndex, 0, std::max(0, maxListIndex - 1));
    Resize();
}

int InputWindow::LoadCharacter(const std::string& str, int index) {
    if (index < 0 || index >= MAX_PAGES) return 0;
    if (inputObjectsList.size() < MAX_PAGES) inputObjectsList.resize(MAX_PAGES);
    // All lines are turned into tokens before any cell is made, because the exit key and the
    // common width depend on the whole page.
    std::vector<std::vector<Token>> lines;
    for (std::string_view line : linesOf(str))
        lines.push_back(tokensOf(line, index));
    if (lines.empty()) lines.emplace_back();
    // Every page can be left: without a back or an end key among its keys (not merely in its
    // text, where "\\c" is a backslash and a "c") the first row gets a back key.
    const bool canLeave = std::any_of(lines.begin(), lines.end(), [](const auto& tokens) {
        return std::any_of(tokens.begin(), tokens.end(), [](const Token& t) {
            return t.type == InputType::CANCEL || t.type == InputType::END;
        });
    });
    // The key is added before the width is measured, so the other rows are padded to make room for
    // it.
    if (!canLeave) lines.front().push_back(wideKey(InputType::CANCEL, u'c', "./res/system/back.png"));
    // The longest line sets the width: "abc" above "\d\e" measures 3 and 4, so the first row gets
    // one blank cell at its end.
    int width = 0;
    for (const auto& tokens : lines)
        width = std::max(width, cellsOf(tokens));
    Page& page = inputObjectsList[static_cast<std::size_t>(index)];
    page.clear();
    if (width == 0) return 0;
    for (const auto& tokens : lines) {
        Row row;
        row.reserve(static_cast<std::size_t>(width));
        for (const Token& t : tokens) {
            const int image = t.picture.empty() ? 0 : Graphics::LoadImage(t.picture, 0, 0);
            row.emplace_back(t.character, t.type, image);
            // The second half keeps the kind, so a touch there or a vertical move still finds the
            // key, but has character 0 and no picture. "\d" thus gives a DELETE cell with 'd' and
            // a DELETE cell with 0.
            for (int extra = 1; extra < t.cells; ++extra)
                row.emplace_back(0, t.type, 0);
        }
        // Equal row lengths let rowWidth read the first row alone and let a column number mean the
        // same place in each row.
        row.resize(static_cast<std::size_t>(width), emptyCell);
        page.push_back(std::move(row));
    }
    return static_cast<int>(page.size());
}

void InputWindow::updateOffsetWidth(int index) {
    // The last cell starts at the far end of this span, so there is one gap fewer than cells. A
    // window 420 wide has a span of 360; ten cells then lie 40 apart, the last starting at 370, 50
    // short of the edge.
    const float span = maxWindowSize.x - START_DRAW_POSITION_X - DISTANCE_FROM_LASTCHARACTER_2_WINDOW_EDGE;
    int cells = 0;
    if (index >= 0 && index < int(inputObjectsList.size()) && !inputObjectsList[size_t(index)].empty())
        cells = int(inputObjectsList[size_t(index)].front().size());
    // Every parsed row holds a two-cell exit key or is padded to one, so cells is 2 or more;
    // a page never loaded has no pitch to divide.
    offsetWidth = cells > 1 ? span / float(cells - 1) : span;
}

void InputWindow::Resize() {
    updateOffsetWidth(0);
    // One row more than the tallest page is allowed for, so four rows give 5 * 30 + 7.5 = 157.5.
    // All pages share this height, and turning a page leaves the window as it is.
    maxWindowSize.y = float(maxRow + 1) * DRAW_OFFSET_HEIGHT + 7.5f;
}

void InputWindow::Initialize(ParamSet* pset, int x, int y, int width, int height) {
    CommonWindow::Initialize(pset, x, y, width, height);
    selectListIndex = selectingRow = selectingColumn = 0;
    // The height must be known before the window is moved by half of it. It comes from the pages
    // loaded so far; a later LoadStrings changes the size but neither the window's position nor
    // the touch origin.
    Resize();
    windowPos.y += maxWindowSize.y / 2;
    // The origin of the touch grid, in the coordinates of the touch position. Drawing does not use
    // it.
    firstCharacterPositionTopAndLeft = Vector2(windowPos.x - maxWindowSize.x / 2 + 5, float(y) + 15);
    currentTouchPosition = Vector2(0, 0);
    canExecute = false;
}

void InputWindow::Hide() {
    CommonWindow::Hide();
    inputState = InputType::NONE;
}

// ---- Keys ----

int InputWindow::rowCount() const {
    if (selectListIndex < 0 || selectListIndex >= int(inputObjectsList.size())) return 0;
    return int(inputObjectsList[size_t(selectListIndex)].size());
}

int InputWindow::rowWidth() const {
    if (rowCount() == 0) return 0;
    return int(inputObjectsList[size_t(selectListIndex)].front().size());
}

// Callers may pass positions off the page, such as the column right of the last one, and get a
// NONE cell instead of having to check first. A reference to a real cell is valid only until the
// pages are reloaded.
const InputObject& InputWindow::cellAt(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0) return emptyCell;
    const Row& cells = inputObjectsList[size_t(selectListIndex)][size_t(row)];
    return column < int(cells.size()) ? cells[size_t(column)] : emptyCell;
}

void InputWindow::UpdateCallback() {
    // Noted before the cursor keys act, so the sound plays for a move by key that changed
    // something; a highlight moved by touch comes after the check and is silent.
    const int row = selectingRow, column = selectingColumn;
    if (repeat(K::UP))
        SearchNextRow(true);
    else if (repeat(K::DOWN))
        SearchNextRow(false);
    else if (repeat(K::LEFT))
        SearchNextColumn(true);
    else if (repeat(K::RIGHT))
        SearchNextColumn(false);
    if (row != selectingRow || column != selectingColumn) playSelectSe();
    UpdateSelectRowColumnByTouch();
    UpdateInput();
    blinker.update();
}

void InputWindow::SearchNextRow(bool up) {
    const int row = selectingRow, c = selectingColumn;
    const int rows = rowCount();
    // The next row above or below `row` whose cell in column col holds a key, wrapping round;
    // -1 when the column holds none.
    auto candidate = [&](int col) {
        // Rows with a key in this column, in ascending order, so that going round is a step in
        // this list. With keys in rows 0, 2 and 3 and the cursor in row 3, down gives row 0 and up
        // gives row 2.
        std::vector<int> keyed;
        for (int r = 0; r < rows; ++r)
            if (cellAt(r, col).inputState != InputType::NONE) keyed.push_back(r);
        if (keyed.empty()) return -1;
        const auto at = std::find(keyed.begin(), keyed.end(), row);
        const int place = at == keyed.end() ? 0 : int(at - keyed.begin());
        const int n = int(keyed.size());
        return keyed[size_t(up ? (place + n - 1) % n : (place + 1) % n)];
    };
    int i = candidate(c);
    int column = c;
    const InputObject& here = cellAt(row, c);
    // A wide key also covers the column to its right, so a key there is considered too. Going down
    // from row 1 with keys at row 3 in this column and row 2 in the next, a is 2 and i is 3, so
    // the next column is taken.
    if (here.inputState != InputType::CHARACTER && c + 1 < rowWidth()) {
        const int a = candidate(c + 1);
        const bool takeA = a >= 0 && (i < 0 || (up ? (i >= row && a < row) || i < a
                                                   : (i <= row && a > row) || a < i));
        if (takeA) {
            i = a;
            column = c + 1;
        }
    }
    if (i < 0) return;
    selectingRow = i;
    selectingColumn = column;
    // The cell found belongs to a key, so character 0 means its second half; the highlight steps
    // left to where the key starts.
    if (cellAt(selectingRow, selectingColumn).character == 0 && selectingColumn > 0) --selectingColumn;
}

void InputWindow::SearchNextColumn(bool left) {
    const int width = rowWidth();
    // Step stops short of the full width, so the current column is not tried again and a row
    // without another key leaves the cursor alone.
    for (int step = 1; step < width; ++step) {
        // The remainder of a negative number is negative in C++, hence the added width: from
        // column 0 of 10, one step left gives -1, then 9.
        const int column = ((selectingColumn + (left ? -step : step)) % width + width) % width;
        // A zero character skips blanks and second halves alike, so a wide key is one stop.
        if (cellAt(selectingRow, column).character != 0) {
            selectingColumn = column;
            return;
        }
    }
}

void InputWindow::UpdateSelectRowColumnByTouch() {
    InputCore* input = Input::instance();
    const bool held = input && input->controller && input->controller->isTouchPressed();
    // canExecute is left as the last held update set it; UpdateInput needs it in this same update
    // to act on the release.
    if (!held) return;
    currentTouchPosition = input->getTouchPos(0);
    const Vector2 touch = currentTouchPosition;
    const Vector2 grid = firstCharacterPositionTopAndLeft;
    const int previousRow = selectingRow;
    const int rows = rowCount(), width = rowWidth();
    int row = -1;
    if (touch.y >= grid.y && touch.y - grid.y <= float(rows * DRAW_OFFSET_HEIGHT)) {
        // A touch 65 below the origin is in row 2. One exactly on the bottom edge would divide to
        // the row count, which the next line rejects.
        row = int((touch.y - grid.y) / DRAW_OFFSET_HEIGHT);
        if (row >= rows) row = -1;
    }
    // Provisional: the cell lookup below reads this row, and the old row is put back if no key is
    // hit.
    if (row >= 0) selectingRow = row;
    int column = -1;
    if (row >= 0 && offsetWidth > 0 && touch.x >= grid.x && touch.x - grid.x <= offsetWidth * float(width)) {
        column = int((touch.x - grid.x) / offsetWidth);
        const InputObject& cell = cellAt(selectingRow, column);
        // The distance is measured inside one cell and stays below the pitch, so the reach matters
        // only when cells are wider than it. With a pitch of 60, a touch 50 into a character cell
        // misses.
        const float reach = cell.inputState == InputType::CHARACTER ? TOUCH_REACH_CHARACTER : TOUCH_REACH_WIDE_KEY;
        if (column >= width || cell.inputState == InputType::NONE ||
            touch.x - grid.x - offsetWidth * float(column) > reach)
            column = -1;
    }
    // Cleared on each held update, so sliding off a key before letting go executes nothing.
    canExecute = false;
    if (row < 0 || column < 0) {
        selectingRow = previousRow;
        return;
    }
    canExecute = true;
    selectingRow = row;
    selectingColumn = cellAt(row, column).character == 0 && column > 0 ? column - 1 : column;
}

void InputWindow::UpdateInput() {
    // Cleared first, so an executed key is reported for one update. If several inputs arrive
    // together the later check wins: cancel replaces decide, and a release over a key replaces
    // both.
    inputState = InputType::NONE;
    if (trigger(K::DECIDE)) ExecuteCommand();
    // The cancel key deletes; it never finishes the entry.
    if (trigger(K::CANCEL)) inputState = InputType::DELETE;
    InputCore* input = Input::instance();
    const bool held = input && input->controller && input->controller->isTouchPressed();
    // A release shows only as a change from the previous update, so pointerHeld is stored after
    // this comparison.
    const bool released = pointerHeld && !held;
    pointerHeld = held;
    if (released && canExecute) {
        canExecute = false;
        ExecuteCommand();
    }
}

void InputWindow::selectFirstKey() {
    selectingRow = selectingColumn = 0;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < rowWidth(); ++c)
            if (cellAt(r, c).inputState != InputType::NONE) {
                selectingRow = r;
                selectingColumn = c;
                return;
            }
}

void InputWindow::ExecuteCommand() {
    const InputObject& cell = cellAt(selectingRow, selectingColumn);
    inputState = cell.inputState;
    if (inputState == InputType::CHARACTER) {
        currentInput = cell.character;
    } else if (inputState == InputType::TYPE && maxListIndex > 0) {
        // With a single page this comes back to the same page.
        selectListIndex = (selectListIndex + 1) % maxListIndex;
        // Pages may have different widths, so the pitch is worked out again for the new one.
        updateOffsetWidth(selectListIndex);
        const int lastRow = std::max(0, rowCount() - 1), lastCell = std::max(0, rowWidth() - 1);
        // The highlight stays in place where it can, so the old position is first brought inside
        // the new page.
        selectingRow = std::min(selectingRow, lastRow);
        selectingColumn = std::min(selectingColumn, lastCell);
        const InputObject& landed = cellAt(selectingRow, selectingColumn);
        const bool landedOnKey = landed.inputState != InputType::NONE;
        // Stepping back comes before the edge test, so a wide key filling the last two cells
        // counts by its start and keeps the highlight, unless it is on the last row.
        if (landedOnKey && landed.character == 0 && selectingColumn > 0) --selectingColumn;
        // On the last row or cell (where the page key usually sits) or off a key, the first key.
        if (!(selectingColumn < lastCell && selectingRow < lastRow && landedOnKey)) selectFirstKey();
    }
}

void InputWindow::DrawCallback() {
    if (!p) return;
    const float H = maxWindowSize.y;
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < rowWidth(); ++c)
            cellAt(r, c).Draw(*p, Vector2(START_DRAW_POSITION_X + float(c) * offsetWidth,
                                          START_DRAW_POSITION_Y - H / 2 + float(r * DRAW_OFFSET_HEIGHT)));
    // Drawn after the cells, so the box lies over the key; a blank cell gets no box.
    const InputObject& selected = cellAt(selectingRow, selectingColumn);
    if (selected.inputState == InputType::NONE) return;
    const bool narrow = selected.inputState == InputType::CHARACTER;
    // The box overhangs the key by 3 pixels at the left and top; a wide key's box starts 5 further
    // right.
    p->selBox.Draw(Vector2(float(selectingColumn) * offsetWidth - 3 + (narrow ? 0 : 5),
                           START_DRAW_POSITION_Y + HIGHLIGHT_OFFSET_Y - H / 2 +
                               float(selectingRow * DRAW_OFFSET_HEIGHT)),
                   Vector2(narrow ? 40 : 80, 40), blinker.getColor());
}

} // namespace Morva::Engine
