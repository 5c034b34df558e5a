#pragma once
// The one reset of the whole process's run state, for every binary that links the game: the
// window and field layers' state (ui/RunState.h, field/RunState.h), the host layer's own state (the adapter's
// singular-matrix warning, given once per run), the publisher layer's (publisher/RunState.h), then the
// database's (data/RunState.h) and the host engine's core and graphics caches (platform/RunState.h,
// platform/GraphicsRunState.h). Later host state (the entry object, the freeze frame, the resolution keeper)
// joins it here.
namespace Morva::Host {

// Main thread only, between runs: nothing of the old run may be in use.
void resetRunState();

} // namespace Morva::Host
