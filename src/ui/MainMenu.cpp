/*
 * Supplies the row texts, enabled flags and row height of the pause menu's command list and leaves
 * cursor and drawing to the base list.
 */
#include "ui/MainMenu.h"

#include "data/GameSettings.h"

#include <vector>

namespace Morva::Engine {

MainMenu::MainMenu() {
    disableLeftRight = true;
    maxItems = ENTRIES;
}

void MainMenu::Initialize(ParamSet* pset, int x, int y, int maxWidth, int maxHeight) {
    SelectWindow::Initialize(pset, x, y, maxWidth, maxHeight);
    innerWidth += 4;
    innerHeight += 4;
    if (const Common::Rom::GameSettings* gs = pset ? pset->gs : nullptr) {
        const Common::Rom::Glossary& g = gs->glossary;
        // The order must match the constants ITEM to CLOSE, because the decided index is a
        // position in this array.
        strs = {g.item, g.skill, g.equipment, g.status, g.save, g.exit, g.config, g.close};
    }
    flags.fill(true);
}

void MainMenu::Show() {
    result = -1;
    flags[SAVE] = !saveAvailable || saveAvailable();
    SelectWindow::Show();
}

void MainMenu::Unlock() {
    SelectWindow::Unlock();
    // Clears the earlier decision, which would otherwise be read again.
    result = -1;
}

void MainMenu::DrawCallback() {
    // Whole division: a height of 420 gives rows of 52 and leaves 4 pixels below.
    itemHeight = innerHeight / ENTRIES;
    DrawSelect(std::vector<std::string>(strs.begin(), strs.end()),
               std::vector<bool>(flags.begin(), flags.end()), nullptr, nullptr);
}

} // namespace Morva::Engine
