/*
 * Builds, animates and draws one battle figure. The Generate functions choose a graphic, place the
 * body on its formation cell and, for a party member, load the carried models. After that callers
 * queue states; Update advances the body, takes the next state once the current one is done, and
 * setActorState turns it into a step and a motion. Draw then places the carried models by the
 * body's hook nodes, so it depends on the body having been drawn first. The stage map and the
 * pending party are statics shared by all actors, and Release ends the body's life, after which
 * the other methods find a null mapChr.
 */
#include "battle/BattleActor.h"

#include "battle/BattleCharacterPosition.h"
#include "battle/BattlePlayerData.h"
#include "data/Catalog.h"
#include "data/FileUtil.h"
#include "data/gamedata/Hero.h"
#include "data/gamedata/Party.h"
#include "data/resource/Character.h"
#include "data/rom/Hero.h"
#include "data/rom/Item.h"
#include "data/rom/Map.h"
#include "field/EventHeightMap.h"
#include "field/MapBillboard.h"
#include "field/MapCharacter.h"
#include "field/MapData.h"
#include "field/MapScene.h"
#include "host/FrameStep.h"
#include "host/Graphics.h"
#include "host/ModifiedModel.h"
#include "host/adapter/Render.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"

#include <algorithm>
#include <limits>

namespace Morva::Engine {

using BrisalMath::Matrix4;
using BrisalMath::Vector2;
using BrisalMath::Vector3;
using Common::Resource::Character;
using Common::Resource::ResourceItem;
using T = BattleActor::ActorStateType;

namespace {

// A 2D animation timer that never runs out: the sheet stays on its current cell.
constexpr int FROZEN_ANIMATION = std::numeric_limits<int>::max();
constexpr float MOTION_BLEND = 0.2f;

// Indexed by the numeric value of the state type, so the order must match the enumeration: entry
// 10 is "KO" because KO = 10. A new state needs its name at the same position.
const char* const STATE_NAMES[] = {"WAIT",
                                   "START_COMMAND_SELECT",
                                   "COMMAND_SELECT",
                                   "BACK_TO_WAIT",
                                   "ATTACK",
                                   "ATTACK_WAIT",
                                   "ATTACK_END",
                                   "DAMAGE",
                                   "GUARD",
                                   "CHARGE",
                                   "KO",
                                   "ESCAPE",
                                   "ESCAPE_FAILED",
                                   "WIN",
                                   "SKILL",
                                   "SKILL_END",
                                   "ITEM",
                                   "ITEM_END"};

ResourceItem* resourceOf(const Common::Catalog& catalog, const Common::Guid& guid) {
    return catalog.getItemFromGuid<ResourceItem>(guid);
}

// The scene object of a carried model while it lives.
Platform::SceneObject* objectOf(const ModifiedModelInstance* model) {
    return model && model->inst ? model->inst->object() : nullptr;
}

// Takes the pointer by reference, so the actor's own field is empty afterwards and a second call
// does nothing.
void releaseModel(std::shared_ptr<ModifiedModelInstance>& model) {
    if (model) Graphics::UnloadModel(model);
    model.reset();
}

} // namespace

// ---- Kinds ----

const char* BattleActor::nameOf(ActorStateType type) {
    // The signed cast lets a negative value fail the first test instead of becoming a huge index.
    const auto i = static_cast<std::int32_t>(type);
    return i >= 0 && i < static_cast<std::int32_t>(std::size(STATE_NAMES)) ? STATE_NAMES[i] : "?";
}

std::string BattleActor::ActorState::toString() const {
    return std::string("{type=") + nameOf(type) + ", option=\"" + option +
           "\", wait=" + std::to_string(wait) + "}";
}

// ---- Statics ----

EventHeightMap* BattleActor::dummyColList() {
    // One instance serves all actors; it is built on the first call and lives until the program
    // ends.
    static EventHeightMap none;
    return &none;
}

// ---- Building ----

BattleActor::BattleActor()
    : mapChr(std::make_unique<MapCharacter>()), substitudeMotionDic{
                                                    {"attack", "run"},  {"charge", "wait"},
                                                    {"guard", "wait"},  {"skill", "happy"},
                                                    {"item", "happy"},  {"damage", "disappointed"},
                                                    {"KO", "keepdown"}, {"win", "jump"},
                                                    {"escape", "run"},  {"wait2", "wait"}} {}

// Defined here, where MapCharacter is a complete type, as the unique_ptr holding the body requires
// for its deletion.
BattleActor::~BattleActor() {
    Release();
}

// The graphic is set before resetState, because resetState starts "wait2" and playMotion has to
// ask the graphic which motions it has. The actor's source is not set here; it is still null when
// the function returns.
std::unique_ptr<BattleActor> BattleActor::GenerateFriend(Common::Catalog& catalog,
                                                         Common::GameData::Hero* hero, int count, int max) {
    auto actor = std::make_unique<BattleActor>();
    ResourceItem* graphic = hero && hero->rom ? resourceOf(catalog, hero->rom->graphic) : nullptr;
    if (party) {
        // A changed appearance wins over the record's graphic.
        graphic = resourceOf(catalog, party->getMemberGraphic(count));
        // One use only: a caller that builds several members with changed appearances has to set
        // the party again before each call, or the next member falls back to its record's graphic.
        party = nullptr;
    }
    MapCharacter& body = *actor->mapChr;
    body.ChangeGraphic(graphic, nullptr);
    // Goes with the escape fade, which lowers all four colour channels of a billboard together.
    if (body.isBillboard()) body.setBlend(BrisalGfx::BLENDTYPE::kPREMULTIPLIED);
    body.mapHeroSymbol = true;
    body.useOverrideColor = true;
    body.ChangeColor(255, 255, 255, 255);
    actor->resetState(true, count, max);
    createWeaponModel(*actor, catalog, hero);
    // Some models name their hooks after the hand: the first name's node is missing there.
    if (ModifiedModelInstance* m = body.getModelInstance();
        m && m->inst && equalMatrix(m->inst->getNodeMatrix(DEFAULT_ARM_R), Matrix4::identity())) {
        // Only the right hook is probed, but both names switch together. If the model lacks the
        // alternate names too, Draw finds no node and the items are simply not drawn.
        actor->armRName = ALTERNATE_ARM_R;
        actor->armLName = ALTERNATE_ARM_L;
    }
    return actor;
}

std::unique_ptr<BattleActor> BattleActor::GenerateFriend(Common::Catalog& catalog,
                                                         Common::Rom::Hero* heroRecord, int count, int max) {
    // This hero is destroyed on return. The actor keeps no pointer to it, only the item pointers
    // read from its equipment slots.
    std::unique_ptr<Common::GameData::Hero> hero =
        heroRecord ? Common::GameData::Party::createHeroFromRom(catalog, *heroRecord) : nullptr;
    return GenerateFriend(catalog, hero.get(), count, max);
}

// A monster never gets carried models here: both model pointers stay null, and Draw passes over
// them.
std::unique_ptr<BattleActor> BattleActor::GenerateEnemy(Common::Catalog&, ResourceItem* image, int count,
                                                        int max) {
    auto actor = std::make_unique<BattleActor>();
    MapCharacter& body = *actor->mapChr;
    body.ChangeGraphic(image, nullptr);
    body.mapHeroSymbol = true;
    body.useOverrideColor = true;
    body.ChangeColor(255, 255, 255, 255);
    actor->resetState(false, count, max);
    return actor;
}

// Both references are fields of the actor, so the changes made here stay. Items are compared by
// pointer: going from a sword to nothing releases the sword's model, loads none and leaves source
// null, while the same item again skips the whole block.
void BattleActor::refreshCarried(std::shared_ptr<ModifiedModelInstance>& model, Common::Rom::Item*& source,
                                 Common::Rom::Item* equipped, const Common::Catalog& catalog) {
    if (equipped != source) {
        releaseModel(model);
        const ResourceItem* res = equipped ? resourceOf(catalog, equipped->model) : nullptr;
        // A file the game does not have (or a path outside its resources) loads nothing.
        Common::FileUtil files;
        if (res && files.exists(Common::FileUtil::GetFullPath(res->path)))
            model = Graphics::LoadModel(res->path);
        // A model without an instance has no scene object and could never be drawn, so it is given
        // up at once.
        if (model && !model->inst) releaseModel(model);
        // Shown only while drawn at its hook.
        if (Platform::SceneObject* o = objectOf(model.get())) o->setActive(false);
    }
    // Remembered even when nothing loaded, so a missing model is not looked for every battle.
    source = equipped;
}

void BattleActor::createWeaponModel(BattleActor& actor, const Common::Catalog& catalog,
                                    Common::GameData::Hero* hero) {
    // The fallback works only once source has been set to a party member. During GenerateFriend it
    // is still null, so a null hero ends at the return below with nothing loaded.
    if (!hero)
        if (auto* player = dynamic_cast<BattlePlayerData*>(actor.source)) hero = player->player;
    if (!hero) return;
    refreshCarried(actor.weaponModel, actor.weaponSource, hero->equipments[0], catalog);
    refreshCarried(actor.shieldModel, actor.shieldSource, hero->equipments[1], catalog);
}

// An exact comparison without tolerance: a hook node that differs from the identity in a single
// element counts as present in GenerateFriend.
bool BattleActor::equalMatrix(const Matrix4& a, const Matrix4& b) {
    return a.m == b.m;
}

void BattleActor::resetState(bool isPlayer, int count, int max) {
    if (!mapChr) return;
    using P = BattleCharacterPosition;
    // Both sides are laid out around the same field centre; count and max pick the place within
    // the side's formation.
    const Vector2 cell =
        P::getPosition(P::fieldCenter, isPlayer ? P::PosType::FRIEND : P::PosType::ENEMY, count, max);
    mapChr->setDirection(isPlayer ? MapCharacter::DIR_UP : MapCharacter::DIR_DOWN, true, false);
    frontDir = isPlayer ? 1 : -1;
    // Clears the frozen timer a knock-out may have left, so that the sheet animates again.
    mapChr->billboardAnimRemain = 0;
    mapChr->setPosition(cell.x, cell.y);
    // Taken after setPosition, so that the height belongs to the new cell and not to the old one.
    mapChr->y = mapChr->getAdjustedYPosition(map);
    playMotion("wait2");
    mapChr->hide = MapCharacter::NONE;
    mapChr->fixHeight = false;
    stateQueue.clear();
    // Assigned directly instead of through setActorState, which would refuse WAIT after GUARD and
    // leave the actor guarding.
    state.type = T::WAIT;
}

// ---- States ----

void BattleActor::queueActorState(ActorStateType type) {
    queueActorState(type, {}, 0);
}

// Nothing is filtered here. Whether the state is taken, dropped or overruled is decided when it
// leaves the queue, since that depends on the state current at that moment.
void BattleActor::queueActorState(ActorStateType type, std::string motion, std::int32_t wait) {
    stateQueue.push_back({type, std::move(motion), wait});
}

// Looks only at states still waiting; the current one has already left the queue, so callers that
// care about it must ask getActorState as well.
bool BattleActor::isActorStateQueued(ActorStateType type) const {
    return std::any_of(stateQueue.begin(), stateQueue.end(),
                       [&](const ActorState& s) { return s.type == type; });
}

// The opponents lie towards -frontDir in z: a party member (frontDir 1) moves by -1, a monster
// (frontDir -1) by +1. stepBack is the exact reverse, so a pair of them returns the actor to its
// cell.
void BattleActor::stepForward() {
    if (mapChr) mapChr->Walk(0, -frontDir, false, map, dummyColList(), true, true);
}

void BattleActor::stepBack() {
    if (mapChr) mapChr->Walk(0, frontDir, false, map, dummyColList(), true, true);
}

void BattleActor::setActorState(ActorState next) {
    // A queued state of the current type is therefore dropped whole: its option and wait are lost
    // and stateCount keeps running.
    if (next.type == state.type || !mapChr) return;
    const ResourceItem* graphic = mapChr->getGraphic();
    Platform::Log::debug("Set state : " + next.toString() +
                         " / To : " + (graphic ? graphic->name : "NO GRAPHIC!!"));
    const T previous = state.type;
    state = std::move(next);
    // The count restarts even when the change is refused below. A DAMAGE with wait 30 during GUARD
    // leaves the actor in GUARD, but the next queued state still has to wait 30 frames.
    stateCount = 0;
    // The state stays what it was (the new option and wait are kept).
    auto keepPrevious = [&] { state.type = previous; };
    const bool afterKO = previous == T::KO;
    switch (state.type) {
    case T::WAIT:
        // The guard pose outlasts both WAIT and DAMAGE. With GUARD, DAMAGE, WAIT, COMMAND_SELECT
        // queued, the type stays GUARD until COMMAND_SELECT, which tests only for KO and plays
        // "wait2".
        if (previous == T::GUARD) {
            keepPrevious();
            break;
        }
        // KO may have frozen the timer at its maximum; without this the sheet would stay on its
        // knocked-out cell.
        if (afterKO) mapChr->billboardAnimRemain = 0;
        playMotion("wait2");
        break;
    case T::START_COMMAND_SELECT:
    case T::BACK_TO_WAIT:
        if (state.type == T::START_COMMAND_SELECT)
            stepForward();
        else
            stepBack();
        playMotion("walk");
        break;
    case T::COMMAND_SELECT:
        // Choosing a command, taking damage, escaping and winning do not raise a knocked-out
        // actor. WAIT does.
        if (afterKO)
            keepPrevious();
        else
            playMotion("wait2");
        break;
    case T::ATTACK:
    case T::SKILL:
        stepForward();
        // Only these two states use the option; the others play their fixed motion and ignore it.
        playMotion(!state.option.empty() ? state.option : state.type == T::ATTACK ? "attack" : "skill");
        break;
    // Starts no motion, so the one from ATTACK goes on while this state's wait is counted.
    case T::ATTACK_WAIT:
        break;
    case T::ATTACK_END:
    case T::SKILL_END:
    case T::ITEM_END:
        // Undoes the step forward made on entering ATTACK, SKILL or ITEM; queueing one without its
        // end state leaves the actor a cell ahead of its formation.
        stepBack();
        playMotion("wait2");
        break;
    case T::DAMAGE:
        if (previous == T::GUARD || afterKO)
            keepPrevious();
        else
            playMotion("damage");
        break;
    case T::GUARD:
        playMotion("guard");
        break;
    case T::CHARGE:
        playMotion("charge");
        break;
    case T::KO:
        playMotion("KO");
        // A sheet with its own "KO" set is left to play it; only one without is frozen.
        if (isBillboardDead()) mapChr->billboardAnimRemain = FROZEN_ANIMATION;
        break;
    case T::ESCAPE:
        if (afterKO) {
            keepPrevious();
            break;
        }
        playMotion("escape");
        mapChr->fixHeight = true;
        break;
    case T::ESCAPE_FAILED:
        playMotion("wait2");
        stepBack();
        break;
    case T::WIN:
        if (afterKO)
            keepPrevious();
        else
            playMotion("win");
        break;
    case T::ITEM:
        stepForward();
        playMotion("item");
        break;
    }
}

// ---- Per frame ----

void BattleActor::Update(MapData* drawer, float yangle, bool isLockDirection) {
    if (!mapChr) return;
    MapCharacter& body = *mapChr;
    body.Update(drawer, yangle, isLockDirection);
    // All three conditions must hold: the grid step is finished, something is queued and the
    // minimum time is over. A wait of 40 passes after 40 updates at 60 fps, or about 20 at 30 fps.
    // Using if and not a loop gives each state at least one update, even with a wait of 0.
    if (!body.IsMoving() && !stateQueue.empty() && stateCount >= static_cast<float>(state.wait)) {
        ActorState next = std::move(stateQueue.front());
        stateQueue.pop_front();
        setActorState(std::move(next));
    }
    // A knocked-out sheet without its own animation holds its cell: the timer never runs down.
    if (state.type == T::KO && isBillboardDead()) body.billboardAnimRemain = FROZEN_ANIMATION;
    if (const Common::Rom::Map* rom = map ? map->mapRom : nullptr) {
        // The stage covers 0 up to but not including its size: on a map 20 cells wide, x = 19.9 is
        // on stage and x = 20 is off.
        const bool offStage = body.x < 0 || body.z < 0 || body.x >= static_cast<float>(rom->Width()) ||
                              body.z >= static_cast<float>(rom->Height());
        if (offStage) {
            body.y = 1;
            body.offsetY = 0;
        }
        // Written on every update that has a map record, so the hold ends by itself once the body
        // is back on the stage.
        body.fixHeight = offStage;
    }
    const float frames = FrameStep::relative60FPS();
    if (state.type == T::ESCAPE) updateEscape(frames);
    // Added last, so updateEscape sees 0 in the update that enters ESCAPE and the fade starts from
    // full visibility.
    stateCount += frames;
}

void BattleActor::updateEscape(float frames) {
    MapCharacter& body = *mapChr;
    // Walks towards +frontDir, away from the opponents. Scaling by the elapsed frames keeps the
    // speed the same at any frame rate.
    body.Walk(0.0f, body.mMoveStep * static_cast<float>(frontDir) * frames, true, map, dummyColList(), true,
              false, nullptr);
    // Runs from 0 to 1 over ESCAPE_MAX_COUNT frames and is capped there. At stateCount 10, r is
    // 0.5 and d is 127: a billboard gets 127 in all four channels, a model a black layer of alpha
    // 129.
    const float r = std::min(ESCAPE_MAX_COUNT, stateCount) / ESCAPE_MAX_COUNT;
    const int d = static_cast<int>(255 - 255 * r);
    if (body.isBillboard()) {
        // The premultiplied sheet fades out with all four channels.
        const auto c = static_cast<std::uint8_t>(d);
        body.ChangeColor(c, c, c, c);
    } else {
        // A black layer grows over the model.
        body.ChangeColor(0, 0, 0, static_cast<std::uint8_t>((256 - d) % 256));
    }
    // At r = 1 a model's alpha is 256 % 256 = 0, which alone would show it unshaded again; hiding
    // the body in the same call prevents that.
    if (r >= 1) body.setHide(MapCharacter::BY_BATTLE);
}

void BattleActor::drawCarried(ModifiedModelInstance* model, const Matrix4& placement,
                              BrisalGfx::Render& render) {
    Platform::SceneObject* o = objectOf(model);
    if (!o) return;
    // Draw switches the carried objects off at its start, so only a model that gets this far in
    // the pass is visible.
    o->setActive(true);
    const float elapsed = FrameStep::elapsed();
    model->update(elapsed);
    model->inst->update(elapsed);
    model->inst->setL2W(placement);
    if (BrisalGfx::DrawInfo* di = model->inst->getDrawInfo(0)) render.draw(*di);
}

void BattleActor::Draw(BrisalGfx::Render& render, bool isShadowScene) {
    // Comes before the early returns, so that a hidden or released body does not leave its weapon
    // or shield standing in the scene from an earlier pass.
    for (const auto* model : {weaponModel.get(), shieldModel.get()})
        if (Platform::SceneObject* o = objectOf(model)) o->setActive(false);
    if (!mapChr) return;
    MapCharacter& body = *mapChr;
    // Billboards are left out of the shadow pass, and a body that reports nothing drawn carries
    // nothing either.
    if (body.hide != MapCharacter::NONE || (isShadowScene && body.isBillboard()) || !body.draw(render))
        return;
    ModifiedModelInstance* m = body.getModelInstance();
    Platform::SceneObject* bodyObject = objectOf(m);
    if (!bodyObject) return;
    // A body without the hook node carries nothing there, rather than leaving the model at the
    // map's origin.
    auto carry = [&](ModifiedModelInstance* model, const std::string& hook) {
        if (model && bodyObject->findInHierarchy(hook, true))
            drawCarried(model, m->inst->getNodeMatrix(hook), render);
    };
    carry(weaponModel.get(), armRName);
    carry(shieldModel.get(), armLName);
}

// ---- Looks and places ----

void BattleActor::playMotion(const std::string& name) {
    if (!mapChr) return;
    // Returns the name itself when the graphic has the motion or no substitute is listed, so an
    // unknown name is still passed on. The reference points to the argument or to a map entry, and
    // both outlive the call.
    auto substitute = [&](bool contained) -> const std::string& {
        if (contained) return name;
        auto it = substitudeMotionDic.find(name);
        return it == substitudeMotionDic.end() ? name : it->second;
    };
    MapCharacter& body = *mapChr;
    if (ModifiedModelInstance* m = body.getModelInstance(); m && m->inst)
        body.playMotion(substitute(m->inst->containsMotion(name)), MOTION_BLEND);
    else if (body.isBillboard())
        body.playMotion(substitute(body.contains2dMotion(name)), MOTION_BLEND, false);
    // The weapon is asked separately from the body: if only the body has "attack", the body plays
    // "attack" and the weapon "run". The shield plays no motions.
    if (weaponModel && weaponModel->inst)
        weaponModel->inst->playMotion(substitute(weaponModel->inst->containsMotion(name)), MOTION_BLEND);
}

void BattleActor::setColor(BrisalGfx::ColorValue color) {
    if (state.type == T::ESCAPE || !mapChr) return;
    mapChr->ChangeColor(color.r, color.g, color.b, color.a);
}

Vector2 BattleActor::getScreenPos(const Matrix4& projection, const Matrix4& view,
                                  FieldSeam::EffectPosType posType) const {
    int x = 0, y = 0;
    MapScene::characterScreenPos(mapChr.get(), x, y, projection, view, posType);
    return {static_cast<float>(x), static_cast<float>(y)};
}

// After Release this is the default vector, so X and Z need no null check of their own.
Vector3 BattleActor::getPos() const {
    return mapChr ? mapChr->getPosition() : Vector3{};
}

float BattleActor::X() const {
    return getPos().x;
}

float BattleActor::Z() const {
    return getPos().z;
}

float BattleActor::Height() const {
    return mapChr ? mapChr->getHeight() : 0;
}

bool BattleActor::sourceEqual(const Common::Guid& guid) const {
    const ResourceItem* graphic = mapChr ? mapChr->getGraphic() : nullptr;
    return (graphic ? graphic->guId : Common::Guid{}) == guid;
}

bool BattleActor::isBillboardDead() const {
    // A model gives false here, so the knock-out freeze in setActorState and Update touches
    // billboards only.
    if (!mapChr || !mapChr->isBillboard()) return false;
    const auto* sheet = dynamic_cast<const Character*>(mapChr->getGraphic());
    if (!sheet) return true;
    return std::none_of(sheet->subItemList.begin(), sheet->subItemList.end(),
                        [](const Common::Resource::Character2DAnimSet& set) { return set.name == "KO"; });
}

// ---- Life ----

void BattleActor::Release() {
    // The body is reset while it still exists and deleted afterwards. Every pointer ends up null,
    // which is why the destructor may run this again after an explicit call.
    if (mapChr) mapChr->Reset(true);
    mapChr.reset();
    releaseModel(weaponModel);
    releaseModel(shieldModel);
    // Forgetting the items matters as much as dropping the models: with a remembered item,
    // refreshCarried would see no change and not load its model again.
    weaponSource = shieldSource = nullptr;
}

} // namespace Morva::Engine
