#pragma once
// The scrolling list of the window framework: items in rows of columnNum cells, moved over by the
// cursor keys with wrapping, decided and cancelled, tapped (a tap highlights, a second tap on the
// highlighted item decides), its item texts scrolled half the remaining distance a frame towards
// the highlighted row. AskWindow is a two-answer question on top of it. Main thread only.
#include "ui/ListWindow.h"

#include <optional>
#include <string>
#include <vector>

namespace Morva::Engine {

class SelectWindow : public ListWindow {
public:
    // Starts at the first item unless locked or the cursor is kept; result := -1; then opens.
    void Show() override;
    void Hide() override { CommonWindow::Hide(); }
    void setColumnNum(int num) { columnNum = num; }
    int getReturnBoxHeight() const { return itemHeight < 48 ? itemHeight : 48; }

    // Scroll flags, keys, blinker, then a pointer press.
    void UpdateCallback() override;
    void DrawCallback() override {}
    // The keys: one cursor move (with the select sound), a decide or a cancel; then the scroll.
    void ProcSelect();
    // A touch at a canvas point: the item under it is highlighted, or decided when it already was.
    void clickSelect(Vector2 touch);
    // The items' boxes, icons, texts and numbers from the inner area's top-left; nums and icons
    // are used only when both are given.
    void DrawSelect(const std::vector<std::string>& strs, const std::vector<bool>& flags,
                    const std::vector<int>* nums, const std::vector<std::optional<IconRef>>* icons);
    void DrawMenuItem(const std::string& str, Vector2 pos, bool enabled, int num, const IconRef* icon);

    std::int32_t scrollPos = 0;
    bool disableUpDown = false;
    bool disableLeftRight = false;

protected:
    // How far below the inner area's top the cells stand.
    virtual float cellsTop() const { return 0; }
};

class AskWindow : public SelectWindow {
public:
    static constexpr int RESULT_OK = 0;
    static constexpr int RESULT_CANCEL = 1;

    // The question and its two answers, side by side; up and down do nothing.
    void setInfo(const std::string& question, const std::string& p1, const std::string& p2);
    // The question centred in the top 64 pixels, the answers in the bottom row.
    void DrawCallback() override;

    std::string text;
    std::vector<std::string> strs;
    std::vector<bool> flags;

protected:
    float cellsTop() const override { return float(innerHeight - itemHeight); }
};

} // namespace Morva::Engine
