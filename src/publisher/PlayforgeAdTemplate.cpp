#include "publisher/PlayforgeAdTemplate.h"

#include "platform/Log.h"

#include <utility>

namespace com::varnok::playforge {

using Morva::Platform::Log;

// ---- The pending outcome of a shown ad ----

void PendingAdOutcome::set(AdAction success, AdAction failure) {
    if (waiting_) {
        Log::warning("advertisement: a new ad replaced one that had not ended; the old one failed");
        fail();
    }
    success_ = std::move(success);
    failure_ = std::move(failure);
    waiting_ = true;
}

bool PendingAdOutcome::succeed() {
    return end(success_);
}

bool PendingAdOutcome::fail() {
    return end(failure_);
}

bool PendingAdOutcome::end(AdAction& which) {
    if (!waiting_) return false;
    AdAction run = std::move(which);
    success_ = nullptr;
    failure_ = nullptr;
    waiting_ = false;
    // Cleared before it runs: the action may show the next ad of this kind.
    if (run) run();
    return true;
}

// ---- The provider that shows nothing ----

void PlayforgeAdPCStub::Init() {
    Log::warning("[PlayforgeAdPCStub::Init] Init PlayforgeAdPCStub");
}

void PlayforgeAdPCStub::ShowRewardAd(AdAction success, AdAction) {
    if (success) success();
}

void PlayforgeAdPCStub::ShowInterstitial(AdAction success, AdAction) {
    if (success) success();
}

} // namespace com::varnok::playforge
