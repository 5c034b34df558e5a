#include "ui/RunState.h"

#include "ui/MenuController.h"

namespace Morva::Engine {

void resetWindowsRunState() {
    MenuController::state = MenuController::State::HIDE;
}

} // namespace Morva::Engine
