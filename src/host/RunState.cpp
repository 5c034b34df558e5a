#include "host/RunState.h"

#include "data/RunState.h"
#include "field/RunState.h"
#include "host/adapter/BrisalMath.h"
#include "platform/GraphicsRunState.h"
#include "publisher/RunState.h"
#include "ui/RunState.h"

namespace Morva::Host {

void resetRunState() {
    Engine::resetWindowsRunState();
    Engine::resetFieldRunState();
    BrisalMath::Matrix4::resetSingularWarning();
    // The publisher's objects go before the host engine's scenes and store they stand on.
    com::varnok::playforge::resetRunState();
    Common::resetRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
