// The 3D battle stage's life, battle start, frame and drawing: the stage drawer and its
// markers, the actors of a new battle (the party's reused while their graphic is unchanged), the
// actors kept in step with the battle's state, and the stage drawn through the battle camera.
#include "battle/BattleViewer3D.h"

#include "battle/BattleActor.h"
#include "battle/BattleCameraController.h"
#include "battle/BattleCharacterPosition.h"
#include "data/Catalog.h"
#include "data/gamedata/GameDataManager.h"
#include "data/gamedata/Party.h"
#include "data/resource/Character.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/SkyDrawer.h"
#include "game/GameMain.h"
#include "host/FrameStep.h"
#include "host/HostUtil.h"
#include "host/adapter/Render.h"

#include <cmath>
#include <numbers>

namespace Morva::Engine {

using ActorStateType = BattleActor::ActorStateType;
using State = BattleSequenceManager::BattleState;
using PosType = BattleCharacterPosition::PosType;
using Common::HostUtil;

namespace {

// A map character showing the named character resource, hidden for the battle.
std::unique_ptr<MapCharacter> hiddenMarker(Common::Catalog* catalog, const char* name) {
    auto chr = std::make_unique<MapCharacter>();
    auto* graphic = catalog ? catalog->getItemFromName<Common::Resource::Character>(name) : nullptr;
    // Without a catalog, or when the name finds nothing, the marker still exists but has no
    // graphic, so later code can use it without a null test.
    if (graphic) chr->ChangeGraphic(graphic, nullptr);
    chr->setHide(MapCharacter::BY_BATTLE);
    return chr;
}

// Covers both the step into choosing and the choosing itself, so the frame table neither queues
// the pair twice nor misses a hero who is still on the way.
bool isSelecting(ActorStateType t) {
    return t == ActorStateType::START_COMMAND_SELECT || t == ActorStateType::COMMAND_SELECT;
}

// Queues the state unless the actor ends up in it anyway (it is the last queued state, or the
// current one with nothing queued): an actor ignores a state equal to its current one, so the
// requests the frame table repeats every frame need not pile up in the queue.
void request(BattleActor& actor, ActorStateType type) {
    // With KO current and an empty queue, a request for KO adds nothing. With KO current and WAIT
    // queued last, the same request adds KO again, because the actor would otherwise end in WAIT.
    const ActorStateType last = actor.stateQueue.empty() ? actor.getActorState() : actor.stateQueue.back().type;
    if (last != type) actor.queueActorState(type);
}

// Leaves the slot null, which the loops over the actors test for. An empty slot is accepted, so
// callers need not check first.
void release(std::unique_ptr<BattleActor>& actor) {
    if (!actor) return;
    actor->Release();
    actor.reset();
}

} // namespace

// One of the three ailments is enough, so a fighter cured of sleep while still paralysed stays
// down.
bool BattleViewer3D::isKnockedOut(const BattleCharacterBase& c) {
    return c.hasStatus(StatusAilments::DOWN) || c.hasStatus(StatusAilments::PARALYSIS) ||
           c.hasStatus(StatusAilments::SLEEP);
}

// ---- Life ----

BattleViewer3D::BattleViewer3D(GameMain* game) : BattleViewer(game) {
    HostUtil::changeScene(HostUtil::BATTLE, false);
    // This is the stage's own catalog pointer, separate from the private member of the same name
    // in the base class. The shared instance stands in when the game is null or has no catalog.
    catalog = game && game->catalog ? game->catalog : Common::Catalog::sInstance;
    // A new drawer makes itself the current map; the field's drawer stays the current one.
    MapData* fieldDrawer = MapData::sInstance;
    drawer = std::make_unique<MapData>();
    MapData::sInstance = fieldDrawer;
    drawer->isExpandViewRange = false;
    drawer->drawMapObject = MapData::PICKUP_DRAW_MAPOBJECT::kNONE;
    // The callback captures this viewer, so its id is kept for the destructor to unsubscribe.
    drawCallBackId =
        drawer->subscribeDrawCallBack([this](BrisalGfx::Render& r, bool shadow) { drawCharacters(r, shadow); });
    BattleActor::map = drawer.get();
    for (auto& marker : turnChr)
        marker = hiddenMarker(catalog, TURN_MARKER_NAME);
    skillEffect = hiddenMarker(catalog, SKILL_GLOW_NAME);
    battleField = std::make_unique<BattleField>(this);
    // Fills the presets before a frame can be drawn; draw falls back to INITIAL_CAMERA while there
    // is no camera controller.
    initCameraParams();
    SetupVrCameraData(false);
}

BattleViewer3D::~BattleViewer3D() {
    // The actors go first, while the stage drawer and BattleActor::map still exist. The drawer is
    // destroyed after them, once its callback is unsubscribed.
    reset();
    finalize();
    if (drawer) {
        drawer->unsubscribeDrawCallBack(drawCallBackId);
        drawer->Destroy();
    }
    // Clears the shared pointer only if it still names this viewer's drawer, so a map set by
    // another viewer is left alone.
    if (BattleActor::map == drawer.get()) BattleActor::map = nullptr;
}

// ---- Battle start ----

void BattleViewer3D::BattleStart(const Players& playerData, const Monsters& enemyMonsterData) {
    BattleViewer::BattleStart(playerData, enemyMonsterData);
    prepareFriends(playerData);
    prepareEnemies(enemyMonsterData);
    // The controller is made when a stage map is loaded, so a battle without a stage skips the
    // opening move.
    if (camera) {
        camera->set(INITIAL_CAMERA, 40, BattleCamera::TweenType::EASE_OUT, std::string());
        // The tag on this move makes isReady3DCamera return false while the move is at the head of
        // the queue.
        camera->push(NORMAL_CAMERA, static_cast<float>(btc.startTime), btc.startTween,
                     BattleCameraController::TAG_FORCE_WAIT);
    }
    // Update compares against this to notice the change into Result, so a value left from the
    // previous battle must not remain.
    oldState = owner ? owner->GetBattleState() : State::StartFlush;
}

void BattleViewer3D::prepareFriends(const Players& playerData) {
    const int count = static_cast<int>(std::min(playerData.size(), MaxFriends));
    Common::GameData::Party* party = partyInUse();
    for (int n = 0; n < count; ++n) {
        BattlePlayerData* player = playerData[static_cast<std::size_t>(n)];
        auto& slot = friends[static_cast<std::size_t>(n)];
        // Bound before the slot is looked at, so a hero who gets no actor has a handler too;
        // executeAction passes over such a hero.
        player->actionHandler = [this](BattleCharacterBase* c, bool action, bool start) {
            executeAction(c, action, start);
        };
        if (slot) {
            // The combatant records belong to the new battle, so a reused actor must be pointed at
            // its new one or searchFromActors would not find it.
            slot->source = player;
            // An unchanged appearance keeps the actor and its carried models.
            if (party && catalog && slot->sourceEqual(party->getMemberGraphic(n))) {
                // Place and party size are handed over again because the formation depends on
                // both: hero 1 of 2 may stand elsewhere than hero 1 of 4.
                slot->resetState(true, n, count);
                if (slot->mapChr) slot->mapChr->y = 0;
                BattleActor::createWeaponModel(*slot, *catalog, nullptr);
                continue;
            }
            // Reached when the graphic changed, or when there is no party or catalog to compare
            // with. Without a catalog the slot then stays empty.
            release(slot);
        }
        if (!catalog) continue;
        // Set before the call because BattleActor takes the party from this shared pointer, not
        // from an argument.
        BattleActor::party = party;
        slot = BattleActor::GenerateFriend(*catalog, player->player, n, count);
        if (slot) slot->source = player;
    }
    // Clears places left from a larger party: after a battle with 4 heroes, one with 2 releases
    // slots 2 and 3.
    for (std::size_t n = static_cast<std::size_t>(count); n < MaxFriends; ++n)
        release(friends[n]);
}

void BattleViewer3D::prepareEnemies(const Monsters& enemyMonsterData) {
    // The battle manager keeps to the six places; a longer list is laid out by its first six.
    const int count = static_cast<int>(std::min(enemyMonsterData.size(), MaxEnemies));
    for (int n = 0; n < count; ++n) {
        BattleEnemyData* monster = enemyMonsterData[static_cast<std::size_t>(n)];
        auto& slot = enemies[static_cast<std::size_t>(n)];
        monster->actionHandler = [this](BattleCharacterBase* c, bool action, bool start) {
            executeAction(c, action, start);
        };
        // Monster actors are not reused as the heroes' are; the old one goes even when the next
        // monster looks the same.
        release(slot);
        if (catalog) slot = BattleActor::GenerateEnemy(*catalog, monster->image, n, count);
        if (monster->arrangmentType == BattleEnemyData::MonsterArrangementType::Manual) {
            if (slot && slot->mapChr) {
                // A manual position is an offset from the field centre: pos (2, -1) with the
                // centre at (10, 10) puts the actor at (12, 9).
                slot->mapChr->setPosition(static_cast<float>(monster->pos.x) + CenterOfField.x,
                                          static_cast<float>(monster->pos.y) + CenterOfField.y);
                slot->mapChr->y = 0;
            }
        } else {
            // The chosen place is written back into the monster's record, so code that reads the
            // record later sees the formation place.
            monster->arrangmentType = BattleCharacterPosition::getPositionType(n, count);
        }
        if (slot) slot->source = monster;
    }
    for (std::size_t n = static_cast<std::size_t>(count); n < MaxEnemies; ++n)
        release(enemies[n]);
}

// ---- The frame ----

void BattleViewer3D::Update(const Players& playerData, const Monsters& enemyMonsterData) {
    BattleViewer::Update(playerData, enemyMonsterData);
    // The base screen has already had its frame, so windows, fades and effects go on while no
    // stage is loaded.
    if (!hasStage()) return;
    // The camera moves first, so the yaw read below, which turns the markers and actors, belongs
    // to this frame.
    if (camera) camera->update();
    drawer->Update(FrameStep::elapsed());
    const float yaw = camera ? camera->Now().yAngle : 0;
    MapData* map = drawer.get();
    for (auto& marker : turnChr) {
        marker->Update(map, yaw, false);
        // Hidden again each frame; updateFriendStates then shows the marker of the hero who is
        // choosing. A marker therefore vanishes by itself when the choice ends.
        marker->setHide(MapCharacter::BY_BATTLE);
    }
    skillEffect->Update(map, yaw, false);
    for (auto& actor : friends)
        if (actor) actor->Update(map, yaw, false);
    for (auto& extra : extras)
        extra->Update(map, yaw, false);
    for (auto& actor : enemies)
        if (actor) actor->Update(map, yaw, false);
    if (!owner) return;

    const State state = owner->GetBattleState();
    // True on the first frame of Result alone, because oldState is stored at the end of Update.
    // Without that test the camera would restart its victory move every frame.
    if (state == State::Result && oldState != State::Result && camera) {
        camera->set(RESULT_START_CAMERA, 0, BattleCamera::TweenType::EASE_OUT, std::string());
        camera->push(RESULT_END_CAMERA, static_cast<float>(btc.resultTime), btc.resultTween, std::string());
    }
    updateFriendStates(playerData);
    updateEnemyStates(enemyMonsterData);
    oldState = state;
}

void BattleViewer3D::updateFriendStates(const Players& playerData) {
    const State state = owner->GetBattleState();
    const int count = static_cast<int>(std::min(playerData.size(), MaxFriends));
    const bool choosing = state == State::SelectPlayerBattleCommand ||
                          state == State::SetPlayerBattleCommandTarget || state == State::SetEnemyBattleCommand;
    for (int n = 0; n < count; ++n) {
        BattlePlayerData* player = playerData[static_cast<std::size_t>(n)];
        BattleActor* actor = friends[static_cast<std::size_t>(n)].get();
        if (!actor) continue;
        // p and v are written by draw, so the panel follows the view of the last drawn frame.
        player->statusWindowDrawPosition = actor->getScreenPos(p, v, FieldSeam::EffectPosType::Head);
        MapCharacter& marker = *turnChr[static_cast<std::size_t>(n)];
        const BrisalMath::Vector2 cell =
            BattleCharacterPosition::getPosition(CenterOfField, PosType::FRIEND, n, count);
        // The marker is placed on whole cells, shifted by the actor's front direction: a cell of
        // (10.5, 12.5) with frontDir 1 gives (10, 11).
        marker.setPosition(std::trunc(cell.x), std::trunc(cell.y - static_cast<float>(actor->frontDir)));

        // The first matching branch wins. Escape and victory come before the knock-out test, and a
        // knocked-out hero is not offered the command pose.
        if (state == State::PlayerEscapeSuccess) {
            request(*actor, ActorStateType::ESCAPE);
        } else if (state == State::Result) {
            request(*actor, ActorStateType::WIN);
        } else if (isKnockedOut(*player)) {
            request(*actor, ActorStateType::KO);
        } else if (actor->getActorState() == ActorStateType::KO) {
            // The hero has recovered. The command branches are not reached until the actor has
            // actually left KO.
            request(*actor, ActorStateType::WAIT);
        } else if (choosing && player == owner->commandSelectPlayer) {
            marker.resetHide(MapCharacter::BY_BATTLE);
            // Both tests are needed: the queue test covers the frames before the actor takes up
            // the state, the other covers the time it is in it. Together they let the pair be
            // queued once per choice.
            if (!actor->isActorStateQueued(ActorStateType::START_COMMAND_SELECT) &&
                !isSelecting(actor->getActorState())) {
                actor->queueActorState(ActorStateType::START_COMMAND_SELECT);
                actor->queueActorState(ActorStateType::COMMAND_SELECT);
            }
        } else if (choosing) {
            // Another hero is choosing now, so one still in a selecting state is sent back.
            // Outside the choosing states this table leaves the pose alone.
            if (!actor->isActorStateQueued(ActorStateType::BACK_TO_WAIT) && isSelecting(actor->getActorState())) {
                actor->queueActorState(ActorStateType::BACK_TO_WAIT);
                actor->queueActorState(ActorStateType::WAIT);
            }
        }
    }
}

void BattleViewer3D::updateEnemyStates(const Monsters& enemyMonsterData) {
    for (BattleEnemyData* monster : enemyMonsterData) {
        // The whole list is walked, but a monster beyond the six places has no actor and is
        // skipped.
        BattleActor* actor = searchFromActors(monster);
        if (!actor) continue;
        if (isKnockedOut(*monster))
            request(*actor, ActorStateType::KO);
        else if (actor->getActorState() == ActorStateType::KO)
            request(*actor, ActorStateType::WAIT);
    }
}

// Matches by address, not by content, so two monsters of the same kind are told apart.
BattleActor* BattleViewer3D::searchFromActors(const BattleCharacterBase* character) const {
    if (!character) return nullptr;
    for (const auto& actor : friends)
        if (actor && actor->source == character) return actor.get();
    for (const auto& actor : enemies)
        if (actor && actor->source == character) return actor.get();
    return nullptr;
}

std::string BattleViewer3D::getCurrentCameraTag() const {
    return camera ? camera->CurrentTag() : std::string();
}

bool BattleViewer3D::isReady3DCamera() const {
    // Without a camera the tag is empty, which differs from the waiting tag, so the battle is not
    // held up when there is no stage.
    return getCurrentCameraTag() != BattleCameraController::TAG_FORCE_WAIT;
}

// ---- Drawing ----

void BattleViewer3D::Draw(const Players& playerData, const Monsters& enemyMonsterData) {
    HostUtil::changeScene(HostUtil::BATTLE, false);
    drawEnemyInfo(enemyMonsterData);
    drawPlayerInfo(playerData);
    drawDamageText(playerData, enemyMonsterData);
    DrawField(playerData, enemyMonsterData);
    // Draw_Tiny leaves the command menu out, so the stage draws its own here.
    if (displayWindow == WindowType::PlayerCommandWindow) drawCommandWindow();
    Draw_Tiny(playerData, enemyMonsterData);
}

void BattleViewer3D::DrawField(const Players& /*playerData*/, const Monsters& /*enemyMonsterData*/) {
    drawEffect();
    // Nothing is painted yet: the stage is handed to the default render, which calls
    // BattleField::draw, and that leads to draw below.
    if (BrisalGfx::Render* render = BrisalGfx::Render::getDefaultRender()) render->addDrawable(*battleField);
}

void BattleViewer3D::BattleField::draw(BrisalGfx::Render& render) {
    if (owner) owner->draw(render);
}

void BattleViewer3D::draw(BrisalGfx::Render& render) {
    if (!hasStage()) return;
    // The stage is never the field's pick-up target, and while it draws it is the map the
    // characters' passes ask about.
    BrisalGfx::Render* pickup = MapData::pickupscene;
    // Both shared pointers are saved here and put back at the end, so a return added between would
    // leave the field's drawing with the stage's values.
    MapData::pickupscene = nullptr;
    MapData* fieldDrawer = MapData::sInstance;
    MapData::sInstance = drawer.get();
    const float aspect = game ? game->getScreenAspect() : 16.0f / 9.0f;
    const Pose& pose = camera ? camera->Now() : INITIAL_CAMERA;
    // Stores the matrices in the members, where updateFriendStates uses them to place the status
    // panels.
    createCameraMatrix(p, v, pose, aspect);
    render.resetCameraMatrix();
    render.setViewMatrix(p, v);
    drawer->afterViewPositionFixProc(render);
    if (SkyDrawer* sky = drawer->GetSkyDrawer())
        sky->setProj(BrisalMath::Matrix4::perspectiveFOV(pose.fov / 180.0f * std::numbers::pi_v<float>, aspect,
                                                         1, 1000));
    // The drawer calls drawCharacters from inside this call, so the view and MapData::sInstance
    // must be set before it.
    drawer->draw(render);
    MapData::sInstance = fieldDrawer;
    MapData::pickupscene = pickup;
}

// Runs once per pass. The actors are told whether it is the shadow pass; markers, glow and extras
// are drawn the same way in both.
void BattleViewer3D::drawCharacters(BrisalGfx::Render& render, bool isShadowScene) {
    for (auto& marker : turnChr)
        marker->draw(render);
    skillEffect->draw(render);
    for (auto& actor : friends)
        if (actor) actor->Draw(render, isShadowScene);
    for (auto& extra : extras)
        extra->draw(render);
    for (auto& actor : enemies)
        if (actor) actor->Draw(render, isShadowScene);
}

// ---- Release ----

void BattleViewer3D::reset() {
    if (drawer) {
        drawer->Reset();
        drawer->mapRom = nullptr;
    }
    for (auto& actor : friends)
        release(actor);
    clearExtras();
    for (auto& actor : enemies)
        release(actor);
}

// Resets the markers and the glow but keeps the objects, since Update and drawCharacters use them
// without a null test.
void BattleViewer3D::finalize() {
    for (auto& marker : turnChr)
        if (marker) marker->Reset();
    if (skillEffect) skillEffect->Reset();
}

void BattleViewer3D::SetupVrCameraData(bool /*bUpdateInfo*/) {
    // No headset is ever ready, so the head-mounted camera is never drawn: it keeps its defaults.
    if (!m_VrCameraData) m_VrCameraData = std::make_unique<BrisalVr::VrCameraData>();
}

} // namespace Morva::Engine
