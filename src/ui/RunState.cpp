#include "ui/RunState.h"

#include "ui/ChoicesWindow.h"
#include "ui/MenuController.h"
#include "ui/StatusDigest.h"

namespace Morva::Engine {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: Morva::Engine::MenuController::state
// static: Morva::Engine::ChoicesWindow::nextPosition
// static: Morva::Engine::ChoicesWindow::topMarginForMoneyWindow
// static: Morva::Engine::StatusDigest::sStatusIconImgId
// clang-format on
void resetWindowsRunState() {
    MenuController::state = MenuController::State::HIDE;
    ChoicesWindow::nextPosition = ChoicesWindow::SELECTION_POS_CENTER;
    ChoicesWindow::topMarginForMoneyWindow = false;
    StatusDigest::sStatusIconImgId = -1;
}

} // namespace Morva::Engine
