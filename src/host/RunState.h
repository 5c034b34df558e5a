#pragma once
// The reset of everything below the game: the host layer's own state (the frame step and frame
// time, the resolution keeper, the scene bridge, the adapter's singular-matrix warning, the
// services' statics), then the publisher layer's (publisher/RunState.h), the database's
// (data/RunState.h) and the host engine's core and graphics caches, each once
// (platform/GraphicsRunState.h). The game's whole-process reset (game/RunState.h) ends with it.
namespace Morva::Host {

// Main thread only, between runs: nothing of the old run may be in use.
void resetRunState();

} // namespace Morva::Host
