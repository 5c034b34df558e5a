#pragma once
// The list of the forty save slots, five a page over eight pages: each row is the slot's label
// ("Data 1" from the glossary's saveData) with its save date and time right-aligned, nothing for
// an empty slot. The pause menu saves through it, the title continues from it. On the title, a
// tap right of the list (where the title shows the slot's preview) confirms the highlighted slot.
// Main thread only.
#include "ui/PagedSelectWindow.h"

#include <string>
#include <vector>

namespace Morva::Engine {

class SaveFileList : public PagedSelectWindow {
public:
    static constexpr int SLOT_COUNT = 40;

    // One column, five slots a page, rows 68 high, page arrows on, forty slots.
    SaveFileList();

    // The framework's initialisation, then every slot's label and date read (refreshList).
    void Initialize(ParamSet* pset, int x, int y, int maxWidth, int maxHeight) override;
    // Reads every slot's label and date again; availableDataCount counts the slots holding a save.
    void refreshList();
    // The framework's keys, then the title's tap on the preview area.
    void UpdateCallback() override;
    // On the title only, for a pointer press in this frame right of the list: confirms the
    // highlighted slot, or with the return box highlighted cancels (-2, the cancel sound unless
    // isMute).
    void decideByTouch(bool isMute);
    // The rows' labels and dates, then the return box.
    void DrawCallback() override;
    // The slot's date text, right-aligned in the row, one line above the other; nothing for an
    // empty slot.
    void DrawMenuItem(int index, Vector2 pos, bool enabled) override;
    using PagedSelectWindow::DrawMenuItem;

    std::vector<std::string> saveFileList;
    std::vector<bool> saveFileFlag;
    // Empty for an empty slot.
    std::vector<std::string> saveDateList;
    std::int32_t availableDataCount = 0;
};

} // namespace Morva::Engine
