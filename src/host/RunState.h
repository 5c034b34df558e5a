#pragma once
// The one reset of the whole process's run state, for every binary that links the game: the
// host layer's own state first (the entry object with the game main object and its scenes, the
// freeze frame, the window and field layers' statics (ui/RunState.h, field/RunState.h), the
// services' statics, the resolution keeper, the scene bridge, the adapter's singular-matrix
// warning), then the publisher layer's (publisher/RunState.h), the database's (data/RunState.h)
// and the host engine's core and graphics caches (platform/RunState.h,
// platform/GraphicsRunState.h).
namespace Morva::Host {

// Main thread only, between runs: nothing of the old run may be in use.
void resetRunState();

} // namespace Morva::Host
