// The field scene's drawing: the 3D map with its characters through the camera's matrices
// (MapSceneCamera.cpp), the poison effect over the hero, the pictures and the screen colour; and
// the characters of the map's placed events.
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
    if (mapDrawer && map) {
        createCameraMatrix(pp, vv);
        if (BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender()) {
            render->setViewMatrix(pp, vv);
            mapDrawer->afterViewPositionFixProc(*render);
            render->addDrawable(*mapDrawer);
        }
        mapEngine->draw();
        spManager->Draw(0, SpriteManager::SYSTEM_SPRITE_INDEX);
        Graphics::DrawFillRect(0, 0, vw, vh, screenColor.r, screenColor.g, screenColor.b, screenColor.a,
                               ZORDER);
    }
    // Captions and dialogue speakers stay clear of the screen colour.
    spManager->Draw(SpriteManager::SYSTEM_SPRITE_INDEX, SpriteManager::MAX_SPRITE);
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

void MapScene::createEventCharacters() {
    Common::Catalog* catalog = owner ? owner->catalog : nullptr;
    if (!map || !catalog) return;
    for (const Common::Rom::Map::EventRef& ref : map->getEvents()) {
        auto* ev = catalog->getItemFromGuid<Common::Rom::Event>(ref.guId);
        if (!ev) continue;
        auto chr = std::make_unique<MapCharacter>(ev);
        chr->setPosition(static_cast<float>(ref.x), static_cast<float>(ref.y));
        chr->setDirection(std::clamp(ev->Direction(), 0, 3), true, true);
        chr->ChangeGraphic(catalog->getItemFromGuid<Common::Resource::ResourceItem>(ev->Graphic()),
                           mapDrawer.get());
        if (!ev->Motion().empty()) chr->playMotion(ev->Motion(), 0);
        mapCharList.push_back(std::move(chr));
    }
}

} // namespace Morva::Engine
