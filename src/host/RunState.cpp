#include "host/RunState.h"

#include "data/RunState.h"
#include "host/adapter/BrisalMath.h"
#include "platform/GraphicsRunState.h"

namespace Morva::Host {

void resetRunState() {
    BrisalMath::Matrix4::resetSingularWarning();
    Common::resetRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
