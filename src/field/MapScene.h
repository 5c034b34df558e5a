#pragma once
// The field scene: it enters maps through the map change routine, schedules the script runners
// of the map's events and of the common events, lets each event choose its active page, moves
// and draws the map's characters, lets its engine move the hero, updates and draws the event
// windows, draws the 3D map with the camera the player turns, tilts and zooms, applies a reserved
// scene or map change, keeps the state that a save records, and owns the windows, the field
// engine and the battle manager the rest of the game reaches through it. Runners and the battle
// reach it through the field seam.
//
// Its body is split by concern: life and saved camera (MapScene.cpp), the camera
// (MapSceneCamera.cpp), the frame loop,
// scheduling, locks and window operations (MapSceneLoop.cpp), the map change and the saved
// event states (MapSceneMapChange.cpp), drawing (MapSceneDraw.cpp), the battle hand-off, game
// over and revival (MapSceneBattle.cpp), the shop and the discard flow (MapSceneShop.cpp), the
// text entry screen (MapSceneTextEntry.cpp).
//
// Sections: map change parameters; runner registry; life and frame; scheduling and fades; map
// change; camera; saved field state; control locks; the seam; fields; the battle hand-off, game
// over and revival.
#include "data/Guid.h"
#include "data/gamedata/StartSettings.h"
#include "data/rom/Map.h"
#include "field/FieldSeam.h"
#include "game/GameMain.h"
#include "host/GameSituation.h"
#include "host/SpriteManager.h"
#include "host/adapter/BrisalMath.h"
#include "platform/Random.h"
#include "platform/Routine.h"
#include "script/PlayerControlLock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace BrisalGfx {
class Render;
}
namespace Morva::Common::Resource {
class Bgm;
class Bgs;
} // namespace Morva::Common::Resource
namespace Morva::Common::Rom {
class Script;
}

// The skins the shop and the discard flow are laid out with.
namespace Morva::Common::Resource {
class Character;
class Window;
} // namespace Morva::Common::Resource

namespace Morva::Engine {

class BattleSequenceManager;
class ChoicesWindow;
class EffectDrawer;
class InputStringWindow;
class MapCharacter;
class MapData;
class MapEngine;
class MenuController;
class MessageWindow;
class MoneyWindow;
class PlainBattleViewer;
class ScriptRunner;
class ToastWindow;
// The shop and the discard flow.
class ItemTrashController;
class ShopWindow;

class MapScene final : public std::enable_shared_from_this<MapScene>, public PictureOwner, public FieldSeam {
public:
    // ---- Map change parameters ----

    // What a map change enters and restores. Callers copy defaultParams and fill it.
    struct ChangeMapParams {
        // The map to enter; a GUID that names no map enters the catalog's first map.
        Common::Guid guid;
        // The hero's cell.
        int x = 0;
        int y = 0;
        bool createHero = true;
        std::optional<std::vector<Common::GameData::Event>> eventStates;
        // The hero's height; negative: the cell's height.
        float height = -1;
        std::optional<Common::CameraSettings> camera;
        std::optional<std::vector<Common::GameData::Sprite>> spriteStates;
        // The hero's direction (0 up, 1 down, 2 left, 3 right); negative: the default.
        int dir = -1;
        // The save was made while an event locked the player.
        bool playerLock = false;
        // The save was made while a script had changed the camera locks, which are restored.
        bool cameraLockByEvent = false;
        bool cameraLock = false;
        bool cameraModeLock = false;

        static const ChangeMapParams defaultParams;
    };

    // The lock count that marks the player as locked by a resumed event.
    static constexpr int PLAYER_LOCK_BY_EVENT = 65536;
    static constexpr int ZORDER = 1;

    static constexpr int FADE_TIME = 60;
    // The map change's time slice per frame, in 100-ns ticks (16 ms).
    static constexpr std::int64_t ONE_FRAME = 160000;

    enum class FadeStatus : std::int32_t { FadeIn = 0, FadeOut = 1, None = 2 };

    // ---- Runner registry ----

    // The scene's script runners, keyed by script GUID, in registration order (the scheduling
    // order). The registry owns them: Remove and Clear destroy them.
    class ScriptRunnerDictionary {
    public:
        // A GUID may be registered once: a second Add under it is refused (false, logged).
        bool Add(const Common::Guid& guid, std::unique_ptr<ScriptRunner> runner);
        // Destroys the runner registered under guid; nothing when absent.
        void Remove(const Common::Guid& guid);
        bool ContainsKey(const Common::Guid& guid) const { return dic.count(guid) != 0; }
        // The runner under guid; null when absent.
        ScriptRunner* operator[](const Common::Guid& guid) const;
        void Clear();
        // The runners in scheduling order; iterate over a copy when the loop may add or remove.
        const std::vector<ScriptRunner*>& getList() const { return list; }
        void bringToFront(ScriptRunner* runner);
        // Moves the runner under from to the key to (its key field follows); false when from is
        // absent or to is taken.
        bool rekey(const Common::Guid& from, const Common::Guid& to);

    private:
        std::unordered_map<Common::Guid, std::unique_ptr<ScriptRunner>> dic;
        std::vector<ScriptRunner*> list;
    };

    // ---- Life and frame ----

    // The windows, the field engine, the map drawing and the battle manager; camera defaults
    // from the game settings. No map is entered yet. owner: not owned; its catalog and game
    // data are read.
    explicit MapScene(GameMain* owner);
    // Stops a running map change.
    ~MapScene();
    MapScene(const MapScene&) = delete;
    MapScene& operator=(const MapScene&) = delete;

    // One field frame: nothing while a map loads; else the fade, the retirement of a finished
    // directly run script, a reserved map change, or a reserved scene change (not in a frame
    // that changes the map, and it ends the frame); then the map's animation, the scripts, the
    // page choice and step of every character, the occupancy grid, the player, the windows,
    // the pictures, the menu key, the battle, the camera keys and the game over (the map's
    // steps stand still while the battle shows its 3D stage).
    void Update();
    // While loading, the screen colour over the viewport and the loading text; else the camera,
    // the 3D map with its characters, pictures 0..999 under the screen colour, then pictures
    // 1000..1023 and the windows over it. A frame with a reserved map change is captured as the
    // freeze frame.
    void Draw();
    // Releases the scene before it is dropped: stops a running map change, resets the hero, the
    // map drawing and every character, and empties the character list (no hero afterwards).
    void Reset();
    // The next update changes the game main object's scene to it.
    void ReservationChangeScene(GameMain::Scenes scene) override { reservedScene = scene; }

    // ---- Scheduling and fades ----

    // The three passes over a copy of the registry: the runners that take the interface (with
    // procSingle at most one that is still running advances), the parallel-with-movement ones
    // (only while nothing busy runs and the player is free), the background ones. True when a
    // non-parallel runner is still running (the page checks wait then).
    bool ProcScript(bool procSingle);
    // Advances the fade by this frame's step; the end callback runs once at the end.
    void RunFade();
    void StartFadeIn() override;
    void StartFadeOut() override;
    Color GetNowScreenColor() override { return screenColor; }
    void SetScreenColor(Color color) override { screenColor = color; }
    // The first runner in registry order whose character is chr and whose trigger is not
    // PARALLEL_MV; null when none.
    ScriptRunner* GetScriptRunner(const MapCharacter* chr) const;
    // Registers a runner under guid (false, logged, when the GUID is taken).
    bool registerScriptRunner(const Common::Guid& guid, std::unique_ptr<ScriptRunner> runner);

    // ---- Map change ----

    // Starts the map change routine with a copy of p. Its first step runs before this returns:
    // the scene loads, map becomes the record of p.guid (else the catalog's first map; with no
    // map at all the routine ends and the field stays loading), and the map's battle setting and
    // camera locks are taken. The rest runs in the following frames.
    void ChangeMap(const ChangeMapParams& p);
    // The routine of ChangeMap, not started.
    Platform::Routine changeMapImpl(ChangeMapParams p);
    // A change to map guid with the hero on cell (x, y), started by the next update; a second
    // reservation replaces the first.
    void ReservationChangeMap(const Common::Guid& guid, int x, int y) override;
    bool isMapChangeReserved() const override { return !reservedMap.isEmpty(); }
    // The map's music and background sound, or silence where it names none.
    void playMapBgm();

    // ---- Camera ----

    // VIEW resets the first-person camera and hides the hero; NORMAL shows the cursor, resets
    // the camera and shows the hero; other values change no camera. The mode is stored in the
    // current map record's cameraMode in every case.
    void changeCameraMode(Common::Rom::Map::CameraControlMode mode) override;
    // Third-person reset from getTpCamera.
    void resetCamera();
    // First-person reset from getFpCamera; the yaw follows the hero's facing.
    void resetViewCamera() override;
    void setCamLockState(bool doLock, bool doModeLock) override;
    // The current map's camera settings, else the game settings', else the defaults.
    Common::Rom::ThirdPersonCameraSettings getTpCamera() const;
    Common::Rom::FirstPersonCameraSettings getFpCamera() const;
    // The facing of a character in degrees of yaw: up 0, down 180, left 90, right 270.
    static float CharacterDirectionToDegree(const MapCharacter* character);
    // The camera's projection and view: third person orbiting the hero (or the look-at target),
    // first person from the hero's eyes. Aims the map's light and sky at the focus point.
    void createCameraMatrix(BrisalMath::Matrix4& p, BrisalMath::Matrix4& v);
    // One unit above the hero's feet, with its step offset; the origin without a hero.
    BrisalMath::Vector3 GetHeroPos() const override;

    // Screen pixels an effect at the feet is lowered by.
    static constexpr int EFFECT_2D_GROUND_OFFSET = 48;
    static constexpr float DISABLE_FOV_4_EFFECTS = 90.0f;
    // A screen coordinate that lies off every screen: a character behind the camera.
    static constexpr int OFF_SCREEN = 100000;

    Common::Rom::Map::CameraControlMode CurrentCameraMode() const override { return cameraControlMode; }
    // The yaw of a character's facing turned back into a facing: 90-degree sectors centred on
    // up 0, left 90, down 180 and right 270. A yaw that is not a finite number counts as 0.
    static int DegreeToCharacterDirection(float yAngle);
    // The camera step of a frame (after the battle): the camera keys, unless a battle, a script's
    // turn or camera move, or the hero's turn holds them; then a running turn advances.
    void UpdateCamera();
    // Reads the camera keys once (MapSceneCamera.cpp); the caller decides whether they count.
    void updateCameraKeys();
    // Advances a running turn by the frame's step: 4 degrees a 60-fps frame for a script's turn,
    // 3 for the player's; it ends on scrollAngleY once the target is reached or passed.
    void updateCameraScroll();
    // The player's quarter turn of the grid control: turns the yaw smoothly to the hero's facing
    // plus degree; a second call while it runs extends the turn. Nothing for 0.
    void ScrollCameraY(int degree);
    // A script's turn in first person: from the hero's facing by degree. Nothing for 0.
    void EventScrollCameraY(int degree) override;
    // A turn by the player or by a script is running.
    bool IsCameraScroll() const override { return isCameraScrollByInput || isCameraScrollByEvent; }
    // The yaw characters and the player step go by: the end of a turn by input while it runs.
    float getReferenceAngleY() const { return isCameraScrollByInput ? scrollAngleY : yangle; }
    BrisalMath::Vector3 GetLookAtTarget() const override {
        return useLookAtTargetPos ? lookAtTarget : GetHeroPos();
    }
    void SetLookAtTarget(bool flag, BrisalMath::Vector3 pos) override {
        useLookAtTargetPos = flag;
        lookAtTarget = pos;
    }
    // The screen shake's offset, added to the projection while it runs.
    void ShakeValue(BrisalMath::Vector2 v) override { mShakeVal = v; }
    const BrisalMath::Matrix4& CurrentPP() const override { return pp; }
    // The head-mounted display is never ready here: nothing to move.
    void SyncCamera() {}
    // The screen pixel (on the 2D canvas) of a character's head (+2 units), body (+1) or feet
    // (+48 pixels lower) seen through the scene's last camera, or through pp and vv; both
    // OFF_SCREEN for a character behind the camera; x and y untouched without a character, for
    // another kind of point, or when the projection gives no finite point.
    void GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, EffectPosType pos) const override;
    void GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, const BrisalMath::Matrix4& pp,
                               const BrisalMath::Matrix4& vv, EffectPosType pos) const override;
    static void characterScreenPos(const MapCharacter* chr, int& x, int& y, const BrisalMath::Matrix4& pp,
                                   const BrisalMath::Matrix4& vv, EffectPosType pos);

    // ---- The camera, player and follower operations of the field seam ----

    CameraValues cameraValues() const override {
        return {xangle, yangle, fovy, dist, eyeHeight, static_cast<int>(cameraControlMode)};
    }
    void setCameraValues(const CameraValues& v) override;
    int isCameraMoveByCameraFunc() const override { return cameraMovesByScript; }
    void addCameraMoveByCameraFunc(int delta) override { cameraMovesByScript += delta; }
    void setPlayerLockedByEvent(bool on) override { playerLocked.setLockedByEvent(on); }
    void clearPosLogList() override;
    void setFollowersVisible(bool flag, bool setToCurrent, bool forceHide) override;
    bool visibility() const override;
    void startFollowerSort() override;
    void pushFollower(int partyIndex) override;
    void pushFollower(const Common::Guid& guid) override;
    void endFollowerSort() override;
    bool isMoving(const MapCharacter* chr) override;
    bool isRotating(const MapCharacter* chr) override;
    int getDirection(const MapCharacter* chr) override;
    bool fixDirection(const MapCharacter* chr) override;
    void setFixDirection(MapCharacter* chr, bool fixed) override;
    bool collidable(const MapCharacter* chr) override;
    void setCollidable(MapCharacter* chr, bool on) override;
    void setHiddenByEvent(MapCharacter* chr, bool hidden) override;
    void ChangeSpeed(MapCharacter* chr, int speed) override;
    void playMotion(MapCharacter* chr, const std::string& name, float blendTime, bool isTemporary) override;
    void setPosition(MapCharacter* chr, int x, int z) override;
    Common::Guid currentMapGuid() override;

    // ---- Saved field state ----

    // The hero's character; none before the first map is entered.
    MapCharacter* GetHero() const { return hero; }
    MapCharacter* GetHero() override { return hero; }
    // One saved state per character with an event record, in list order: position, facing,
    // graphic, motion, and the state of its PARALLEL runner.
    std::vector<Common::GameData::Event> saveEventState() const;
    // Restores saved states onto the map's characters, matched by event GUID in placement
    // order (states of events not on the map are skipped).
    void loadEventState(const std::vector<Common::GameData::Event>& states);
    // The camera as a save records it: mode, angles, field of view, distance, eye height and
    // look-at target.
    Common::CameraSettings saveCameraSettings() const;
    // Restores what saveCameraSettings recorded (the mode through changeCameraMode first).
    void loadCameraSettings(const Common::CameraSettings& camera);
    // The picture layer's slots 0..999 as a save records them.
    std::vector<Common::GameData::Sprite> saveSpriteState() const;

    // The start settings' resume point from the current map, the hero, the characters' events,
    // the camera, the pictures and the locks. False, with nothing written, when no map is
    // entered or there is no hero.
    bool saveResumePoint(Common::GameData::StartSettings& start) const;

    // ---- What the host's services ask ----

    // The game main object's catalog; null without one.
    Common::Catalog* pictureCatalog() const override { return owner ? owner->catalog : nullptr; }

    // The field as the on-screen controller chooses its gadgets by: its engine's cursor, the
    // message and choices windows, the battle, the locks and the camera flags.
    GameSituation::Field situation() const;

    // ---- Control locks ----

    // True when the lock value is above 0xFFFF: a lock restored with a resumed event.
    bool isPlayerLockedByEvent() const override { return playerLocked.value() > 0xFFFF; }
    // One lock more or less; the windows lock through these too.
    void LockControl() override { playerLocked.lock(); }
    void UnlockControl() override { playerLocked.unlock(); }

    // ---- The seam (MapSceneLoop.cpp) ----

    ScriptRunner* GetScriptRunner(const Common::Guid& scriptGuid) override;
    // The first runner in registry order whose character carries the event with that GUID.
    ScriptRunner* GetEventScriptRunner(const Common::Guid& eventGuid) override;
    void unregisterScriptRunner(const Common::Guid& key) override;
    void PauseAllScript(MapCharacter* mapChr, ScriptRunner* skip, bool callByAuto) override;
    void ResumeAllScript(MapCharacter* mapChr, bool callByAuto) override;
    Common::Guid eventGuidOf(const MapCharacter* chr) override;
    bool isCommonEvent(const MapCharacter* chr) override;
    bool showsCharacterGraphic(const MapCharacter* chr) override;
    CellPosition characterPosition(const MapCharacter* chr) override;
    void setDirection(MapCharacter* chr, int dir, bool immediate, bool force) override;
    Common::GameData::SystemData& systemData() override;
    Common::GameData::Party& party() override;
    float getRelativeParam60FPS() override { return GameMain::getRelativeParam60FPS(); }
    void pushTask(std::function<bool()> task) override;
    SpriteManager& GetSpriteManager() override { return *spManager; }
    std::string replaceForFormat(const std::string& str) override { return owner->replaceForFormat(str); }
    void pushNamedTask(const std::string& nickname, std::function<bool()> task) override {
        owner->pushTask(nickname, std::move(task));
    }
    void clearTask(const std::string& nickname) override { owner->clearTask(nickname); }
    Common::Guid mapBgmGuid() override { return map ? map->mapBgm : Common::Guid{}; }

    int PushMessage(const std::string& str, int winAlign, int winType) override;
    bool IsQueuedMessage(int id) override;
    void CloseMessageWindow() override;
    void ShowChoices(const std::vector<std::string>& strs) override;
    void CloseChoices() override;
    int GetChoicesResult() override;
    void ShowMoneyWindow(bool flag) override;
    void ShowToast(const std::string& p) override;
    bool isToastVisible() override;
    void ExclusionAllEvents(ScriptRunner* scriptRunner, bool inverse) override;
    void ExclusionAllEvents() override;
    void setEncountFlag(bool flag) override;
    void setMenuAvailable(bool flag) override;
    void setSaveAvailable(bool flag) override;
    int GetRandom(int max, int min) override { return rnd.range(min, max); }
    float GetRandom(float max, float min) override {
        return min + (max - min) * static_cast<float>(rnd.fraction());
    }
    MapCharacter* GetMapChr(const Common::Guid& guid) override;
    bool MoveCharacter(MapCharacter* chr, int dir, bool runHit2Script, bool ignoreHeight) override;

    // ---- the shop and the discard flow (MapSceneShop.cpp) ----

    // Opens the shop's top menu with the goods (catalog records) and their prices.
    void ShowShop(const std::vector<Common::Rom::Item*>& items, const std::vector<int>& prices) override;
    // The shop or its top menu of choices is showing.
    bool IsShopVisible() override;
    // Something was bought or sold since the shop opened.
    bool GetShopResult() override;
    // The discard flow for the item that did not fit (num of it), or only to throw away when the
    // GUID is empty.
    void ShowTrashWindow(const Common::Guid& guid, int num) override;
    bool IsTrashVisible() override;

    std::unique_ptr<ShopWindow> shopWindow;
    std::unique_ptr<ItemTrashController> trashWindow;

    // ---- What the data commands read (MapSceneDataValues.cpp) ----

    Common::GameData::GameOverSettings* gameOverSettings() override;
    int mapSizeX() override;
    int mapSizeY() override;
    int mapWeather() override;
    int keyInputState(int key) override;
    float characterHeight(const MapCharacter* chr) override;

    // ---- the text entry screen (MapSceneTextEntry.cpp) ----

    // Makes the text-entry screen on the field's menu, selected-box and unselected-box skins (none
    // without game settings); inputStringWindow holds it for the frame loop.
    void initInputStringWindow(Common::Resource::Window* menu, int menuImg, Common::Resource::Window* selected,
                               int selectedImg, Common::Resource::Window* unselected, int unselectedImg);
    void SetInputData(const std::vector<std::string>& loadStrings, int stringLength,
                      const std::string& defaultInputs) override;
    // Shown: centred at x 480, its typed-string window at y = 100 * height + 70.
    void ShowInputWindow(bool show, int height) override;
    bool haveFinshedInputing() override;
    std::string GetInputString() override;
    // The screen inputStringWindow holds; null before initInputStringWindow.
    InputStringWindow* textEntry = nullptr;

    // ---- Graphics, transfers and effects (MapSceneCharacters.cpp) ----

    Common::Guid transferMapGuid(const Common::Guid& guid, const MapCharacter* chr) override;
    void ChangeGraphic(MapCharacter* chr, const Common::Guid& guid) override;
    Common::Guid graphicGuidOf(const MapCharacter* chr) override;
    // A new hero character from the party's leader, on the old one's cell, height and facing and
    // with its hide causes, and new followers; nothing without a hero.
    void RefreshHeroMapChr() override;
    void RefreshPartyChr() override;
    bool GetSpritePos(int spriteid, int& x, int& y) override;
    void PushEffectDrawEntry(std::shared_ptr<EffectDrawer> efDrawer, int x, int y) override;
    void setOverrideColor(MapCharacter* chr, bool use, Color color) override;
    void setMapHeroSymbol(MapCharacter* chr, bool on) override;

    // An effect player queued for this frame's 2D pass, at screen pixels (x, y).
    struct EffectDrawEntry {
        std::shared_ptr<EffectDrawer> efDrawer;
        int x = 0;
        int y = 0;
    };
    // Drawn last pushed first, over the pictures 0..999 and under the screen colour.
    std::vector<EffectDrawEntry> effectDrawEntries;

    // ---- Fields ----

    std::unique_ptr<MenuController> menuWindow;
    std::unique_ptr<MessageWindow> messageWindow;
    std::unique_ptr<ChoicesWindow> choicesWindow;
    std::unique_ptr<MoneyWindow> moneyWindow;
    // The text entry window comes later; until then it does nothing.
    std::unique_ptr<FieldPanel> inputStringWindow;
    std::unique_ptr<ToastWindow> toastWindow;
    // The pictures of events; a map change empties it.
    std::unique_ptr<SpriteManager> spManager;
    // Every character on the field, in creation order; the hero is one of them.
    std::vector<std::unique_ptr<MapCharacter>> mapCharList;
    ScriptRunnerDictionary runnerDic;
    // Laid over the field; starts transparent.
    Color screenColor;
    // The runner with exclusive use of the field (with exclusiveInverse: the one held).
    ScriptRunner* exclusiveRunner = nullptr;
    bool exclusiveInverse = false;
    // Never registered; made exclusive to hold every runner.
    std::unique_ptr<ScriptRunner> dummyRunner;
    // The current map record (the catalog's); none before the first map.
    Common::Rom::Map* map = nullptr;
    // The current map's battle setting (the map record's); none before the first map.
    Common::Rom::Map::BattleSetting* battleSetting = nullptr;
    std::unique_ptr<MapData> mapDrawer;
    // In mapCharList; none before the first map is entered.
    MapCharacter* hero = nullptr;
    GameMain* owner;
    Platform::Random rnd;
    // Any value but 0 locks the player's control.
    PlayerControlLock playerLocked;
    std::unique_ptr<MapEngine> mapEngine;
    bool isBattle = false;
    std::unique_ptr<BattleSequenceManager> battleSequenceManager;
    Common::Guid reservedMap;
    int reservedX = 0;
    int reservedY = 0;
    bool isGameOver = false;

    Common::Rom::Map::CameraControlMode cameraControlMode = Common::Rom::Map::CameraControlMode::NORMAL;
    float yangle = 0;
    float xangle = -60;
    float fovy = 5;
    float dist = 70;
    float eyeHeight = 0.9f;
    BrisalMath::Vector3 lookAtTarget;
    bool useLookAtTargetPos = false;
    // The player may not turn the camera / change its mode.
    bool mapFixCamera = false;
    bool mapFixCameraMode = false;
    bool isCameraScrollByInput = false;
    float orthozoom = 1;
    bool mUsePerspective = true;
    float mOrthoHeight = 15;
    // A camera turn: its start yaw, the angle turned so far and to turn, and the yaw it ends on.
    float startAngleY = 0;
    float currentScrollAngleY = 0;
    float targetScrollAngleY = 0;
    float scrollAngleY = 0;
    bool isCameraScrollByEvent = false;
    // Script camera moves in progress; the player's camera keys wait for them.
    int cameraMovesByScript = 0;
    BrisalMath::Vector2 mShakeVal;

    // Set in a frame that starts or reserves a map change; cleared by each update.
    bool IsMapChangedFrame = false;
    GameMain::Scenes reservedScene = GameMain::Scenes::NONE;
    // The map change routine runs.
    bool isLoading = false;
    bool isBattleLoading = false;
    float fadeFrame = 0;
    FadeStatus fadeStatus = FadeStatus::None;
    // A runner the scene started itself; retired once it stops.
    ScriptRunner* currentScriptRunner = nullptr;
    std::function<void()> EndFadeIn;
    std::function<void()> EndFadeOut;
    std::function<void()> EndExecEvent;

    // The clock the map change's slices are measured with, in 100-ns ticks: the steady clock
    // unless set (a headless run sets one that counts reads, so that its frames repeat).
    static inline std::function<std::int64_t()> sLoadClock;
    static std::int64_t loadClockNow();
    // For runs that must repeat: the map change's slices and the scripts' budgets count clock
    // reads (each one tick of `tick` 100-ns units) instead of the wall clock.
    static void countWorkInsteadOfTime(std::int64_t tick);

    // The matrices of the last drawn frame.
    BrisalMath::Matrix4 pp;
    BrisalMath::Matrix4 vv;

    // ---- The battle hand-off, game over and revival (MapSceneBattle.cpp) ----

    using GameOverSettings = Common::GameData::GameOverSettings;

    // The field hands over to a battle already started in the battle manager: control locked,
    // only sender (a battle command's runner) runs, or no runner at all for an encounter.
    void StartBattleMode(ScriptRunner* sender);
    // Applies the finished battle's outcome: rewards and unlocking after a win or an escape, 1
    // hit point for everyone after a loss that continues, the game over, or the revival the
    // game-over settings describe; then the battle's images are released. loseSwitch has no
    // effect.
    void EndBattleMode(int loseSwitch);
    // The money and experience of the won battle (the result screen hands out the items).
    void BattleWin();
    // The glossary's battle-start text as a toast.
    void ShowBattleStartMessage();
    void ShowBattleEscapeMessage() {}
    // The battle music of the current setting (the game's when the setting says so); null when
    // its GUID names no music.
    Common::Resource::Bgm* getMapBattleBgm();
    Common::Resource::Bgs* getMapBattleBgs();
    // The game-over screen; nothing while a battle runs.
    void DoGameOver() override;
    // The game-over picture fades in by 2 a frame (whole after 128 frames); then decide returns
    // to the title.
    void ProcGameOver() override;
    // The game-over picture centred on the screen in its fading colour.
    void DrawGameOver();
    // The revived heroes (the leader, or everyone with ALL) stand again with the settings' share
    // of their hit and magic points, at least 1 hit point; an empty party revives nobody.
    void changePartyHpAndMp(const GameOverSettings& s);
    void procGameOverRivival(const GameOverSettings& s);
    // Revival with a fade: out to black, the party moved (MoveMap), in again, the revival event
    // (ExecEvent), and control given back when it has ended.
    void procGameOverAdvancedRivival(const GameOverSettings& s);
    // The party to the game-over settings' map and cell (the current map when that map is gone).
    void MoveMap();
    // Runs the game-over settings' revival event through a one-command script; without one the
    // end callback runs at once.
    void ExecEvent();
    // A 3D battle stage is shown in place of the map (never on the 2D screen).
    bool IsDrawingBattleScene() override;
    void updateBattle() override;
    // The running battle's drawing, over the map and under the windows.
    void drawBattle();
    // Gives the battle manager the plain screen when it brings none of its own (only its
    // screenless viewer), so that commands can be chosen in the field.
    void prepareBattleScreen();

    // The game-over picture's image id; -1 when none.
    int gameOverImgId = -1;
    // The game-over picture's tint; starts transparent.
    Color gameoverColor;
    // The battle's plain screen, while the battle manager brings no screen of its own.
    std::unique_ptr<PlainBattleViewer> plainBattleViewer;
    // The one-command script of the running revival event; its runner points at it.
    std::unique_ptr<Common::Rom::Script> execEventScript;

    // ---- Game flow (flow: the battle, inn and save commands' side, MapSceneGameFlow.cpp) ----

    bool inBattle() override { return isBattle; }
    bool inGameOver() override { return isGameOver; }
    const Common::Rom::Map::BattleSetting* currentBattleSetting() override { return battleSetting; }
    void RegisterBattleEvents() override;
    void PlayBattleBGM(const Common::Guid& bgm) override;
    void ResumeMapBGM() override;
    void startBattle(const std::vector<Common::Guid>& monsters, const Common::Rom::Map::BattleSetting* setting,
                     bool escapeAvailable, bool gameoverOnLose, const std::vector<BattlePlace>* places) override;
    void enterBattleMode(ScriptRunner* sender) override;
    void leaveBattleMode() override;
    int battleResult() override;
    bool isPlayingBattleEffect() override;
    bool isBattleContinuable() override;
    void selectBattleScene() override;
    void selectMapScene() override;
    bool battleStageDiffers(const Common::Guid& battleBg) override;
    std::function<bool()> prepareBattleStageFor(const Common::Guid& battleBg) override;
    void ShowSaveScreen() override;
    bool isSaveScreenUp() override;
    // The setting a script battle started with, kept while the battle may read it.
    std::unique_ptr<Common::Rom::Map::BattleSetting> scriptBattleSetting;
    // The 3D battle stage's side (MapSceneBattleStage.cpp).
    // The map change's preparation of the battle stage for the map entered: the battle
    // manager's prepare, one step a frame; empty for a manager with no stage (the 2D screen).
    std::function<bool()> prepareBattleStage() override;
    // The preparation running in the map change; stopped with the scene.
    Platform::RoutineHandle battleStageRoutine;

private:
    // The characters drawn after the map, from its draw callback.
    void drawCharacters(BrisalGfx::Render& scn, bool isShadowScene);
    // The frame's steps after the reservations (from the map's animation on).
    void updateField();
    void updateWindows();
    void updateMenuKey();
    bool choicesActive() const;
    // Creates the shop and the discard flow and lays them out on the field's skins and the pause
    // menu's parameter set (MapSceneShop.cpp).
    void initializeShopAndTrash(Common::Resource::Window* menu, int menuImg, Common::Resource::Window* selected,
                                int selectedImg, Common::Resource::Window* unselected, int unselectedImg,
                                Common::Resource::Character* scrollIcon);
    // Steps the inner loading routine until it ends, yielding to the next frame whenever more
    // than ONE_FRAME has passed since the slice began.
    template <class Steps> Platform::Routine runSliced(Steps steps);
    // What the change drops of the old map: its characters (not the common-event carriers) and
    // their runners (not the one to keep), the locks, exclusivity and the pictures.
    void dropOldMap();
    // Whether a registered runner names the character as its own or as its caller.
    bool isNamedByRunner(const MapCharacter* chr) const;
    // Draws the queued effect players, last pushed first, and empties the queue.
    void drawEffectEntries();

    // Characters of the old map that a runner still names (see dropOldMap); not on the field.
    std::vector<std::unique_ptr<MapCharacter>> detachedCharacters;
    // When the current slice of the map change began.
    std::int64_t lastTime = 0;

    Platform::RoutineHandle changeRoutine;
};

inline const MapScene::ChangeMapParams MapScene::ChangeMapParams::defaultParams{};

} // namespace Morva::Engine
