#pragma once
// The field layer's process-wide state: the current map drawing.
namespace Morva::Engine {

// Main thread only, between runs: no field scene of the old run may be in use.
void resetFieldRunState();

} // namespace Morva::Engine
