#pragma once
// The 3D battle stage: what a battle of the modern type shows. It keeps everything of the 2D
// screen (windows, messages, effect players, damage texts, status data, fades) and replaces the
// battle picture with a stage: a map record (the battle background's map) loaded into a second
// map drawer beside the field's own, the party and the monsters standing on it as battle actors
// in a fixed formation around a centre cell, a turn marker under the hero choosing a command, a
// glow under a hero using a skill, and the stage map's placed events as still decoration. One
// queued battle camera frames the action.
//
// The viewer is also the battle's choreographer: it is every combatant's action handler
// (executeAction) and queues actor states and camera moves when a combatant starts or ends its
// command or a reaction; its per-frame update keeps the actors in step with the battle's state
// (command choice, knock-out, revival, victory, escape). The 2D overlay over the stage (status
// list, command window, icon rows, damage texts, effect animations) lives in
// BattleViewer3DOverlay.cpp. Loading a stage takes several frames: prepare, SetBackGround and
// setMapRom are routines resumed once per frame by their callers. Main thread only.
//
// Sections: life; the manager's operations; the stage routines; the field centre; the camera;
// choreography; drawing; the overlay; state.
//
// Ownership: the viewer owns the stage drawer, the actors, the turn markers, the glow, the
// extras, the camera controller and the field drawable; it borrows the catalog, the manager and
// the combatants. BattleActor::map points at the stage drawer while the viewer lives.
#include "battle/BattleCharacterPosition.h"
#include "battle/BattleSequenceManager.h"
#include "battle/BattleViewer.h"
#include "data/GameSettings.h"
#include "data/rom/ThirdPersonCameraSettings.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Drawable.h"
#include "platform/Routine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::GameData {
class Party;
}
namespace Morva::Common::Rom {
class Map;
}
namespace BrisalGfx {
class Render;
}

namespace Morva::Engine {

class BattleActor;
class BattleCameraController;
class MapCharacter;
class MapData;
class MapScene;

class BattleViewer3D : public BattleViewer {
public:
    using Pose = Common::Rom::ThirdPersonCameraSettings;
    using BattleCamera = Common::Rom::GameSettings::BattleCamera;

    // The drawable the default render draws: it paints the viewer's stage.
    class BattleField : public BrisalGfx::Drawable {
    public:
        explicit BattleField(BattleViewer3D* owner) : owner(owner) {}
        void draw(BrisalGfx::Render& render) override;
        BattleViewer3D* owner;
    };

    static constexpr std::size_t MaxFriends = 4;
    static constexpr std::size_t MaxEnemies = 6;
    // The field centre cell a battle uses when nothing moves it (x column, y row).
    static constexpr BrisalMath::Vector2 DEFAULT_BATTLE_FIELD_CENTER = BattleCharacterPosition::DEFAULT_BATTLE_FIELD_CENTER;
    // The field's extent; a centre is kept this far inside the stage map's far edges.
    static constexpr BrisalMath::Vector2 DEFAULT_BATTLE_FIELD_SIZE = BattleCharacterPosition::DEFAULT_BATTLE_FIELD_SIZE;
    // The character resources of the turn marker and of the skill glow.
    static constexpr const char* TURN_MARKER_NAME = "ef018_GlowPanel";
    static constexpr const char* SKILL_GLOW_NAME = "ef021_Glow_C";

    // The overlay's layout: the status list's left edge, width and top (540 - 100), its rows'
    // height, and the icons' size and highest centre line (0.2 x 540).
    static constexpr int STATUS_X = 256;
    static constexpr int STATUS_WIDTH = 448;
    static constexpr int STATUS_Y = 540 - 100;
    static constexpr int STATUS_ROW_HEIGHT = 24;
    static constexpr int STATUS_ICON_SIZE = 48;
    static constexpr float STATUS_ICON_TOP = 0.2f * 540;
    // The command window: its top-left, width, and height with more than 5 entries or fewer.
    static constexpr BrisalMath::Vector2 COMMAND_WINDOW_POSITION{16, 32};
    static constexpr float COMMAND_WINDOW_WIDTH = 230;
    static constexpr float COMMAND_WINDOW_TALL_HEIGHT = 298;
    static constexpr float COMMAND_WINDOW_SHORT_HEIGHT = 250;

    // ---- Life ----

    // owner: the game (catalog, field scene, system sounds; not owned, may be null: then the
    // markers and the glow have no graphic and prepare loads nothing). Shows the host's battle
    // root, makes the stage drawer (no expanded view, no map objects in pick-up passes), the four
    // hidden turn markers and the hidden glow.
    explicit BattleViewer3D(GameMain* owner);
    ~BattleViewer3D() override;

    // ---- The manager's operations ----

    void setOwner(BattleSequenceManager* manager) { this->owner = manager; }
    // The stage of the field's current map and battle setting (the default 3D battle map when
    // the field has none); a routine that ends at once without a game or field scene.
    Platform::Routine prepare();
    // Loads the stage for that background (over several frames) and builds the party actors.
    Platform::Routine prepare(Common::Guid battleBg);
    // The battle setting's centre cell at battle start; nothing without a stage or on a
    // read-only stage; cx below 1 takes the stage map's middle.
    void SetBackGroundCenter(int centerX, int centerY);
    // The party actors reused (same graphic) or rebuilt, the monster actors built, every
    // combatant's action handler bound to executeAction, the opening camera queued.
    void BattleStart(const Players& playerData, const Monsters& enemyMonsterData) override;
    // One frame: the base screen, then (with a stage) the camera, the stage, markers, glow,
    // actors and extras, and the actors' states from the battle's state.
    void Update(const Players& playerData, const Monsters& enemyMonsterData) override;
    // One frame: the overlay, the stage, the command window and the base's small windows.
    void Draw(const Players& playerData, const Monsters& enemyMonsterData) override;
    // The effect animations and the stage alone (under the result screen and the closing fade).
    void DrawField(const Players& playerData, const Monsters& enemyMonsterData);
    // The tag of the camera's head move; empty without a camera.
    std::string getCurrentCameraTag() const;
    // False while the camera runs a move tagged "WAIT".
    bool isReady3DCamera() const override;
    // Whether the loaded stage (none counts) is another map than battleBg.
    bool isWrongFromCurrentBg(const Common::Guid& battleBg) const;
    // Releases the stage, the actors and the extras; the camera stays.
    void reset();
    // Releases the turn markers and the glow.
    void finalize();

    // ---- The stage routines ----

    // Chooses the stage map (battleBg's map, else the default 3D battle map, else a fresh map),
    // takes the field map's light, fog, sky and weather, and loads it unless it is loaded.
    Platform::Routine SetBackGround(Common::Guid battleBg) override;
    // Loads the map into the stage drawer, makes a new camera and places the extras (none on a
    // read-only map); nothing for null.
    Platform::Routine setMapRom(Common::Rom::Map* map);

    // The head-mounted camera (never drawn: no headset is ever ready).
    void SetupVrCameraData(bool bUpdateInfo) override;
    BrisalVr::VrCameraData* GetVrCameraData() override { return m_VrCameraData.get(); }

    // ---- The field centre ----

    // Keeps the centre's far edges inside the map (a centre near 0 stays).
    static void limitCenterOfField(const Common::Rom::Map& map);
    // One axis of that rule: c + 4 > size gives size - 5 for a size above 9, else size / 2.
    static int limitCenterAxis(int center, int size);

    // ---- The camera ----

    // The game settings' battle camera into btc and the ten presets rebuilt from it.
    void initCameraParams();
    // The pose with the centre cell's middle added to its look-at point.
    static Pose createCameraSetting(const Pose& pose);
    // The projection and view of a pose at an aspect ratio.
    void createCameraMatrix(BrisalMath::Matrix4& proj, BrisalMath::Matrix4& view, const Pose& pose,
                            float aspect);

    // ---- Choreography ----

    // Bound as every combatant's action handler: with action, the command's start or end; else
    // a reaction's. A combatant without actor is passed over.
    void executeAction(BattleCharacterBase* character, bool action, bool start);
    // The actor showing the combatant (party slots first); null when none.
    BattleActor* searchFromActors(const BattleCharacterBase* character) const;

    // ---- Drawing ----

    // The stage through the camera: the drawer, then (in its callback) markers, glow, party,
    // extras and monsters. Nothing without a stage.
    void draw(BrisalGfx::Render& render);
    // The map drawer's callback, for the shadow pass and the colour pass.
    void drawCharacters(BrisalGfx::Render& render, bool isShadowScene);

    // ---- The overlay (BattleViewer3DOverlay.cpp) ----

    // The monsters' tints and the picked monster's icon row.
    void drawEnemyInfo(const Monsters& enemyMonsterData);
    // The status list and the party's tints and icon rows.
    void drawPlayerInfo(const Players& playerData);
    // One row of the status list, row n.
    void drawPlayerPanel(BattlePlayerData* player, int n);
    // The bouncing damage, heal and miss texts over the actors.
    void drawDamageText(const Players& playerData, const Monsters& enemyMonsterData);
    // The two effect animations on their targets.
    void drawEffect();
    // The command window at the upper left.
    void drawCommandWindow();

    // ---- State ----

    // The field centre cell (x column, y row): the formation's own centre, which the actors
    // stand around.
    static inline BrisalMath::Vector2& CenterOfField = BattleCharacterPosition::fieldCenter;

    std::unique_ptr<BattleField> battleField;
    std::unique_ptr<MapData> drawer;
    std::array<std::unique_ptr<BattleActor>, MaxFriends> friends;
    std::array<std::unique_ptr<BattleActor>, MaxEnemies> enemies;
    std::vector<std::unique_ptr<MapCharacter>> extras;
    std::array<std::unique_ptr<MapCharacter>, MaxFriends> turnChr;
    std::unique_ptr<MapCharacter> skillEffect;
    Common::Catalog* catalog = nullptr;
    BrisalMath::Matrix4 p, v;
    BattleSequenceManager* owner = nullptr;
    std::unique_ptr<BattleCameraController> camera;
    BattleCamera btc;
    Pose INITIAL_CAMERA, NORMAL_CAMERA, ATTACK_START_CAMERA, ATTACK_END_CAMERA, MAGIC_START_CAMERA,
        MAGIC_USER_CAMERA, ITEM_START_CAMERA, ITEM_USER_CAMERA, RESULT_START_CAMERA, RESULT_END_CAMERA;
    BattleSequenceManager::BattleState oldState = BattleSequenceManager::BattleState::StartFlush;

private:
    // Whether a stage map is loaded.
    bool hasStage() const;
    // The party and the monsters of a new battle.
    void prepareFriends(const Players& playerData);
    void prepareEnemies(const Monsters& enemyMonsterData);
    // The actors' states for the battle's state (the per-frame table).
    void updateFriendStates(const Players& playerData);
    void updateEnemyStates(const Monsters& enemyMonsterData);
    // The command start of an attack: motions, the two positions and the camera swing.
    void startAttack(BattleCharacterBase& character, BattleActor& actor);
    // The camera around a party member using a skill or an item, and its sound.
    void userSequence(BattleActor& actor, const Pose& start, const Pose& user, int time,
                      BattleCamera::TweenType tween, int sound);
    // The glow under the party member using a skill.
    void placeSkillGlow(const BattleActor& actor);
    // Releases every extra and empties the list.
    void clearExtras();
    // The field scene of the game, or null.
    MapScene* fieldScene() const;
    // Down, paralysed or asleep: the actor lies down.
    static bool isKnockedOut(const BattleCharacterBase& character);
    // The ground height at the centre cell plus 1: the camera's centre height.
    float centreHeight() const;
    // The battle's party: the manager's, else the game's; null without either.
    Common::GameData::Party* partyInUse() const;

    // The stage map record: a copy of the background's map with the field map's light.
    std::unique_ptr<Common::Rom::Map> stageMap;
    // Counts the stage records made; a load whose record was replaced meanwhile stops.
    std::uint64_t stageGeneration = 0;
    int drawCallBackId = -1;
};

} // namespace Morva::Engine
