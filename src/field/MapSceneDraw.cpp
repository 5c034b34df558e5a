// The field scene's drawing: the camera's matrices, the 3D map with its characters, the pictures,
// the screen colour and the windows.
#include "data/Catalog.h"
#include "data/rom/Event.h"
#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "field/SkyDrawer.h"
#include "game/HostEntry.h"
#include "host/Graphics.h"
#include "host/adapter/Render.h"
#include "ui/ChoicesWindow.h"
#include "ui/MessageWindow.h"
#include "ui/MoneyWindow.h"
#include "ui/ToastWindow.h"

#include <algorithm>

namespace Morva::Engine {

using BrisalMath::Matrix4;
using BrisalMath::Vector3;
using CameraControlMode = Common::Rom::Map::CameraControlMode;

namespace {

constexpr float DEG = 3.1415927f / 180;

} // namespace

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
        spManager->Draw(0, SpriteManager::SYSTEM_SPRITE_INDEX);
        Graphics::DrawFillRect(0, 0, vw, vh, screenColor.r, screenColor.g, screenColor.b, screenColor.a,
                               ZORDER);
    }
    // Captions, dialogue speakers and the windows stay clear of the screen colour.
    spManager->Draw(SpriteManager::SYSTEM_SPRITE_INDEX, SpriteManager::MAX_SPRITE);
    messageWindow->Draw();
    choicesWindow->Draw();
    moneyWindow->Draw();
    shopWindow->Draw();
    toastWindow->Draw();
    inputStringWindow->Draw();
    trashWindow->Draw();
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

void MapScene::createCameraMatrix(Matrix4& p, Matrix4& v) {
    const float aspect = owner ? owner->getScreenAspect() : 16.0f / 9.0f;
    const Vector3 up{0, 1, 0};
    Vector3 eye, look;
    float nearPlane = 1, farPlane = 100;
    if (cameraControlMode == CameraControlMode::VIEW) {
        const Vector3 h = hero ? hero->getPosition() : Vector3{};
        const Matrix4 m = Matrix4::translate(h.x, h.y + eyeHeight, h.z) * Matrix4::rotateY(yangle * DEG) *
                          Matrix4::rotateX(-xangle * DEG);
        const Vector3 at = m.translation();
        eye = {-at.x, at.y, at.z};
        look = eye + Vector3(-100 * std::sin(yangle * DEG), -xangle, -100 * std::cos(yangle * DEG));
        nearPlane = 0.1f;
        farPlane = 100;
        if (mapDrawer) mapDrawer->setShadowCenter({h.x, -h.y, h.z});
    } else {
        const Matrix4 r = Matrix4::rotateY(yangle * DEG) * Matrix4::rotateX(xangle * DEG);
        const Vector3 o = (r * Vector3(0, 0, dist)).getXYZ();
        const Vector3 t = useLookAtTargetPos ? lookAtTarget : GetHeroPos();
        look = {t.x, -t.y, t.z};
        eye = look + Vector3(-o.x, o.y, o.z);
        nearPlane = dist - 50 > 0 ? dist - 50 : 1;
        farPlane = std::max(3 * dist, 100.0f);
        if (mapDrawer) mapDrawer->setShadowCenter(look);
    }
    SkyDrawer* sky = mapDrawer ? mapDrawer->GetSkyDrawer() : nullptr;
    if (sky) sky->setPlayerOffset(useLookAtTargetPos ? lookAtTarget : GetHeroPos());
    v = Matrix4::inverse(Matrix4::lookat(eye, look, up));
    p = Matrix4::perspectiveFOV(fovy * DEG, aspect, nearPlane, farPlane);
    if (sky) sky->setProj(Matrix4::perspectiveFOV(fovy * DEG, aspect, 1, 1000));
}

} // namespace Morva::Engine
