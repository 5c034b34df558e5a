#include "publisher/GameAdManager.h"

#include "platform/Log.h"

#include <exception>
#include <string>

namespace com::varnok::playforge {

void GameAdManager::ShowInterstitial() noexcept {
    ++interstitialCount_;
    // A failing log must not reach the menu that asked for the advertisement.
    try {
        Morva::Platform::Log::info("advertisement: interstitial requested (" +
                                   std::to_string(interstitialCount_) + "), none shown on this platform");
    } catch (const std::exception&) {
    }
}

} // namespace com::varnok::playforge
