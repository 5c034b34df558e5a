#include "ui/MenuController.h"

namespace Morva::Engine {

void MenuController::goToClose() {
    // The menu never opens yet, so it holds no control lock and no event to release.
    state = State::HIDE;
}

} // namespace Morva::Engine
