#pragma once
// The field seam: what the script interpreter and the battle ask of the field scene and its
// logic engine, beyond what every runner needs (ScriptContext): the event windows, map and scene
// changes, exclusivity, availability flags, the random generator, the screen colour and fades,
// and the scripted moves of event characters. MapScene implements it; tests use a fake. The
// bodies of the shop, text entry and item discard operations answer blank (no shop, nothing
// traded, input finished and empty, no discard), so a fake overrides only what it watches.
//
// Also here: FieldPanel, the face of a field window that the frame loop updates and draws; the
// windows that are not built yet are panels that do nothing.
//
// The frame's and the map change's steps that belong to the battle and the game over are call
// points here too; until those land they do nothing (no battle stage, nothing to prepare).
//
// Sections: colours; windows; map and scene; exclusivity and availability; screen; characters;
// battle and game over; camera, player and followers; graphics, transfers and effects.
#include "data/Guid.h"
#include "data/rom/Map.h"
#include "game/GameMain.h"
#include "host/adapter/BrisalMath.h"
#include "script/ScriptContext.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Item;
}
namespace Morva::Common::GameData {
class GameOverSettings;
}

namespace Morva::Engine {

class EffectDrawer;
class MapCharacter;
class ScriptRunner;

// A window of the field that the frame loop updates and draws. The base does nothing and is
// never visible: it stands in for the windows that are not built yet.
class FieldPanel {
public:
    virtual ~FieldPanel() = default;
    virtual void Update() {}
    virtual void Draw() {}
    virtual bool isVisible() const { return false; }
};

class FieldSeam : public ScriptContext {
public:
    // ---- Colours ----

    // A colour of four bytes.
    struct Color {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(const Color&, const Color&) = default;
    };

    // ---- Windows ----

    // Queues a message; its id, for IsQueuedMessage.
    virtual int PushMessage(const std::string& str, int winAlign, int winType) = 0;
    // True while that message is still queued or shown.
    virtual bool IsQueuedMessage(int id) = 0;
    virtual void CloseMessageWindow() = 0;
    virtual void ShowChoices(const std::vector<std::string>& strs) = 0;
    virtual void CloseChoices() = 0;
    // -1 while choosing, else the chosen index.
    virtual int GetChoicesResult() = 0;
    virtual void ShowMoneyWindow(bool flag) = 0;
    virtual void ShowToast(const std::string& p) = 0;
    virtual bool isToastVisible() = 0;
    // The shop: items (the catalog's, not owned) with their prices; then the text entry screen
    // and the item discard flow.
    virtual void ShowShop(const std::vector<Common::Rom::Item*>& /*items*/,
                          const std::vector<int>& /*prices*/) {}
    virtual bool IsShopVisible() { return false; }
    // False sends the shop command to its ELSE branch.
    virtual bool GetShopResult() { return false; }
    virtual void SetInputData(const std::vector<std::string>& /*loadStrings*/, int /*stringLength*/,
                              const std::string& /*defaultInputs*/) {}
    virtual void ShowInputWindow(bool /*show*/, int /*height*/) {}
    virtual bool haveFinshedInputing() { return true; }
    virtual std::string GetInputString() { return {}; }
    // The item discard flow; an empty GUID opens it in plain throw-away mode.
    virtual void ShowTrashWindow(const Common::Guid& /*guid*/, int /*num*/) {}
    virtual bool IsTrashVisible() { return false; }

    // ---- Map and scene ----

    // A change to map guid with the hero on cell (x, y), started by the next frame update; a
    // second reservation replaces the first.
    virtual void ReservationChangeMap(const Common::Guid& guid, int x, int y) = 0;
    virtual bool isMapChangeReserved() const = 0;
    // The next frame update that does not change the map switches to that scene.
    virtual void ReservationChangeScene(GameMain::Scenes scene) = 0;

    // ---- Exclusivity and availability ----

    // With inverse false only scriptRunner runs (null: every runner runs); with inverse true
    // every runner but it runs.
    virtual void ExclusionAllEvents(ScriptRunner* scriptRunner, bool inverse) = 0;
    // Holds every runner (the inverse flag is left as it is).
    virtual void ExclusionAllEvents() = 0;
    virtual void setEncountFlag(bool flag) = 0;
    virtual void setMenuAvailable(bool flag) = 0;
    virtual void setSaveAvailable(bool flag) = 0;
    // An integer in [min, max) from the field's generator.
    virtual int GetRandom(int max, int min) = 0;
    virtual float GetRandom(float max, float min) = 0;
    // True when the lock value is above 0xFFFF: a lock restored with a resumed event.
    virtual bool isPlayerLockedByEvent() const = 0;

    // ---- Screen ----

    virtual Color GetNowScreenColor() = 0;
    virtual void SetScreenColor(Color color) = 0;
    virtual void StartFadeIn() = 0;
    virtual void StartFadeOut() = 0;

    // ---- Characters ----

    // The first character whose event record has that GUID; null when none.
    virtual MapCharacter* GetMapChr(const Common::Guid& guid) = 0;
    // One scripted step of chr in direction dir; true when it moved. runHit2Script lets a step
    // onto (or against) the hero start the character's own touch script.
    virtual bool MoveCharacter(MapCharacter* chr, int dir, bool runHit2Script, bool ignoreHeight) = 0;

    // ---- Battle and game over ----

    // True while the battle shows its 3D stage in place of the map: the frame then neither
    // updates the map nor runs scripts or page checks (the player step still runs).
    virtual bool IsDrawingBattleScene() { return false; }
    // The running battle's frame (called only while a battle runs); it may end battle mode.
    virtual void updateBattle() {}
    // Called after the battle's frame while a battle still runs: once the battle has an outcome
    // and its effects have finished, the map music and screen colour come back and battle mode
    // ends with that outcome.
    virtual void checkBattleOutcome() {}
    // The game-over screen's frame (called only while it is up).
    virtual void ProcGameOver() {}
    // The preparation of the battle stage for the map being entered, as steps: each call of the
    // result runs one step and returns false once the preparation has ended; the map change runs
    // one step per frame. Empty: nothing to prepare.
    virtual std::function<bool()> prepareBattleStage() { return {}; }

    // ---- Presentation (the script's presentation commands) ----

    // The text with its placeholders replaced from the game state.
    virtual std::string replaceForFormat(const std::string& str) = 0;
    // A main-loop task under a name, and the removal of every task of that name.
    virtual void pushNamedTask(const std::string& nickname, std::function<bool()> task) = 0;
    virtual void clearTask(const std::string& nickname) = 0;
    // The music of the map now entered; the empty GUID for none.
    virtual Common::Guid mapBgmGuid() = 0;

    // ---- Data commands ----

    // The game-over settings of the current game state; null without one.
    virtual Common::GameData::GameOverSettings* gameOverSettings() { return nullptr; }
    // Rebuilds the hero's map character after the party changed.
    virtual void RefreshHeroMapChr() {}
    // Starts the game over; nothing until the game-over screen lands.
    virtual void DoGameOver() {}
    // The current map's width and height in cells and its environment effect number; 0 without a
    // map.
    virtual int mapSizeX() { return 0; }
    virtual int mapSizeY() { return 0; }
    virtual int mapWeather() { return 0; }
    // A key (0 up, 1 down, 2 left, 3 right, 4 decide, 5 cancel, 6 dash): 2 when it went down in
    // this frame, -1 when it went up in this frame, 1 while it is held, else 0.
    virtual int keyInputState(int /*key*/) { return 0; }
    // The character's height; 0 for null.
    virtual float characterHeight(const MapCharacter* /*chr*/) { return 0; }

    // ---- Camera, player and followers ----

    using CameraMode = Common::Rom::Map::CameraControlMode;
    virtual void changeCameraMode(CameraMode mode) = 0;
    virtual CameraMode CurrentCameraMode() const = 0;
    // While set, the player may not turn the camera (lock) or change its mode (mode lock).
    virtual void setCamLockState(bool doLock, bool doModeLock) = 0;
    // A script's turn of the camera by degree; IsCameraScroll is true while any turn runs.
    virtual void EventScrollCameraY(int degree) = 0;
    virtual bool IsCameraScroll() const = 0;
    // The first-person camera back behind the hero.
    virtual void resetViewCamera() = 0;
    // The third-person camera's look-at point: the target when in use, else the hero.
    virtual BrisalMath::Vector3 GetLookAtTarget() const = 0;
    virtual void SetLookAtTarget(bool flag, BrisalMath::Vector3 pos) = 0;
    virtual BrisalMath::Vector3 GetHeroPos() const = 0;
    // The screen shake's offset in normalised device units; the projection moves by it.
    virtual void ShakeValue(BrisalMath::Vector2 v) = 0;
    virtual const BrisalMath::Matrix4& CurrentPP() const = 0;
    // Where an effect shows on a character: above its head, at its body or at its feet.
    enum class EffectPosType : int { Head = 0, Body = 1, Ground = 2 };
    // The screen pixel of that point of a character, seen through the field's last camera or
    // through pp and vv.
    virtual void GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, EffectPosType pos) const = 0;
    virtual void GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, const BrisalMath::Matrix4& pp,
                                       const BrisalMath::Matrix4& vv, EffectPosType pos) const = 0;
    // The camera values scripts read and set: angles in degrees, field of view, third-person
    // distance and first-person eye height; and the camera control mode, which only reads.
    struct CameraValues {
        float xangle = 0, yangle = 0, fovy = 0, dist = 0, eyeHeight = 0;
        int mode = 0;
    };
    virtual CameraValues cameraValues() const = 0;
    virtual void setCameraValues(const CameraValues& values) = 0;
    // The count of script camera moves in progress (the player's camera keys wait for them).
    virtual int isCameraMoveByCameraFunc() const = 0;
    virtual void addCameraMoveByCameraFunc(int delta) = 0;
    // The event flag of the player's control lock, apart from the runners' count.
    virtual void setPlayerLockedByEvent(bool on) = 0;
    // The followers: their path log, visibility and order.
    virtual void clearPosLogList() = 0;
    virtual void setFollowersVisible(bool flag, bool setToCurrent, bool forceHide) = 0;
    virtual bool visibility() const = 0;
    virtual void startFollowerSort() = 0;
    virtual void pushFollower(int partyIndex) = 0;
    virtual void pushFollower(const Common::Guid& guid) = 0;
    virtual void endFollowerSort() = 0;
    // The map character's step, turn and state as movement commands use them; null characters
    // read as standing still, not fixed and not collidable, and changes to them do nothing.
    virtual bool isMoving(const MapCharacter* chr) = 0;
    virtual bool isRotating(const MapCharacter* chr) = 0;
    virtual int getDirection(const MapCharacter* chr) = 0;
    virtual bool fixDirection(const MapCharacter* chr) = 0;
    virtual void setFixDirection(MapCharacter* chr, bool fixed) = 0;
    virtual bool collidable(const MapCharacter* chr) = 0;
    virtual void setCollidable(MapCharacter* chr, bool on) = 0;
    // Sets or clears the character's hidden-by-event cause.
    virtual void setHiddenByEvent(MapCharacter* chr, bool hidden) = 0;
    virtual void ChangeSpeed(MapCharacter* chr, int speed) = 0;
    virtual void playMotion(MapCharacter* chr, const std::string& name, float blendTime,
                            bool isTemporary) = 0;
    // Places the character on the centre of cell (x, z).
    virtual void setPosition(MapCharacter* chr, int x, int z) = 0;
    // The current map's GUID; empty before a map is entered.
    virtual Common::Guid currentMapGuid() = 0;

    // ---- Graphics, transfers and effects (the character and effect commands) ----

    // The map a transfer goes to: the map record that guid names, else the map that places the
    // event chr carries; the empty GUID when neither is found.
    virtual Common::Guid transferMapGuid(const Common::Guid& /*guid*/, const MapCharacter* /*chr*/) {
        return {};
    }
    // Gives the character the graphic resource with that GUID (a GUID naming no resource gives
    // it none); nothing when it shows that resource already, or for null.
    virtual void ChangeGraphic(MapCharacter* /*chr*/, const Common::Guid& /*guid*/) {}
    // The GUID of the graphic the character shows; empty for none or null.
    virtual Common::Guid graphicGuidOf(const MapCharacter* /*chr*/) { return {}; }
    // The pause menu reloads the party's faces.
    virtual void RefreshPartyChr() {}
    // The centre of the picture in that slot; false when the slot is empty.
    virtual bool GetSpritePos(int /*spriteid*/, int& /*x*/, int& /*y*/) { return false; }
    // Draws the effect player's current frame at (x, y) in this frame's 2D pass.
    virtual void PushEffectDrawEntry(std::shared_ptr<EffectDrawer> /*efDrawer*/, int /*x*/, int /*y*/) {}
    // While an effect plays on a character it is drawn in the effect's colour (use) and as a
    // hero symbol; nothing for null.
    virtual void setOverrideColor(MapCharacter* /*chr*/, bool /*use*/, Color /*color*/) {}
    virtual void setMapHeroSymbol(MapCharacter* /*chr*/, bool /*on*/) {}

    // ---- Game flow (flow: the battle, inn and save commands' side of the field) ----

    // A monster's place on the battle screen, in the screen's own units.
    struct BattlePlace {
        int x = 0, y = 0;
        friend bool operator==(const BattlePlace&, const BattlePlace&) = default;
    };
    // A battle runs, or the game over is up: battle commands are then skipped.
    virtual bool inBattle() { return false; }
    virtual bool inGameOver() { return false; }
    // The battle setting of the hero's area on the current map; null before a map is entered.
    virtual const Common::Rom::Map::BattleSetting* currentBattleSetting() { return nullptr; }
    // The battle's start message, victory music and escape message, on the battle's notices.
    virtual void RegisterBattleEvents() {}
    // The music record bgm (else the current setting's battle music) and the setting's battle
    // ambient sound start; the map's are kept aside for ResumeMapBGM.
    virtual void PlayBattleBGM(const Common::Guid& /*bgm*/) {}
    // The map's music and ambient sound come back as the battle's outcome asks.
    virtual void ResumeMapBGM() {}
    // Starts a battle in the battle manager with the party: the monsters (GUIDs naming no monster
    // are left out), the setting (null: the current one; copied), whether the party may escape,
    // whether a defeat ends the game, and the monsters' places (null: the screen's own layout).
    virtual void startBattle(const std::vector<Common::Guid>& /*monsters*/,
                             const Common::Rom::Map::BattleSetting* /*setting*/, bool /*escapeAvailable*/,
                             bool /*gameoverOnLose*/, const std::vector<BattlePlace>* /*places*/) {}
    // Battle mode for the runner that started the battle: the control is locked and only that
    // runner runs. Leaving it applies the battle's outcome; nothing when not in battle mode, so
    // a battle that the field has ended already is not ended (and rewarded) twice.
    virtual void enterBattleMode(ScriptRunner* /*sender*/) {}
    virtual void leaveBattleMode() {}
    // The battle's outcome as BattleSequenceManager::BattleResultState numbers (0, Standby,
    // without a battle); whether its closing effect still plays; whether it was a defeat that
    // does not end the game.
    virtual int battleResult() { return 0; }
    virtual bool isPlayingBattleEffect() { return false; }
    virtual bool isBattleContinuable() { return false; }
    // The host's battle or map half of the scene is shown.
    virtual void selectBattleScene() {}
    virtual void selectMapScene() {}
    // True when maps come from pre-built scenes and the battle stage now prepared has another
    // background than battleBg: a boss battle then prepares it before it starts.
    virtual bool battleStageDiffers(const Common::Guid& /*battleBg*/) { return false; }
    // The preparation of the battle stage for battleBg, as steps (each call runs one and returns
    // false once it has ended); empty: nothing to prepare.
    virtual std::function<bool()> prepareBattleStageFor(const Common::Guid& /*battleBg*/) { return {}; }
    // The pause menu opened at its save-slot list; true while it is up or closing.
    virtual void ShowSaveScreen() {}
    virtual bool isSaveScreenUp() { return false; }
};

} // namespace Morva::Engine
