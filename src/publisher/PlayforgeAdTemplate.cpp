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
    if (!waiting_) return false;
    AdAction run = std::move(success_);
    success_ = nullptr;
    failure_ = nullptr;
    waiting_ = false;
    // Cleared before it runs: the action may show the next ad of this kind.
    if (run) run();
    return true;
}

bool PendingAdOutcome::fail() {
    if (!waiting_) return false;
    AdAction run = std::move(failure_);
    success_ = nullptr;
    failure_ = nullptr;
    waiting_ = false;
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
