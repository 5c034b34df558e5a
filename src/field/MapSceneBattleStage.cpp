// The field's side of the 3D battle stage: the map change prepares the stage of the map entered
// (its battle background's map and the party's actors) over as many frames as the load takes.
#include "battle/BattleSequenceManager.h"
#include "field/MapScene.h"

namespace Morva::Engine {

std::function<bool()> MapScene::prepareBattleStage() {
    if (!battleSequenceManager || !battleSequenceManager->battleViewer3D) return {};
    Platform::Scheduler& scheduler = Platform::Scheduler::main();
    scheduler.stop(battleStageRoutine);
    battleStageRoutine = scheduler.start(battleSequenceManager->prepare());
    return [this] { return battleStageRoutine.isRunning(); };
}

} // namespace Morva::Engine
