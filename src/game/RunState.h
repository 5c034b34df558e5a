#pragma once
// The one reset of the whole process's run state, for every binary that links the game: the game
// top's own state first (the entry object with the game main object and its scenes, the freeze
// frame, the test-play arguments), then the window and field layers' statics (ui/RunState.h,
// field/RunState.h), then everything below the game (host/RunState.h: the host's services, the
// publisher layer, the database and the host engine).
namespace Morva::Game {

// Main thread only, between runs: nothing of the old run may be in use.
void resetRunState();

} // namespace Morva::Game
