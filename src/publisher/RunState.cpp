#include "publisher/RunState.h"

#include "publisher/AnalyticsSdk.h"
#include "publisher/GameAdManager.h"
#include "publisher/GameConsts.h"
#include "publisher/GameEventMgr.h"
#include "publisher/PFADSDK.h"
#include "publisher/PFCoreUtils.h"
#include "publisher/PlayforgeAdmobAd.h"
#include "publisher/PlayforgeAdMgr.h"
#include "publisher/PlayforgeHost.h"
#include "publisher/PlayforgeSystem.h"
#include "publisher/PortalSettings.h"
#include "publisher/RavioRec.h"
#include "publisher/SimpleWebview.h"
#include "publisher/XSaveVault.h"

namespace com::varnok::playforge {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed, each
// "kept" lives for the whole process on purpose. The statics test (scripts/check_statics.py)
// fails on a mutable static of our libraries that no reset lists.
// clang-format off
// static: com::varnok::playforge::(anonymous namespace)::folderOverride()::folder
// static: com::varnok::playforge::(anonymous namespace)::installed()::sdk
// static: com::varnok::playforge::(anonymous namespace)::installedStore()::store
// static: com::varnok::playforge::(anonymous namespace)::library()::lib
// static: com::varnok::playforge::(anonymous namespace)::reader()::r
// static: com::varnok::playforge::PlayforgeSystem::isGamePause
// static: com::varnok::playforge::PlayforgeSystem::timeScale
// static: com::varnok::playforge::SingletonScene<com::varnok::playforge::GameAdManager>::mInstance
// static: com::varnok::playforge::SingletonScene<com::varnok::playforge::PlayforgeAdMgr>::mInstance
// static: com::varnok::playforge::GameAdManager::mDefaultInstCounter
// static: com::varnok::playforge::(anonymous namespace)::adConfigSource()::source
// static: com::varnok::playforge::(anonymous namespace)::heldConfig()::config
// static: com::varnok::playforge::(anonymous namespace)::liveBridge()::instance
// static: com::varnok::playforge::(anonymous namespace)::installedBridge()::bridge
// static: com::varnok::playforge::(anonymous namespace)::installedNetwork()::sdk
// static: com::varnok::playforge::Singleton<com::varnok::playforge::GameEventMgr>::mInstance
// static: com::varnok::playforge::SingletonScene<com::varnok::playforge::PFAppState>::mInstance
// static: com::varnok::playforge::SingletonScene<com::varnok::playforge::PlayforgeTrackerMgr>::mInstance
// static: com::varnok::playforge::SingletonScene<com::varnok::playforge::XSaveVaultAppListener>::mInstance
// static: com::varnok::playforge::XSaveVault::isLoaded
// static: com::varnok::playforge::XSaveVault::model()::m
// constant: com::varnok::playforge::(anonymous namespace)::unicodeLocale()::loc
// constant: com::varnok::playforge::EqualityComparer<std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> > >::Default()::instance
// kept: com::varnok::playforge::PlayforgeHost::keyValueStore()::fallback -- the store opened on first use when none is installed; never destroyed, since components torn down at exit may still save into it
// kept: com::varnok::playforge::Singleton<com::varnok::playforge::GameEventMgr>::mLock -- the singleton's lock
// The portal, the panel and the boot object:
// static: com::varnok::playforge::(anonymous namespace)::settings()::s
// static: com::varnok::playforge::(anonymous namespace)::panelFont()::font
// static: com::varnok::playforge::(anonymous namespace)::linkOpener()::opener
// static: com::varnok::playforge::GameConsts::BUNDLE_ID
// static: com::varnok::playforge::RavioRec::app_start_times
// static: com::varnok::playforge::RavioRec::sInstance
// static: com::varnok::playforge::PlayforgeAppRate::isPCEditor
// static: com::varnok::playforge::PlayforgeAppRate::shownTimes
// constant: com::varnok::playforge::(anonymous namespace)::configure()::ready
// kept: com::varnok::playforge::(anonymous namespace)::pending()::count -- the requests in flight; each one's routine ends with the scheduler's reset and counts itself out
// kept: com::varnok::playforge::(anonymous namespace)::activePanel()::panel -- the open panel; it lives on a scene object and forgets itself when the scenes' reset destroys it
// clang-format on
void resetRunState() {
    XSaveVault::unload();
    GameEventMgr::Dispose();
    GameAdManager::mDefaultInstCounter = 5;
    GameAdManager::setAdConfigSource({}, {});
    PlayforgeAdMgr::forgetConfig();
    PFADSDK::setBridge(nullptr);
    AdNetworkSdk::install(nullptr);
    PlayforgeSystem::isGamePause = false;
    PlayforgeSystem::timeScale = 1;
    PlayforgeHost::setKeyValueStore(nullptr);
    PlayforgeHost::setDataFolder({});
    AnalyticsSdk::install(nullptr);
    PFCoreUtils::setUtilClass(nullptr);
    PFCoreUtils::setAssetTextReader(nullptr);
    PortalSettings::reset();
    SimpleWebview::setFont(nullptr);
    SimpleWebview::setLinkOpener(nullptr);
    GameConsts::BUNDLE_ID = GameConsts::DEFAULT_BUNDLE_ID;
    RavioRec::resetStatics();
    PlayforgeAppRate::isPCEditor = false;
    PlayforgeAppRate::shownTimes = 0;
}

} // namespace com::varnok::playforge
