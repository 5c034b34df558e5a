// The field scene's drawing: the 3D map with its characters through the camera's matrices
// (MapSceneCamera.cpp), the poison effect over the hero, the pictures, the scripts' effects, the
// screen colour, the battle, the game-over picture and the windows.
#include "data/Catalog.h"
#include "data/rom/Event.h"
#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/Graphics.h"
#include "host/adapter/Render.h"
#include "ui/ChoicesWindow.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"
#include "ui/ItemTrashController.h"
#include "ui/MoneyWindow.h"
#include "ui/ShopWindow.h"
#include "ui/ToastWindow.h"

#include <algorithm>

namespace Morva::Engine {

using BrisalMath::Vector3;

void MapScene::Draw() {
    const int vw = Graphics::ViewportWidth();
    const int vh = Graphics::ViewportHeight();
    if (isLoading || isBattleLoading) {
        Graphics::DrawFillRect(0, 0, vw, vh, screenColor.r, screenColor.g, screenColor.b, screenColor.a,
                               ZORDER);
        owner->DrawLoadingText();
        return;
    }
    if (mapDrawer && map && !IsDrawingBattleScene()) {
        createCameraMatrix(pp, vv);
        if (BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender()) {
            render->setViewMatrix(pp, vv);
            mapDrawer->afterViewPositionFixProc(*render);
            render->addDrawable(*mapDrawer);
        }
        mapEngine->draw();
        spManager->Draw(0, SpriteManager::SYSTEM_SPRITE_INDEX);
        drawEffectEntries();
        Graphics::DrawFillRect(0, 0, vw, vh, screenColor.r, screenColor.g, screenColor.b, screenColor.a,
                               ZORDER);
    }
    // An effect queued in a frame that does not show the map is not drawn later.
    effectDrawEntries.clear();
    drawBattle();
    // Captions, dialogue speakers and the windows stay clear of the screen colour.
    spManager->Draw(SpriteManager::SYSTEM_SPRITE_INDEX, SpriteManager::MAX_SPRITE);
    if (isGameOver) DrawGameOver();
    messageWindow->Draw();
    choicesWindow->Draw();
    moneyWindow->Draw();
    shopWindow->Draw();
    menuWindow->Draw();
    toastWindow->Draw();
    inputStringWindow->Draw();
    trashWindow->draw();
    if (!reservedMap.isEmpty()) HostEntry::capture();
}

void MapScene::drawCharacters(BrisalGfx::Render& scn, bool /*isShadowScene*/) {
    for (auto& chr : mapCharList)
        chr->draw(scn);
}

Vector3 MapScene::GetHeroPos() const {
    if (!hero) return {};
    const Vector3 p = hero->getPosition();
    return {p.x, p.y + 1, p.z};
}

} // namespace Morva::Engine
