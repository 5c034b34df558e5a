#pragma once
// The script interpreter's process-wide state: the runners' time budget, clock and trace flag,
// the three script locks, and which unbuilt command kinds have been logged.
namespace Morva::Engine {

// Main thread only, between runs: no runner of the old run may be in use.
void resetScriptRunState();

} // namespace Morva::Engine
