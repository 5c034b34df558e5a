#pragma once
// One figure on the 3D battle stage: a party member or a monster. Its body is a map character
// standing on the stage map's cell grid (a model, a billboard or a particle graphic); a party
// member also carries its weapon's and its shield's models at two hook nodes of its body model.
//
// The stage viewer queues actor states as the battle flows; the actor enters one queued state at
// a time, once its grid step has finished and the current state has lasted its minimum number of
// frames. Entering a state means at most one grid step forward or back and one named motion.
// While escaping, the actor walks away and fades out.
//
// Sections:
//   kinds              the actor states and the state record
//   statics            the stage map, the occupancy map, the party, the escape fade's length
//   building           GenerateFriend, GenerateEnemy, createWeaponModel, resetState
//   states             the queue and entering a state
//   per frame          Update, Draw
//   looks and places   motions, colour, positions, comparisons
//   life               Release
//   fields
//
// Main thread only. Nothing here throws: a graphic that names no resource gives the body the map
// character's placeholder, a model that does not load is simply not carried.
#include "field/FieldSeam.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace Morva::Common {
class Catalog;
struct Guid;
} // namespace Morva::Common
namespace Morva::Common::GameData {
class Hero;
class Party;
} // namespace Morva::Common::GameData
namespace Morva::Common::Rom {
class Hero;
class Item;
} // namespace Morva::Common::Rom
namespace Morva::Common::Resource {
class ResourceItem;
}
namespace BrisalGfx {
class Render;
}

namespace Morva::Engine {

class BattleCharacterBase;
class EventHeightMap;
class MapCharacter;
class MapData;
class ModifiedModelInstance;

class BattleActor {
public:
    // ---- Kinds ----

    enum class ActorStateType : std::int32_t {
        WAIT = 0,
        START_COMMAND_SELECT = 1,
        COMMAND_SELECT = 2,
        BACK_TO_WAIT = 3,
        ATTACK = 4,
        ATTACK_WAIT = 5,
        ATTACK_END = 6,
        DAMAGE = 7,
        GUARD = 8,
        CHARGE = 9,
        KO = 10,
        ESCAPE = 11,
        ESCAPE_FAILED = 12,
        WIN = 13,
        SKILL = 14,
        SKILL_END = 15,
        ITEM = 16,
        ITEM_END = 17
    };
    // The name of a state type ("ATTACK"); "?" for a value outside the enumeration.
    static const char* nameOf(ActorStateType type);

    struct ActorState {
        ActorStateType type = ActorStateType::WAIT;
        // A motion that replaces the state's own; empty for the state's own.
        std::string option;
        // Frames of 60 fps the state lasts at least before the next queued one may start.
        std::int32_t wait = 0;

        // The record as the log shows it: {type=ATTACK, option="", wait=40}.
        std::string toString() const;
    };

    // ---- Statics ----

    static constexpr float ESCAPE_MAX_COUNT = 20.0f;
    static constexpr const char* DEFAULT_ARM_R = "R_itemhook";
    static constexpr const char* DEFAULT_ARM_L = "L_itemhook";
    static constexpr const char* ALTERNATE_ARM_R = "hook_R_hand";
    static constexpr const char* ALTERNATE_ARM_L = "hook_L_hand";

    // The stage map drawer the actors stand on (the stage viewer's; not owned); null while no
    // viewer exists.
    static inline MapData* map = nullptr;
    // The party handed to the next GenerateFriend (for a changed appearance); it clears it. Not
    // owned.
    static inline Common::GameData::Party* party = nullptr;
    // The empty occupancy map every grid step is given, so that actors never bump into events.
    static EventHeightMap* dummyColList();
    // Every static back to its start value (the run-state reset).
    static void resetStatics();

    // ---- Building ----

    // frontDir 1, an empty queue, WAIT, hooks "R_itemhook" and "L_itemhook", the motion
    // substitutes, and a new body without graphic.
    BattleActor();
    // Releases what Release releases.
    ~BattleActor();
    BattleActor(const BattleActor&) = delete;
    BattleActor& operator=(const BattleActor&) = delete;

    // The actor of party member `count` (from 0) of `max` for a saved-state hero, standing at its
    // formation cell; a graphic GUID that names no resource gives a body without graphic. A null
    // hero gives an actor without graphic or carried models. Uses and clears `party`.
    static std::unique_ptr<BattleActor> GenerateFriend(Common::Catalog& catalog, Common::GameData::Hero* hero,
                                                       int count, int max);
    // The same for a hero record: the hero is first built from it (and not kept).
    static std::unique_ptr<BattleActor> GenerateFriend(Common::Catalog& catalog,
                                                       Common::Rom::Hero* heroRecord, int count, int max);
    // The actor of monster `count` of `max`, drawn with `image` (not owned; null: no graphic).
    static std::unique_ptr<BattleActor>
    GenerateEnemy(Common::Catalog& catalog, Common::Resource::ResourceItem* image, int count, int max);
    // Loads or refreshes the weapon (equipment slot 0) and shield (slot 1) models; a null hero
    // means the hero of the actor's source (a party member). An unchanged item keeps its model;
    // a changed one releases the old model. The item is remembered even when its model does not
    // load, so the load is not tried again until the equipment changes.
    static void createWeaponModel(BattleActor& actor, const Common::Catalog& catalog,
                                  Common::GameData::Hero* hero);
    // True when all sixteen elements are equal.
    static bool equalMatrix(const BrisalMath::Matrix4& a, const BrisalMath::Matrix4& b);

    // Stands the actor on its formation cell around BattleCharacterPosition::fieldCenter, facing
    // the other side, playing "wait2", shown, its queue empty and its state WAIT (not entered).
    void resetState(bool isPlayer, int count, int max);

    // ---- States ----

    void queueActorState(ActorStateType type);
    void queueActorState(ActorStateType type, std::string motion, std::int32_t wait);
    // Enters the state at once; a state of the current type changes nothing. Logs the change at
    // debug level.
    void setActorState(ActorState state);
    ActorStateType getActorState() const { return state.type; }
    bool isActorStateQueued(ActorStateType type) const;

    // ---- Per frame ----

    // The body's frame, then at most one queued state, the off-stage hold and the escape walk
    // and fade. yangle: the camera's yaw in degrees. drawer is the stage map (may be null).
    void Update(MapData* drawer, float yangle, bool isLockDirection);
    // The body, then the carried models at the hook nodes; once for the shadow pass and once for
    // the colour pass. A missing hook node places the model with the identity matrix.
    void Draw(BrisalGfx::Render& render, bool isShadowScene);

    // ---- Looks and places ----

    // Plays the motion (or its substitute where the graphic lacks it) on the body and the weapon.
    void playMotion(const std::string& name);
    // The body's override colour; ignored while escaping (the fade owns it).
    void setColor(BrisalGfx::ColorValue color);
    // The screen point of the body's head, body or ground through projection and view; 100000
    // on both axes behind the camera.
    BrisalMath::Vector2 getScreenPos(const BrisalMath::Matrix4& projection, const BrisalMath::Matrix4& view,
                                     FieldSeam::EffectPosType posType) const;
    // The drawn position (logical + offsets) of the body.
    BrisalMath::Vector3 getPos() const;
    float X() const;
    float Z() const;
    // The body graphic's height.
    float Height() const;
    // True when the body's graphic has that GUID (a body without graphic compares the empty GUID).
    bool sourceEqual(const Common::Guid& guid) const;
    // True when the body is a billboard whose graphic is no Character sheet, or none of whose
    // animation sets is named "KO" (its animation then freezes when knocked out).
    bool isBillboardDead() const;

    // ---- Life ----

    // Resets and forgets the body; releases and forgets both carried models. Safe to call twice.
    void Release();

    // ---- Fields ----

    // The body; null after Release.
    std::unique_ptr<MapCharacter> mapChr;
    ActorState state;
    // The combatant this actor shows (not owned; compared by identity).
    BattleCharacterBase* source = nullptr;
    // +1 for a party member, -1 for a monster: the opponents lie in the -frontDir direction of z.
    std::int32_t frontDir = 1;
    std::deque<ActorState> stateQueue;
    // Requested motion -> the motion played when the graphic lacks the requested one.
    std::map<std::string, std::string> substitudeMotionDic;
    std::shared_ptr<ModifiedModelInstance> weaponModel;
    std::shared_ptr<ModifiedModelInstance> shieldModel;
    // The items whose models are loaded (the catalog's; not owned), or null.
    Common::Rom::Item* weaponSource = nullptr;
    Common::Rom::Item* shieldSource = nullptr;
    // Frames of 60 fps since the current state began.
    float stateCount = 0;
    std::string armRName = DEFAULT_ARM_R;
    std::string armLName = DEFAULT_ARM_L;

private:
    void stepForward();
    void stepBack();
    void updateEscape(float frames);
    static void refreshCarried(std::shared_ptr<ModifiedModelInstance>& model, Common::Rom::Item*& source,
                               Common::Rom::Item* equipped, const Common::Catalog& catalog);
    static void drawCarried(ModifiedModelInstance* model, const BrisalMath::Matrix4& placement,
                            BrisalGfx::Render& render);
};

} // namespace Morva::Engine
