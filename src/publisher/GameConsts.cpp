/*
 * Builds the store links from the current bundle id and store id on each call, so a later change
 * of either shows in the next link.
 */
#include "publisher/GameConsts.h"

#include "publisher/PortalSettings.h"

namespace com::varnok::playforge {

std::string GameConsts::GAME_INFO_URL(RuntimePlatform platform) {
    switch (platform) {
    case RuntimePlatform::Android:
        return "market://details?id=" + BUNDLE_ID;
    case RuntimePlatform::IPhonePlayer:
        return "itms-apps://itunes.apple.com/app/id" + PortalSettings::current().storeId;
    case RuntimePlatform::LinuxPlayer:
        // Leaves the switch for the home page below.
        break;
    }
    return PUBLISHER_HOME;
}

std::string GameConsts::GAME_REVIEW_URL(RuntimePlatform platform) {
    if (platform == RuntimePlatform::IPhonePlayer)
        return "itms-apps://itunes.apple.com/app/id" + PortalSettings::current().storeId +
               "?action=write-review";
    // Android gets its ordinary store page here, the desktop player the home page.
    return GAME_INFO_URL(platform);
}

} // namespace com::varnok::playforge
