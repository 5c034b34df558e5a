#pragma once
// The condition of the IF command: a switch, a variable, the money, an item count, party
// membership or a hero's status, compared with a constant or a variable.
#include "data/rom/Script.h"

namespace Morva::Engine {

class ScriptRunner;

// Whether the IF command's condition holds; switches and variables are read under the
// runner's event. A hero who is not a party member makes a status condition false.
bool FuncIf(ScriptRunner& runner, Common::Rom::Script::ConstCommand command);

} // namespace Morva::Engine
