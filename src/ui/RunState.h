#pragma once
// The window layer's process-wide state: the pause menu's shared state and the choices window's
// next placement.
namespace Morva::Engine {

// Main thread only, between runs.
void resetWindowsRunState();

} // namespace Morva::Engine
