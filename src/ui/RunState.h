#pragma once
// The window layer's process-wide state: the pause menu's shared state.
namespace Morva::Engine {

// Main thread only, between runs.
void resetWindowsRunState();

} // namespace Morva::Engine
