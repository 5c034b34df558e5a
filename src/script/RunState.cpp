#include "script/RunState.h"

#include "script/CommandTable.h"
#include "script/ScriptHooks.h"
#include "script/ScriptRunner.h"

namespace Morva::Engine {

// The statics of this layer by the names the symbol tables give them: each "static" is returned
// by this reset to how a run starts, each "constant" is built once and never changed. The
// statics test (scripts/check_statics.py) fails on a mutable static of our libraries that no
// reset lists.
// clang-format off
// static: Morva::Engine::ScriptRunner::sTimeoutTick
// static: Morva::Engine::ScriptRunner::dialoguePushedRunner
// static: Morva::Engine::ScriptRunner::excludedScript
// static: Morva::Engine::ScriptRunner::cameraControlledScript
// static: Morva::Engine::ScriptRunner::sClock
// static: Morva::Engine::ScriptRunner::sTrace
// static: Morva::Engine::(anonymous namespace)::sNotYetLogged
// constant: Morva::Engine::commandTable()::table
// static: Morva::Engine::(anonymous namespace)::sHooks
// clang-format on
void resetScriptRunState() {
    ScriptRunner::resetStatics();
    resetNotYetLogged();
    ScriptHooks::clear();
}

} // namespace Morva::Engine
