/*
 * Builds the field scene, empties it again, and switches, resets, saves and restores its camera.
 * The constructor creates the windows, picture layer, engine, battle manager and map drawing, but
 * enters no map, so code here has to cope with a null map and hero. Camera values come from the
 * current map, then the game settings, then defaults. A mode change resets them, and a loaded save
 * then writes its own values over that reset. Saving gathers the hero's cell, the event states,
 * the camera, the pictures and the locks into one resume point.
 */
#include "field/MapScene.h"

#include "battle/BattleSequenceManager.h"
#include "battle/PlainBattleViewer.h"
#include "data/Catalog.h"
#include "data/GameSettings.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/resource/Character.h"
#include "data/resource/Window.h"
#include "data/rom/Script.h"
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
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"
#include "ui/ItemTrashController.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"
#include "ui/MoneyWindow.h"
#include "ui/ShopWindow.h"
#include "ui/ToastWindow.h"

#include <algorithm>
#include <array>

namespace Morva::Engine {

using Common::Rom::Map;
using CameraControlMode = Map::CameraControlMode;

namespace {

// The window skin a GUID names, with its image loaded; none and -1 when it names no skin.
std::pair<Common::Resource::Window*, int> loadSkin(Common::Catalog* catalog, const Common::Guid& guid) {
    auto* skin = catalog ? catalog->getItemFromGuid<Common::Resource::Window>(guid) : nullptr;
    return {skin, skin ? Graphics::LoadImage(skin->path, 0, 0) : -1};
}

} // namespace

MapScene::MapScene(GameMain* owner)
    : menuWindow(std::make_unique<MenuController>(this)),
      messageWindow(std::make_unique<MessageWindow>(this)),
      choicesWindow(std::make_unique<ChoicesWindow>(this)), moneyWindow(std::make_unique<MoneyWindow>(this)),
      inputStringWindow(std::make_unique<FieldPanel>()), toastWindow(std::make_unique<ToastWindow>(this)),
      spManager(std::make_unique<SpriteManager>()),
      dummyRunner(std::make_unique<ScriptRunner>(this, nullptr, nullptr)), owner(owner),
      mapEngine(std::make_unique<MapEngine>(this)) {
    spManager->owner = this;
    Common::Catalog* catalog = owner->catalog;
    const Common::Rom::GameSettings* gs = catalog ? catalog->getGameSettings() : nullptr;
    // A non-null gs implies a non-null catalog, so the branch uses catalog without a further
    // check.
    if (gs) {
        const auto [message, messageImg] = loadSkin(catalog, gs->messageWindow);
        const auto [menu, menuImg] = loadSkin(catalog, gs->menuWindow);
        const auto [choices, choicesImg] = loadSkin(catalog, gs->choicesWindow);
        const auto [selected, selectedImg] = loadSkin(catalog, gs->selectedBox);
        messageWindow->Initialize(message, messageImg, menu, menuImg, nullptr, -1);
        choicesWindow->Initialize(choices, choicesImg, selected, selectedImg);
        moneyWindow->Initialize(menu, menuImg);
        toastWindow->Initialize(menu, menuImg);
        auto* unselected = catalog->getItemFromName<Common::Resource::Window>("default_selectable");
        const int unselectedImg = unselected ? Graphics::LoadImage(unselected->path, 0, 0) : -1;
        menuWindow->Initialize(menu, menuImg, selected, selectedImg, unselected, unselectedImg,
                               catalog->getItemFromGuid<Common::Resource::Character>(gs->scrollIcon));
        initializeShopAndTrash(menu, menuImg, selected, selectedImg, unselected, unselectedImg,
                               catalog->getItemFromGuid<Common::Resource::Character>(gs->scrollIcon));
        initInputStringWindow(menu, menuImg, selected, selectedImg, unselected, unselectedImg);
    } else {
        // Without settings the menu, the shop and discard flow and the text entry screen are still
        // set up, with null skins and -1 for each image. The shop must exist in either case
        // because Reset calls it unconditionally.
        menuWindow->Initialize(nullptr, -1, nullptr, -1, nullptr, -1, nullptr);
        initializeShopAndTrash(nullptr, -1, nullptr, -1, nullptr, -1, nullptr);
        initInputStringWindow(nullptr, -1, nullptr, -1, nullptr, -1);
    }
    Common::GameData::Party* party = owner->data ? owner->data->party.get() : nullptr;
    battleSequenceManager = std::make_unique<BattleSequenceManager>(owner->catalog, party, owner);
    // Comes after the battle manager is created, since the plain screen is given to that manager.
    prepareBattleScreen();
    mapDrawer = std::make_unique<MapData>();
    // The callback captures this. The scene owns mapDrawer, so the scene has to stay at the same
    // address, which its deleted copy operations help ensure.
    mapDrawer->subscribeDrawCallBack(
        [this](BrisalGfx::Render& scn, bool isShadowScene) { drawCharacters(scn, isShadowScene); });
    mapEngine->LoadCommonEvents();
    // No map is entered yet, so this takes the game settings' camera, or the defaults without
    // them.
    resetCamera();
}

MapScene::~MapScene() {
    Platform::Scheduler::main().stop(changeRoutine);
    // The runners go before the characters and the movement scripts they point at.
    exclusiveRunner = nullptr;
    currentScriptRunner = nullptr;
    runnerDic.Clear();
}

void MapScene::Reset() {
    // The routine is stopped before anything is torn down; otherwise it could resume on characters
    // and runners that are gone.
    Platform::Scheduler::main().stop(changeRoutine);
    changeRoutine = {};
    if (mapDrawer) mapDrawer->Reset();
    menuWindow->goToClose();
    menuWindow->Reset();
    shopWindow->Reset();
    // Both are plain pointers to runners, and the registry destroys its runners in Clear, so they
    // are dropped first.
    exclusiveRunner = nullptr;
    currentScriptRunner = nullptr;
    runnerDic.Clear();
    // These characters were kept because a runner still named them, so they can go only once the
    // registry is empty.
    detachedCharacters.clear();
    for (auto& chr : mapCharList)
        chr->Reset();
    mapCharList.clear();
    // The hero was owned by mapCharList, so the pointer would dangle after the clear.
    hero = nullptr;
    // The battle stage goes with the field it was prepared for.
    Platform::Scheduler::main().stop(battleStageRoutine);
    if (battleSequenceManager) battleSequenceManager->finalize();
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
    // The map record belongs to the catalog, so the mode is written to shared data and not to a
    // copy held by the scene.
    if (map) map->cameraMode = mode;
}

void MapScene::resetCamera() {
    const Common::Rom::ThirdPersonCameraSettings tp = getTpCamera();
    yangle = tp.yAngle;
    xangle = tp.xAngle;
    fovy = tp.fov;
    dist = tp.distance;
    // Drops a script's look-at point, so the camera follows the hero again.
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
    // Without a hero the facing counts as up, which gives a yaw of 0.
    yangle = CharacterDirectionToDegree(hero);
}

// Changes the scene's copies and leaves the map record's flags alone; saveResumePoint compares the
// two to detect a changed lock.
void MapScene::setCamLockState(bool doLock, bool doModeLock) {
    mapFixCamera = doLock;
    mapFixCameraMode = doModeLock;
}

Common::Rom::ThirdPersonCameraSettings MapScene::getTpCamera() const {
    // The map's settings replace the game's as a whole; single fields are not merged.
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
    // Quarter turns indexed by direction. Down is 1 but lies two quarters round, and left is 2 but
    // lies one, so 1 gives 2 * 90 = 180 and 2 gives 1 * 90 = 90.
    static constexpr std::array<int, 4> QUARTERS = {0, 2, 1, 3};
    const int dir = character ? character->getDirection() : MapCharacter::DIR_UP;
    // Checked before the cast, because a negative direction would become a huge index.
    if (dir < 0 || dir >= static_cast<int>(QUARTERS.size())) return 0;
    return static_cast<float>(QUARTERS[static_cast<std::size_t>(dir)] * 90);
}

// ---- Saved field state ----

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
    // Set here as well because changeCameraMode leaves the field alone for a value other than VIEW
    // or NORMAL.
    cameraControlMode = static_cast<CameraControlMode>(camera.cameraControlMode);
    // Must precede the assignments below: it resets the angles and field of view, which would wipe
    // out the saved ones. It also brings the hero's visibility and the view range in line with the
    // mode.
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
    // The cast drops the fraction, so x 4.5 and z 7.5 give cell (4, 7). The map plane is x and z
    // here, so z goes into start.y and the hero's y into height.
    start.x = static_cast<std::int32_t>(hero->x);
    start.y = static_cast<std::int32_t>(hero->z);
    start.height = hero->y;
    start.dir = hero->getDirection();
    start.events = saveEventState();
    start.camera = saveCameraSettings();
    start.sprites = saveSpriteState();
    // An ordinary lock, such as a window's, stays at or below 0xFFFF and is not recorded.
    start.plLock = isPlayerLockedByEvent();
    start.camLock = mapFixCamera;
    start.camModeLock = mapFixCameraMode;
    // True when either lock differs from the map's own flag. With fixCamera false and mapFixCamera
    // true it is set; a script that set the values the map already has leaves it false.
    start.camLockedByEvent = mapFixCamera != map->fixCamera || mapFixCameraMode != map->fixCameraMode;
    return true;
}

GameSituation::Field MapScene::situation() const {
    GameSituation::Field field;
    field.hasEngine = mapEngine != nullptr;
    // The null test comes first, so a missing engine reads as a hidden cursor; the window flags
    // below work the same way.
    field.cursorVisible = mapEngine && mapEngine->IsCursorVisible();
    field.choicesOpen = choicesWindow && choicesWindow->isVisible();
    field.messageOpen = messageWindow && messageWindow->isVisible();
    field.isBattle = isBattle;
    field.playerLocked = playerLocked.value();
    field.mapFixCamera = mapFixCamera;
    field.mapFixCameraMode = mapFixCameraMode;
    return field;
}

} // namespace Morva::Engine
