// The field scene's text-entry screen: made with the scene, shown and read by the name-input
// script commands through the field seam, updated and drawn by the frame loop.
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/resource/Window.h"
#include "field/MapScene.h"
#include "host/Graphics.h"
#include "ui/InputStringWindow.h"

#include <algorithm>
#include <cstdint>

namespace Morva::Engine {

namespace {

// The skin a GUID names with its image loaded; none and -1 when it names no skin.
std::pair<Common::Resource::Window*, int> skinOf(Common::Catalog* catalog, const Common::Guid& guid) {
    auto* skin = catalog ? catalog->getItemFromGuid<Common::Resource::Window>(guid) : nullptr;
    return {skin, skin ? Graphics::LoadImage(skin->path, 0, 0) : -1};
}

} // namespace

void MapScene::initInputStringWindow() {
    auto screen = std::make_unique<InputStringWindow>();
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    const Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    if (gs) {
        const auto [menu, menuImg] = skinOf(catalog, gs->menuWindow);
        const auto [selected, selectedImg] = skinOf(catalog, gs->selectedBox);
        auto* unselected = catalog->getItemFromName<Common::Resource::Window>("default_selectable");
        const int unselectedImg = unselected ? Graphics::LoadImage(unselected->path, 0, 0) : -1;
        screen->Initialize(menu, menuImg, selected, selectedImg, unselected, unselectedImg, nullptr, -1,
                           menuWindow.get());
    } else {
        screen->Initialize(nullptr, -1, nullptr, -1, nullptr, -1, nullptr, -1, menuWindow.get());
    }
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
