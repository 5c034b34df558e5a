#include "host/RunState.h"

#include "data/RunState.h"
#include "host/HostUtil.h"
#include "host/adapter/BrisalMath.h"
#include "platform/GraphicsRunState.h"
#include "publisher/RunState.h"

namespace Morva::Host {

void resetRunState() {
    BrisalMath::Matrix4::resetSingularWarning();
    Common::HostUtil::reset();
    // The publisher's objects go before the host engine's scenes and store they stand on.
    com::varnok::playforge::resetRunState();
    Common::resetRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
