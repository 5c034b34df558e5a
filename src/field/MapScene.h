#pragma once
// The field scene, in its first form: it enters maps through the map change routine (the map's
// drawing loads within the change's second frame), moves and draws the map's characters, draws
// the 3D map through its map drawing (MapSceneDraw.cpp) with the camera the player turns, tilts
// and zooms (MapSceneCamera.cpp), lets its engine move the hero, applies a reserved scene or map
// change, keeps the camera state that a save records, and owns the windows, the field engine and
// the battle manager the rest of the game reaches through it. Event pages and scripts come with
// the field subsystem.
//
// Sections: map change parameters; life and frame; map change; camera; saved field state;
// control locks; fields.
#include "data/Guid.h"
#include "data/gamedata/StartSettings.h"
#include "data/rom/Map.h"
#include "game/GameMain.h"
#include "host/GameSituation.h"
#include "host/SpriteManager.h"
#include "host/adapter/BrisalMath.h"
#include "platform/Routine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace BrisalGfx {
class Render;
}

namespace Morva::Engine {

class BattleSequenceManager;
class ChoicesWindow;
class MapCharacter;
class MapData;
class MapEngine;
class MenuController;
class MessageWindow;

class MapScene final : public std::enable_shared_from_this<MapScene>, public PictureOwner {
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

    // A colour of four bytes.
    struct Color {
        std::uint8_t r = 0, g = 0, b = 0, a = 0;
        friend bool operator==(const Color&, const Color&) = default;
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

    // One field frame: nothing while a map loads; else a reserved map change starts, or a
    // reserved scene change is applied (not in a frame that changes the map) and ends the
    // frame; then the pictures take their step.
    void Update();
    // While loading, the screen colour over the viewport and the loading text; else the camera,
    // the 3D map with its characters, pictures 0..999 under the screen colour, then pictures
    // 1000..1023 over it. A frame with a reserved map change is captured as the freeze frame.
    void Draw();
    // Releases the scene before it is dropped: stops a running map change, resets the hero, the
    // map drawing and every character, and empties the character list (no hero afterwards).
    void Reset();
    // The next update changes the game main object's scene to it.
    void ReservationChangeScene(GameMain::Scenes scene) { reservedScene = scene; }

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
    void ReservationChangeMap(const Common::Guid& guid, int x, int y);
    bool isMapChangeReserved() const { return !reservedMap.isEmpty(); }
    // The map's music and background sound, or silence where it names none.
    void playMapBgm();

    // ---- Camera ----

    // VIEW resets the first-person camera and hides the hero; NORMAL shows the cursor, resets
    // the camera and shows the hero; other values change no camera. The mode is stored in the
    // current map record's cameraMode in every case.
    void changeCameraMode(Common::Rom::Map::CameraControlMode mode);
    // Third-person reset from getTpCamera.
    void resetCamera();
    // First-person reset from getFpCamera; the yaw follows the hero's facing.
    void resetViewCamera();
    void setCamLockState(bool doLock, bool doModeLock);
    // The current map's camera settings, else the game settings', else the defaults.
    Common::Rom::ThirdPersonCameraSettings getTpCamera() const;
    Common::Rom::FirstPersonCameraSettings getFpCamera() const;
    // The facing of a character in degrees of yaw: up 0, down 180, left 90, right 270.
    static float CharacterDirectionToDegree(const MapCharacter* character);
    // The camera's projection and view: third person orbiting the hero (or the look-at target),
    // first person from the hero's eyes. Aims the map's light and sky at the focus point.
    void createCameraMatrix(BrisalMath::Matrix4& p, BrisalMath::Matrix4& v);
    // One unit above the hero's feet, with its step offset; the origin without a hero.
    BrisalMath::Vector3 GetHeroPos() const;

    // Where an effect shows on a character: above its head, at its body or at its feet.
    enum class EffectPosType : int { Head = 0, Body = 1, Ground = 2 };
    // Screen pixels an effect at the feet is lowered by.
    static constexpr int EFFECT_2D_GROUND_OFFSET = 48;
    static constexpr float DISABLE_FOV_4_EFFECTS = 90.0f;
    // A screen coordinate that lies off every screen: a character behind the camera.
    static constexpr int OFF_SCREEN = 100000;

    Common::Rom::Map::CameraControlMode CurrentCameraMode() const { return cameraControlMode; }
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
    void EventScrollCameraY(int degree);
    // A turn by the player or by a script is running.
    bool IsCameraScroll() const { return isCameraScrollByInput || isCameraScrollByEvent; }
    // The yaw characters and the player step go by: the end of a turn by input while it runs.
    float getReferenceAngleY() const { return isCameraScrollByInput ? scrollAngleY : yangle; }
    BrisalMath::Vector3 GetLookAtTarget() const { return useLookAtTargetPos ? lookAtTarget : GetHeroPos(); }
    void SetLookAtTarget(bool flag, BrisalMath::Vector3 pos) {
        useLookAtTargetPos = flag;
        lookAtTarget = pos;
    }
    // The screen shake's offset, added to the projection while it runs.
    void ShakeValue(BrisalMath::Vector2 v) { mShakeVal = v; }
    const BrisalMath::Matrix4& CurrentPP() const { return pp; }
    // The head-mounted display is never ready here: nothing to move.
    void SyncCamera() {}
    // The screen pixel (on the 2D canvas) of a character's head (+2 units), body (+1) or feet
    // (+48 pixels lower) seen through the scene's last camera, or through pp and vv; both
    // OFF_SCREEN for a character behind the camera; x and y untouched without a character, for
    // another kind of point, or when the projection gives no finite point.
    void GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, EffectPosType pos) const;
    static void GetCharacterScreenPos(const MapCharacter* chr, int& x, int& y, const BrisalMath::Matrix4& pp,
                                      const BrisalMath::Matrix4& vv, EffectPosType pos);

    // ---- Saved field state ----

    // The hero's character; none before the first map is entered.
    MapCharacter* GetHero() const { return hero; }
    // One saved state per character with an event record; there are none yet.
    std::vector<Common::GameData::Event> saveEventState() const;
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

    // True when the lock count is above 0xFFFF: a lock restored with a resumed event.
    bool isPlayerLockedByEvent() const { return playerLocked > 0xFFFF; }

    // ---- Fields ----

    std::unique_ptr<MenuController> menuWindow;
    std::unique_ptr<MessageWindow> messageWindow;
    std::unique_ptr<ChoicesWindow> choicesWindow;
    // The pictures of events; a map change empties it.
    std::unique_ptr<SpriteManager> spManager;
    // Every character on the field, in creation order; the hero is one of them.
    std::vector<std::unique_ptr<MapCharacter>> mapCharList;
    // Laid over the field; starts transparent.
    Color screenColor;
    // The current map record (the catalog's); none before the first map.
    Common::Rom::Map* map = nullptr;
    // The current map's battle setting (the map record's); none before the first map.
    Common::Rom::Map::BattleSetting* battleSetting = nullptr;
    std::unique_ptr<MapData> mapDrawer;
    // In mapCharList; none before the first map is entered.
    MapCharacter* hero = nullptr;
    GameMain* owner;
    // Above 0 while something locks the player's control.
    int playerLocked = 0;
    std::unique_ptr<MapEngine> mapEngine;
    bool isBattle = false;
    std::unique_ptr<BattleSequenceManager> battleSequenceManager;
    Common::Guid reservedMap;
    int reservedX = 0;
    int reservedY = 0;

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
    int isCameraMoveByCameraFunc = 0;
    BrisalMath::Vector2 mShakeVal;

    // Set in a frame that starts or reserves a map change; cleared by each update.
    bool IsMapChangedFrame = false;
    GameMain::Scenes reservedScene = GameMain::Scenes::NONE;
    // The map change routine runs.
    bool isLoading = false;
    bool isBattleLoading = false;

    // The matrices of the last drawn frame.
    BrisalMath::Matrix4 pp;
    BrisalMath::Matrix4 vv;

private:
    // The characters drawn after the map, from its draw callback.
    void drawCharacters(BrisalGfx::Render& scn, bool isShadowScene);
    // The characters of the map's placed events, each with its first page's graphic.
    void createEventCharacters();

    Platform::RoutineHandle changeRoutine;
};

inline const MapScene::ChangeMapParams MapScene::ChangeMapParams::defaultParams{};

} // namespace Morva::Engine
