#pragma once
// The loaded map: the cell model that movement, events and the camera ask every frame (ground,
// collision and standing heights, walkability, roofs, stair states), the chip atlas, the
// footprints of placed objects, and the terrain clusters whose triangle lists the loading steps
// build; and the drawable that paints it (MapRenderer.cpp): view set-up, fog, light, the water
// around the map, terrain, sky, placed objects, weather, and the characters through the draw
// callback.
//
// A cell is one unit square: cell (x, z) covers [x, x + 1) x [z, z + 1), x along the map's width,
// z along its depth; heights are whole units. The grids are indexed [x, z] and answer, until the
// next load, for the map loaded last.
//
// Sections:
//   stair states and load steps
//   life and loading      construction, setRom, setRomImpl, Reset, Destroy, Update
//   cell queries          wrapping, heights, walkability, roofs, stairs, standing heights
//   cell grids            updateMapHeightAndWalkableState, the object registry
//   footprints            heightMapRotate and its cache
//   clusters              counts, look-ups, updateGeom
//   chips                 the atlas, getChipIndex, chip and stair look-ups (StairGeometry.cpp)
//   drawing               view set-up, fog, light, the draw pass, object instances, view volume
//   fields
//
// Main thread only. Nothing here reports an error: a cell outside the map answers 0 for terrain
// and collision height, 1 for ground height, false for walkability and roof, 10000 for the
// standing height and -1 for the stair state.
#include "data/Guid.h"
#include "data/rom/Map.h"
#include "field/ChipSetInfo.h"
#include "field/MapObjectFootprint.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Color.h"
#include "host/adapter/DrawInfo.h"
#include "host/adapter/Drawable.h"

#include <array>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace BrisalGfx {
class Light;
class Render;
class Shader;
class Texture;
} // namespace BrisalGfx
namespace Morva::Common {
class Catalog;
}
namespace Morva::Common::Resource {
class MapChip;
}

namespace Morva::Engine {

class EnvironmentEffect;
class MapClusterBuilder;
class MapObjectInstance;
class SkyDrawer;
class WaterMesh;

class MapData : public BrisalGfx::Drawable {
public:
    using Map = Common::Rom::Map;
    using MapChip = Common::Resource::MapChip;
    using HeightMapResult = Engine::HeightMapResult;
    using MapObjectLIst = Engine::MapObjectLIst;

    // ---- Stair states and load steps ----

    // The way a stair's walking surface rises (see getAdjustedHeight).
    enum class STAIR_STAT : int {
        NONE = -1,
        POS_Z = 0,
        NEG_Z = 1,
        POS_X = 2,
        NEG_X = 3,
        RIDGE_POSZ_POSX = 4,
        RIDGE_NEGZ_NEGX = 5,
        RIDGE_NEGZ_POSX = 6,
        RIDGE_POSZ_NEGX = 7,
        VALLEY_POSZ_POSX = 8,
        VALLEY_NEGZ_NEGX = 9,
        VALLEY_NEGZ_POSX = 10,
        VALLEY_POSZ_NEGX = 11,
    };
    // Which map objects a pick-up pass draws.
    enum class PICKUP_DRAW_MAPOBJECT { kALL = 0, kBUILDING_ONLY = 1, kNONE = 2 };

    // A load in steps: each resume runs to the next point at which the caller may end its frame.
    // The steps hold this drawer: run them to the end, or drop them, before the drawer goes.
    class LoadSteps {
    public:
        struct promise_type {
            LoadSteps get_return_object() {
                return LoadSteps(std::coroutine_handle<promise_type>::from_promise(*this));
            }
            std::suspend_always initial_suspend() noexcept { return {}; }
            std::suspend_always final_suspend() noexcept { return {}; }
            std::suspend_always yield_value(int) noexcept { return {}; }
            void return_void() noexcept {}
            void unhandled_exception() noexcept;
        };
        LoadSteps(LoadSteps&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
        LoadSteps& operator=(LoadSteps&& other) noexcept;
        LoadSteps(const LoadSteps&) = delete;
        LoadSteps& operator=(const LoadSteps&) = delete;
        ~LoadSteps();
        // Runs the next step; false once the load has ended (then and later it does nothing).
        bool resume();
        bool done() const { return !handle_ || handle_.done(); }
        // Runs every remaining step.
        void runToEnd() {
            while (resume()) {
            }
        }

    private:
        explicit LoadSteps(std::coroutine_handle<promise_type> h) : handle_(h) {}
        std::coroutine_handle<promise_type> handle_;
    };

    // ---- Life and loading ----

    static constexpr int TIPS_IN_CLUSTER = BrisalGfx::TerrainMesh::TIPS_IN_CLUSTER;
    static constexpr int s_bbMax = 1024;
    static constexpr int s_evMax = 1024;
    static constexpr int MASKMAPSIZE = 512;
    static constexpr std::uint32_t COLOR_CLEAR = 0xFF000000u;
    static constexpr std::uint32_t COLOR_EVENT_RANGE = 0x89000088u;
    // The standing height outside the map.
    static constexpr float OUTSIDE_HEIGHT = 10000.0f;

    // The drawing of the current field scene or battle stage; none when there is none.
    static inline MapData* sInstance = nullptr;
    // The fog colour of the map last loaded with built terrain.
    static constexpr BrisalGfx::Color fogDisabledColor{0, 0, 0, 0};
    static inline BrisalGfx::Color fogColor = fogDisabledColor;

    // An empty drawer (no map, no grids); it becomes the current instance.
    MapData();
    ~MapData() override;
    MapData(const MapData&) = delete;
    MapData& operator=(const MapData&) = delete;

    // Loads data unless it is the map loaded last through setRom (and not forced); the map is
    // current once the steps end.
    LoadSteps setRom(Map* data, bool isForcedUpdate);
    // The loading steps themselves: reset, the atlas, one step per cluster ("Terrain {0}/{1}"),
    // one per placed object, the grids, automatic states for invalid stairs, one step per
    // cluster's geometry ("Geometry {0}/{1}"). isChangeScene has no effect. Null data ends at
    // once.
    LoadSteps setRomImpl(Map* data, bool isChangeScene);
    Map* getRom() const { return currentrom; }
    // Releases what belongs to the loaded map; keeps mapRom, the grids and the registry.
    void Reset();
    // Reset, then forgets the map and stops being the current instance.
    void Destroy();
    void restoreStaticInstance() { sInstance = this; }
    void reportProgress(const std::string& state);
    void reportMaxProgress(int max) { maxProgress = max; }
    // The chip animation: one frame every 0.33 s, at most one a call.
    void Update(float elapsed);

    // ---- Cell queries ----

    // Wraps (x, z) into the map on a repeating map; true when the result lies inside the map.
    bool getAdjustedPosition(float x, float z, float& ax, float& az) const;
    BrisalMath::Vector2 getSize() const;
    float getTerrainHeight(int x, int z) const;
    // With height >= 0: height itself when an object registered on exactly (x, z) stands on a
    // cell whose terrain height + 1 is height; otherwise the ground height, 1 outside.
    float getFurnitureHeight(int x, int z, int height) const;
    float getCollisionHeight(int x, int z) const;
    bool getCellIsRoof(int x, int z) const;
    // Never wraps, on repeating maps too.
    bool isWalkable(int x, int z) const;
    // The standing height at a point, stairs included; OUTSIDE_HEIGHT outside the map.
    float getAdjustedHeight(float x, float z) const;
    float getCharacterHeight(int x, int z) const;
    // The standing height for a character at height y: on a roof cell the level nearer y.
    float getRoofAdjustedHeight(float x, float z, float y) const;
    // The state of the first placed stair on the cell (not wrapped) and the stair in sr; -1 and
    // sr unchanged when none.
    int getStairStat(int x, int z, Map::StairRef*& sr) const;
    int getStairStat(int x, int z) const;
    int getStairDir(int x, int z) const { return getStairStat(x, z); }
    // The walkable flag of the terrain chip under that chip-table index; true when none.
    bool getTerrainWalkable(int index) const;

    // ---- Cell grids ----

    // Recomputes the ground, collision, walkable and roof grids (footholds only with the
    // argument), then the object registry.
    void updateMapHeightAndWalkableState(bool isEnableCalcBuildingObjectHeight);
    void createMapObjectsInfo();
    void createMapObjectPosition(MapObjectInstance& mapObject);
    static std::pair<int, int> calculateMapObjectPosition(std::pair<int, int> positionXZ, int rotation) {
        return Engine::calculateMapObjectPosition(positionXZ, rotation);
    }
    const MapObjectLIst& getMapObjectList() const { return mapObjectList; }

    // ---- Footprints ----

    // The footprint turned by angle quarter turns, as a window the caller owns.
    HeightMapResult heightMapRotate(const Common::Resource::MapObject& mo, int angle);
    MapObjectInstance* getMapObjectInstance(int idx) const;
    MapObjectInstance* getMapObjectInstance(const Map::MapObjectRef* inRef) const;

    // ---- Clusters ----

    int getClusterHCount() const { return mHcount; }
    int getClusterDCount() const { return mDcount; }
    // Null outside the cluster grid or before a load.
    MapClusterBuilder* getClusterByClusterIndex(int idxx, int idxz) const;
    // The cluster of the cell (wrapped on repeating maps); null outside the map.
    MapClusterBuilder* getClusterByPosition(int x, int z) const;
    // Rebuilds every cluster's geometry and the water sheet.
    void updateGeom();
    WaterMesh* getWaterMesh() const { return waterMesh.get(); }

    // ---- Chips ----

    // The map's background chip record; null when it names none.
    MapChip* getBgChip() const;
    // The first system terrain chip whose name holds "Sea"; empty when none.
    Common::Guid getSeaGuid() const;
    // The chip's index in the map's stair table (stair or slope chips) or chip table; -1 for
    // none or an unlisted chip, unless autoAdd: then the lowest free index is added (-1 when
    // none up to 32766 is free) and the atlas and the geometry are rebuilt (after the running
    // cluster build, when one runs).
    int getChipIndex(const MapChip* parts, bool autoAdd);
    // Atlas coordinates of a slice of a terrain chip, inset by 0.1 pixel; (0, 0) when no chip
    // has that index or it has no slices. v runs upwards.
    BrisalMath::Vector2 getTerrainTexCoordTopLeft(int index, int height) const;
    BrisalMath::Vector2 getTerrainTexCoordBottomRight(int index, int height) const;
    BrisalMath::Vector2 getWaveTexCoordTopLeft(int index) const;
    BrisalMath::Vector2 getWaveTexCoordBottomRight(int index) const;
    MapChip* getTerrainInfo(int index) const;
    bool getTerrainSquareShape(int index) const;
    bool getTerrainLiquidArea(int index) const;
    // The stair flag of the first stair chip with that index; false when none.
    bool isStair(int index) const;
    // Texture coordinates for the stair chip of that index: one per listed corner of the
    // straight (44), ridge (60) and valley (60) stair meshes (a side wall fan: its centre, then
    // its seven profile points), and for the slopes the four corners of parts 0 and 1 (8). A part
    // the chip lacks takes part 0; a chip without parts, or no chip, gives (0, 0) corners.
    std::vector<BrisalMath::Vector2> getStairTexCoord(int index) const;
    std::vector<BrisalMath::Vector2> getRidgeStairTexCoord(int index) const;
    std::vector<BrisalMath::Vector2> getValleyStairTexCoord(int index) const;
    std::vector<BrisalMath::Vector2> getSlopeTexCoord(int index) const;
    // The state a stair on (x, z) takes from the ground around it; leaves the grids computed.
    int getStairDirAuto(int x, int z);
    const std::shared_ptr<BrisalGfx::Texture>& getMapTexture() const { return maptexture; }

    // The catalog the map's records come from: `catalog` when set, else the current one.
    Common::Catalog* catalogInUse() const;

    // ---- Drawing ----

    // What the draw pass calls after the map for each handler: (render, shadow pass).
    using MapDrawCallBack = std::function<void(BrisalGfx::Render&, bool)>;
    // The distance at which clusters, water tiles and objects are skipped by default: none is.
    static constexpr float VIEW_RANGE_ALL = std::numeric_limits<float>::max();

    // The view set-up after the camera is placed: the distance test's range, the fog distances,
    // the light's range.
    void afterViewPositionFixProc(BrisalGfx::Render& scn);
    // The draw pass: light, clear colour, water, terrain, sky, objects, weather, characters.
    void draw(BrisalGfx::Render& scn) override;
    // One copy of the terrain, offset by (flgx, flgz) whole maps.
    void DrawTerrain(int flgx, int flgz, float range, BrisalGfx::Render& scn);
    // fognear and fogfar: the projected depths of the fog's start and end; nothing without a map.
    void updateFogParam(const BrisalMath::Matrix4& pm);
    // Puts the current fog on a draw state; additive states get no fog colour.
    static void setFogParam(BrisalGfx::DrawInfo& d);
    // True when the light exists and scn is its shadow render (never here: there is none).
    bool isShadowScene(const BrisalGfx::Render& scn) const;
    // The focus point; the light is aimed at it again.
    void setShadowCenter(const BrisalMath::Vector3& p);
    // The light's placement about the focus point; finite for every map angle.
    BrisalMath::Matrix4 getLightMatrix() const;
    // Places one map object: its model (or a placeholder box) from the first record of list with
    // the reference's GUID. The model's path; none when no record has it.
    std::optional<std::string> addMapObjectInstance(Map::MapObjectRef* mor,
                                                    const std::vector<Common::Resource::MapObject*>& list);
    // Caps each model's static batch at its instance count, at most 32.
    void recalcMapObjectInstanceMaxCount();
    void initializeVolumeCheck(const BrisalMath::Matrix4& proj);
    bool viewVolumeCheck(const BrisalMath::Matrix4& view, const BrisalMath::Vector3& centre,
                         float radius) const;
    bool viewVolumeCheckSub(int x, int z, int flgx, int flgz, const BrisalMath::Matrix4& view) const;
    SkyDrawer* GetSkyDrawer() const { return sky.get(); }
    EnvironmentEffect* GetEnvironmentEffect() const { return envEffect.get(); }
    // Where weather is centred: the focus point at its standing height.
    BrisalMath::Vector3 GetEnvironmentEffectPos() const;
    // The handler's id for unsubscribing.
    int subscribeDrawCallBack(MapDrawCallBack handler);
    void unsubscribeDrawCallBack(int id);

    // The fog's projected start and end, and its colour: shared by every map drawing.
    static inline float fognear = 1;
    static inline float fogfar = 1;
    // An editor's picking render; none at run time.
    static inline BrisalGfx::Render* pickupscene = nullptr;

    // ---- Fields ----

    int MIN_HEIGHT = 1;
    int MAX_HEIGHT = 20;
    std::vector<std::unique_ptr<MapClusterBuilder>> mClusters; // [x * mDcount + z]
    int mHcount = 0;
    int mDcount = 0;
    std::unique_ptr<BrisalGfx::VertexBuffer> bb_new_vertexBuffer;
    Map* mapRom = nullptr;
    std::shared_ptr<BrisalGfx::Texture> maptexture;
    BrisalMath::Vector3 shadowcenter;
    std::unique_ptr<WaterMesh> waterMesh;
    ChipSetInfo chipSetInfo;
    bool isExpandViewRange = false;
    bool isEditor = false;
    std::vector<std::unique_ptr<MapObjectInstance>> mapobjects;
    float elapsedTime = 0;
    Map* currentrom = nullptr;
    PICKUP_DRAW_MAPOBJECT drawMapObject = PICKUP_DRAW_MAPOBJECT::kALL;
    std::function<bool(int progress, int max, const std::string& state)> progressListener;
    int progress = 0;
    int maxProgress = 100;
    // Grids [x, z], W x H, at x * H + z.
    std::vector<int> furnitureHeight;
    std::vector<int> collisionHeight;
    std::vector<std::uint8_t> walkableMap;
    std::vector<std::uint8_t> roofMap;
    MapObjectLIst mapObjectList;
    int tic = TIPS_IN_CLUSTER;
    bool geomUpdatable = true;
    // Not owned; null: the current catalog.
    Common::Catalog* catalog = nullptr;
    std::vector<std::pair<int, MapDrawCallBack>> mapDrawCallBack;
    std::shared_ptr<BrisalGfx::Texture> masktexture;
    std::shared_ptr<BrisalGfx::Shader> terrainShader;
    std::shared_ptr<BrisalGfx::Shader> waterShader;
    // Only in the built display mode.
    std::unique_ptr<BrisalGfx::Light> light;
    std::unique_ptr<SkyDrawer> sky;
    std::unique_ptr<EnvironmentEffect> envEffect;
    // Terrain and water; made only in the built display mode.
    std::unique_ptr<BrisalGfx::DrawInfo> di;
    BrisalMath::Vector3 lvn, rvn, bvn, tvn;
    float lx = 0, rx = 0, tx = 0, bx = 0, nearZ = 0, farZ = 0;
    bool shadowUneditableArea = false;
    float clusterviewrange = VIEW_RANGE_ALL;
    // The debugging overlay's frame counters.
    float elapsedSum = 0;
    float lastElapsed = 60;
    int elapsedCount = 0;
    bool mShowPerformance = false;

private:
    friend class MapClusterBuilder;

    bool insideGrid(int x, int z) const { return x >= 0 && z >= 0 && x < gridW && z < gridH; }
    std::size_t gridIndex(int x, int z) const {
        return static_cast<std::size_t>(x) * static_cast<std::size_t>(gridH) + static_cast<std::size_t>(z);
    }
    // Wraps a cell on a repeating map; true when it then lies inside the map's grids.
    bool wrapCell(int& x, int& z) const;
    // The turned footprint's occupied cells, cached per (object, angle as given).
    const TurnedFootprint& turnedFootprint(const Common::Resource::MapObject& mo, int angle);
    // Raises `grid` under one placed object's footprint from base.
    void applyFootprint(const Map::MapObjectRef& ref, const Common::Resource::MapObject& mo, int base,
                        std::vector<int>& grid);
    // The first placed stair of each cell, rebuilt when the map's stair list changes.
    void indexStairs() const;
    // The chip look-up tables of the atlas: chip-table index to the first terrain chip (not a
    // wave chip) and the first wave chip listed under it.
    void indexChips();
    const ChipInfo* terrainChip(int index) const;
    // The atlas position of a slice of the first terrain (or wave) chip under that index, inset
    // by `inset` pixels from the slot's top-left; (0, 0) when there is none.
    BrisalMath::Vector2 chipTexCoord(bool wave, int index, int slice, float inset) const;
    const StairInfo* stairChipForTexture(int index) const;
    // The automatic stair state from plain terrain heights around the cell.
    int stairDirFromGround(int x, int z) const;
    // Rebuilds the atlas and the geometry for a chip added to the tables.
    void rebuildForAddedChip();
    void setAtlas(std::shared_ptr<BrisalGfx::Texture> atlas);
    // Marks a cluster or water build that runs; a chip added meanwhile rebuilds after it.
    struct BuildScope {
        explicit BuildScope(MapData& m) : map(m) { ++map.buildDepth; }
        ~BuildScope();
        MapData& map;
    };
    // Atlas coordinates of (part, pixel) corners of the stair chip with that stair-table index.
    std::vector<BrisalMath::Vector2>
    stairCorners(int index, const std::vector<std::pair<int, BrisalMath::Vector2>>& corners) const;
    // The chip's index in its table; -1 when it is not listed.
    int chipIndexOf(const MapChip* chip) const;

    int gridW = 0, gridH = 0;
    struct FootprintKey {
        Common::Guid guid;
        int angle;
        friend bool operator==(const FootprintKey&, const FootprintKey&) = default;
    };
    struct FootprintKeyHash {
        std::size_t operator()(const FootprintKey& k) const noexcept {
            return Common::GuidHash{}(k.guid) ^ (static_cast<std::size_t>(k.angle) * 0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<FootprintKey, TurnedFootprint, FootprintKeyHash> heightMapCache;
    // The registry's instances.
    std::vector<std::unique_ptr<MapObjectInstance>> registryInstances;
    mutable std::vector<int> stairAt; // first stair index per cell, -1 none
    mutable int stairAtW = -1, stairAtH = -1;
    mutable const void* stairAtList = nullptr;
    mutable std::size_t stairAtCount = 0;
    // Chip-table index to chip: a table for the indexes an editor hands out, a map for others.
    struct ChipIndex {
        std::vector<const ChipInfo*> dense;
        std::unordered_map<int, const ChipInfo*> sparse;
        void clear();
        void put(int index, const ChipInfo* chip);
        const ChipInfo* find(int index) const;
    };
    ChipIndex terrainByIndex;
    ChipIndex waveByIndex;
    int buildDepth = 0;
    bool chipAddPending = false;
    // Counts loads and resets, so that steps of a load that a reset overtook end.
    std::uint64_t loadGeneration = 0;
    int nextCallBackId = 1;
    // The light, water, sky and weather of a built map; the objects get their models.
    void createDrawing(Map& data);
    void releaseDrawing();
    void drawWater(BrisalGfx::Render& scn);
    void drawMapObjects(BrisalGfx::Render& scn, bool picking, float facing, bool useFacing);
};

} // namespace Morva::Engine
