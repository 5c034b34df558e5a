#include "platform/GraphicsRunState.h"

#include "platform/Font.h"
#include "platform/InputDevices.h"
#include "platform/RunState.h"

namespace Morva::Platform {

void resetGraphicsRunState() {
    resetRunState();
    Font::resetCaches();
    InputDevices::reset();
}

} // namespace Morva::Platform
