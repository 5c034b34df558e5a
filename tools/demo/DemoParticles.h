#pragma once
// The demo's particle effects: the rain definition of the common resources and its sheet.
#include "demo/DemoPack.h"

namespace Morva::Demo {

// The common folder's rain effect, as the field's weather names it.
inline constexpr const char* RAIN_PARTICLE = "res/character/3d/particle/ef001_rain.ptcl";

// Writes the definition and its texture sheet into the common resources; false when a file
// cannot be written.
bool addParticles(DemoPack& pack);

} // namespace Morva::Demo
