/*
 * Holds the run-time state of one map: its terrain clusters, chip atlas, per-cell grids of
 * heights, walkability and roofs, and a registry of placed objects by cell. A load is a coroutine
 * that the caller resumes step by step; it clears the old state, builds the atlas and chip
 * indexes, creates the clusters, places the objects, fills the grids and only then builds
 * geometry. Reset raises a shared generation counter, by which a suspended load finds that it has
 * been replaced. Most position queries first wrap the cell on a repeating map and then read the
 * grids. Adding a chip rebuilds atlas and geometry, put off while a build is running.
 */
#include "field/MapData.h"

#include "data/Catalog.h"
#include "data/TextFormat.h"
#include "data/resource/MapChip.h"
#include "data/resource/MapObject.h"
#include "field/EnvironmentEffect.h"
#include "field/MapClusterBuilder.h"
#include "field/SkyDrawer.h"
#include "host/Entry.h"
#include "host/HostUtil.h"
#include "host/ModifiedModel.h"
#include "host/adapter/Light.h"
#include "host/adapter/Shader.h"
#include "host/adapter/Texture.h"
#include "platform/Log.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <limits>

namespace Morva::Engine {

using Common::Resource::MapObject;

namespace {

// The chip animation's step.
constexpr float ANIMATION_INTERVAL = 0.33f;
// Chip-table indexes handed out when a chip is added.
constexpr int MAX_ADDED_INDEX = Common::Rom::Map::MAX_CHIP_INDEX;
// The most cells one placed object is registered on along its length: more than any map is
// long, and a bound on what a damaged record can ask.
constexpr std::int64_t MAX_REGISTERED_LENGTH = 2 * Common::Rom::Map::MAXMAPSIZE;

// Wraps v into [0, size).
float wrapInto(float v, int size) {
    // fmod keeps the sign of v, so a negative remainder is moved up by one size: -1.5 with size 20
    // gives -1.5, then 18.5. A size of 0 would give NaN; the caller checks for it.
    const float s = static_cast<float>(size);
    float r = std::fmod(v, s);
    if (r < 0) r += s;
    return r;
}

// The % operator truncates toward zero, so -1 % 20 is -1 and becomes 19, while -20 gives 0. The
// size must not be 0, which wrapCell tests beforehand.
int wrapInto(int v, int size) {
    const int r = v % size;
    return r < 0 ? r + size : r;
}

// Truncates toward zero; values beyond the int range (and NaN) land outside every map.
int truncToInt(float v) {
    // The test is negated so that NaN, for which every comparison is false, takes this branch too.
    // Casting a float outside the int range is undefined, and 2147483520 is the largest float
    // below that limit.
    if (!(v > -2147483520.0f && v < 2147483520.0f)) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

} // namespace

// ---- Load steps ----

void MapData::LoadSteps::promise_type::unhandled_exception() noexcept {
    // The steps run game code; an exception ends the load (logged) rather than the frame.
    try {
        // Rethrows the exception in flight to recover its type; this is valid because the
        // coroutine calls this function from inside its own catch handler.
        throw;
    } catch (const std::exception& e) {
        Platform::Log::error(std::string("MapData: the map load stopped: ") + e.what());
    } catch (...) {
        Platform::Log::error("MapData: the map load stopped");
    }
}

MapData::LoadSteps& MapData::LoadSteps::operator=(LoadSteps&& other) noexcept {
    // Without this test, self-assignment would destroy the frame and then take its handle back.
    // The exchange empties the source, so that its destructor does not destroy the same frame
    // again.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

MapData::LoadSteps::~LoadSteps() {
    // Destroying a suspended coroutine also destroys its locals. Dropping the LoadSteps of setRom
    // part-way therefore destroys the inner load as well.
    if (handle_) handle_.destroy();
}

bool MapData::LoadSteps::resume() {
    // Resuming a finished coroutine is undefined, hence the early return. The result says whether
    // steps remain, so the call that runs the last step already returns false.
    if (done()) return false;
    handle_.resume();
    return !handle_.done();
}

// ---- Life and loading ----

MapData::MapData()
    : terrainShader(BrisalGfx::Shader::load("terrain")), waterShader(BrisalGfx::Shader::load("map")) {
    sInstance = this;
    ModifiedModelInstance::sFogParam = &MapData::setFogParam;
}

MapData::~MapData() {
    Reset();
    // A MapData made later may have taken over sInstance, so it is cleared only while it still
    // points here.
    if (sInstance == this) sInstance = nullptr;
}

Common::Catalog* MapData::catalogInUse() const {
    // A catalog set on this object goes before the global one; the result is null when neither
    // exists.
    return catalog ? catalog : Common::Catalog::sInstance;
}

void MapData::Destroy() {
    // Reset leaves mapRom and the object registry standing, so they are dropped separately here.
    // Without mapRom, wrapCell fails and the cell queries give their outside-the-map answers.
    Reset();
    if (sInstance == this) sInstance = nullptr;
    mapRom = nullptr;
    chipSetInfo.Reset();
    mapobjects.clear();
    // The registry points into the map record, which may go now.
    mapObjectList.clearAll();
    // Emptied after mapObjectList, whose entries point at the instances owned here.
    registryInstances.clear();
}

void MapData::Reset() {
    // A load suspended at a yield compares this number when it is resumed and stops if it has
    // changed, so it does not go on to index the clusters cleared below.
    ++loadGeneration;
    for (auto& cluster : mClusters)
        if (cluster) cluster->Dispose();
    mClusters.clear();
    mHcount = mDcount = 0;
    releaseDrawing();
    mapobjects.clear();
    chipSetInfo.Reset();
    setAtlas(nullptr);
    // Both indexes point into chipSetInfo.chipVariations, so they must not outlive its reset
    // above.
    terrainByIndex.clear();
    waveByIndex.clear();
    if (bb_new_vertexBuffer) bb_new_vertexBuffer->Release();
    bb_new_vertexBuffer.reset();
    if (waterMesh) waterMesh->Reset();
    waterMesh.reset();
    heightMapCache.clear();
    // With this null, the next setRom for the same map loads it again instead of returning early.
    currentrom = nullptr;
    chipAddPending = false;
}

void MapData::setAtlas(std::shared_ptr<BrisalGfx::Texture> atlas) {
    if (maptexture) maptexture->Release();
    maptexture = std::move(atlas);
}

void MapData::reportProgress(const std::string& state) {
    // Progress counts only while a listener is set. The value passed is the one before the
    // increment, so the first report of a load is 0.
    if (!progressListener) return;
    progressListener(progress, maxProgress, state);
    ++progress;
}

MapData::LoadSteps MapData::setRom(Map* data, bool isForcedUpdate) {
    // In the editor, or when forced, the same map is loaded again. The record is used across
    // yields by its pointer, so it must outlive the load.
    if (!isEditor && currentrom == data && !isForcedUpdate) co_return;
    LoadSteps inner = setRomImpl(data, false);
    while (inner.resume())
        co_yield 0;
    // Set only after the inner load has run out. If the steps are dropped part-way, currentrom
    // stays null from Reset and a later call starts over.
    currentrom = data;
}

MapData::LoadSteps MapData::setRomImpl(Map* data, bool /*isChangeScene*/) {
    // Each yield follows one cluster created, one object placed or one cluster's geometry built.
    // After each of them overtaken() is tested before members are touched again, because Reset or
    // another load may have run in between.
    if (!data) co_return;
    bool isLoadScene = true;
    progress = 0;
    reportProgress("");
    Reset();
    Brisal::Entry::gfxMemoryCleanup();
    if (Common::HostUtil::IsDivideMapScene() && !Common::HostUtil::IsImportMapScene()) {
        // Pre-built map scenes are not shipped with any game this runtime plays: the map keeps
        // its cell model and shows no terrain of its own.
        Platform::Log::error("MapData: pre-built map scenes are not available; map " + data->name +
                             " loads its cell model only");
        // Such a map still gets its clusters and cell grids, but no drawing set-up, placed objects
        // or cluster geometry.
        isLoadScene = false;
    }
    // Read after the Reset above, which raised it; read earlier, the load would take itself for
    // overtaken.
    const std::uint64_t generation = loadGeneration;
    auto overtaken = [&] { return loadGeneration != generation; };

    mapRom = data;
    const int w = std::max(0, data->Width()), h = std::max(0, data->Height());
    // Rounds up so that a partly filled cluster counts: with 16 cells a side, a width of 40 gives
    // (40 + 15) / 16 = 3. A width of 0 gives 0, and the loops below do nothing.
    mHcount = (w + TIPS_IN_CLUSTER - 1) / TIPS_IN_CLUSTER;
    mDcount = (h + TIPS_IN_CLUSTER - 1) / TIPS_IN_CLUSTER;
    // Each cluster is reported twice, once when created and once when its geometry is built. For 2
    // x 3 clusters this is 12, and as the opening report is 0, the last one is 12.
    maxProgress = 2 * mHcount * mDcount;
    mClusters.clear();
    mClusters.resize(static_cast<std::size_t>(mHcount) * static_cast<std::size_t>(mDcount));
    bb_new_vertexBuffer = std::make_unique<BrisalGfx::VertexBuffer>();
    setAtlas(chipSetInfo.build(*data, catalogInUse()));
    indexChips();
    indexStairs();

    if (isLoadScene) {
        fogColor = {data->fogColor.R, data->fogColor.G, data->fogColor.B, data->fogColor.A};
        createDrawing(*data);
        // Building the sheet can add the background chip to the map. The scope holds back the
        // rebuild until waterMesh has been assigned, since the rebuild replaces that pointer.
        BuildScope scope(*this);
        waterMesh = std::make_unique<WaterMesh>(this);
    }
    if (overtaken()) co_return;

    const std::string total = std::to_string(mHcount * mDcount);
    for (int x = 0; x < mHcount; ++x)
        for (int z = 0; z < mDcount; ++z) {
            // Clusters are stored column by column, x * mDcount + z, the order
            // getClusterByClusterIndex relies on.
            mClusters[static_cast<std::size_t>(x * mDcount + z)] =
                std::make_unique<MapClusterBuilder>(x, z, this, data);
            reportProgress(
                Common::formatComposite("Terrain {0}/{1}", {std::to_string(x * mDcount + z + 1), total}));
            co_yield 0;
            if (overtaken()) co_return;
        }

    if (isLoadScene) {
        // The placed objects with their models, one a step.
        Common::Catalog* cat = catalogInUse();
        const std::vector<MapObject*> records =
            cat ? cat->getFilteredItemList<MapObject>() : std::vector<MapObject*>{};
        for (int i = 0; Map::MapObjectRef* ref = data->getMapObject(i); ++i) {
            addMapObjectInstance(ref, records);
            co_yield 0;
            if (overtaken()) co_return;
        }
        recalcMapObjectInstanceMaxCount();
    }

    // Runs before the scene test, so height and walkability queries also work for a map loaded as
    // a cell model only.
    updateMapHeightAndWalkableState(true);
    if (!isLoadScene) co_return;

    // A direction outside -1..11 is replaced by one worked out from the ground before any geometry
    // is built. A stored -1 is kept, and getAdjustedHeight treats it as flat.
    for (Map::StairRef& stair : data->stairs)
        if (stair.stat < -1 || stair.stat > 11) stair.stat = stairDirFromGround(stair.x, stair.y);

    for (int x = 0; x < mHcount; ++x)
        for (int z = 0; z < mDcount; ++z) {
            mClusters[static_cast<std::size_t>(x * mDcount + z)]->updateGeometry();
            reportProgress(
                Common::formatComposite("Geometry {0}/{1}", {std::to_string(x * mDcount + z + 1), total}));
            co_yield 0;
            if (overtaken()) co_return;
        }
}

void MapData::Update(float elapsed) {
    elapsedTime += elapsed;
    // At most one animation step is made in a call. The interval is subtracted rather than the
    // clock zeroed: 0.40 leaves 0.07, and a long pause of 1.0 leaves 0.67, caught up over the next
    // calls.
    if (!(elapsedTime >= ANIMATION_INTERVAL)) return;
    for (std::size_t i = 0; i < chipSetInfo.chipVariations.size() && maptexture; ++i) {
        ChipInfo& chip = chipSetInfo.chipVariations[i];
        // The frames lie side by side, so a chip four grid units wide has four; a single-frame
        // chip needs no redraw.
        const int frames = chip.width / ChipSetInfo::GRID;
        if (frames < 2) continue;
        chip.animIndex = (chip.animIndex + 1) % frames;
        chipSetInfo.showFrame(chip, *maptexture, chip.animIndex);
    }
    elapsedTime -= ANIMATION_INTERVAL;
}

// ---- Cell queries ----

bool MapData::getAdjustedPosition(float x, float z, float& ax, float& az) const {
    // Without a map both sizes are 0, so no position counts as inside. ax and az are written even
    // when the result is false.
    const int w = mapRom ? mapRom->Width() : 0, h = mapRom ? mapRom->Height() : 0;
    if (mapRom && mapRom->outsideType == Map::OutsideType::REPEAT && w > 0 && h > 0) {
        ax = wrapInto(x, w);
        az = wrapInto(z, h);
    } else {
        ax = x;
        az = z;
    }
    return ax >= 0 && az >= 0 && ax < static_cast<float>(w) && az < static_cast<float>(h);
}

bool MapData::wrapCell(int& x, int& z) const {
    if (!mapRom) return false;
    const int w = mapRom->Width(), h = mapRom->Height();
    // Tested before wrapping, which would divide by zero. x and z are changed in place: on a
    // repeating map 20 wide, -1 becomes 19 and is inside; otherwise it stays -1 and the result is
    // false.
    if (w <= 0 || h <= 0) return false;
    if (mapRom->outsideType == Map::OutsideType::REPEAT) {
        x = wrapInto(x, w);
        z = wrapInto(z, h);
    }
    return x >= 0 && z >= 0 && x < w && z < h;
}

BrisalMath::Vector2 MapData::getSize() const {
    if (!mapRom) return {};
    return {static_cast<float>(mapRom->Width()), static_cast<float>(mapRom->Height())};
}

float MapData::getTerrainHeight(int x, int z) const {
    if (!wrapCell(x, z)) return 0;
    return static_cast<float>(mapRom->getTerrainHeight(x, z));
}

float MapData::getFurnitureHeight(int x, int z, int height) const {
    // With a height of 0 or more, an object registered on the cell answers first if the terrain at
    // its anchor plus 1 equals that height: anchored on terrain 2 and asked for 3, the result is 3
    // whatever the grid holds. A negative height reads the grid directly.
    if (height >= 0) {
        if (const auto* objects = mapObjectList.getMapObjects({x, z})) {
            for (const MapObjectInstance* o : *objects)
                if (o->info && static_cast<int>(getTerrainHeight(o->info->x, o->info->y)) + 1 == height)
                    return static_cast<float>(height);
        }
    }
    // Outside the map the answer is 1, unlike the 0 of the terrain and collision queries. The grid
    // is checked as well as the map because its size follows the record only when the grids are
    // next updated.
    if (!wrapCell(x, z) || !insideGrid(x, z)) return 1;
    return static_cast<float>(furnitureHeight[gridIndex(x, z)]);
}

float MapData::getCollisionHeight(int x, int z) const {
    if (!wrapCell(x, z) || !insideGrid(x, z)) return 0;
    return static_cast<float>(collisionHeight[gridIndex(x, z)]);
}

bool MapData::getCellIsRoof(int x, int z) const {
    if (!wrapCell(x, z) || !insideGrid(x, z)) return false;
    return roofMap[gridIndex(x, z)] != 0;
}

bool MapData::isWalkable(int x, int z) const {
    // Cells are taken as given, without wrapping, so a caller on a repeating map must wrap them
    // first; -1 is not walkable here.
    if (!mapRom || x < 0 || z < 0 || x >= mapRom->Width() || z >= mapRom->Height() || !insideGrid(x, z))
        return false;
    return walkableMap[gridIndex(x, z)] != 0;
}

float MapData::getAdjustedHeight(float x, float z) const {
    float ax = 0, az = 0;
    if (!getAdjustedPosition(x, z, ax, az)) return OUTSIDE_HEIGHT;
    const int cx = static_cast<int>(ax), cz = static_cast<int>(az);
    if (!insideGrid(cx, cz)) return OUTSIDE_HEIGHT;
    // The base includes placed objects, not just terrain. The casts above round down because ax
    // and az are not negative here.
    const float b = static_cast<float>(collisionHeight[gridIndex(cx, cz)]);
    const int s = getStairStat(cx, cz);
    if (s < 0 || s > 11) return b;
    // A stair's surface lies 0.6 above its base at the cell centre and changes by the offset from
    // there, -0.5 to 0.5. For POS_Z on base 2 it runs from 2.1 at the low edge to nearly 3.1 at
    // the high one.
    const float h = b + 0.6f;
    const float dx = ax - (static_cast<float>(cx) + 0.5f);
    const float dz = az - (static_cast<float>(cz) + 0.5f);
    switch (static_cast<STAIR_STAT>(s)) {
    case STAIR_STAT::POS_Z:
        return h + dz;
    case STAIR_STAT::NEG_Z:
        return h - dz;
    case STAIR_STAT::POS_X:
        return h + dx;
    case STAIR_STAT::NEG_X:
        return h - dx;
    // Ridges do not rise above the centre height and valleys do not fall below it; dx is tested
    // before dz. On base 2 this ridge gives 2.3 at dx = -0.3, 2.2 at dx = 0.2 and dz = -0.4, and
    // 2.6 where neither is negative.
    case STAIR_STAT::RIDGE_POSZ_POSX:
        return dx < 0 ? h + dx : dz < 0 ? h + dz : h;
    case STAIR_STAT::RIDGE_NEGZ_NEGX:
        return dx > 0 ? h - dx : dz > 0 ? h - dz : h;
    case STAIR_STAT::RIDGE_NEGZ_POSX:
        return dx < 0 ? h + dx : dz > 0 ? h - dz : h;
    case STAIR_STAT::RIDGE_POSZ_NEGX:
        return dx > 0 ? h - dx : dz < 0 ? h + dz : h;
    case STAIR_STAT::VALLEY_POSZ_POSX:
        return dx > 0 ? h + dx : dz > 0 ? h + dz : h;
    case STAIR_STAT::VALLEY_NEGZ_NEGX:
        return dx < 0 ? h - dx : dz < 0 ? h - dz : h;
    case STAIR_STAT::VALLEY_NEGZ_POSX:
        return dx > 0 ? h + dx : dz < 0 ? h - dz : h;
    case STAIR_STAT::VALLEY_POSZ_NEGX:
        return dx < 0 ? h - dx : dz > 0 ? h + dz : h;
    default:
        return b;
    }
}

float MapData::getCharacterHeight(int x, int z) const {
    if (!wrapCell(x, z)) return 0;
    // Whole coordinates are the cell's corner, not its centre, so both offsets are -0.5: a POS_Z
    // stair gives its base + 0.1 and a NEG_Z stair its base + 1.1.
    return getAdjustedHeight(static_cast<float>(x), static_cast<float>(z));
}

float MapData::getRoofAdjustedHeight(float x, float z, float y) const {
    const float a = getAdjustedHeight(x, z);
    const int ix = truncToInt(x), iz = truncToInt(z), iy = truncToInt(y);
    const float f = getFurnitureHeight(ix, iz, iy);
    const float t = getTerrainHeight(ix, iz);
    // Under a roof the result is whichever of object top and ground lies nearer to y, a tie going
    // to the top. With ground 1 and top 4, y = 1.5 gives 1 and y = 3 gives 4. Below y = 1 this
    // applies only where the two are equal.
    if ((y >= 1 || t == f) && getCellIsRoof(ix, iz)) return std::abs(y - f) <= std::abs(y - t) ? f : t;
    return a;
}

void MapData::indexStairs() const {
    if (!mapRom) return;
    const int w = mapRom->Width(), h = mapRom->Height();
    const auto& stairs = mapRom->stairs;
    // The index is reused while the map size and the stair list's address and length are
    // unchanged. It stores positions in the list, not directions, so a stat changed in place is
    // seen at once.
    if (stairAtW == w && stairAtH == h && stairAtList == stairs.data() && stairAtCount == stairs.size())
        return;
    stairAtW = std::max(0, w);
    stairAtH = std::max(0, h);
    stairAtList = stairs.data();
    stairAtCount = stairs.size();
    stairAt.assign(static_cast<std::size_t>(stairAtW) * static_cast<std::size_t>(stairAtH), -1);
    for (std::size_t i = 0; i < stairs.size(); ++i) {
        const auto& s = stairs[i];
        if (s.x < 0 || s.y < 0 || s.x >= stairAtW || s.y >= stairAtH) continue;
        int& first = stairAt[static_cast<std::size_t>(s.x) * static_cast<std::size_t>(stairAtH) +
                             static_cast<std::size_t>(s.y)];
        // The first stair listed for a cell wins over later ones.
        if (first < 0) first = static_cast<int>(i);
    }
}

int MapData::getStairStat(int x, int z, Map::StairRef*& sr) const {
    if (!mapRom) return -1;
    indexStairs();
    if (x < 0 || z < 0 || x >= stairAtW || z >= stairAtH) return -1;
    const int i = stairAt[static_cast<std::size_t>(x) * static_cast<std::size_t>(stairAtH) +
                          static_cast<std::size_t>(z)];
    if (i < 0) return -1;
    // sr is set only when the cell has a stair, even one whose stat is -1; on the earlier returns
    // it keeps the caller's value. The pointer is into the map's stair list and does not survive
    // its reallocation.
    sr = &mapRom->stairs[static_cast<std::size_t>(i)];
    return sr->stat;
}

int MapData::getStairStat(int x, int z) const {
    Map::StairRef* ignored = nullptr;
    return getStairStat(x, z, ignored);
}

bool MapData::getTerrainWalkable(int index) const {
    const ChipInfo* chip = terrainChip(index);
    // An index without a chip counts as walkable.
    return chip ? chip->info->walkable : true;
}

// ---- Cell grids ----

void MapData::applyFootprint(const Map::MapObjectRef& ref, const MapObject& mo, int base,
                             std::vector<int>& grid) {
    const int hs = mo.heightMapHalfSize;
    const TurnedFootprint& turned = turnedFootprint(mo, ref.r);
    for (const auto& [idx, e] : turned.cells) {
        // The footprint is stored row by row and centred on the object. With side 4, half size 2
        // and an anchor at (10, 10), index 6 is i = 2, j = 1 and lands on cell (10, 9).
        const int i = idx % turned.side, j = idx / turned.side;
        if (i >= 2 * hs || j >= 2 * hs) continue;
        const int tx = ref.x + i - hs, tz = ref.y + j - hs;
        if (!insideGrid(tx, tz)) continue;
        const std::size_t cell = gridIndex(tx, tz);
        const int top = base + e.height;
        // Cells are only ever raised, so the highest object also decides the flags, and on a tie
        // the earlier one keeps them. A raised cell becomes walkable even over a chip that is not.
        if (grid[cell] < top) {
            grid[cell] = top;
            walkableMap[cell] = 1;
            roofMap[cell] = e.isRoof ? 1 : 0;
        }
    }
}

void MapData::updateMapHeightAndWalkableState(bool isEnableCalcBuildingObjectHeight) {
    if (!mapRom) return;
    const int w = std::max(0, mapRom->Width()), h = std::max(0, mapRom->Height());
    // The grids are reallocated only when the size changes; the loop below rewrites the remaining
    // state for each cell.
    if (gridW != w || gridH != h || furnitureHeight.size() != static_cast<std::size_t>(w) * h) {
        const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
        furnitureHeight.assign(n, 0);
        collisionHeight.assign(n, 0);
        walkableMap.assign(n, 0);
        roofMap.assign(n, 0);
        gridW = w;
        gridH = h;
    }
    for (int x = 0; x < w; ++x)
        for (int z = 0; z < h; ++z) {
            const std::size_t cell = gridIndex(x, z);
            furnitureHeight[cell] = mapRom->getTerrainHeight(x, z);
            walkableMap[cell] = getTerrainWalkable(mapRom->getTerrainAttrib(x, z)) ? 1 : 0;
            roofMap[cell] = 0;
        }

    Common::Catalog* cat = catalogInUse();
    auto objectOf = [&](const Map::MapObjectRef& ref) -> MapObject* {
        return cat ? cat->getItemFromGuid<MapObject>(ref.guId) : nullptr;
    };
    if (isEnableCalcBuildingObjectHeight) {
        for (int i = 0; Map::MapObjectRef* ref = mapRom->getMapObject(i); ++i) {
            MapObject* mo = objectOf(*ref);
            if (!mo || !mo->isFoothold) continue;
            // The base is the ground at the object's anchor, used for its whole footprint, not the
            // ground under each cell.
            applyFootprint(*ref, *mo, static_cast<int>(getTerrainHeight(ref->x, ref->y)), furnitureHeight);
        }
    }
    // Footholds must all be in before this copy, because other objects stand on them. On terrain
    // 1, a foothold of height 2 makes both grids 3; an object of height 1 on it then raises
    // collision to 4 and leaves furniture at 3.
    collisionHeight = furnitureHeight;
    for (int i = 0; Map::MapObjectRef* ref = mapRom->getMapObject(i); ++i) {
        MapObject* mo = objectOf(*ref);
        if (!mo || mo->isFoothold) continue;
        // The -1 skips the object registry, which is rebuilt only further down and still describes
        // the previous state.
        applyFootprint(*ref, *mo, static_cast<int>(getFurnitureHeight(ref->x, ref->y, -1)), collisionHeight);
    }

    if (!isEditor) {
        mapObjectList.clearAll();
        registryInstances.clear();
        createMapObjectsInfo();
    }
}

void MapData::createMapObjectsInfo() {
    if (!mapRom) return;
    Common::Catalog* cat = catalogInUse();
    for (int i = 0; Map::MapObjectRef* ref = mapRom->getMapObject(i); ++i) {
        MapObject* mo = cat ? cat->getItemFromGuid<MapObject>(ref->guId) : nullptr;
        if (!mo) continue;
        auto instance = std::make_unique<MapObjectInstance>();
        instance->mo = mo;
        instance->info = ref;
        createMapObjectPosition(*instance);
        // The registry keeps the instance's address; growing this vector moves only the owning
        // pointers, so the address stays good.
        registryInstances.push_back(std::move(instance));
    }
}

void MapData::createMapObjectPosition(MapObjectInstance& mapObject) {
    if (!mapObject.mo || !mapObject.info) return;
    // Widened to 64 bits before the addition, so the largest int does not overflow. A maxx of 2
    // registers 3 cells starting at the anchor; -1 registers none.
    const std::int64_t n =
        std::min<std::int64_t>(static_cast<std::int64_t>(mapObject.mo->maxx) + 1, MAX_REGISTERED_LENGTH);
    if (n <= 0) return;
    std::pair<int, int> pos{mapObject.info->x, mapObject.info->y};
    for (std::int64_t k = 0; k < n; ++k) {
        if (auto* entry = mapObjectList.find(pos))
            entry->addMapObject(&mapObject);
        else
            mapObjectList.addNewPositonMapObject(pos, &mapObject);
        const auto next = calculateMapObjectPosition(pos, mapObject.info->r);
        // A step that does not move would register the object on the same cell again and again.
        if (next == pos) break;
        pos = next;
    }
}

// ---- Footprints ----

const TurnedFootprint& MapData::turnedFootprint(const MapObject& mo, int angle) {
    const FootprintKey key{mo.guId, angle};
    auto it = heightMapCache.find(key);
    // An object is turned once for each angle and reused until Reset empties the cache; a height
    // map edited in between does not show before then.
    if (it == heightMapCache.end()) it = heightMapCache.emplace(key, turnFootprint(mo, angle)).first;
    return it->second;
}

HeightMapResult MapData::heightMapRotate(const MapObject& mo, int angle) {
    const TurnedFootprint& turned = turnedFootprint(mo, angle);
    HeightMapResult window(turned.side);
    for (const auto& [idx, info] : turned.cells)
        window.set(idx, info);
    return window;
}

MapObjectInstance* MapData::getMapObjectInstance(int idx) const {
    if (idx < 0 || static_cast<std::size_t>(idx) >= mapobjects.size()) return nullptr;
    return mapobjects[static_cast<std::size_t>(idx)].get();
}

MapObjectInstance* MapData::getMapObjectInstance(const Map::MapObjectRef* inRef) const {
    // Records are matched by address, so an equal copy of one finds nothing.
    for (const auto& instance : mapobjects)
        if (instance->info == inRef) return instance.get();
    return nullptr;
}

// ---- Clusters ----

MapClusterBuilder* MapData::getClusterByClusterIndex(int idxx, int idxz) const {
    if (mClusters.empty() || idxx < 0 || idxz < 0 || idxx >= mHcount || idxz >= mDcount) return nullptr;
    // This can be null even for a valid index: during a load the slots exist before their clusters
    // do.
    return mClusters[static_cast<std::size_t>(idxx * mDcount + idxz)].get();
}

MapClusterBuilder* MapData::getClusterByPosition(int x, int z) const {
    if (!wrapCell(x, z)) return nullptr;
    return getClusterByClusterIndex(x / TIPS_IN_CLUSTER, z / TIPS_IN_CLUSTER);
}

void MapData::updateGeom() {
    {
        // The scope closes after the water sheet is made. If a chip was added meanwhile, its
        // destructor runs this function once more, with that chip now in the map.
        BuildScope scope(*this);
        for (auto& cluster : mClusters) {
            if (!cluster) continue;
            cluster->geomInvalidate();
            cluster->updateGeometry();
        }
        if (waterMesh) waterMesh->Reset();
        waterMesh.reset();
        if (!Common::HostUtil::IsDivideMapScene() || Common::HostUtil::IsImportMapScene())
            waterMesh = std::make_unique<WaterMesh>(this);
    }
}

MapData::BuildScope::~BuildScope() {
    // Scopes nest, and only the outermost one rebuilds. The flag must be cleared first, because
    // the rebuild opens a scope of its own in updateGeom, which would otherwise find it set and
    // start another rebuild.
    if (--map.buildDepth == 0 && map.chipAddPending) {
        map.chipAddPending = false;
        map.rebuildForAddedChip();
    }
}

// ---- Chips ----

MapData::MapChip* MapData::getBgChip() const {
    Common::Catalog* cat = catalogInUse();
    if (!mapRom || !cat) return nullptr;
    return cat->getItemFromGuid<MapChip>(mapRom->bgChip);
}

Common::Guid MapData::getSeaGuid() const {
    Common::Catalog* cat = catalogInUse();
    if (!cat) return {};
    // Takes the first system chip in catalog order whose name contains the text, matching case;
    // without one the result is a default Guid.
    for (const auto& item : cat->getFullList()) {
        auto* chip = dynamic_cast<const MapChip*>(item);
        if (chip && chip->isSystemResource() && chip->name.find("Sea") != std::string::npos)
            return chip->guId;
    }
    return {};
}

int MapData::chipIndexOf(const MapChip* chip) const {
    if (!chip || !mapRom) return -1;
    // Stairs and terrain chips are numbered in separate tables, so the chip's type decides which
    // table the index belongs to.
    const bool stair = chip->type == MapChip::ChipType::STAIR_OR_SLOPE;
    const auto& reverse = stair ? mapRom->getStairListRev() : mapRom->getChipListRev();
    const int* index = reverse.find(chip->guId);
    return index ? *index : -1;
}

int MapData::getChipIndex(const MapChip* parts, bool autoAdd) {
    if (!parts || !mapRom) return -1;
    if (const int index = chipIndexOf(parts); index >= 0 || !autoAdd) return index;
    const bool stair = parts->type == MapChip::ChipType::STAIR_OR_SLOPE;
    auto& forward = stair ? mapRom->stairList : mapRom->chipList;
    auto& rev = stair ? mapRom->stairListRev : mapRom->chipListRev;
    int k = 0;
    // Finds the lowest free index: with 0, 1 and 3 taken it gives 2. When all up to the limit are
    // taken, nothing is added and the result is -1.
    while (k <= MAX_ADDED_INDEX && forward.contains(k))
        ++k;
    if (k > MAX_ADDED_INDEX) return -1;
    forward.set(k, parts->guId);
    rev.set(parts->guId, k);
    // A chip asked for by a cluster or water build is added at once, and the rebuild waits until
    // that build has returned: rebuilding from inside it would rebuild the cluster being built.
    if (buildDepth > 0)
        chipAddPending = true;
    else
        rebuildForAddedChip();
    return k;
}

void MapData::rebuildForAddedChip() {
    if (!mapRom) return;
    setAtlas(chipSetInfo.build(*mapRom, catalogInUse()));
    // The indexes point into the chip list that the build fills, so they are refreshed before
    // updateGeom reads chips through them.
    indexChips();
    updateGeom();
}

void MapData::ChipIndex::clear() {
    dense.clear();
    sparse.clear();
}

void MapData::ChipIndex::put(int index, const ChipInfo* chip) {
    if (index >= 0 && index <= MAX_ADDED_INDEX) {
        // Indexes in the permitted range grow the vector, 5 on an empty one making it 6 long;
        // others go to the map, so a damaged index cannot demand a huge allocation. In both, the
        // first chip put under an index stays.
        if (dense.size() <= static_cast<std::size_t>(index))
            dense.resize(static_cast<std::size_t>(index) + 1, nullptr);
        if (!dense[static_cast<std::size_t>(index)]) dense[static_cast<std::size_t>(index)] = chip;
    } else {
        sparse.try_emplace(index, chip);
    }
}

const ChipInfo* MapData::ChipIndex::find(int index) const {
    if (index >= 0 && static_cast<std::size_t>(index) < dense.size())
        return dense[static_cast<std::size_t>(index)];
    if (sparse.empty()) return nullptr;
    auto it = sparse.find(index);
    return it == sparse.end() ? nullptr : it->second;
}

void MapData::indexChips() {
    terrainByIndex.clear();
    waveByIndex.clear();
    for (const ChipInfo& chip : chipSetInfo.chipVariations)
        (chip.info->wave ? waveByIndex : terrainByIndex).put(chipIndexOf(chip.info), &chip);
}

const ChipInfo* MapData::terrainChip(int index) const {
    return terrainByIndex.find(index);
}

namespace {

// Atlas coordinates of a pixel position, v upwards; (0, 0) for an atlas without pixels.
BrisalMath::Vector2 atlasCoord(const BrisalGfx::Texture* atlas, float px, float py) {
    if (!atlas || atlas->getWidth() <= 0 || atlas->getHeight() <= 0) return {};
    const float w = static_cast<float>(atlas->getWidth()), h = static_cast<float>(atlas->getHeight());
    // Pixel rows count downward and v upward, so y is flipped: in a 480 x 960 atlas, pixel (48,
    // 96) gives (0.1, 0.9).
    return {px / w, (h - py) / h};
}

} // namespace

BrisalMath::Vector2 MapData::chipTexCoord(bool wave, int index, int slice, float inset) const {
    const ChipInfo* chip = (wave ? waveByIndex : terrainByIndex).find(index);
    if (!chip || chip->uvlist.empty()) return {};
    // The slice is clamped to the slots present: with three slots, 5 uses the last and -1 the
    // first. Layers above the last slot therefore repeat its picture.
    const auto& slot = chip->uvlist[static_cast<std::size_t>(
        std::clamp(slice, 0, static_cast<int>(chip->uvlist.size()) - 1))];
    return atlasCoord(maptexture.get(), slot.x + inset, slot.y + inset);
}

BrisalMath::Vector2 MapData::getTerrainTexCoordTopLeft(int index, int height) const {
    // The inset is in pixels from the slot's corner: for a slot at (48, 0) this corner is pixel
    // (48.1, 0.1) and the opposite one (95.9, 47.9).
    return chipTexCoord(false, index, height, 0.1f);
}

BrisalMath::Vector2 MapData::getTerrainTexCoordBottomRight(int index, int height) const {
    return chipTexCoord(false, index, height, 47.9f);
}

BrisalMath::Vector2 MapData::getWaveTexCoordTopLeft(int index) const {
    return chipTexCoord(true, index, 0, 1);
}

BrisalMath::Vector2 MapData::getWaveTexCoordBottomRight(int index) const {
    return chipTexCoord(true, index, 0, 47);
}

MapData::MapChip* MapData::getTerrainInfo(int index) const {
    const ChipInfo* chip = terrainChip(index);
    return chip ? chip->info : nullptr;
}

bool MapData::getTerrainSquareShape(int index) const {
    const ChipInfo* chip = terrainChip(index);
    // An index without a chip is neither square nor liquid, whereas getTerrainWalkable answers
    // true for it.
    return chip && chip->info->squareShape;
}

bool MapData::getTerrainLiquidArea(int index) const {
    const ChipInfo* chip = terrainChip(index);
    return chip && chip->info->liquid;
}

} // namespace Morva::Engine
