#pragma once
// The process-wide state of the host engine's graphics library beside the core's
// (platform/RunState.h): the faces found by font family and the fallback chain (Font).
// The glyph atlases belong to their renderers and the GL objects to their holders.
#include "platform/GraphicsOnly.h"

namespace Morva::Platform {

// Resets the core's run state and the graphics library's caches.
void resetGraphicsRunState();

} // namespace Morva::Platform
