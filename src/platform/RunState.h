#pragma once
// The process-wide state of the host engine's core, and its reset to how a run starts:
//   - the main scene manager (loaded scenes, build list, notices)   SceneManager::main()
//   - the main routine scheduler (running routines)                 Scheduler::main()
//   - the app lifecycle's listeners and its paused/focused state    AppLifecycle
//   - the default seed of the random generators, and shared()       Random
//   - the game-time scale (1)                                       GameTime
//   - the wall clock (the real one, no fixed time)                  WallClock
//   - the mounted asset store (none), its per-file limit (the default) AssetStore
//   - the log's on switch (on) and sink (standard error)            Log
// Not reset: the live graphics device (its owner ends it) and PhysicsFS itself, which stays
// started once any store was mounted. The graphics library adds its own caches to this
// (platform/GraphicsRunState.h); the layers above reset theirs and call these.
namespace Morva::Platform {

// Main thread only, with no scene update or routine running. References to the old main scene
// manager or scheduler are left dangling.
void resetRunState();

} // namespace Morva::Platform
