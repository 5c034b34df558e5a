#pragma once
// The field logic engine that the field scene owns: the player's control of the hero (its three
// schemes, dash, the party's poison and its effect, the hero's creation; MapEnginePlayer.cpp),
// the followers that trail the hero along its logged path (MapEngineFollowers.cpp), the mouse
// cursor, and the event side (MapEngineEvents.cpp): the occupancy grid of characters, the loading
// of the map's placed events and of the common events as characters, each event's active page
// with the start of its runners, the talk and touch triggers, the collision queries and the
// scripted step.
//
// Sections: life; player; loading events; pages; occupancy and collisions; triggers; encounters
// and the battle start (MapEngineEncount.cpp); scripted moves; followers and the path log; fields.
//
// Main thread only. Nothing here reports an error: without a scene, a game state or a map, a step
// does nothing; a missing "Poison" effect shows nothing while the poison rules still apply.
#include "data/Guid.h"
#include "data/gamedata/StartSettings.h"
#include "data/rom/Script.h"
#include "data/rom/Map.h"
#include "field/EventHeightMap.h"
#include "field/FieldSeam.h"
#include "field/MapData.h"
#include "host/Audio.h"
#include "host/Input.h"
#include "host/adapter/BrisalMath.h"
#include "platform/Routine.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Morva::Engine {

class EffectDrawer;
class MapCharacter;
class MapData;
class MapScene;

class MapEngine {
public:
    // ---- Life ----

    // owner: the field scene (not owned). Empty followers and log, the cursor shown.
    explicit MapEngine(MapScene* owner);
    ~MapEngine();
    MapEngine(const MapEngine&) = delete;
    MapEngine& operator=(const MapEngine&) = delete;

    // ---- Player ----

    // The player's frame, after the characters have moved and the occupancy grid is fresh: the
    // party's poison effect, the control scheme the camera mode and the game settings choose,
    // the followers, then the end of a finished battle. yangle: the camera's reference yaw.
    void UpdatePlayer(MapData* map, float yangle);
    // The grid scheme: whole cells by the direction keys, seen from the camera's quarter; in the
    // first-person view LEFT and RIGHT turn the camera (or strafe with DASH).
    void procPlayerForLegacy(MapData* map, float yangle, bool isPoison);
    // Free movement by the pad or the keys, turned by the camera's yaw.
    void procPlayerForFreeMove(bool isPoison);
    // First-person movement by the keys along and across the camera's yaw.
    void procPlayerForFirstPerson(bool isPoison);
    // The poison effect over the hero's head, unless the player is locked or the view is first
    // person.
    void draw();
    // The hero's character on cell (x, y) with the first member's graphic (kept when the party
    // is empty and the scene has one), added to the scene's characters; its y becomes height
    // when that is above 0; then the followers.
    void CreateHeroChr(float x, float y, MapData* mapdata, float height);
    bool isViewMode() const;

    // Shows or hides the mouse cursor (through the graphics device; nothing headless or without
    // a window) when the flag changes. There is no full-screen mode that would force it off.
    void setCursorVisibility(bool flag);
    bool IsCursorVisible() const { return cursorVisible; }

    // The party is poisoned: any member has the POISON flag.
    bool isPartyPoisoned() const;
    // After a step of a poisoned party: each poisoned member loses 1 hit point, never below 1.
    void applyPoisonStep(bool isPoison);
    // After a step onto a poisonous cell: every member whose ailments are not exactly DOWN is
    // poisoned.
    void checkPoisonTerrain(MapData* map);

    // ---- Loading events ----

    // A routine stepped by the map change: one placed event per step becomes a character (until
    // the first reference whose record is missing or is not an event) and chooses its page; then
    // the occupancy grid is rebuilt.
    MapData::LoadSteps LoadMapCharacter();
    // One hidden, non-blocking character per common event of the game settings (until the
    // first that is missing), whose pages lose their graphics and whose TALK scripts become
    // NONE; each chooses its page.
    void LoadCommonEvents();

    // ---- Pages ----

    // Chooses the last page whose conditions all hold and applies it: graphic, motion, facing,
    // speed, the retirement of the old page's runner, the new page's runner and movement runner.
    void checkAllSheet(MapCharacter* mapChr, bool inInitialize);
    // checkAllSheet(chr, false) for every event character, in list order.
    void checkAllEvent();
    // The comparison rule of page conditions; false for an unknown rule.
    static bool checkCondition(int a, int b, Common::Rom::Script::Command::ConditionType cond);
    void changeCharacterGraphic(MapCharacter* mapChr, Common::Resource::ResourceItem* image);

    // ---- Occupancy and collisions ----

    // Rebuilds the grid from the character list (re-created when the map's size changed).
    void updateEventHeightMap();
    // The cells a map-object character occupies, as offsets from its own; (0, 0) at least.
    std::vector<std::pair<int, int>> getPoints(const MapCharacter* ev) const;
    // The first blocking character in the way of self's step by (dx, dz); null when none (or
    // without an owner). Before the grid covers the map, the character list is searched.
    MapCharacter* checkCharCollision(const MapCharacter* self, int dx, int dz) const;
    // The first occupant of the cell at (dx, dz) from self's whose height overlaps self's (any
    // occupant with ignoreHeight); null outside the map or when self does not collide.
    MapCharacter* getOtherChacaterFromMap(const MapCharacter* self, int dx, int dz, bool ignoreHeight) const;
    // The event characters on the hero's cell (direction outside 0..3) or the cell in that facing.
    std::vector<MapCharacter*> findEventCharacter(int direction) const;
    // Height difference below 0.95.
    static bool checkHeightDiff(const MapCharacter* a, const MapCharacter* b);

    // ---- Triggers ----

    // Starts the first HIT or HIT_FROM_EV runner of tgt and runs it once; see the field loop.
    bool runEvent(MapCharacter* tgt);
    // On decide: the first listed character (the hero's cell first, then the cell ahead) with
    // TALK runners has all of them started. True when one was.
    bool checkAndRunTalkableScript();
    bool checkAndRunCollisionScript(bool addPos);
    // After each completed one-cell step of the hero: touch triggers on its new cell, then (when
    // none started) the encounter roll. A jump of two cells or more is no step.
    void checkEncountAndRunNotCollidableEvent(bool& isEncount, bool& hitcollisionEvent);
    bool checkAndRunCollisionScriptFromEvent(MapCharacter* self, int selfDir);

    // ---- Encounters and the battle start (MapEngineEncount.cpp) ----

    // restStep = a draw from [encountMinSteps, encountMaxSteps) of the scene's current setting
    // (the minimum when the maximum is not above it); nothing without a setting.
    void genEncountStep();
    // One completed hero step's encounter decision; true when a battle is starting (the battle
    // start routine then runs over the next frames). False, with restStep kept, when the current
    // setting has no available monster or its weights sum to 0 or less.
    bool procEncount();
    // Makes the setting of the hero's area current (the first enabled area holding its cell,
    // else the map's own); true when that changed the scene's setting.
    bool updateBattleSetting();
    // An enemy group drawn from the setting: its size, the leader by weight, and the companions
    // its encounter type asks for. Empty when no leader can be drawn (no available entry, or
    // weights summing to 0 or less) or for an unknown encounter type.
    std::vector<Common::Guid> GetEncountMonsters(const Common::Rom::Map::BattleSetting& inBattleSetting);
    // One enemy by weight (a negative weight counts as 0); the empty GUID when the weights sum
    // to 0 or less.
    Common::Guid ChoiceMonsterFromWeight(const std::vector<Common::Rom::Map::Encount>& inEncounts);
    // The entry whose running sum of weights first exceeds r; the empty GUID when none does.
    static Common::Guid pickByWeight(const std::vector<Common::Rom::Map::Encount>& inEncounts, std::int64_t r);
    // The sum of the weights, a negative weight counting as 0.
    static std::int64_t totalWeight(const std::vector<Common::Rom::Map::Encount>& inEncounts);
    // Takes the map music off its slot (kept for later) and plays the battle music; null
    // stops that slot.
    void PlayBattleBGM(Common::Resource::Bgm* bgm, Common::Resource::Bgs* bgs);
    // Hooks the scene and the engine into the battle's start, win and escape handler lists.
    void RegisterBattleEvents();
    // The battle start: the stage prepared one step per frame, the battle started and the field
    // handed over to it. The first step runs inside the call that starts it.
    Platform::Routine battleStartImpl(std::vector<Common::Guid> nowEnemies);
    // The game's victory music; without one the map music comes back.
    void PlayBattleWinBGM();
    // After a battle: the map music back, unless the game is over (then only the background
    // sound stops).
    void ResumeMapBGM();

    // The most monsters one encounter brings; a larger group size is cut to it.
    static constexpr int MAX_ENCOUNT_MONSTERS = 99;
    // Steps left before the next encounter roll.
    std::int32_t restStep = 0;
    // The monsters of the current enemy group.
    std::vector<Common::Guid> nowEnemies;
    // The scene's screen colour at battle start, given back when the battle ends.
    FieldSeam::Color nowScreenColor;
    // The map music taken off its slot at battle start; null when none.
    std::shared_ptr<AudioCore::SoundDef> nowBgmSound;
    // The map's background sound playing at battle start; null when none.
    Common::Resource::Bgs* nowBgsSound = nullptr;

    // ---- Scripted moves ----

    bool MoveCharacter(MapCharacter* chr, int dir, MapData* map, bool runHit2Script, bool ignoreHeight);
    void applyCharacterMoveToEventHeightMap(MapCharacter* chr, int moveDir);
    MapCharacter* GetMapChr(const Common::Guid& guid) const;

    // ---- Followers and the path log ----

    // One place of the hero's path: its target facing vector and facing, where it was drawn, and
    // the path length from the next older place.
    struct PosLog {
        BrisalMath::Vector3 dir;
        float x = 0, z = 0;
        float diff = 0;
        int dir4bil = 0;
    };

    // A party member after the leader, or a guest shown by a graphic, walking behind the hero.
    class Follower {
    public:
        // The party member of that index; a character only while the party has that member.
        Follower(MapScene* s, int index);
        // A saved entry, its character made again.
        Follower(MapScene* s, const Common::Followers::Entry& entry);
        // A guest with that graphic.
        Follower(MapScene* s, const Common::Guid& guid);

        // Drops its character from the scene and makes a new one, keeping its facing; false, with
        // no character, when the entry has nothing to show.
        bool recreate(MapScene* s);
        // Drops its character from the scene.
        void finalize(MapScene* s);
        // Plays the hero's motion and takes its speed.
        void updateMotion(const MapCharacter* hero);
        void setPosition(int x, int y);
        void setVisibility(bool visible);

        Common::Followers::Entry entry;
        // In the scene's character list; null when there is nothing to show.
        MapCharacter* mapChr = nullptr;
        // The index in the path log of the place it last walked to.
        int prevIndex = 0;

    private:
        // A new character with the graphic, added to the scene; null without a scene.
        MapCharacter* addCharacter(MapScene* s, const Common::Guid& graphic, bool heroSymbol);
    };

    // Builds the followers of a hero on cell (x, y): the first four party slots for a new game,
    // the current ones again on a new map, the saved entries after a load.
    void createFollowers(int x, int y);
    // The followers' frame: the hero's motion and speed, visibility, the path log and the walk,
    // and the first follower standing in for the hero.
    void updateFollowers();
    // Logs the hero's drawn position in pieces of about 1/200 unit, walks each follower to its
    // place along the log, and trims the log.
    void moveFollowersForFreeMove();
    // The log index a follower walks to this frame: towards the place `step` units of path
    // behind the hero, at most about moveStep of path from prev.
    int getIndexByTotalStep(float step, int prev, float moveStep) const;
    // The hero stands hidden behind the first follower while followers show; each follower is
    // shown unless it stands on the one before it (or forceHide). With setToCurrent the saved
    // flag becomes flag.
    void setFollowersVisible(bool flag, bool setToCurrent, bool forceHide);
    // The saved followers-visible flag (false without a game state).
    bool visibility() const;
    void visibility(bool flag);
    // The script's rebuild of the line: take all out, push the wanted ones back in order, drop
    // the rest and save the new order.
    void startFollowerSort();
    void pushFollower(int partyIndex);
    void pushFollower(const Common::Guid& guid);
    void endFollowerSort();
    void clearPosLogList() { posLogList.clear(); }

    // ---- Fields ----

    static constexpr float DEAD_ZONE = 0.25f;
    static constexpr int CLEAR_LOG_MARGIN = 2;
    static constexpr int MAX_FOLLOWERS = 64;
    static constexpr int MAX_POSLOG = 1024;

    MapScene* owner;
    // The party-poison animation over the hero; null while nobody is poisoned.
    std::unique_ptr<EffectDrawer> poisonEffect;
    // The hero's movement: whole cells in the grid scheme, the cell delta of the move otherwise.
    float dx = 0;
    float dy = 0;
    int dir = 0;
    // The hero's cell centre at the last step check.
    float lastPlayerX = -1;
    float lastPlayerZ = -1;
    // The direction key that drives the grid scheme (NONE while none does).
    Input::KeyStates dirKey = Input::KeyStates::NONE;
    EventHeightMap eventHeightMap;
    bool cursorVisible = true;
    // The movement scripts of the events' pages, by GUID (made here, not in the catalog).
    std::unordered_map<Common::Guid, std::unique_ptr<Common::Rom::Script>> moveScripts;
    std::vector<Follower> followers;
    std::vector<Follower> followersSortingBuffer;
    // The hero's path, newest first. Long jumps insert many places at the front.
    std::deque<PosLog> posLogList;

private:
    // The game state's saved followers; null without a game state.
    Common::Followers* savedFollowers() const;
    // Followers whose character the scene has dropped (a map change empties its list) forget it.
    void forgetDroppedFollowerCharacters();
    // The end of a finished battle, once its closing effects are over: the map music back, the
    // screen colour given back and the field out of battle mode (MapEngineEncount.cpp).
    void endFinishedBattle();
    // A draw from [a, b) of the scene's generator; a when b <= a (or without a scene).
    std::int64_t drawRange(std::int64_t a, std::int64_t b);
    // The grid scheme's walk and the talk key, from its speed step on.
    void legacyWalk(MapData* map, bool goOn, bool hitEvent, bool changeDir, bool isPoison);
    // The free and first-person schemes' walk of a move, and their blocked axes.
    void walkFree(float moveX, float moveZ, bool isPoison);
    // The speed level of a walk: two up with DASH when dashing is allowed.
    bool dashing() const;
    void setSpeed();
};

} // namespace Morva::Engine
