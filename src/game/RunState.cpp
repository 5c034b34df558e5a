#include "game/RunState.h"

#include "battle/BattleActor.h"
#include "field/RunState.h"
#include "game/GameMain.h"
#include "game/HostEntry.h"
#include "host/RunState.h"
#include "script/RunState.h"
#include "ui/RunState.h"

namespace Morva::Game {

// The statics of the game's top by the names the symbol tables give them: each "static" is
// returned by this reset to how a run starts, each "constant" is built once and never changed.
// The statics test (scripts/check_statics.py) fails on a mutable static that no reset lists.
// clang-format off
// static: Morva::Engine::HostEntry::sGame
// static: Morva::Engine::HostEntry::sCatalog
// static: Morva::Engine::HostEntry::sSelf
// static: Morva::Engine::HostEntry::sFrameBuffer
// static: Morva::Engine::HostEntry::sCameraCapture
// static: Morva::Engine::GameMain::sProcessArguments
// The battle layer has no reset of its own; its one static is a constant:
// constant: Morva::Engine::BattleSequenceManager::selectEnemyCommand()::noPatterns
// clang-format on
void resetRunState() {
    // The game main object and its scenes go first: they hold images, sounds and records of the
    // layers below.
    Engine::HostEntry::resetStatics();
    Engine::GameMain::setProcessArguments({});
    Engine::resetWindowsRunState();
    Engine::resetFieldRunState();
    Engine::resetScriptRunState();
    // The battle actors' stage map, party and field centre.
    Engine::BattleActor::resetStatics();
    Host::resetRunState();
}

} // namespace Morva::Game
