#pragma once
// The demo booted with "/SkipTitle" on a headless device and stepped until its start map has
// loaded, for the tests that look at whole field frames.
#include "host/GameHarness.h"

#include "field/MapScene.h"
#include "game/GameMain.h"

namespace Morva::Host::Testing {

// The field once its map stands; null when the game did not get there.
inline Engine::MapScene* enterStartMap(GameHarness& game) {
    if (!game.runUntil(Engine::GameMain::Scenes::MAP)) return nullptr;
    Engine::MapScene* field = game.game()->mapScene.get();
    for (int i = 0; field && i < 120 && field->isLoading; ++i)
        game.frame();
    return field && !field->isLoading ? field : nullptr;
}

} // namespace Morva::Host::Testing
