#pragma once
// The field logic engine: the mouse-cursor flag, the player's step (UpdatePlayer), and the event
// side (MapEngineEvents.cpp): the occupancy grid of characters, the loading of the map's placed
// events and of the common events as characters, each event's active page with the start of its
// runners, the talk and touch triggers, the collision queries and the scripted step.
//
// Sections: cursor; player; loading events; pages; occupancy and collisions; triggers; scripted
// moves; fields.
#include "data/Guid.h"
#include "data/rom/Script.h"
#include "field/EventHeightMap.h"
#include "field/MapData.h"

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Morva::Engine {

class MapCharacter;
class MapScene;

class MapEngine {
public:
    // owner: the field scene (not owned).
    explicit MapEngine(MapScene* owner) : owner(owner) {}

    // ---- Cursor ----

    // Shows or hides the mouse cursor when the flag changes. This platform has no full-screen
    // mode, so the flag is all there is to change.
    void setCursorVisibility(bool visible) { cursorVisible = visible; }
    bool IsCursorVisible() const { return cursorVisible; }

    // ---- Player ----

    // The player's step of this frame (the field calls it every frame, also during a 3D battle).
    void UpdatePlayer(MapData* mapDrawer, float angle);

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

    // ---- Encounters (a later capability: no encounters yet) ----

    void genEncountStep() {}
    bool procEncount() { return false; }

    // ---- Scripted moves ----

    bool MoveCharacter(MapCharacter* chr, int dir, MapData* map, bool runHit2Script, bool ignoreHeight);
    void applyCharacterMoveToEventHeightMap(MapCharacter* chr, int moveDir);
    MapCharacter* GetMapChr(const Common::Guid& guid) const;

    // ---- Fields ----

    MapScene* owner;
    bool cursorVisible = true;
    EventHeightMap eventHeightMap;
    // The movement scripts of the events' pages, by GUID (made here, not in the catalog).
    std::unordered_map<Common::Guid, std::unique_ptr<Common::Rom::Script>> moveScripts;
    // The hero's cell centre at the last step check.
    float lastPlayerX = -1;
    float lastPlayerZ = -1;
};

} // namespace Morva::Engine
