// The 3D battle stage's loading and its field centre: the preparation the field runs in its map
// change (the stage map, then the party's actors), the choice of the stage map and its light,
// the stage drawer's load with the camera and the decoration events, the centre cell kept inside
// the stage, and the camera presets built around it.
#include "battle/BattleViewer3D.h"

#include "battle/BattleActor.h"
#include "battle/BattleCameraController.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/ResourceItem.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/rom/Event.h"
#include "data/rom/Map.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "game/GameMain.h"
#include "host/HostUtil.h"

#include <cmath>

namespace Morva::Engine {

using Common::HostUtil;
using Common::Rom::Map;

namespace {

int truncToCell(float f) {
    return static_cast<int>(std::trunc(f));
}

} // namespace

// ---- Preparation ----

MapScene* BattleViewer3D::fieldScene() const {
    return game ? game->mapScene.get() : nullptr;
}

Common::GameData::Party* BattleViewer3D::partyInUse() const {
    if (owner && owner->party) return owner->party;
    return game && game->data ? game->data->party.get() : nullptr;
}

bool BattleViewer3D::hasStage() const {
    return drawer && drawer->mapRom;
}

bool BattleViewer3D::isWrongFromCurrentBg(const Common::Guid& battleBg) const {
    return !hasStage() || drawer->mapRom->guId != battleBg;
}

Platform::Routine BattleViewer3D::prepare() {
    MapScene* scene = fieldScene();
    Common::Catalog* cat = game ? game->catalog : nullptr;
    if (!scene || !cat) co_return;
    Common::Guid bg;
    if (scene->battleSetting && cat->getGameSettings()) bg = Map::getBattleBg(*cat, *scene->battleSetting);
    co_await prepare(bg);
}

Platform::Routine BattleViewer3D::prepare(Common::Guid battleBg) {
    HostUtil::changeScene(HostUtil::BATTLE, true);
    MapScene* scene = fieldScene();
    if (game && game->catalog) catalog = game->catalog;
    reset();
    if (scene && scene->battleSetting &&
        (scene->battleSetting->battleBgCenterX > 0 || scene->battleSetting->battleBgCenterY > 0)) {
        CenterOfField = {static_cast<float>(scene->battleSetting->battleBgCenterX),
                         static_cast<float>(scene->battleSetting->battleBgCenterY)};
    } else if (scene && scene->map) {
        CenterOfField = {static_cast<float>(scene->map->Width() / 2), static_cast<float>(scene->map->Height() / 2)};
    }
    initCameraParams();
    co_await SetBackGround(battleBg);

    Common::GameData::Party* party = partyInUse();
    if (!party || !catalog) co_return;
    const int count = static_cast<int>(std::min(party->members.size(), MaxFriends));
    for (int n = 0; n < count; ++n) {
        BattleActor::party = party;
        friends[static_cast<std::size_t>(n)] =
            BattleActor::GenerateFriend(*catalog, party->members[static_cast<std::size_t>(n)].get(), n, count);
    }
}

Platform::Routine BattleViewer3D::SetBackGround(Common::Guid battleBg) {
    HostUtil::changeScene(HostUtil::BATTLE, false);
    Map* chosen = catalog ? catalog->getItemFromGuid<Map>(battleBg) : nullptr;
    if (!chosen && catalog) chosen = catalog->getItemFromGuid<Map>(Map::DEFAULT_3D_BATTLEBG);
    if (hasStage() && chosen && drawer->mapRom->guId == chosen->guId) co_return;
    if (hasStage()) {
        drawer->Reset();
        drawer->mapRom = nullptr;
    }
    // No map at all gives a fresh default map, lit like the field.
    auto copy = std::make_unique<Map>();
    copy->copyFrom(chosen);
    if (MapScene* scene = fieldScene(); scene && scene->map) {
        const Map& field = *scene->map;
        copy->dirLightColor = field.dirLightColor;
        copy->ambLightColor = field.ambLightColor;
        copy->envEffect = field.envEffect;
        copy->bgType = field.bgType;
        copy->skyModel = field.skyModel;
        copy->fogColor = field.fogColor;
    }
    if (copy->isReadOnly()) CenterOfField = DEFAULT_BATTLE_FIELD_CENTER;
    limitCenterOfField(*copy);
    initCameraParams();
    // The drawer lets go of the old record (its registry points into it) before it is replaced.
    if (drawer) drawer->Destroy();
    stageMap = std::move(copy);
    ++stageGeneration;
    co_await setMapRom(stageMap.get());
}

Platform::Routine BattleViewer3D::setMapRom(Map* map) {
    if (!map || !drawer) co_return;
    drawer->catalog = catalog;
    const std::uint64_t generation = stageGeneration;
    {
        MapData::LoadSteps steps = drawer->setRom(map, false);
        while (steps.resume()) {
            co_await Platform::nextFrame();
            // Another preparation replaced the record (and the drawer's state) meanwhile: this
            // load is over, and its steps must not touch the old record again.
            if (generation != stageGeneration) co_return;
        }
    }
    // The load ends with the map record set even when the record holds nothing to build.
    drawer->mapRom = map;
    drawer->setShadowCenter({CenterOfField.x, 1, CenterOfField.y});
    camera = std::make_unique<BattleCameraController>(INITIAL_CAMERA);
    camera->setMapCenterHeight(centreHeight());
    clearExtras();
    if (map->isReadOnly() || !catalog) co_return;
    for (const Map::EventRef& placed : map->getEvents()) {
        auto* event = catalog->getItemFromGuid<Common::Rom::Event>(placed.guId);
        if (!event) continue;
        // Decoration only: the extras run no scripts and do not move.
        auto chr = std::make_unique<MapCharacter>(event);
        chr->setDirection(event->Direction(), false, false);
        chr->setPosition(static_cast<float>(placed.x), static_cast<float>(placed.y));
        chr->ChangeGraphic(catalog->getItemFromGuid<Common::Resource::ResourceItem>(event->Graphic()), drawer.get());
        chr->playMotion(event->Motion(), 0, false);
        extras.push_back(std::move(chr));
    }
}

float BattleViewer3D::centreHeight() const {
    return drawer->getAdjustedHeight(static_cast<float>(truncToCell(CenterOfField.x)),
                                     static_cast<float>(truncToCell(CenterOfField.y))) +
           1;
}

void BattleViewer3D::clearExtras() {
    for (auto& extra : extras)
        extra->Reset();
    extras.clear();
}

// ---- The field centre ----

int BattleViewer3D::limitCenterAxis(int center, int size) {
    const int extent = truncToCell(DEFAULT_BATTLE_FIELD_SIZE.x);
    const int half = extent / 2;
    if (center + half <= size) return center;
    return size > extent ? size - half - 1 : size / 2;
}

void BattleViewer3D::limitCenterOfField(const Map& map) {
    CenterOfField = {static_cast<float>(limitCenterAxis(truncToCell(CenterOfField.x), map.Width())),
                     static_cast<float>(limitCenterAxis(truncToCell(CenterOfField.y), map.Height()))};
}

void BattleViewer3D::SetBackGroundCenter(int centerX, int centerY) {
    if (!hasStage() || drawer->mapRom->isReadOnly()) return;
    // Only x tells whether the setting names a centre.
    if (centerX >= 1)
        CenterOfField = {static_cast<float>(centerX), static_cast<float>(centerY)};
    else
        CenterOfField = {static_cast<float>(drawer->mapRom->Width() / 2),
                         static_cast<float>(drawer->mapRom->Height() / 2)};
    if (camera) camera->setMapCenterHeight(centreHeight());
    initCameraParams();
}

// ---- The camera ----

void BattleViewer3D::initCameraParams() {
    const Common::Rom::GameSettings* settings = catalog ? catalog->getGameSettings() : nullptr;
    btc = settings ? settings->battleCamera : BattleCamera();
    INITIAL_CAMERA = createCameraSetting(btc.start);
    NORMAL_CAMERA = createCameraSetting(btc.normal);
    ATTACK_START_CAMERA = createCameraSetting(btc.attackStart);
    ATTACK_END_CAMERA = createCameraSetting(btc.attackEnd);
    MAGIC_START_CAMERA = createCameraSetting(btc.skillStart);
    MAGIC_USER_CAMERA = createCameraSetting(btc.skillEnd);
    ITEM_START_CAMERA = createCameraSetting(btc.itemStart);
    ITEM_USER_CAMERA = createCameraSetting(btc.itemEnd);
    RESULT_START_CAMERA = createCameraSetting(btc.resultStart);
    RESULT_END_CAMERA = createCameraSetting(btc.resultEnd);
}

BattleViewer3D::Pose BattleViewer3D::createCameraSetting(const Pose& pose) {
    return BattleCameraController::centeredPose(pose, CenterOfField);
}

void BattleViewer3D::createCameraMatrix(BrisalMath::Matrix4& proj, BrisalMath::Matrix4& view, const Pose& pose,
                                        float aspect) {
    BattleCameraController::createCameraMatrix(proj, view, pose, aspect);
}

} // namespace Morva::Engine
