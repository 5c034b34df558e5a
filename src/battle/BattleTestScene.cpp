#include "battle/BattleTestScene.h"

#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "platform/Log.h"

#include <string>

namespace Morva::Engine {

BattleTestScene::BattleTestScene(GameMain* owner) : owner(owner) {
    mapScene = owner->mapScene.get();
    battleSequenceManager = mapScene ? mapScene->battleSequenceManager.get() : nullptr;
}

void BattleTestScene::Update() {
    if (mapScene) mapScene->isBattle = false;
    if (IsBattleScene()) return;

    if (owner->data && owner->data->party) {
        for (auto& member : owner->data->party->members) {
            member->hitpoint = member->maxHitpoint;
            member->magicpoint = member->maxMagicpoint;
            member->statusAilments = Common::GameData::Hero::StatusAilments::NONE;
        }
    }

    // The battle itself is not part of the game yet: say once what it would be.
    if (announced) return;
    announced = true;
    std::string text = "BattleTestScene: a battle would start with ";
    if (!BattleMonsters.empty()) {
        text += "the monsters";
        for (const Common::Guid& m : BattleMonsters)
            text += " " + m.ToString();
    } else {
        text += "an encounter of the battle setting";
        if (BattleSetting && owner->catalog) {
            for (const auto& e : BattleSetting->getAvailableEncounts(*owner->catalog))
                text += " " + e.enemy.ToString();
        }
    }
    const Common::Guid background = battleBg && battleBg->bgRom
                                        ? battleBg->bgRom->guId
                                        : (BattleSetting ? BattleSetting->battleBg : Common::Guid{});
    text += ", background " + background.ToString();
    if (layout) text += ", " + std::to_string(layout->size()) + " placed monster(s)";
    Platform::Log::info(text);
}

void BattleTestScene::Draw() {
    if (owner->IsBattle2D())
        Graphics::DrawFillRect(0, 0, Graphics::ViewportWidth(), Graphics::ViewportHeight(), 0, 0, 0, 255, 1);
}

} // namespace Morva::Engine
