#pragma once
// The publisher layer's process-wide state, and its reset to how a run starts:
//   - the pause flag and the time scale kept for the resume                 PlayforgeSystem
//   - the event bus (a fresh one is made on next use)                        GameEventMgr
//   - the preference store's model, loaded flag and last written CRC         XSaveVault
//   - the key-value store and data folder handed in by the app               PlayforgeHost
//   - the analytics SDK (back to the journal of the app's data folder)       AnalyticsSdk
//   - the native library (a fresh stand-in) and the packaged-text reader     PFCoreUtils
//   - the portal settings, the panel's font and link opener, the bundle id,
//     the boot object and its launch count, the rate hook's flags             PortalSettings ...
//   - the interstitial counter, the portal's ad query, the ad configuration  GameAdManager, PlayforgeAdMgr
//   - the ad SDKs (fresh stand-ins)                                         PFADSDK, AdNetworkSdk
// The scene singletons (PFAppState, the tracker, the share sheet, the preference store's app
// listener, the ad policy and its manager) live on host scene objects and go with the host engine's own reset.
namespace com::varnok::playforge {

// Main thread only, between runs: nothing of the old run may be in use.
void resetRunState();

} // namespace com::varnok::playforge
