#include "host/RunState.h"

#include "data/RunState.h"
#include "host/Entry.h"
#include "host/GameMain.h"
#include "host/HostEntry.h"
#include "host/HostResolution.h"
#include "host/HostUtil.h"
#include "host/adapter/BrisalMath.h"
#include "platform/GraphicsRunState.h"
#include "publisher/RunState.h"

namespace Morva::Host {

void resetRunState() {
    // The game main object and its scenes go first: they hold images, sounds and records of the
    // layers below.
    Engine::HostEntry::resetStatics();
    Engine::GameMain::setElapsedTime(Engine::GameMain::INITIAL_ELAPSED);
    Engine::GameMain::setProcessArguments({});
    Brisal::Entry::setFrameTime(0);
    Engine::HostResolution::reset();
    BrisalMath::Matrix4::resetSingularWarning();
    Common::HostUtil::reset();
    // The publisher's objects go before the host engine's scenes and store they stand on.
    com::varnok::playforge::resetRunState();
    Common::resetRunState();
    Platform::resetGraphicsRunState();
}

} // namespace Morva::Host
