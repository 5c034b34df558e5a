#include "platform/GraphicsRunState.h"

#include "platform/Font.h"
#include "platform/RunState.h"

namespace Morva::Platform {

void resetGraphicsRunState() {
    resetRunState();
    Font::resetCaches();
}

} // namespace Morva::Platform
