#include "host/Entry.h"

#include "host/adapter/Model.h"
#include "host/adapter/ModelResources.h"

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
    BrisalGfx::StaticModelBatcher::clearPlacedObjects();
    // Textures, fonts and sounds are released by their last holder; read models are kept only
    // while a template or a copy shares them.
    BrisalGfx::ModelResources::clear();
}

float Entry::getFrameElapsed() {
    return sFrameTime * 60.0f / 1000.0f;
}

} // namespace Brisal
