#include "host/adapter/Render.h"

namespace BrisalGfx {

void Render::InitializeRender(Morva::Platform::SceneObject& parent) {
    defaultRenderObj = parent.createChild("defaultRender");
    defaultRender = defaultRenderObj->addComponent<Render>();
    guiRenderObj = parent.createChild("guiRender");
    guiRender = guiRenderObj->addComponent<Render>();
}

void Render::reset() {
    defaultRenderObj = guiRenderObj = nullptr;
    defaultRender = guiRender = nullptr;
}

} // namespace BrisalGfx
