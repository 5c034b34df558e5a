#include "platform/RunState.h"

#include "platform/AppLifecycle.h"
#include "platform/AssetStore.h"
#include "platform/GameTime.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"

namespace Morva::Platform {

void resetRunState() {
    // Routines may belong to scene objects: they go first.
    Scheduler::resetMain();
    SceneManager::resetMain();
    AppLifecycle::reset();
    Random::resetDefaultSeed();
    GameTime::setTimeScale(1.0f);
    AssetStore::unmount();
    Log::setEnabled(true);
    Log::setSink({});
}

} // namespace Morva::Platform
