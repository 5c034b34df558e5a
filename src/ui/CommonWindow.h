#pragma once
// What every window of one owner shares. Today only the text drawer of the window texts: the
// on-screen key labels draw their characters with it.
#include <memory>

namespace Morva::Engine {

class TextDrawer;

namespace CommonWindow {

struct ParamSet {
    // The font of all window texts; none until the window framework makes one.
    std::shared_ptr<TextDrawer> textDrawer;
};

} // namespace CommonWindow
} // namespace Morva::Engine
