#include "host/Entry.h"

#include "host/HostResolution.h"

namespace Brisal {

using Morva::Engine::HostResolution;

int Entry::getMainWindowWidth() {
    const auto* display = HostResolution::display();
    return display ? display->screenWidth() : HostResolution::ScreenSizeW;
}

int Entry::getMainWindowHeight() {
    const auto* display = HostResolution::display();
    return display ? display->screenHeight() : HostResolution::ScreenSizeW * 9 / 16;
}

float Entry::getMainWindowAspect() {
    return static_cast<float>(getMainWindowWidth()) / static_cast<float>(getMainWindowHeight());
}

void Entry::gfxMemoryCleanup() {
    // Textures, fonts and sounds are released by their last holder; there is no cache of
    // unreferenced assets to empty yet.
}

float Entry::getFrameElapsed() {
    return sFrameTime * 60.0f / 1000.0f;
}

} // namespace Brisal
