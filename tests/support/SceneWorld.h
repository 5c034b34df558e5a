#pragma once
// A small game for the scene tests: game settings, maps added on demand, and a game main object
// (made by its constructor) that reads them, with a fresh game state.
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/rom/Map.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "script/ScriptRunner.h"

#include <memory>
#include <string>

namespace Morva::Test {

struct SceneWorld {
    Common::Catalog catalog;
    Common::Rom::GameSettings* settings = nullptr;
    Engine::GameMain game;

    SceneWorld() {
        auto gs = std::make_unique<Common::Rom::GameSettings>();
        settings = gs.get();
        catalog.addItem(std::move(gs), Common::Catalog::ALWAYS);
        game.catalog = &catalog;
        game.data = std::make_unique<Common::GameData::GameDataManager>();
        game.data->inititalize(catalog);
        // The map change's slices and the runners' budgets count reads of the clock, not time,
        // so a test's load ends in the same frame however loaded the machine is.
        Engine::MapScene::countWorkInsteadOfTime(1);
    }
    ~SceneWorld() {
        Engine::MapScene::sLoadClock = nullptr;
        Engine::ScriptRunner::sClock = nullptr;
    }
    SceneWorld(const SceneWorld&) = delete;
    SceneWorld& operator=(const SceneWorld&) = delete;

    // A w x d map whose cell (x, z) has height x + z.
    Common::Rom::Map* addMap(const std::string& name, int w = 4, int d = 3) {
        auto map = std::make_unique<Common::Rom::Map>();
        map->name = name;
        map->setSize(w, d);
        for (int z = 0; z < d; ++z)
            for (int x = 0; x < w; ++x)
                map->setTerrainHeight(x, z, x + z);
        Common::Rom::Map* raw = map.get();
        catalog.addItem(std::move(map), Common::Catalog::ALWAYS);
        return raw;
    }
};

} // namespace Morva::Test
