#include "platform/GraphicsRunState.h"

#include "platform/Font.h"
#include "platform/InputDevices.h"
#include "platform/Light.h"
#include "platform/ParticleRenderer.h"
#include "platform/Renderer3D.h"
#include "platform/RunState.h"

namespace Morva::Platform {

void resetGraphicsRunState() {
    resetRunState();
    Font::resetCaches();
    InputDevices::reset();
    Renderer3D::reset();
    RenderSettings::reset();
    ParticleRenderer::reset();
}

} // namespace Morva::Platform
