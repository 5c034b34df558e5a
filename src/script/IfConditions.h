#pragma once
// The condition of the IF command: a switch, a variable, the money, an item count, party
// membership or a hero's status, compared with a constant or a variable; and the conditions of
// the short conditional commands.
#include "data/rom/Script.h"

namespace Morva::Engine {

class ScriptRunner;

// Whether the IF command's condition holds; switches and variables are read under the
// runner's event. A hero who is not a party member makes a status condition false.
bool FuncIf(ScriptRunner& runner, Common::Rom::Script::ConstCommand command);

// Whether the condition of one of the short conditional commands holds (IFSWITCH, IFVARIABLE,
// IFITEM, IFMONEY, IFPARTY, IF_STRING_VARIABLE, IF_INVENTORY_EMPTY), each with its own attributes
// and comparison codes; a mode or comparison outside its list holds, as does any other kind.
bool conditionHolds(ScriptRunner& runner, Common::Rom::Script::ConstCommand command);

} // namespace Morva::Engine
