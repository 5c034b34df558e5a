// The map change routine (entering a map over several frames, in slices of the frame) and the
// saved states of the map's events.
#include "battle/BattleSequenceManager.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/resource/Bgm.h"
#include "data/resource/Bgs.h"
#include "data/rom/Event.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapEngine.h"
#include "field/MapScene.h"
#include "game/HostEntry.h"
#include "host/Audio.h"
#include "host/HostUtil.h"
#include "host/SpriteManager.h"
#include "platform/Log.h"
#include "script/ScriptRunner.h"

#include <algorithm>
#include <unordered_map>

namespace Morva::Engine {

using Common::Rom::Map;
using CameraControlMode = Map::CameraControlMode;
using Trigger = Common::Rom::Script::Trigger;

std::int64_t MapScene::loadClockNow() {
    return sLoadClock ? sLoadClock() : ScriptRunner::steadyTicks();
}

void MapScene::countWorkInsteadOfTime(std::int64_t tick) {
    auto counting = [tick, ticks = std::int64_t{0}]() mutable { return ticks += tick; };
    sLoadClock = counting;
    ScriptRunner::sClock = counting;
}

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

template <class Steps> Platform::Routine MapScene::runSliced(Steps steps) {
    // A step is never cut, so the slice also ends early when the longest step seen so far would
    // no longer fit into it: the frame then stays within ONE_FRAME.
    std::int64_t longestStep = 0;
    for (;;) {
        const std::int64_t before = loadClockNow();
        if (!steps.resume()) break;
        const std::int64_t after = loadClockNow();
        longestStep = std::max(longestStep, after - before);
        if (after - lastTime + longestStep > ONE_FRAME) {
            co_await Platform::nextFrame();
            lastTime = loadClockNow();
        }
    }
}

void MapScene::dropOldMap() {
    // The script that asked for the change goes on on the new map; a common event's asks for
    // its caller's runner. Decided while the old characters still stand.
    ScriptRunner* keep = nullptr;
    if (exclusiveRunner && exclusiveRunner != dummyRunner.get()) {
        if (!isCommonEvent(exclusiveRunner->mapChr)) {
            keep = exclusiveRunner;
        } else {
            for (ScriptRunner* r : runnerDic.getList())
                if (r->mapChr && r->mapChr == exclusiveRunner->followChr) {
                    keep = r;
                    break;
                }
        }
    }
    const std::vector<ScriptRunner*> runners = runnerDic.getList();
    for (ScriptRunner* r : runners) {
        if (r == keep || (r->mapChr && isCommonEvent(r->mapChr))) continue;
        if (r == currentScriptRunner) currentScriptRunner = nullptr;
        r->finalize();
        runnerDic.Remove(r->key);
    }

    // The old characters leave the field. One that a remaining runner still names (the kept
    // runner's own, a common event's caller) is kept aside, reset, until no runner names it.
    auto named = [this](const MapCharacter* chr) { return isNamedByRunner(chr); };
    std::vector<std::unique_ptr<MapCharacter>> aside;
    for (auto& chr : detachedCharacters)
        if (named(chr.get())) aside.push_back(std::move(chr));
    for (auto& chr : mapCharList) {
        if (chr->isCommonEvent) continue;
        chr->Reset(false);
        if (chr.get() == hero) hero = nullptr;
        if (named(chr.get())) aside.push_back(std::move(chr));
        chr.reset();
    }
    std::erase(mapCharList, nullptr);
    detachedCharacters = std::move(aside);

    ScriptRunner::excludedScript = nullptr;
    ScriptRunner::cameraControlledScript = nullptr;
    if (keep && keep->script) keep->removeTrigger = ScriptRunner::RemoveTrigger::ON_EXIT;
    ExclusionAllEvents(nullptr, false);
    spManager->Clear();
}

Platform::Routine MapScene::changeMapImpl(ChangeMapParams p) {
    lastTime = loadClockNow();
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
        // A game always has a map; without one there is no field to stay in.
        Platform::Log::error("MapScene: the game has no map to enter; back to the title");
        isLoading = false;
        HostEntry::reserveClearFB();
        reservedScene = GameMain::Scenes::TITLE;
        co_return;
    }
    map = next;
    battleSetting = &map->mapBattleSetting;
    mapFixCamera = map->fixCamera;
    mapFixCameraMode = map->fixCameraMode;
    if (p.playerLock) playerLocked.setLockedByEvent(true);
    if (p.cameraLockByEvent) setCamLockState(p.cameraLock, p.cameraModeLock);

    // The first step ends here, inside the call that started the change.
    co_await Platform::nextFrame();
    lastTime = loadClockNow();

    co_await runSliced(mapDrawer->setRomImpl(map, true));

    dropOldMap();

    if (p.createHero) {
        mapEngine->clearPosLogList();
        mapEngine->CreateHeroChr(static_cast<float>(p.x), static_cast<float>(p.y), mapDrawer.get(), p.height);
        if (hero && p.dir >= 0) hero->setDirection(p.dir, true, false);
        if (hero) hero->Update(mapDrawer.get(), yangle, false);
    }

    co_await runSliced(mapEngine->LoadMapCharacter());

    if (p.eventStates) loadEventState(*p.eventStates);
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

    // The battle stage is prepared one step per frame, without a time slice.
    if (std::function<bool()> step = prepareBattleStage()) {
        while (step())
            co_await Platform::nextFrame();
    }

    ScriptRunner::sTimeoutTick = ScriptRunner::INITIAL_TIMEOUT;
    ProcScript(true);
    ScriptRunner::sTimeoutTick = ScriptRunner::DEFAULT_TIMEOUT;
    mapEngine->checkAllEvent();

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

// ---- Saved event states ----

std::vector<Common::GameData::Event> MapScene::saveEventState() const {
    std::vector<Common::GameData::Event> states;
    for (const auto& chr : mapCharList) {
        if (!chr->rom) continue;
        Common::GameData::Event e;
        e.guId = chr->rom->guId;
        e.x = chr->x;
        e.y = chr->y;
        e.z = chr->z;
        e.dir = chr->getDirection();
        e.graphic = chr->character ? chr->character->guId : Common::Guid{};
        e.motion = chr->currentMotion;
        const ScriptRunner* r = GetScriptRunner(chr.get());
        e.scriptRunning = r && r->Trigger() == Trigger::PARALLEL;
        if (e.scriptRunning) r->save(e);
        states.push_back(std::move(e));
    }
    return states;
}

void MapScene::loadEventState(const std::vector<Common::GameData::Event>& states) {
    // Each state goes to the next placement of its event not yet restored, so two placements of
    // one event keep their own states.
    std::unordered_map<Common::Guid, std::vector<MapCharacter*>> placements;
    for (const auto& chr : mapCharList)
        if (chr->rom) placements[chr->rom->guId].push_back(chr.get());
    std::unordered_map<Common::Guid, std::size_t> used;
    Common::Catalog* catalog = owner->catalog;
    for (const Common::GameData::Event& e : states) {
        auto it = placements.find(e.guId);
        if (it == placements.end()) continue;
        std::size_t& n = used[e.guId];
        if (n >= it->second.size()) continue;
        MapCharacter* chr = it->second[n++];
        mapEngine->changeCharacterGraphic(
            chr, catalog ? catalog->getItemFromGuid<Common::Resource::ResourceItem>(e.graphic) : nullptr);
        chr->playMotion(e.motion, 0, false);
        chr->setDirection(e.dir, true, false);
        chr->x = e.x;
        chr->y = e.y;
        chr->z = e.z;
        ScriptRunner* r = GetScriptRunner(chr);
        if (e.scriptRunning && r && r->Trigger() == Trigger::PARALLEL) r->load(e);
    }
}

} // namespace Morva::Engine
