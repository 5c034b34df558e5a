#pragma once
// The advertisement policy as the game's screens call it: one instance, made on first use, that
// shows an interstitial advertisement when the policy allows one.
//
// No advertisement network exists on this platform yet, so the policy is a stand-in: every call
// is counted and logged, and nothing is shown. The call never throws and never blocks, so a menu
// may make it in the middle of its frame. The real policy takes the stand-in's place behind
// ShowInterstitial without its callers changing.
#include "publisher/Singleton.h"

#include <cstdint>

namespace com::varnok::playforge {

class GameAdManager : public Singleton<GameAdManager> {
public:
    // Shows an interstitial advertisement when the policy is initialised; here it counts and
    // logs the request. Never throws.
    void ShowInterstitial() noexcept;

    // The requests made since the instance was created (the stand-in's record, for tests).
    std::int64_t interstitialCount() const { return interstitialCount_; }

private:
    friend class SingletonCreator;
    GameAdManager() = default;

    std::int64_t interstitialCount_ = 0;
};

} // namespace com::varnok::playforge
