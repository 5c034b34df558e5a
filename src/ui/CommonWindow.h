#pragma once
// What every window of one owner shares. Today only the text drawer of the window texts: the
// on-screen key labels draw their characters with it.
#include "host/TextDrawer.h"

#include <memory>

namespace Morva::Engine {

namespace CommonWindow {

struct ParamSet {
    // The font of all window texts (the pause menu's is on font 1); none when the owner made none.
    std::shared_ptr<TextDrawer> textDrawer;
};

} // namespace CommonWindow
} // namespace Morva::Engine
