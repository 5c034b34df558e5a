#pragma once
// Anything that stands on a map: the hero, each placed event, each follower, each common event
// and the graphic of each actor of the 3D battle stage. It holds a cell position with a height, a
// facing that turns smoothly, a walking speed, a motion and a graphic (a 2D sheet drawn as a
// billboard, a model with motions, a particle effect, or a placeholder box).
//
// Space: a cell is 1.0 unit; a character standing in cell (X, Z) has x = X + 0.5, z = Z + 0.5; y
// is up, one height level is 1.0. Direction codes: 0 faces -Z, 1 +Z, 2 -X, 3 +X.
//
// Sections (movement in MapCharacterMove.cpp, graphics in MapCharacter.cpp):
//   kinds and constants    hide causes, step results, direction codes
//   life                   construction, Reset
//   position and direction
//   walking                grid steps, free movement, the step rules
//   per frame              Update
//   graphics               ChangeGraphic, motions, colour, drawing
//   fields
//
// Main thread only. Nothing here reports an error: a blocked step leaves the character where it
// is, a graphic that does not load shows the placeholder box (models, particles) or nothing.
#include "data/Guid.h"
#include "data/resource/Character.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Color.h"
#include "host/adapter/DrawInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Common::Rom {
class Event;
}
namespace BrisalGfx {
class ParticleInstance;
class Render;
class Shader;
} // namespace BrisalGfx

namespace Morva::Engine {

class EventHeightMap;
class MapBillboard;
class MapData;
class MapEngine;
class ModifiedModelInstance;

class MapCharacter {
public:
    // ---- Kinds and constants ----

    // Reasons for not drawing the character (bit flags); drawn only when none is set.
    enum HideCauses : std::int32_t {
        NONE = 0,
        BY_EVENT = 1,
        BY_FOLLOWERS = 2,
        BY_BATTLE = 4,
        BY_CAMERA = 16
    };
    // The result of a step rule; combined in the order INVALID < VALID < VALID_SLOPE_TO_SLOPE.
    enum class CheckResult : int { NONE = 0, INVALID = 1, VALID = 2, VALID_SLOPE_TO_SLOPE = 3 };
    using DisplayType = Common::Resource::Character2DAnimSet::DisplayType;

    static constexpr int DIR_UP = 0;
    static constexpr int DIR_DOWN = 1;
    static constexpr int DIR_LEFT = 2;
    static constexpr int DIR_RIGHT = 3;
    static constexpr int CURRENTPAGE_NOT_INITED = -2;
    static constexpr float DEFAULT_SPEED = 0.1f;
    // Half the width of a body walking freely.
    static constexpr float BODY_SIZE = 0.3f;
    // Motions that lower a 2D graphic by half a unit.
    static inline const std::array<std::string, 2> DO_SUBMERGE_2D_MOTION_NAME = {"chair", "bed"};

    // ---- Life ----

    // At x 0.5, z 0, y 0.5, facing +Z at once, speed 0.1, no graphic.
    MapCharacter();
    // An event's character; ev is the catalog's record (not owned).
    explicit MapCharacter(Common::Rom::Event* ev);
    ~MapCharacter();
    MapCharacter(const MapCharacter&) = delete;
    MapCharacter& operator=(const MapCharacter&) = delete;

    // Releases the graphic; without forChangeGraphic the character is released for good.
    void Reset(bool forChangeGraphic = false);

    // ---- Position and direction ----

    // Stands the character in cell (x, z); the height is not touched.
    void setPosition(float cx, float cz);
    // The drawn position: logical + offset.
    BrisalMath::Vector3 getPosition() const { return {x + offsetX, y + offsetY, z + offsetZ}; }
    BrisalMath::Vector3 getOffset() const { return {offsetX, offsetY, offsetZ}; }
    bool IsMoving() const { return offsetX != 0 || offsetY != 0 || offsetZ != 0; }
    // Holds x and z 0.3 inside the map record's size.
    void adjustXZPosition(const MapData* map);
    // The standing height (roofs considered) at (dx, dy, dz), or at the drawn position when dx < 0;
    // 0 without a map.
    float getAdjustedYPosition(const MapData* map, float dx = -1, float dy = 0, float dz = 0) const;

    // Ignored with fixDirection unless forced; codes outside 0..3 change only the code and angle.
    void setDirection(int dir, bool immed, bool bForce);
    void setDirectionFromRadian(float rad, bool immed, bool bForce);
    static float convertDirectionToRadian(int dir);
    static int convertDirectionToDigital(float rad);
    static int calcDirection(float dx, float dz);
    int getDirection() const { return mDirection; }
    float getDirectionRadian() const { return mDirectionRad; }
    BrisalMath::Vector3 getCurDir() const { return mCurDir; }
    BrisalMath::Vector3 getTgtDir() const { return mTgtDir; }
    void setCurDir(BrisalMath::Vector3 v) { mCurDir = v; }
    void setTgtDir(BrisalMath::Vector3 v) { mTgtDir = v; }
    bool IsRotating() const;

    // The step per 60-fps frame of a speed level (clamped to -4..3).
    void ChangeSpeed(int speed);
    static float speedOfLevel(int speed);

    void setHide(std::int32_t cause) { hide |= cause; }
    void resetHide(std::int32_t cause) { hide &= ~cause; }
    bool isVisible() const { return hide == NONE; }

    // ---- Walking ----

    // One grid step; true when the character started to move. Refused while a step plays.
    bool Walk(int dx, int dz, bool changeDir, MapData* map, EventHeightMap* objMap, bool ignoreHeight,
              bool hitEvent);
    // Free movement by a fraction of a cell; the movement actually made. A move that is not a
    // finite number counts as zero.
    BrisalMath::Vector2 Walk(float moveX, float moveZ, bool changeDir, MapData* map, EventHeightMap* objMap,
                             bool ignoreHeight, bool hitEvent, MapEngine* inMap);
    // May self step from its own cell (or from (cx, cz)) by (dx, dz)? INVALID sets both to 0.
    static CheckResult checkWalkable(const MapCharacter* self, int& dx, int& dz, const MapData* map,
                                     const EventHeightMap* objMap, bool enableForcedMove, bool hitEvent);
    static CheckResult checkWalkable(const MapCharacter* self, int cx, int cz, int& dx, int& dz,
                                     const MapData* map, const EventHeightMap* objMap, bool enableForcedMove,
                                     bool hitEvent);
    // The pure step rule over the stair shapes (MapData::STAIR_STAT values) and heights.
    static CheckResult doCheckWalkable(int css, int dss, float ch, float dh, int dx, int dz);
    // A cell's collision height, raised by a collidable character that self stands in.
    static float getCollisionHeight(const MapCharacter* self, const MapData* map,
                                    const EventHeightMap* objMap, int cx, int cz, bool hitEvent);
    // The step and turn rules of a character whose graphic is a multi-cell map object.
    static void checkMapObjectWalkable(const MapCharacter* self, int& dx, int& dz, MapData* map,
                                       const EventHeightMap* objMap, bool enableForcedMove, bool hitEvent);
    static bool checkMapObjectSpinable(const MapCharacter* self, MapData* map, const EventHeightMap* objMap);

    // ---- Per frame ----

    // The step, rise, drop and turn of this frame, then the 2D animation and the graphic's
    // placement. yangle: the camera's yaw in degrees. isLockDirection has no effect.
    void Update(const MapData* map, float yangle, bool isLockDirection);
    void update() { Update(nullptr, 0, false); }

    // ---- Graphics ----

    // Replaces the graphic by the resource (null: none); with a map the height follows the ground.
    void ChangeGraphic(Common::Resource::ResourceItem* image, const MapData* map);
    void playMotion(const std::string& name, float blendTime, bool isTemporary = false);
    bool contains2dMotion(const std::string& motion) const;
    DisplayType getDisplayType() const;
    bool isBillboard() const { return bil != nullptr; }
    MapBillboard* getMapBillboard() const { return bil.get(); }
    ModifiedModelInstance* getModelInstance() const { return mdl.get(); }
    Common::Resource::ResourceItem* getGraphic() const { return character; }
    float getHeight() const;
    void setBillboardSize(float w, float h);
    void setBlend(BrisalGfx::BLENDTYPE type);
    void ChangeColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    void temporarySetRendererVisiblity(bool v);
    // Draws the character; false when it is hidden, fully transparent or outside the view.
    bool draw(BrisalGfx::Render& scn);
    void updatePosAngle(float yangle, float elapsed);
    // The sheet row of a direction seen with the camera yawed by yangle degrees.
    static int billboardRow(int direction, float yangle);
    // One step of the 2D frame animation of a set with F frames.
    void advance2dFrame();

    static std::vector<std::string>
    loadSeparatedMotions(const std::string& path, ModifiedModelInstance* mdl,
                         std::vector<std::shared_ptr<ModifiedModelInstance>>& list);
    static std::string loadMotion(const std::string& file, ModifiedModelInstance* mdl,
                                  std::vector<std::shared_ptr<ModifiedModelInstance>>& list);
    // The motion name and looping of a motion file name.
    static std::string motionNameOf(const std::string& file);
    static bool motionLoops(const std::string& file);
    void genTantative();

    // ---- Fields ----

    float x = 0.5f;
    float z = 0;
    float offsetX = 0;
    float offsetZ = 0;
    float offsetY = 0;
    float y = 0.5f;
    std::int32_t hide = NONE;
    bool collidable = false;
    bool fixDirection = false;
    bool mapHeroSymbol = false;
    std::string currentMotion;
    std::string nowMotion;
    float mMoveStep = DEFAULT_SPEED;
    int mAnimCntIncl = 1;
    BrisalMath::Vector3 mCurDir{0, 0, 1};
    BrisalMath::Vector3 mTgtDir{0, 0, 1};
    int mDirection = DIR_DOWN;
    float mDirectionRad = 0;
    // The graphic resource (the catalog's); null for none.
    Common::Resource::ResourceItem* character = nullptr;
    std::shared_ptr<ModifiedModelInstance> mdl;
    std::unique_ptr<MapBillboard> bil;
    std::shared_ptr<BrisalGfx::ParticleInstance> ptcl;
    int iX = 0;
    int billboardAnimRemain = 0;
    std::shared_ptr<BrisalGfx::Shader> mBaseShader;
    std::shared_ptr<BrisalGfx::Shader> mSolidColorShader;
    std::unique_ptr<BrisalGfx::BoxFillPrimitive> mTentativeBox;
    std::vector<std::shared_ptr<ModifiedModelInstance>> m_motions;
    bool isDestroyed = false;
    // The event record of an event character; none for others (not owned).
    Common::Rom::Event* rom = nullptr;
    int currentPage = CURRENTPAGE_NOT_INITED;
    // The running movement script; empty at start.
    Common::Guid moveScript;
    bool expand = false;
    bool fixHeight = false;
    bool useOverrideColor = false;
    BrisalGfx::Color overrideColor{1, 1, 1, 1};
    // The 2D animation set playing now (the catalog's record or one of its sets).
    const Common::Resource::Character2DAnimSet* now2dMotion = nullptr;
    bool isCommonEvent = false;
};

} // namespace Morva::Engine
