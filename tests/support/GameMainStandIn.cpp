// The members of the game main object that the scene tests reach, for as long as the game main
// object's own source does not define them (tests/CMakeLists.txt adds this file only then). A
// scene change only sets the scene (and readies the title); the reset follows the game's order:
// fresh data, then a fresh field scene entering the start map, then the title and battle test
// scenes once.
#include "battle/BattleTestScene.h"
#include "data/Catalog.h"
#include "data/DebugSettings.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "host/GameMain.h"
#include "ui/LogoScene.h"
#include "ui/MenuController.h"
#include "ui/TitleScene.h"

#include <algorithm>

namespace BrisalIO {
class Controller {};
} // namespace BrisalIO

namespace Morva::Engine {

GameMain::GameMain() = default;
GameMain::~GameMain() = default;
void GameMain::initialize() {}
void GameMain::update(float) {}
void GameMain::finalize() {}

void GameMain::ChangeScene(Scenes scene) {
    if (scene == Scenes::TITLE && titleScene) titleScene->initialize();
    nowScene = scene;
}

void GameMain::DoReset(bool dataReset, bool loadMap) {
    if (dataReset && catalog) {
        if (!data) data = std::make_unique<Common::GameData::GameDataManager>();
        data->inititalize(*catalog);
    }
    if (!data || !data->start) {
        nowScene = Scenes::NONE;
        return;
    }
    if (mapScene) {
        mapScene->Reset();
        mapScene->mapDrawer->Destroy();
    }
    mapScene = std::make_shared<MapScene>(this);
    if (loadMap) {
        MapScene::ChangeMapParams p = MapScene::ChangeMapParams::defaultParams;
        p.guid = data->start->map;
        p.x = data->start->x;
        p.y = data->start->y;
        mapScene->ChangeMap(p);
    }
    if (!titleScene) titleScene = std::make_shared<TitleScene>(this, catalog);
    if (!battleTestScene) battleTestScene = std::make_shared<BattleTestScene>(this);
}

void GameMain::DrawLoadingText() {
    ++cnt;
}

CommonWindow::ParamSet* GameMain::getMenuParamSet() {
    return mapScene ? &mapScene->menuWindow->res : nullptr;
}

bool GameMain::IsBattle2D() const {
    Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    return gs && gs->battleType == Common::Rom::GameSettings::BattleType::CLASSIC;
}

void GameMain::clearTask(const std::string& nickname) {
    std::erase_if(taskList, [&](const QueuedTask& t) { return t.nickname == nickname; });
}

} // namespace Morva::Engine
