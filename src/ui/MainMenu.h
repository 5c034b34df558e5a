#pragma once
// The pause menu's command list: item, skill, equipment, status, save, exit, options and close,
// one row each over the window's height. The save row follows the game's save permission at
// every show: it is drawn grey then but can still be chosen (the menu refuses it). Up and down
// wrap; decide gives the row's index, cancel -2. Main thread only.
#include "ui/SelectWindow.h"

#include <array>
#include <functional>
#include <string>

namespace Morva::Engine {

class MainMenu : public SelectWindow {
public:
    static constexpr int ITEM = 0;
    static constexpr int SKILL = 1;
    static constexpr int EQUIPMENT = 2;
    static constexpr int STATUS = 3;
    static constexpr int SAVE = 4;
    static constexpr int EXIT = 5;
    static constexpr int CONFIG = 6;
    static constexpr int CLOSE = 7;
    static constexpr int ENTRIES = 8;

    MainMenu();

    // The window's own initialisation with 4 more pixels of inner width and height, and the row
    // texts from the glossary of pset's game settings (empty texts without settings).
    void Initialize(ParamSet* pset, int x, int y, int maxWidth, int maxHeight) override;
    // result := -1, the save row's flag from saveAvailable, then the list's show.
    void Show() override;
    // The window's unlock, then result := -1.
    void Unlock() override;
    // The eight rows, each innerHeight / 8 high.
    void DrawCallback() override;

    std::array<std::string, ENTRIES> strs;
    std::array<bool, ENTRIES> flags{true, true, true, true, true, true, true, true};
    // Whether the game allows saving now; unset: always.
    std::function<bool()> saveAvailable;
};

} // namespace Morva::Engine
