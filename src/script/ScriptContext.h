#pragma once
// What a script runner and its command handlers ask of the game around them: the field scene
// (its control lock, its registry of runners, its characters and pictures), the saved game
// state and the game main object's frame step and task queue. The field scene implements it;
// tests use a fake. The runner holds characters only as opaque pointers and asks about them
// here, so that it does not depend on the field's classes.
//
// Operations join this interface as the commands that need them are built.
//
// Sections: control lock; runner registry; characters; saved state; frame and tasks; pictures.
#include "data/Guid.h"

#include <functional>

namespace Morva::Common::GameData {
class Party;
class SystemData;
} // namespace Morva::Common::GameData

namespace Morva::Engine {

class MapCharacter;
class ScriptRunner;
class SpriteManager;

class ScriptContext {
public:
    virtual ~ScriptContext() = default;

    // ---- Control lock ----

    // Adds or removes one reason why the player may not move or open the menu.
    virtual void LockControl() = 0;
    virtual void UnlockControl() = 0;

    // ---- Runner registry ----

    // The registered runner whose key is that script GUID; null when none.
    virtual ScriptRunner* GetScriptRunner(const Common::Guid& scriptGuid) = 0;
    // The first registered runner whose character carries the event with that GUID; null when
    // none.
    virtual ScriptRunner* GetEventScriptRunner(const Common::Guid& eventGuid) = 0;
    // Removes the runner registered under that key (nothing when absent). The registry may
    // destroy the runner here: a runner calls this as the last thing it does.
    virtual void unregisterScriptRunner(const Common::Guid& key) = 0;
    // Pause(callByAuto) on every registered runner of that character except skip.
    virtual void PauseAllScript(MapCharacter* mapChr, ScriptRunner* skip, bool callByAuto) = 0;
    // Resume(callByAuto) on every registered runner of that character.
    virtual void ResumeAllScript(MapCharacter* mapChr, bool callByAuto) = 0;

    // ---- Characters ----

    // The hero's character; null before a map is entered.
    virtual MapCharacter* GetHero() = 0;
    // The GUID of the event record the character carries; the empty GUID for none (the hero,
    // a null character).
    virtual Common::Guid eventGuidOf(const MapCharacter* chr) = 0;
    // Whether the character carries a common event; false for null.
    virtual bool isCommonEvent(const MapCharacter* chr) = 0;
    // Whether the character's graphic is a character resource (a figure that can turn); false
    // for null.
    virtual bool showsCharacterGraphic(const MapCharacter* chr) = 0;
    // The character's position on the grid in cells (x and z); (0, 0) for null.
    struct CellPosition {
        float x = 0;
        float z = 0;
    };
    virtual CellPosition characterPosition(const MapCharacter* chr) = 0;
    // Turns the character (0 toward -Z, 1 +Z, 2 -X, 3 +X); nothing for null.
    virtual void setDirection(MapCharacter* chr, int dir, bool immediate, bool force) = 0;

    // ---- Saved state ----

    virtual Common::GameData::SystemData& systemData() = 0;
    virtual Common::GameData::Party& party() = 0;

    // ---- Frame and tasks ----

    // The current frame's length in 60-fps frames (1.0 at 60 fps, at most 4.0).
    virtual float getRelativeParam60FPS() = 0;
    // Queues a task on the game main object: called once per frame from the next frame on
    // until it returns false. A task may outlive this context and must not call it.
    virtual void pushTask(std::function<bool()> task) = 0;

    // ---- Pictures ----

    // The event picture layer.
    virtual SpriteManager& GetSpriteManager() = 0;
};

} // namespace Morva::Engine
