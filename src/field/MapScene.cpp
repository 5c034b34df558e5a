#include "field/MapScene.h"

#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "game/HostEntry.h"
#include "host/Audio.h"
#include "host/Graphics.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "host/SpriteManager.h"
#include "platform/Log.h"
#include "ui/ChoicesWindow.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"

#include <algorithm>
#include <array>

namespace Morva::Engine {

using Common::Rom::Map;
using CameraControlMode = Map::CameraControlMode;

MapScene::MapScene(GameMain* owner)
    : menuWindow(std::make_unique<MenuController>(this)),
      messageWindow(std::make_unique<MessageWindow>(this)),
      choicesWindow(std::make_unique<ChoicesWindow>(this)), spManager(std::make_unique<SpriteManager>()),
      owner(owner), mapEngine(std::make_unique<MapEngine>(this)) {
    spManager->owner = this;
    Common::GameData::Party* party = owner->data ? owner->data->party.get() : nullptr;
    battleSequenceManager = std::make_unique<BattleSequenceManager>(owner->catalog, party);
    mapDrawer = std::make_unique<MapData>();
    mapDrawer->subscribeDrawCallBack(
        [this](BrisalGfx::Render& scn, bool isShadowScene) { drawCharacters(scn, isShadowScene); });
    resetCamera();
}

MapScene::~MapScene() {
    Platform::Scheduler::main().stop(changeRoutine);
}

// ---- Life and frame ----

void MapScene::Update() {
    if (isLoading || isBattleLoading) return;
    IsMapChangedFrame = false;

    if (!reservedMap.isEmpty()) {
        ChangeMapParams p = ChangeMapParams::defaultParams;
        p.guid = reservedMap;
        p.x = reservedX;
        p.y = reservedY;
        ChangeMap(p);
    }

    if (reservedScene != GameMain::Scenes::NONE && !IsMapChangedFrame) {
        const GameMain::Scenes scene = reservedScene;
        reservedScene = GameMain::Scenes::NONE;
        // The scene change may replace this scene and runs a nested frame: keep it alive.
        std::shared_ptr<MapScene> keep = weak_from_this().lock();
        owner->ChangeScene(scene);
        return;
    }

    if (mapDrawer && map) {
        mapDrawer->Update(GameMain::getElapsedTime());
        for (auto& chr : mapCharList)
            chr->Update(mapDrawer.get(), getReferenceAngleY(), false);
        mapEngine->updateEventHeightMap();
        mapEngine->UpdatePlayer(mapDrawer.get(), getReferenceAngleY());
    }
    spManager->Update();
    if (mapDrawer && map) UpdateCamera();
}

void MapScene::Reset() {
    Platform::Scheduler::main().stop(changeRoutine);
    changeRoutine = {};
    if (mapDrawer) mapDrawer->Reset();
    menuWindow->goToClose();
    for (auto& chr : mapCharList)
        chr->Reset();
    mapCharList.clear();
    hero = nullptr;
}

// ---- Map change ----

void MapScene::ChangeMap(const ChangeMapParams& p) {
    // Two changes must not write the scene at once: a new one replaces one still running.
    Platform::Scheduler::main().stop(changeRoutine);
    changeRoutine = HostEntry::startCoroutine(changeMapImpl(p));
}

void MapScene::ReservationChangeMap(const Common::Guid& guid, int x, int y) {
    reservedMap = guid;
    reservedX = x;
    reservedY = y;
    IsMapChangedFrame = true;
}

Platform::Routine MapScene::changeMapImpl(ChangeMapParams p) {
    isLoading = true;
    if (!HostEntry::isFBCaptured()) HostEntry::blackout();
    Common::HostUtil::changeScene(Common::HostUtil::SceneType::MAP, true);
    reservedMap = Common::Guid{};
    IsMapChangedFrame = true;

    const CameraControlMode oldMode = map ? map->cameraMode : CameraControlMode::NORMAL;
    if (hero) p.dir = hero->getDirection();

    Common::Catalog* catalog = owner->catalog;
    Map* next = catalog ? catalog->getItemFromGuid<Map>(p.guid) : nullptr;
    if (!next && catalog) {
        for (Map* m : catalog->getFilteredItemList<Map>()) {
            if (!m->isReadOnly()) {
                next = m;
                break;
            }
        }
    }
    if (!next) {
        // A game always has a map; without one the field stays on its loading screen.
        Platform::Log::error("MapScene: the game has no map to enter");
        co_return;
    }
    map = next;
    battleSetting = &map->mapBattleSetting;
    mapFixCamera = map->fixCamera;
    mapFixCameraMode = map->fixCameraMode;
    if (p.playerLock) playerLocked = PLAYER_LOCK_BY_EVENT;
    if (p.cameraLockByEvent) setCamLockState(p.cameraLock, p.cameraModeLock);

    co_await Platform::nextFrame();

    // The map's drawing loads within this frame: slices cut by the wall clock would make a
    // headless run's frames depend on the machine's speed, and runs must repeat.
    mapDrawer->setRom(map, false).runToEnd();

    for (auto& chr : mapCharList)
        chr->Reset();
    mapCharList.clear();
    hero = nullptr;
    spManager->Clear();

    if (p.createHero) {
        mapEngine->clearPosLogList();
        mapEngine->CreateHeroChr(static_cast<float>(p.x), static_cast<float>(p.y), mapDrawer.get(), p.height);
        if (hero && p.dir >= 0) hero->setDirection(p.dir, true, false);
    }
    createEventCharacters();

    playMapBgm();

    if (map->cameraMode != oldMode || mapFixCameraMode || mapFixCamera) changeCameraMode(map->cameraMode);
    useLookAtTargetPos = false;
    if (hero) {
        if (cameraControlMode == CameraControlMode::VIEW) {
            hero->setHide(MapCharacter::BY_CAMERA);
            if (map->cameraMode == CameraControlMode::VIEW && map->fpCamera) {
                fovy = map->fpCamera->fov;
                eyeHeight = map->fpCamera->eyeHeight;
            }
        } else if (cameraControlMode == CameraControlMode::NORMAL) {
            hero->resetHide(MapCharacter::BY_CAMERA);
            if (map->cameraMode == CameraControlMode::NORMAL && map->tpCamera) {
                xangle = map->tpCamera->xAngle;
                yangle = map->tpCamera->yAngle;
                fovy = map->tpCamera->fov;
                dist = map->tpCamera->distance;
            }
        }
    }
    if (p.camera) loadCameraSettings(*p.camera);
    if (p.spriteStates) spManager->load(*p.spriteStates);

    isLoading = false;
    HostEntry::reserveClearFB();
}

void MapScene::playMapBgm() {
    owner->clearTask("Fanfare");
    Common::Catalog* catalog = owner->catalog;
    Common::Resource::Bgm* bgm =
        catalog && map ? catalog->getItemFromGuid<Common::Resource::Bgm>(map->mapBgm) : nullptr;
    Common::Resource::Bgs* bgs =
        catalog && map ? catalog->getItemFromGuid<Common::Resource::Bgs>(map->mapBgs) : nullptr;
    Audio::playOrStop(bgm, bgs);
}

// ---- Camera ----

void MapScene::changeCameraMode(CameraControlMode mode) {
    if (mode == CameraControlMode::VIEW) {
        resetViewCamera();
        if (hero) hero->setHide(MapCharacter::BY_CAMERA);
        if (MapData::sInstance) MapData::sInstance->isExpandViewRange = true;
        cameraControlMode = CameraControlMode::VIEW;
    } else if (mode == CameraControlMode::NORMAL) {
        mapEngine->setCursorVisibility(true);
        resetCamera();
        if (hero) hero->resetHide(MapCharacter::BY_CAMERA);
        if (MapData::sInstance) MapData::sInstance->isExpandViewRange = false;
        cameraControlMode = CameraControlMode::NORMAL;
    }
    if (map) map->cameraMode = mode;
}

void MapScene::resetCamera() {
    const Common::Rom::ThirdPersonCameraSettings tp = getTpCamera();
    yangle = tp.yAngle;
    xangle = tp.xAngle;
    fovy = tp.fov;
    dist = tp.distance;
    useLookAtTargetPos = false;
    isCameraScrollByInput = false;
    orthozoom = 1;
}

void MapScene::resetViewCamera() {
    const Common::Rom::FirstPersonCameraSettings fp = getFpCamera();
    fovy = fp.fov;
    eyeHeight = fp.eyeHeight;
    xangle = 0;
    isCameraScrollByInput = false;
    yangle = CharacterDirectionToDegree(hero);
}

void MapScene::setCamLockState(bool doLock, bool doModeLock) {
    mapFixCamera = doLock;
    mapFixCameraMode = doModeLock;
}

Common::Rom::ThirdPersonCameraSettings MapScene::getTpCamera() const {
    if (map && map->tpCamera) return *map->tpCamera;
    if (Common::Rom::GameSettings* gs = owner->catalog ? owner->catalog->getGameSettings() : nullptr)
        return gs->tpCamera;
    return {};
}

Common::Rom::FirstPersonCameraSettings MapScene::getFpCamera() const {
    if (map && map->fpCamera) return *map->fpCamera;
    if (Common::Rom::GameSettings* gs = owner->catalog ? owner->catalog->getGameSettings() : nullptr)
        return gs->fpCamera;
    return {};
}

float MapScene::CharacterDirectionToDegree(const MapCharacter* character) {
    static constexpr std::array<int, 4> QUARTERS = {0, 2, 1, 3};
    const int dir = character ? character->getDirection() : MapCharacter::DIR_UP;
    if (dir < 0 || dir >= static_cast<int>(QUARTERS.size())) return 0;
    return static_cast<float>(QUARTERS[static_cast<std::size_t>(dir)] * 90);
}

// ---- Saved field state ----

std::vector<Common::GameData::Event> MapScene::saveEventState() const {
    // Only characters with an event record are saved, and there are none yet.
    return {};
}

Common::CameraSettings MapScene::saveCameraSettings() const {
    Common::CameraSettings camera;
    camera.cameraControlMode = static_cast<std::int32_t>(cameraControlMode);
    camera.xangle = xangle;
    camera.yangle = yangle;
    camera.fovy = fovy;
    camera.dist = dist;
    camera.eyeHeight = eyeHeight;
    camera.lookAtTarget = {lookAtTarget.x, lookAtTarget.y, lookAtTarget.z};
    camera.useLookAtTargetPos = useLookAtTargetPos;
    return camera;
}

void MapScene::loadCameraSettings(const Common::CameraSettings& camera) {
    cameraControlMode = static_cast<CameraControlMode>(camera.cameraControlMode);
    changeCameraMode(cameraControlMode);
    xangle = camera.xangle;
    yangle = camera.yangle;
    fovy = camera.fovy;
    dist = camera.dist;
    eyeHeight = camera.eyeHeight;
    lookAtTarget =
        BrisalMath::Vector3(camera.lookAtTarget[0], camera.lookAtTarget[1], camera.lookAtTarget[2]);
    useLookAtTargetPos = camera.useLookAtTargetPos;
}

std::vector<Common::GameData::Sprite> MapScene::saveSpriteState() const {
    return spManager->save();
}

bool MapScene::saveResumePoint(Common::GameData::StartSettings& start) const {
    if (!map || !hero) return false;
    start.map = map->guId;
    start.x = static_cast<std::int32_t>(hero->x);
    start.y = static_cast<std::int32_t>(hero->z);
    start.height = hero->y;
    start.dir = hero->getDirection();
    start.events = saveEventState();
    start.camera = saveCameraSettings();
    start.sprites = saveSpriteState();
    start.plLock = isPlayerLockedByEvent();
    start.camLock = mapFixCamera;
    start.camModeLock = mapFixCameraMode;
    start.camLockedByEvent = mapFixCamera != map->fixCamera || mapFixCameraMode != map->fixCameraMode;
    return true;
}

GameSituation::Field MapScene::situation() const {
    GameSituation::Field field;
    field.hasEngine = mapEngine != nullptr;
    field.cursorVisible = mapEngine && mapEngine->IsCursorVisible();
    field.choicesOpen = choicesWindow && choicesWindow->isVisible();
    field.messageOpen = messageWindow && messageWindow->isVisible();
    field.isBattle = isBattle;
    field.playerLocked = playerLocked;
    field.mapFixCamera = mapFixCamera;
    field.mapFixCameraMode = mapFixCameraMode;
    return field;
}

} // namespace Morva::Engine
