#include "battle/BattleTestScene.h"

#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/rom/Monster.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/Graphics.h"
#include "platform/Log.h"
#include "ui/ItemTrashController.h"

#include <algorithm>

namespace Morva::Engine {

namespace {

using Result = BattleSequenceManager::BattleResultState;

// The field's game-over picture, as the field's own game over loads it.
constexpr const char* GAMEOVER_IMAGE = "./res/system/gameover.png";

bool isLoss(Result r) {
    return r == Result::Lose_GameOver || r == Result::Lose_Continue || r == Result::Lose_Advanced_GameOver;
}

} // namespace

BattleTestScene::BattleTestScene(GameMain* owner) : owner(owner), followed(owner->mapScene) {
    mapScene = owner->mapScene.get();
    battleSequenceManager = mapScene ? mapScene->battleSequenceManager.get() : nullptr;
}

bool BattleTestScene::IsBattleScene() const {
    return battleSequenceManager &&
           (battleSequenceManager->IsDrawingBattleScene || battleSequenceManager->IsPlayingBattleEffect);
}

void BattleTestScene::followField() {
    // Compared by ownership, not by address: a new field scene may stand where the old one was.
    const std::shared_ptr<MapScene>& current = owner->mapScene;
    if (!followed.owner_before(current) && !current.owner_before(followed) && !followed.expired()) return;
    // A reset (a later test-play argument, a load) replaced the field scene and its battle
    // manager: the battle run goes on with the new ones.
    followed = current;
    mapScene = current.get();
    battleSequenceManager = current ? current->battleSequenceManager.get() : nullptr;
    battleStarted = false;
    isGameover = false;
}

void BattleTestScene::Update() {
    followField();
    if (!mapScene || !battleSequenceManager) return;
    // The field scene is not the running scene.
    mapScene->isBattle = false;
    BattleSequenceManager& battle = *battleSequenceManager;

    // The result screen waits while an item that did not fit is being discarded.
    if (mapScene->trashWindow && mapScene->trashWindow->isVisible()) mapScene->trashWindow->update();

    if (IsBattleScene()) {
        battle.Update();
        if (isLoss(battle.BattleResult) && !isGameover) {
            isGameover = true;
            showGameOver();
        }
    }

    if (battle.BattleResult == Result::NonFinish || battle.IsDrawingBattleScene) return;
    if (isGameover && !(battle.host && battle.host->isDecideTriggered())) return;
    // The map change's stage preparation resets the 3D actors: a battle waits for its end.
    if (mapScene->isLoading || mapScene->isBattleLoading) return;
    finishBattle();
    if (startBattle()) isGameover = false;
}

void BattleTestScene::finishBattle() {
    if (!battleStarted) return;
    battleStarted = false;
    if (battleSequenceManager->BattleResult == Result::Win) mapScene->BattleWin();
    battleSequenceManager->ReleaseImageData();
}

BattleTestScene::BattlePlan BattleTestScene::planBattle() {
    BattlePlan plan;
    if (BattleMonsters.empty()) {
        if (BattleSetting && mapScene && mapScene->mapEngine)
            plan.monsters = mapScene->mapEngine->GetEncountMonsters(*BattleSetting);
        plan.setting = BattleSetting;
        return plan;
    }
    plan.monsters = BattleMonsters;
    if (battleBg && battleBg->bgRom) {
        backgroundSetting = Common::Rom::Map::BattleSetting{};
        backgroundSetting.battleBg = battleBg->bgRom->guId;
        backgroundSetting.battleBgCenterX = battleBg->centerX;
        backgroundSetting.battleBgCenterY = battleBg->centerY;
        plan.setting = &backgroundSetting;
    } else {
        // No background, or one that names no record: the setting's own.
        plan.setting = mapScene ? mapScene->battleSetting : nullptr;
    }
    if (layout) {
        plan.places.emplace();
        for (const LayoutPoint& p : *layout)
            plan.places->push_back({p.x, p.y});
    }
    return plan;
}

bool BattleTestScene::startBattle() {
    Common::Catalog* catalog = owner->catalog;
    Common::GameData::Party* party = owner->data ? owner->data->party.get() : nullptr;
    MapEngine* engine = mapScene->mapEngine.get();
    if (!catalog || !party || !engine) return false;

    const BattlePlan plan = planBattle();
    // A battle without a single monster would be won at once, frame after frame.
    const bool anyMonster = std::any_of(plan.monsters.begin(), plan.monsters.end(), [&](const Common::Guid& g) {
        return catalog->getItemFromGuid<Common::Rom::Monster>(g) != nullptr;
    });
    if (!anyMonster) {
        if (!noMonsterLogged)
            Platform::Log::warning(
                "BattleTestScene: no monster to fight (none of the named monsters is in the game and the "
                "battle setting has no encounter); no battle starts");
        noMonsterLogged = true;
        return false;
    }

    for (auto& member : party->members) {
        if (!member) continue;
        member->hitpoint = member->maxHitpoint;
        member->magicpoint = member->maxMagicpoint;
        member->statusAilments = Common::GameData::Hero::StatusAilments::NONE;
    }
    if (!battleBGM) battleBGM = mapScene->getMapBattleBgm();
    if (!battleBGS) battleBGS = mapScene->getMapBattleBgs();
    engine->RegisterBattleEvents();
    engine->PlayBattleBGM(*battleBGM, *battleBGS);

    battleSequenceManager->BattleStart(party, plan.monsters, plan.setting, true, true,
                                       plan.places ? &*plan.places : nullptr);
    battleStarted = true;
    return true;
}

void BattleTestScene::showGameOver() {
    if (mapScene->gameOverImgId < 0) mapScene->gameOverImgId = Graphics::LoadImage(GAMEOVER_IMAGE, 0, 0);
    // Whole at once: the battle's last frame stays under it.
    mapScene->gameoverColor = FieldSeam::Color{255, 255, 255, 255};
}

void BattleTestScene::Draw() {
    followField();
    if (owner->IsBattle2D())
        Graphics::DrawFillRect(0, 0, Graphics::ViewportWidth(), Graphics::ViewportHeight(), 0, 0, 0, 255, 1);
    if (battleSequenceManager && (IsBattleScene() || isGameover)) {
        battleSequenceManager->Draw();
        if (isGameover && mapScene) mapScene->DrawGameOver();
    }
    if (mapScene && mapScene->trashWindow && mapScene->trashWindow->isVisible()) mapScene->trashWindow->draw();
}

} // namespace Morva::Engine
