#pragma once
// The pause menu's button-guide strip: which guide the menu would show (the default one, the
// status screen's, or none) and its 20-frame slide in and out. The menu switches it as it moves
// between screens, but nothing draws it, so it has no drawing of its own. Main thread only.
#include "host/adapter/BrisalMath.h"
#include "ui/CommonWindow.h"

#include <cstdint>

namespace Morva::Engine {

class HintDisplay {
public:
    enum class HintType : std::int32_t { NONE = 0, DEFAULT = 1, STATUS = 2, CONFIG = 3 };
    static constexpr float ANIM_TIME = 20;

    // Loads the guide sheet ("./res/system/button_guide.png", 4 x 4 cells); res is not owned.
    explicit HintDisplay(CommonWindow::ParamSet* res);
    // Releases the guide sheet.
    ~HintDisplay();
    HintDisplay(const HintDisplay&) = delete;
    HintDisplay& operator=(const HintDisplay&) = delete;

    // Starts sliding the guide of that type in.
    void Show(HintType type);
    // Starts sliding out; the type becomes NONE when the slide ends.
    void Hide();
    // Advances a running slide by the frame's 60-fps frames.
    void Update();
    // Moves pos down by the slide's offset (nothing while no slide runs).
    void addOffsetY(BrisalMath::Vector2& pos) const;

    std::int32_t imgId = -1;
    std::int32_t imgHeight = 0;
    HintType state = HintType::NONE;
    CommonWindow::ParamSet* p = nullptr;
    // Frames since the last show or hide; -1 while no slide runs.
    float count = -1;
    bool closing = false;
};

} // namespace Morva::Engine
