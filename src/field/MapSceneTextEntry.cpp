// The field scene's text-entry screen: made with the scene, shown and read by the name-input
// script commands through the field seam, updated and drawn by the frame loop.
#include "field/MapScene.h"
#include "ui/InputStringWindow.h"

#include <algorithm>
#include <cstdint>

namespace Morva::Engine {

void MapScene::initInputStringWindow(Common::Resource::Window* menu, int menuImg, Common::Resource::Window* selected,
                                     int selectedImg, Common::Resource::Window* unselected, int unselectedImg) {
    auto screen = std::make_unique<InputStringWindow>();
    screen->Initialize(menu, menuImg, selected, selectedImg, unselected, unselectedImg, nullptr, -1, menuWindow.get());
    textEntry = screen.get();
    inputStringWindow = std::move(screen);
}

void MapScene::SetInputData(const std::vector<std::string>& loadStrings, int stringLength,
                            const std::string& defaultInputs) {
    if (!textEntry) return;
    textEntry->LoadStrings(loadStrings);
    textEntry->SetStringLength(stringLength);
    textEntry->SetInputString(defaultInputs);
}

void MapScene::ShowInputWindow(bool show, int height) {
    if (!textEntry) return;
    if (show) {
        // A slot far off the canvas stays off it, without overflowing.
        const auto y = std::clamp<std::int64_t>(std::int64_t{height} * 100 + 70, -100000, 100000);
        textEntry->Move(480, static_cast<int>(y));
        textEntry->Show();
    } else {
        textEntry->Hide();
    }
}

bool MapScene::haveFinshedInputing() {
    // Without a screen nothing can be typed: the entry counts as finished.
    return !textEntry || textEntry->haveFinisedInputing();
}

std::string MapScene::GetInputString() {
    return textEntry ? textEntry->GetInputString() : std::string();
}

} // namespace Morva::Engine
