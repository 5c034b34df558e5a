#include "platform/RunState.h"

#include "platform/AppLifecycle.h"
#include "platform/AssetStore.h"
#include "platform/GameTime.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "platform/SceneManager.h"
#include "platform/StopSignal.h"
#include "platform/WallClock.h"

namespace Morva::Platform {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: Morva::Platform::(anonymous namespace)::archiveBound()::bound
// static: Morva::Platform::(anonymous namespace)::currentSink()::sink
// static: Morva::Platform::(anonymous namespace)::defaults()::d
// static: Morva::Platform::(anonymous namespace)::enabledFlag()::enabled
// static: Morva::Platform::(anonymous namespace)::mainManager()::instance
// static: Morva::Platform::(anonymous namespace)::mainScheduler()::instance
// static: Morva::Platform::(anonymous namespace)::maxBytesSetting()::bytes
// static: Morva::Platform::(anonymous namespace)::mounted()::path
// static: Morva::Platform::(anonymous namespace)::mountedFolder()::folder
// static: Morva::Platform::(anonymous namespace)::stopAsked
// static: Morva::Platform::(anonymous namespace)::scaleValue()::scale
// static: Morva::Platform::(anonymous namespace)::state()::s
// static: Morva::Platform::Random::shared()::instance
// static: Morva::Platform::(anonymous namespace)::fixedNow()::at
// kept: Morva::Platform::(anonymous namespace)::logMutex()::m -- the log's lock
// kept: Morva::Platform::(anonymous namespace)::currentRepeatLimit()::limit -- the innermost live repeat-limit scope of the thread; null outside one
// kept: Morva::Platform::(anonymous namespace)::gSlots -- the live file maps, which records view until they are freed
// kept: Morva::Platform::(anonymous namespace)::gCopied -- a count of maps copied in place, read as a difference
// kept: Morva::Platform::(anonymous namespace)::leaseSignal()::signal -- the signal the lease handler was installed for, once a process
// clang-format on
void resetRunState() {
    // Routines may belong to scene objects: they go first.
    Scheduler::resetMain();
    SceneManager::resetMain();
    AppLifecycle::reset();
    Random::resetDefaultSeed();
    GameTime::setTimeScale(1.0f);
    AssetStore::unmount();
    AssetStore::setMaxFileBytes(0);
    Log::setEnabled(true);
    Log::setSink({});
    StopSignal::clear();
    WallClock::setFixedNow(std::nullopt);
}

} // namespace Morva::Platform
