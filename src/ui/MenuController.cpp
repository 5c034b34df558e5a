#include "ui/MenuController.h"

#include "field/MapScene.h"
#include "host/Input.h"

namespace Morva::Engine {

void MenuController::Show() {
    if (isVisible()) return;
    state = State::MAIN;
    openedThisFrame = true;
    if (parent && !holdsField) {
        parent->LockControl();
        parent->ExclusionAllEvents();
        holdsField = true;
    }
}

void MenuController::Update() {
    if (!isVisible()) return;
    if (std::exchange(openedThisFrame, false)) return;
    if (Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::CANCEL)) goToClose();
}

void MenuController::goToClose() {
    state = State::HIDE;
    if (parent && holdsField) {
        parent->ExclusionAllEvents(nullptr, false);
        parent->UnlockControl();
    }
    holdsField = false;
}

} // namespace Morva::Engine
