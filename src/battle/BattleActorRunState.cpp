#include "battle/BattleActor.h"
#include "battle/BattleCharacterPosition.h"

namespace Morva::Engine {

// The statics of the battle actors and their formation by the names the symbol tables give them:
// each "static" is returned by this reset to how a run starts, each "constant" is built once and
// never changed. The statics test (scripts/check_statics.py) fails on a mutable static that no
// reset lists.
// clang-format off
// static: Morva::Engine::BattleActor::map
// static: Morva::Engine::BattleActor::party
// static: Morva::Engine::BattleCharacterPosition::fieldCenter
// constant: Morva::Engine::BattleActor::dummyColList()::none
// clang-format on
void BattleActor::resetStatics() {
    map = nullptr;
    party = nullptr;
    BattleCharacterPosition::reset();
}

} // namespace Morva::Engine
