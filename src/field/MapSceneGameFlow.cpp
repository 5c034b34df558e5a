// The field's answers to the game-flow commands: script battles and boss battles handed to the
// battle manager, the battle music, the scene halves, and the pause menu's save screen.
#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/resource/Bgm.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/HostUtil.h"
#include "ui/MenuController.h"

#include <memory>

namespace Morva::Engine {

using Result = BattleSequenceManager::BattleResultState;

// ---- Battles ----

void MapScene::RegisterBattleEvents() {
    mapEngine->RegisterBattleEvents();
}

// Falls back to the map's battle music when the guid finds none in the catalog. The background
// sound comes from the map in either case.
void MapScene::PlayBattleBGM(const Common::Guid& bgm) {
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    Common::Resource::Bgm* music = catalog ? catalog->getItemFromGuid<Common::Resource::Bgm>(bgm) : nullptr;
    mapEngine->PlayBattleBGM(music ? music : getMapBattleBgm(), getMapBattleBgs());
}

void MapScene::ResumeMapBGM() {
    mapEngine->ResumeMapBGM();
}

// Hands a script's battle to the battle manager, with the script's own setting or else the field's
// current battleSetting. Without a manager nothing starts, and battleResult then reports Standby.
void MapScene::startBattle(const std::vector<Common::Guid>& monsters,
                           const Common::Rom::Map::BattleSetting* setting, bool escapeAvailable,
                           bool gameoverOnLose, const std::vector<BattlePlace>* places) {
    if (!battleSequenceManager) return;
    // The setting is copied into a member so that the pointer passed on stays valid after the
    // caller's object is gone. The next script battle with a setting replaces the copy.
    if (setting) scriptBattleSetting = std::make_unique<Common::Rom::Map::BattleSetting>(*setting);
    const Common::Rom::Map::BattleSetting* used = setting ? scriptBattleSetting.get() : battleSetting;
    std::vector<BattleEnemyData::Point> layout;
    if (places)
        for (const BattlePlace& p : *places)
            layout.push_back({p.x, p.y});
    Common::GameData::Party* party = owner && owner->data ? owner->data->party.get() : nullptr;
    // A null layout means that no places were given, while an empty list is passed as an empty
    // layout. The layout is local and ends with this call, so its pointer must not be kept.
    battleSequenceManager->BattleStart(party, monsters, used, escapeAvailable, gameoverOnLose,
                                       places ? &layout : nullptr);
}

void MapScene::enterBattleMode(ScriptRunner* sender) {
    StartBattleMode(sender);
}

void MapScene::leaveBattleMode() {
    // Outside a battle the call does nothing, so it may be repeated.
    if (isBattle) EndBattleMode(-1);
}

int MapScene::battleResult() {
    return static_cast<int>(battleSequenceManager ? battleSequenceManager->BattleResult : Result::Standby);
}

bool MapScene::isPlayingBattleEffect() {
    return battleSequenceManager && battleSequenceManager->IsPlayingBattleEffect;
}

bool MapScene::isBattleContinuable() {
    return battleSequenceManager && battleSequenceManager->isContinuable();
}

void MapScene::selectBattleScene() {
    Common::HostUtil::changeScene(Common::HostUtil::SceneType::BATTLE, false);
}

void MapScene::selectMapScene() {
    Common::HostUtil::changeScene(Common::HostUtil::SceneType::MAP, false);
}

// Reports a difference only when map scenes are divided and a battle manager exists; in other
// cases the caller is told that the stage fits.
bool MapScene::battleStageDiffers(const Common::Guid& battleBg) {
    return Common::HostUtil::IsDivideMapScene() && battleSequenceManager &&
           battleSequenceManager->isWrongFromCurrentBg(battleBg);
}

// Starts preparing the stage for the given background and returns a test that stays true while the
// work runs. Unlike prepareBattleStage it neither stops an earlier preparation nor records this
// one in battleStageRoutine. Without a manager the returned function is empty, and calling it
// would throw, so callers must check it first.
std::function<bool()> MapScene::prepareBattleStageFor(const Common::Guid& battleBg) {
    if (!battleSequenceManager) return {};
    // The preparation runs on the frame's scheduler; each step only asks whether it still runs.
    const Platform::RoutineHandle running =
        HostEntry::startCoroutine(battleSequenceManager->prepare(battleBg));
    // The handle is captured by value, so the test does not depend on this scene staying alive.
    return [running] { return running.isRunning(); };
}

// ---- The save screen ----

void MapScene::ShowSaveScreen() {
    menuWindow->ShowSaveScreen();
}

bool MapScene::isSaveScreenUp() {
    // A menu that is still closing counts as up, so a script waiting on this goes on after the
    // closing has ended.
    return menuWindow->isVisible() || menuWindow->IsClosing();
}

} // namespace Morva::Engine
