// The field's frame: the loop of one frame, the scheduling of the script runners, fades, the
// control locks and exclusivity, the runner registry and the window operations of the seam.
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/gamedata/SystemData.h"
#include "data/resource/Character.h"
#include "data/rom/Event.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "host/HostUtil.h"
#include "host/Input.h"
#include "host/SpriteManager.h"
#include "platform/Log.h"
#include "script/ScriptRunner.h"
#include "ui/ChoicesWindow.h"
#include "ui/MenuController.h"
#include "ui/MessageWindow.h"
#include "ui/ItemTrashController.h"
#include "ui/MoneyWindow.h"
#include "ui/ShopWindow.h"
#include "ui/ToastWindow.h"

#include <algorithm>

namespace Morva::Engine {

using Trigger = Common::Rom::Script::Trigger;
using State = ScriptRunner::ScriptState;
using CameraControlMode = Common::Rom::Map::CameraControlMode;

// ---- Runner registry ----

bool MapScene::ScriptRunnerDictionary::Add(const Common::Guid& guid, std::unique_ptr<ScriptRunner> runner) {
    // A null runner is refused the same way as a taken guid. The refused runner is destroyed with
    // the parameter, so a caller may keep a raw pointer to it only after a true result.
    if (!runner || dic.count(guid)) {
        Platform::Log::error("MapScene: a second runner under " + guid.ToString() + " is refused");
        return false;
    }
    runner->key = guid;
    // The map owns the runners and the list holds their scheduling order, so both must name the
    // same set. The raw pointer is taken here because the move below empties the unique_ptr.
    list.push_back(runner.get());
    dic.emplace(guid, std::move(runner));
    return true;
}

void MapScene::ScriptRunnerDictionary::Remove(const Common::Guid& guid) {
    auto it = dic.find(guid);
    if (it == dic.end()) return;
    // The list entry goes first, while the map entry still holds the pointer to compare with.
    std::erase(list, it->second.get());
    // Out of the map before it is destroyed, so that nothing finds it while it goes.
    std::unique_ptr<ScriptRunner> gone = std::move(it->second);
    dic.erase(it);
}

ScriptRunner* MapScene::ScriptRunnerDictionary::operator[](const Common::Guid& guid) const {
    auto it = dic.find(guid);
    return it == dic.end() ? nullptr : it->second.get();
}

void MapScene::ScriptRunnerDictionary::Clear() {
    list.clear();
    auto gone = std::move(dic);
    // A moved-from map is valid but not sure to be empty, hence the explicit clear. The runners
    // are destroyed when the local goes out of scope, by which time both containers are empty.
    dic.clear();
}

void MapScene::ScriptRunnerDictionary::bringToFront(ScriptRunner* runner) {
    auto it = std::find(list.begin(), list.end(), runner);
    // Rotating just the range up to the runner keeps the order of the others: with A, B, C, D and
    // runner C the list becomes C, A, B, D.
    if (it != list.end()) std::rotate(list.begin(), it, it + 1);
}

// Gives a runner a new guid without touching its address or its place in the list, so raw pointers
// to it stay valid. It fails if the old guid is unknown or the new one is taken, which includes
// passing the same guid twice.
bool MapScene::ScriptRunnerDictionary::rekey(const Common::Guid& from, const Common::Guid& to) {
    auto it = dic.find(from);
    if (it == dic.end() || dic.count(to)) return false;
    std::unique_ptr<ScriptRunner> runner = std::move(it->second);
    dic.erase(it);
    runner->key = to;
    dic.emplace(to, std::move(runner));
    return true;
}

bool MapScene::registerScriptRunner(const Common::Guid& guid, std::unique_ptr<ScriptRunner> runner) {
    return runnerDic.Add(guid, std::move(runner));
}

// ---- The frame ----

void MapScene::Update() {
    // While a map or battle loads, the whole frame is skipped, so fades and reservations wait as
    // well.
    if (isLoading || isBattleLoading) return;
    IsMapChangedFrame = false;
    if (fadeStatus != FadeStatus::None) RunFade();

    if (currentScriptRunner && currentScriptRunner->state != State::Running) {
        // The key is copied because Remove destroys the runner that holds it. The pointer is
        // cleared before that, and EndExecEvent is called last, when the finished runner can no
        // longer be found.
        const Common::Guid key = currentScriptRunner->key;
        currentScriptRunner = nullptr;
        runnerDic.Remove(key);
        if (EndExecEvent) EndExecEvent();
    }

    // The reservation is not cleared here: the first step of the change routine, which runs inside
    // ChangeMap, empties reservedMap. Everything but the map and the position comes from the
    // default parameters.
    if (!reservedMap.isEmpty()) {
        ChangeMapParams p = ChangeMapParams::defaultParams;
        p.guid = reservedMap;
        p.x = reservedX;
        p.y = reservedY;
        ChangeMap(p);
    }

    // A map change started just above has set IsMapChangedFrame again, so a scene reserved
    // together with it stays reserved. Update then returns early until loading ends, and the first
    // full frame after that clears the flag and changes the scene.
    if (reservedScene != GameMain::Scenes::NONE && !IsMapChangedFrame) {
        const GameMain::Scenes scene = reservedScene;
        // Cleared before the call, so that the nested frame does not find the same reservation and
        // change the scene again.
        reservedScene = GameMain::Scenes::NONE;
        // The scene change may replace this scene and runs a nested frame: keep it alive.
        std::shared_ptr<MapScene> keep = weak_from_this().lock();
        owner->ChangeScene(scene);
        return;
    }
    // The change's first step may have ended it at once (a game without maps).
    if (isLoading || !map) return;
    updateField();
}

void MapScene::updateField() {
    // The camera's yaw, or the angle of the player's turn while one runs.
    const float angle = getReferenceAngleY();
    // While the battle shows its 3D stage, the map stands still.
    if (!IsDrawingBattleScene()) {
        Common::HostUtil::changeScene(Common::HostUtil::SceneType::MAP, false);
        mapDrawer->Update(GameMain::getElapsedTime());
        Input::SetVirtualPadEnable();
        // The conditional binds more loosely than the ||: on game over or with the menu open no
        // script runs and busy is false, so the sheets below are still checked.
        const bool busy = isGameOver || menuWindow->isVisible() ? false : ProcScript(true);
        // A runner may add characters (never remove them) while the pages are chosen.
        for (std::size_t i = 0; i < mapCharList.size(); ++i) {
            MapCharacter* chr = mapCharList[i].get();
            // While a blocking script is still running, no sheet is checked, but the characters go
            // on being updated.
            if (!busy && chr->rom) mapEngine->checkAllSheet(chr, false);
            chr->Update(mapDrawer.get(), angle, cameraControlMode == CameraControlMode::VIEW);
        }
        mapEngine->updateEventHeightMap();
    }
    // From here on the steps also run while the battle shows its stage; only the block above
    // stands still.
    mapEngine->UpdatePlayer(mapDrawer.get(), angle);
    updateWindows();
    spManager->Update();
    // Comes after updateWindows, so a menu opened here gets its first update in the next frame,
    // not in the frame of the key press that opened it.
    updateMenuKey();
    // The battle's frame may end battle mode, so its outcome is only checked while it still runs.
    if (isBattle) updateBattle();
    if (isBattle) checkBattleOutcome();
    // The camera keys, between the battle and the game over.
    UpdateCamera();
    if (isGameOver) ProcGameOver();
}

void MapScene::updateWindows() {
    toastWindow->Update();
    // A visible toast holds back all the windows below. The test follows the toast's own update,
    // so they resume in the very frame in which it disappears.
    if (toastWindow->isVisible()) return;
    menuWindow->Update();
    shopWindow->Update();
    choicesWindow->Update();
    // The flag has to be set between the two updates: it uses this frame's state of the choices,
    // and the message window must know it before it decides whether to stay open.
    messageWindow->SetKeepWindowFlag(choicesWindow->IsActive());
    messageWindow->Update();
    moneyWindow->Update();
    inputStringWindow->Update();
    trashWindow->update();
}

void MapScene::updateMenuKey() {
    const bool available = owner->data && owner->data->system && owner->data->system->menuAvailable;
    // A missing hero does not block the menu, but a moving one does. The key is tested last, so
    // input is read only when the menu could really open.
    if (available && !playerLocked.isLocked() && !(hero && hero->IsMoving()) && !menuWindow->isVisible() &&
        !menuWindow->IsClosing() && !isBattle &&
        Input::KeyTest(Input::StateType::TRIGGER, Input::KeyStates::CANCEL))
        menuWindow->Show();
}

bool MapScene::choicesActive() const {
    return choicesWindow->IsActive();
}

// ---- Scheduling ----

bool MapScene::ProcScript(bool procSingle) {
    Common::HostUtil::changeScene(Common::HostUtil::SceneType::MAP, false);
    // A runner's pass may unregister, and so destroy, itself or others: each is watched.
    std::vector<std::pair<ScriptRunner*, std::shared_ptr<ScriptRunner* const>>> copy;
    // The order is copied too, since a pass may reorder the list or add to it. A runner added
    // meanwhile gets its first turn in a later call.
    for (ScriptRunner* r : runnerDic.getList())
        copy.emplace_back(r, r->watch());
    // Must be asked before the raw pointer is used, in each loop anew, because an earlier Update
    // may have destroyed the runner.
    auto alive = [](const auto& entry) { return *entry.second != nullptr; };
    auto passes = [this](const ScriptRunner* r) {
        // Without an exclusive runner everyone passes. Otherwise only that runner passes, or, with
        // exclusiveInverse, everyone except it.
        if (!exclusiveRunner) return true;
        return exclusiveInverse ? r != exclusiveRunner : r == exclusiveRunner;
    };

    bool busy = false;
    for (const auto& entry : copy) {
        if (busy) break;
        ScriptRunner* r = entry.first;
        if (!alive(entry) || !passes(r) || r->isParallelTriggers()) continue;
        // A true result ends this loop but leaves busy false, so the loops below and the sheet
        // checks in updateField go ahead.
        if (r->Update()) break;
        // With procSingle, the first runner still running after its update blocks those behind it.
        // If A finishes, B waits and C follows, then A and B are updated, and C is not reached
        // until B is done.
        if (procSingle && alive(entry) && r->state == State::Running) busy = true;
    }
    // These runners stop for a blocking script or a player lock, but exclusivity is not asked for
    // them.
    if (!busy && !playerLocked.isLocked()) {
        for (const auto& entry : copy)
            if (alive(entry) && entry.first->Trigger() == Trigger::PARALLEL_MV) entry.first->Update();
    }
    for (const auto& entry : copy) {
        if (!alive(entry)) continue;
        ScriptRunner* r = entry.first;
        const Trigger t = r->Trigger();
        // These run even when busy is set or the player is locked; only exclusivity holds them
        // back.
        if (passes(r) && (t == Trigger::NONE || t == Trigger::PARALLEL)) r->Update();
    }
    return busy;
}

// ---- Fades ----

void MapScene::RunFade() {
    // Runs from 0 to 1 over FADE_TIME. At 0.25 a fade-in has alpha 191 (0.75 * 255, cut to a whole
    // number) and a fade-out has 63.
    const float t = fadeFrame / static_cast<float>(FADE_TIME);
    if (fadeStatus == FadeStatus::FadeIn) {
        if (t < 1) {
            screenColor.a = static_cast<std::uint8_t>(static_cast<int>((1 - t) * 255));
        } else {
            screenColor.a = 0;
            fadeStatus = FadeStatus::None;
            // The status is reset and the callback taken out before it is called, so it can start
            // another fade and set a new callback without either being overwritten here.
            if (auto done = std::exchange(EndFadeIn, nullptr)) done();
        }
    } else if (fadeStatus == FadeStatus::FadeOut) {
        if (t < 1) {
            screenColor.a = static_cast<std::uint8_t>(static_cast<int>(t * 255));
        } else {
            screenColor.a = 255;
            fadeStatus = FadeStatus::None;
            if (auto done = std::exchange(EndFadeOut, nullptr)) done();
        }
    }
    // Added after the alpha is set, so a fade normally shows its starting value once. A fade
    // started by a callback above gets this step at once and begins slightly further on.
    fadeFrame += GameMain::getRelativeParam60FPS();
}

void MapScene::StartFadeIn() {
    // The alpha keeps its old value until the next RunFade, and a fade already running starts
    // over. EndFadeIn is not touched, so the caller sets it separately.
    fadeFrame = 0;
    screenColor.r = screenColor.g = screenColor.b = 0;
    fadeStatus = FadeStatus::FadeIn;
}

void MapScene::StartFadeOut() {
    // Only one fade runs at a time: started during a fade-in, this replaces it without calling
    // EndFadeIn, which stays set until a later fade-in completes.
    fadeFrame = 0;
    screenColor.r = screenColor.g = screenColor.b = 0;
    fadeStatus = FadeStatus::FadeOut;
}

// ---- Exclusivity and availability ----

void MapScene::ExclusionAllEvents(ScriptRunner* scriptRunner, bool inverse) {
    // A null runner lifts the exclusivity, whatever inverse says; see the passes test in
    // ProcScript.
    exclusiveRunner = scriptRunner;
    exclusiveInverse = inverse;
}

void MapScene::ExclusionAllEvents() {
    exclusiveRunner = dummyRunner.get();
}

void MapScene::setEncountFlag(bool flag) {
    systemData().encountAvailable = flag;
}

void MapScene::setMenuAvailable(bool flag) {
    // Read by updateMenuKey at each key test. It keeps a menu from opening but does not close one
    // that is already open.
    systemData().menuAvailable = flag;
}

void MapScene::setSaveAvailable(bool flag) {
    systemData().saveAvailable = flag;
}

// ---- Runners and characters ----

ScriptRunner* MapScene::GetScriptRunner(const Common::Guid& scriptGuid) {
    return runnerDic[scriptGuid];
}

ScriptRunner* MapScene::GetEventScriptRunner(const Common::Guid& eventGuid) {
    // Characters without a rom have an empty guid in eventGuidOf, so an empty guid stands for no
    // event.
    if (eventGuid.isEmpty()) return nullptr;
    for (ScriptRunner* r : runnerDic.getList())
        if (r->mapChr && r->mapChr->rom && r->mapChr->rom->guId == eventGuid) return r;
    return nullptr;
}

ScriptRunner* MapScene::GetScriptRunner(const MapCharacter* chr) const {
    // Movement runners are passed over, so saving and loading event states reach the character's
    // other script. Among several matches the first in scheduling order wins.
    for (ScriptRunner* r : runnerDic.getList())
        if (r->mapChr == chr && r->Trigger() != Trigger::PARALLEL_MV) return r;
    return nullptr;
}

void MapScene::unregisterScriptRunner(const Common::Guid& key) {
    // Both pointers are dropped before the runner is destroyed, or the next frame would use a
    // dangling one. Dropping exclusiveRunner also lets the other runners go on.
    if (ScriptRunner* r = runnerDic[key]) {
        if (r == currentScriptRunner) currentScriptRunner = nullptr;
        if (r == exclusiveRunner) exclusiveRunner = nullptr;
    }
    runnerDic.Remove(key);
}

void MapScene::PauseAllScript(MapCharacter* mapChr, ScriptRunner* skip, bool callByAuto) {
    // Unlike in ProcScript the runners are not watched here, so Pause must not destroy any of
    // them.
    for (ScriptRunner* r : runnerDic.getList())
        if (r->mapChr == mapChr && r != skip) r->Pause(callByAuto);
}

void MapScene::ResumeAllScript(MapCharacter* mapChr, bool callByAuto) {
    for (ScriptRunner* r : runnerDic.getList())
        if (r->mapChr == mapChr) r->Resume(callByAuto);
}

Common::Guid MapScene::eventGuidOf(const MapCharacter* chr) {
    return chr && chr->rom ? chr->rom->guId : Common::Guid{};
}

bool MapScene::isCommonEvent(const MapCharacter* chr) {
    return chr && chr->isCommonEvent;
}

bool MapScene::showsCharacterGraphic(const MapCharacter* chr) {
    return chr && dynamic_cast<const Common::Resource::Character*>(chr->character) != nullptr;
}

MapScene::CellPosition MapScene::characterPosition(const MapCharacter* chr) {
    return chr ? CellPosition{chr->x, chr->z} : CellPosition{};
}

void MapScene::setDirection(MapCharacter* chr, int dir, bool immediate, bool force) {
    if (chr) chr->setDirection(dir, immediate, force);
}

Common::GameData::SystemData& MapScene::systemData() {
    // Needs game data to be present and does not check for it; updateMenuKey, which can do
    // without, tests the pointers itself.
    return *owner->data->system;
}

Common::GameData::Party& MapScene::party() {
    return *owner->data->party;
}

void MapScene::pushTask(std::function<bool()> task) {
    owner->pushTask(std::move(task));
}

MapCharacter* MapScene::GetMapChr(const Common::Guid& guid) {
    return mapEngine->GetMapChr(guid);
}

bool MapScene::MoveCharacter(MapCharacter* chr, int dir, bool runHit2Script, bool ignoreHeight) {
    return mapEngine->MoveCharacter(chr, dir, mapDrawer.get(), runHit2Script, ignoreHeight);
}

// ---- Windows ----

int MapScene::PushMessage(const std::string& str, int winAlign, int winType) {
    // The cast checks nothing, so winType has to be a valid WindowType value.
    return messageWindow->PushMessage(str, winAlign, static_cast<MessageWindow::WindowType>(winType));
}

bool MapScene::IsQueuedMessage(int id) {
    return messageWindow->IsQueuedMessage(id);
}

void MapScene::CloseMessageWindow() {
    messageWindow->Close();
}

void MapScene::ShowChoices(const std::vector<std::string>& strs) {
    choicesWindow->Show(strs);
}

void MapScene::CloseChoices() {
    choicesWindow->Close();
}

int MapScene::GetChoicesResult() {
    return choicesWindow->GetResult();
}

void MapScene::ShowMoneyWindow(bool flag) {
    if (flag)
        moneyWindow->show();
    else
        moneyWindow->hide();
}

void MapScene::ShowToast(const std::string& p) {
    toastWindow->show(p);
}

bool MapScene::isToastVisible() {
    return toastWindow->isVisible();
}

// ---- Camera, player and followers ----

void MapScene::setCameraValues(const CameraValues& v) {
    xangle = v.xangle;
    yangle = v.yangle;
    fovy = v.fovy;
    dist = v.dist;
    eyeHeight = v.eyeHeight;
}

void MapScene::clearPosLogList() {
    mapEngine->clearPosLogList();
}

void MapScene::setFollowersVisible(bool flag, bool setToCurrent, bool forceHide) {
    mapEngine->setFollowersVisible(flag, setToCurrent, forceHide);
}

bool MapScene::visibility() const {
    return mapEngine->visibility();
}

void MapScene::startFollowerSort() {
    mapEngine->startFollowerSort();
}

void MapScene::pushFollower(int partyIndex) {
    mapEngine->pushFollower(partyIndex);
}

void MapScene::pushFollower(const Common::Guid& guid) {
    mapEngine->pushFollower(guid);
}

void MapScene::endFollowerSort() {
    mapEngine->endFollowerSort();
}

bool MapScene::isMoving(const MapCharacter* chr) {
    // A null character counts as standing still, so a caller waiting for it to stop does not wait
    // forever.
    return chr && chr->IsMoving();
}

bool MapScene::isRotating(const MapCharacter* chr) {
    return chr && chr->IsRotating();
}

int MapScene::getDirection(const MapCharacter* chr) {
    return chr ? chr->getDirection() : 0;
}

bool MapScene::fixDirection(const MapCharacter* chr) {
    return chr && chr->fixDirection;
}

void MapScene::setFixDirection(MapCharacter* chr, bool fixed) {
    if (chr) chr->fixDirection = fixed;
}

bool MapScene::collidable(const MapCharacter* chr) {
    return chr && chr->collidable;
}

void MapScene::setCollidable(MapCharacter* chr, bool on) {
    if (chr) chr->collidable = on;
}

void MapScene::setHiddenByEvent(MapCharacter* chr, bool hidden) {
    if (!chr) return;
    // Only the BY_EVENT reason is touched. The map change hides the hero under BY_CAMERA in
    // first-person view, and showing it here does not lift that.
    if (hidden)
        chr->setHide(MapCharacter::BY_EVENT);
    else
        chr->resetHide(MapCharacter::BY_EVENT);
}

void MapScene::ChangeSpeed(MapCharacter* chr, int speed) {
    if (chr) chr->ChangeSpeed(speed);
}

void MapScene::playMotion(MapCharacter* chr, const std::string& name, float blendTime, bool isTemporary) {
    if (chr) chr->playMotion(name, blendTime, isTemporary);
}

void MapScene::setPosition(MapCharacter* chr, int x, int z) {
    if (chr) chr->setPosition(static_cast<float>(x), static_cast<float>(z));
}

Common::Guid MapScene::currentMapGuid() {
    // A map change sets the new map in its first step, before the old characters are dropped, so
    // during loading this already names the destination.
    return map ? map->guId : Common::Guid{};
}

} // namespace Morva::Engine
