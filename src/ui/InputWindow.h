#pragma once
// The on-screen keyboard of the text-entry screen: up to four pages of keys, each parsed from a
// layout text the script gives, driven by the cursor keys, decide and cancel, or by touch (a key
// is highlighted while the pointer rests on it and executes when the pointer is let go). Each
// update it tells the typed-string window which key it executed (`GetInputState`).
//
// Layout text: one row a line ("\n" or "\r\n"); each character is a key that types it; a space
// or an ideographic space is an empty cell; "\c" back (finishes and restores the preset), "\d"
// delete, "\e" end, "\t" next page, each two cells wide with its picture from "./res/system/";
// "\s" types a space and "\\" a backslash; a backslash and any other character is an empty
// two-cell gap, a lone backslash at a line's end an empty cell. A page without a back or end key
// gets a back key at the end of its first row, so that every page can be left. Rows are padded
// with empty cells to the page's longest. Main thread only.
//
// Sections: constants and types; layout; keys; accessors; fields.
#include "host/Blinker.h"
#include "ui/CommonWindow.h"
#include "ui/InputObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Engine {

class InputWindow : public CommonWindow {
public:
    // ---- Constants and types ----

    using InputType = InputObject::InputType;
    using Row = std::vector<InputObject>;
    using Page = std::vector<Row>;

    static constexpr int MAX_PAGES = 4;
    static constexpr int START_DRAW_POSITION_X = 10;
    static constexpr int DISTANCE_FROM_LASTCHARACTER_2_WINDOW_EDGE = 50;
    static constexpr int START_DRAW_POSITION_Y = 5;
    static constexpr int DRAW_OFFSET_HEIGHT = 30;
    static constexpr int HIGHLIGHT_OFFSET_Y = -3;
    // How far right of a cell's left edge a touch still hits a character key, a two-cell key.
    static constexpr float TOUCH_REACH_CHARACTER = 45;
    static constexpr float TOUCH_REACH_WIDE_KEY = 90;

    InputWindow();

    // ---- Layout ----

    // Replaces the pages by those of the first four non-empty layout texts (an empty first text
    // gives one page holding only the back key), then sizes the window (Resize).
    void LoadStrings(const std::vector<std::string>& strs);
    // Parses one layout text into page `index` (0..3, else nothing) and returns its row count.
    int LoadCharacter(const std::string& str, int index);
    // The cell pitch from the first page's first row, and the window height from the largest row
    // count: (maxRow + 1) * 30 + 7.5. Sets the size only; no resize animation runs.
    void Resize() override;
    // The framework's set-up (pset not owned), page, row and column 0, Resize, then the window
    // moves down by half its height so that its top edge lies at y.
    void Initialize(ParamSet* pset, int x, int y, int width, int height) override;
    // Closing also forgets the key executed last.
    void Hide() override;

    // ---- Keys ----

    // The cursor keys, the pointer, decide and cancel, then the blinker (shown and unlocked only).
    void UpdateCallback() override;
    // The cells of the current page and the highlight over the selected key.
    void DrawCallback() override;
    // UP (up true) or DOWN: the next key above or below in the highlighted column, or in the
    // column of a wide key's second half when that is nearer.
    void SearchNextRow(bool up);
    // LEFT (left true) or RIGHT: the nearest key start that way, wrapping round the row.
    void SearchNextColumn(bool left);
    // While the pointer is held: highlights the row and key under it; canExecute when it rests
    // on a key.
    void UpdateSelectRowColumnByTouch();
    // Decide executes the highlighted key, cancel means delete, and letting the pointer go over a
    // key executes it.
    void UpdateInput();
    // inputState becomes the highlighted key's kind; a character key notes its character, the
    // page key turns to the next page.
    void ExecuteCommand();

    // ---- Accessors ----

    InputType GetInputState() const { return inputState; }
    char16_t GetCurrentInput() const { return currentInput; }
    const Blinker& GetBlinker() const { return blinker; }
    // The cell of the current page at (row, column); an empty cell outside the page.
    const InputObject& cellAt(int row, int column) const;
    // The current page's row count and row width (its first row's length); 0 without pages.
    int rowCount() const;
    int rowWidth() const;

    // ---- Fields ----

    std::vector<Page> inputObjectsList;
    int maxListIndex = 0;
    int selectListIndex = 0;
    int maxRow = 0;
    char16_t currentInput = 0;
    int selectingRow = 0;
    int selectingColumn = 0;
    InputType inputState = InputType::NONE;
    Blinker blinker;
    float offsetWidth = 0;
    BrisalMath::Vector2 firstCharacterPositionTopAndLeft;
    BrisalMath::Vector2 currentTouchPosition;
    bool canExecute = false;
    // The pointer was held in the previous update (its release executes a touched key).
    bool pointerHeld = false;

private:
    // What cellAt answers outside the page.
    const InputObject emptyCell{0, InputType::NONE, 0};
    // The pitch of the cells of page `index`'s first row.
    void updateOffsetWidth(int index);
    // The index of the first key of the current page (row and column), or (0, 0) without one.
    void selectFirstKey();
};

} // namespace Morva::Engine
