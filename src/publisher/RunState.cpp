#include "publisher/RunState.h"

#include "publisher/AnalyticsSdk.h"
#include "publisher/GameEventMgr.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeHost.h"
#include "publisher/PlayforgeSystem.h"
#include "publisher/XSaveVault.h"

namespace com::varnok::playforge {

void resetRunState() {
    XSaveVault::unload();
    GameEventMgr::Dispose();
    PlayforgeSystem::isGamePause = false;
    PlayforgeSystem::timeScale = 1;
    PlayforgeHost::setKeyValueStore(nullptr);
    PlayforgeHost::setDataFolder({});
    AnalyticsSdk::install(nullptr);
    PFCoreUtils::setUtilClass(nullptr);
    PFCoreUtils::setAssetTextReader(nullptr);
}

} // namespace com::varnok::playforge
