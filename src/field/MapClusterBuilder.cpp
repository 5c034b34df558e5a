/*
 * Turns one square cluster of map cells into a triangle list for drawing, and builds a flat mesh
 * of background tiles of the same size. A rebuild first caches the cells and a border around them,
 * then goes down each column layer by layer: a ring of points is made, its exposed sides are
 * pulled in, and top, side and liquid faces are added from it. The face builders read the current
 * cell, layer and column height from shared members, so these must be set before they are called.
 * The finished list is shared by the geometry cache and the vertex buffer, and a later builder for
 * the same cluster can take it over without building.
 */
#include "field/MapClusterBuilder.h"

#include "data/rom/Map.h"
#include "field/MapData.h"

#include <algorithm>
#include <cmath>

namespace Morva::Engine {

namespace {

using Map = Common::Rom::Map;
constexpr int TIC = MapData::TIPS_IN_CLUSTER;
// How far a single exposed side pulls the outline in.
constexpr float ROUNDING = 0.125f;
// The side of the selection mask the second texture coordinate addresses.
constexpr float MASK_SIZE = static_cast<float>(MapData::MASKMAPSIZE);

BrisalMath::Vector3 cross(BrisalMath::Vector3 a, BrisalMath::Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A unit vector; zero for a degenerate triangle's zero vector. Most faces of a terrain lie on
// the axes, and their unit vectors need no root (the result is the same).
BrisalMath::Vector3 unit(BrisalMath::Vector3 v) {
    // The zero tests and the sign tests are both needed: a zero vector passes all three axis
    // checks and must fall through to the length test.
    const bool onX = v.y == 0 && v.z == 0, onY = v.x == 0 && v.z == 0, onZ = v.x == 0 && v.y == 0;
    if (onX && v.x != 0) return {v.x > 0 ? 1.0f : -1.0f, 0, 0};
    if (onY && v.y != 0) return {0, v.y > 0 ? 1.0f : -1.0f, 0};
    if (onZ && v.z != 0) return {0, 0, v.z > 0 ? 1.0f : -1.0f};
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Written as a negation so that a NaN length also ends in the zero vector.
    if (!(len > 0)) return {};
    return {v.x / len, v.y / len, v.z / len};
}

// Alpha is left out of the shading, so callers that need another alpha set it afterwards.
BrisalGfx::Color scaled(const BrisalGfx::Color& c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Occlusion samples: the cells around a ring point, relative to the cell.
struct Samples {
    // The number of leading entries in dx and dz that count; the rest are zero filler.
    int count;
    int dx[4];
    int dz[4];
};

// TOP samples by ring point 0..8.
constexpr Samples TOP_SAMPLES[9] = {
    {0, {}, {}},          {4, {-1, 0, -1, 0}, {-1, -1, 0, 0}},
    {2, {0, 0}, {-1, 0}}, {4, {0, 1, 0, 1}, {-1, -1, 0, 0}},
    {2, {1, 0}, {0, 0}},  {4, {0, 1, 0, 1}, {1, 1, 0, 0}},
    {2, {0, 0}, {0, 1}},  {4, {0, -1, 0, -1}, {1, 1, 0, 0}},
    {2, {-1, 0}, {0, 0}},
};

// Side samples (sampled at two levels) by face and ring point; count 0 gives 1.
Samples sideSamples(MapClusterBuilder::OCCLUDE_NORMAL nrm, int point) {
    using N = MapClusterBuilder::OCCLUDE_NORMAL;
    // Samples lie in the row of cells the face looks at: a middle point takes the cell straight
    // ahead, a corner adds the diagonal one. Points that are not on the face fall through to count
    // 0.
    switch (nrm) {
    case N::POSX:
        if (point == 3) return {2, {1, 1}, {-1, 0}};
        if (point == 4) return {1, {1}, {0}};
        if (point == 5) return {2, {1, 1}, {1, 0}};
        break;
    case N::POSZ:
        if (point == 5) return {2, {1, 0}, {1, 1}};
        if (point == 6) return {1, {0}, {1}};
        if (point == 7) return {2, {-1, 0}, {1, 1}};
        break;
    case N::NEGX:
        if (point == 7) return {2, {-1, -1}, {1, 0}};
        if (point == 8) return {1, {-1}, {0}};
        if (point == 1) return {2, {-1, -1}, {-1, 0}};
        break;
    case N::NEGZ:
        if (point == 1) return {2, {-1, 0}, {-1, -1}};
        if (point == 2) return {1, {0}, {-1}};
        if (point == 3) return {2, {1, 0}, {-1, -1}};
        break;
    default:
        break;
    }
    return {0, {}, {}};
}

// The ring points of a side face: top corner, bottom corner, top middle, bottom middle, top
// corner, bottom corner.
constexpr int SIDE_POINTS[5][6] = {
    {},                    // TOP has no side
    {3, 11, 4, 12, 5, 13}, // POSX
    {5, 13, 6, 14, 7, 15}, // POSZ
    {7, 15, 8, 16, 1, 9},  // NEGX
    {1, 9, 2, 10, 3, 11},  // NEGZ
};

// Stair states of a neighbour one lower whose stair climbs toward the cell, by the side it lies
// on: near, right, far, left.
bool stairClimbsToward(int ofsx, int ofsz, int st) {
    // The literals are the numbers that getStairStat returns, so they must follow the stair
    // enumeration if it is renumbered. One of the two offsets is expected to be 0.
    if (ofsz == 1) return st == 1 || st == 9 || st == 10;
    if (ofsx == 1) return st == 3 || st == 9 || st == 11;
    if (ofsz == -1) return st == 0 || st == 8 || st == 11;
    if (ofsx == -1) return st == 2 || st == 8 || st == 10;
    return false;
}

} // namespace

// ---- Life and geometry ----

MapClusterBuilder::MapClusterBuilder(int x, int z, MapData* owner, Map* dat)
    : owner(owner), data(dat), ix(x), iz(z), vb(std::make_unique<BrisalGfx::VertexBuffer>()),
      avb(std::make_unique<BrisalGfx::VertexBuffer>()) {
    // A hit makes op_vlist the very list the cache handed out, not a copy. updateInternal clears
    // op_vlist in place, so a later rebuild writes into that shared list.
    if (auto cached = data->getCache(ix, iz)) {
        // Only cluster builders store lists in the geometry cache.
        op_vlist = std::static_pointer_cast<VertexList>(cached);
        vb->setData(std::shared_ptr<const VertexList>(op_vlist));
        geomInvalid = false;
    } else {
        op_vlist = std::make_shared<VertexList>();
    }
}

MapClusterBuilder::~MapClusterBuilder() = default;

// Does nothing while the geometry is current, so it can be called freely. The scope on the owner
// stays open until the end, covering the upload as well as the build.
void MapClusterBuilder::updateGeometry() {
    if (!geomInvalid) return;
    MapData::BuildScope scope(*owner);
    updateInternal();
    geomInvalid = false;
    // The size reported is the capacity, not the count, because the reserved room takes up memory
    // too.
    data->setCache(ix, iz, op_vlist, op_vlist->capacity() * sizeof(Vertex));
    createBuffer();
}

// With an empty list the buffer keeps whatever it held before.
void MapClusterBuilder::createBuffer() {
    // The buffer shares the list with the geometry cache rather than copying it.
    if (!op_vlist->empty()) vb->setData(std::shared_ptr<const VertexList>(op_vlist));
}

// Releases the buffers alone; the vertex list and geomInvalid stay as they are.
void MapClusterBuilder::Dispose() {
    if (vb) vb->Release();
    if (avb) avb->Release();
}

void MapClusterBuilder::fillCellCache() {
    // Cleared during the fill so that isCliff cannot take a half-filled entry for a real one.
    cacheValid = false;
    // A cluster of 16 cells with a border of one on each side, so the neighbours of edge cells are
    // cached too. The bounds are literals and have to agree with TIC.
    for (int z = -1; z <= 16; ++z)
        for (int x = -1; x <= 16; ++x) {
            const std::size_t i = cacheIndex(x, z);
            heightCache[i] = readHeight(x, z);
            attribCache[i] = readAttrib(x, z);
            liquidCache[i] = owner->getTerrainLiquidArea(attribCache[i]) ? 1 : 0;
        }
    cacheValid = true;
}

void MapClusterBuilder::updateInternal() {
    // Keeps the capacity, so a rebuild of similar size needs no new memory.
    op_vlist->clear();
    // Room for a flat cluster's top faces, the commonest content, before the first growth.
    op_vlist->reserve(static_cast<std::size_t>(TIC * TIC * 24));
    // Drops a triangle left unfinished, whose vertices would otherwise be joined to the first ones
    // of this build.
    pendingCount = 0;
    fillCellCache();
    const bool repeat = data->outsideType == Map::OutsideType::REPEAT;
    const bool mapchip = data->outsideType == Map::OutsideType::MAPCHIP;
    for (int z = 0; z < TIC; ++z)
        for (int x = 0; x < TIC; ++x) {
            // Reset for each cell: it records which sides of the column already have a liquid cap,
            // so the layers below do not add another.
            capped = {};
            currentX = x;
            currentZ = z;
            const int a = getHeightLocal(x, z);
            const int index = getAttribLocal(x, z);
            // When the map repeats, cells past its edge read wrapped values and look real, so a
            // strict position test has to drop them. In the other modes an attribute below 0 marks
            // such cells, while MAPCHIP gives them the background chip and they are built.
            if (repeat) {
                int wx = 0, wz = 0;
                if (!getWorldPosition(x, z, wx, wz, true)) continue;
            } else if (index < 0) {
                continue;
            }
            currentHeight = a;
            const bool liquid = owner->getTerrainLiquidArea(index);
            const bool square = owner->getTerrainSquareShape(index);
            // A layer's lower outline is the next layer's upper one.
            int top = a >= 1 ? getEdgeStatus(currentX, currentZ, 0, 0, a) : 0;
            // Layer c spans from c - 1 to c, so a column of height 3 is built as layers 3, 2 and
            // 1. A column of height 0 yields nothing.
            for (int c = a; c >= 1; --c) {
                currentY = c;
                Ring ring = createBaseVertices(
                    x, liquid ? static_cast<float>(c) - WATER_TOP_OFFST : static_cast<float>(c), z);
                const int low = getEdgeStatus(currentX, currentZ, 0, 0, c - 1);
                // Has to come before the outline is pulled in, because the cap must start from the
                // full cell border.
                if (liquid) createLiquidCap(ring);
                if (!square) {
                    // The upper points follow this layer's exposed sides and the lower points
                    // those of the layer beneath, so neighbouring layers meet without a gap.
                    modifyVertices(ring, top, false);
                    modifyVertices(ring, low, true);
                }
                // Lower layers are covered by the one above and get no top. A true result from
                // createStair takes the place of the flat top.
                if (c == a && !createStair(x, z)) createTopFace(ring, index);
                if (top & EDGE_LEFT) createSideFace(OCCLUDE_NORMAL::NEGX, ring, index);
                if (top & EDGE_RIGHT) createSideFace(OCCLUDE_NORMAL::POSX, ring, index);
                if (top & EDGE_FAR) createSideFace(OCCLUDE_NORMAL::NEGZ, ring, index);
                if (top & EDGE_NEAR) createSideFace(OCCLUDE_NORMAL::POSZ, ring, index);
                // The background surface lies around the bottom layer, so the caps along the map's
                // border are added there, once per column.
                if (c == 1 && mapchip && !liquid) addWorldEdgeLiquidCap(x, z);
                top = low;
            }
        }
    // Outside a build the map may change, so isCliff must go back to asking the owner.
    cacheValid = false;
}

// Every face builder appends whole triangles, so each gets its flat normal as it closes, from the
// three vertices at hand: (p2 - p0) x (p1 - p0), replacing what the builder wrote.
void MapClusterBuilder::closeTriangle() {
    pendingCount = 0;
    const Vector3 p0 = pending[0].pos, p1 = pending[1].pos, p2 = pending[2].pos;
    // With this order of the factors, a top triangle such as left middle (0, 0, 0.5), far left (0,
    // 0, 0), far middle (0.5, 0, 0) gets the normal (0, 1, 0). Reversing a builder's vertex order
    // would flip its lighting.
    const Vector3 n =
        unit(cross({p2.x - p0.x, p2.y - p0.y, p2.z - p0.z}, {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}));
    pending[0].normal = pending[1].normal = pending[2].normal = n;
    VertexList& list = *op_vlist;
    list.push_back(pending[0]);
    list.push_back(pending[1]);
    list.push_back(pending[2]);
}

// All vertices of a cell get the same point, the centre of the cell's texel in the mask, so
// filtering does not pick up the neighbour: wx 3 gives 3.5 / MASK_SIZE.
MapClusterBuilder::Vector2 MapClusterBuilder::cellTc2() const {
    int wx = 0, wz = 0;
    getWorldPosition(currentX, currentZ, wx, wz, false);
    return {(static_cast<float>(wx) + 0.5f) / MASK_SIZE, (static_cast<float>(wz) + 0.5f) / MASK_SIZE};
}

// ---- Cell queries ----

bool MapClusterBuilder::getWorldPosition(int localx, int localz, int& wx, int& wz, bool strict) const {
    wx = localx + TIC * ix;
    wz = localz + TIC * iz;
    const int width = data->Width(), height = data->Height();
    // Wraps by one map width or height at most: with a width of 20, -1 becomes 19. A strict call
    // skips this to learn whether the cell is truly on the map. wx and wz are filled in even when
    // the result is false.
    if (!strict && data->outsideType == Map::OutsideType::REPEAT) {
        if (wx < 0) wx += width;
        if (wz < 0) wz += height;
        if (wx >= width) wx -= width;
        if (wz >= height) wz -= height;
    }
    return wx >= 0 && wz >= 0 && wx < width && wz < height;
}

int MapClusterBuilder::readHeight(int x, int z) const {
    int wx = 0, wz = 0;
    if (getWorldPosition(x, z, wx, wz, false))
        return std::min(data->getTerrainHeight(wx, wz), MAX_BUILD_HEIGHT);
    // Outside the map the ground counts as one level high under MAPCHIP and as 0 otherwise, which
    // decides how much of a border column's side is exposed.
    return data->outsideType == Map::OutsideType::MAPCHIP ? 1 : 0;
}

int MapClusterBuilder::readAttrib(int x, int z) {
    int wx = 0, wz = 0;
    if (getWorldPosition(x, z, wx, wz, false)) return data->getTerrainAttrib(wx, wz);
    // The -1 makes updateInternal skip the cell, and no chip is looked up for it.
    return data->outsideType == Map::OutsideType::MAPCHIP ? getBgChipIndex() : -1;
}

int MapClusterBuilder::getBgChipIndex() {
    // Looked up on first use and kept; a negative value means not yet known.
    if (bgChipIndex < 0) bgChipIndex = owner->getChipIndex(owner->getBgChip(), true);
    return bgChipIndex;
}

// ---- Face builders ----

MapClusterBuilder::Ring MapClusterBuilder::createBaseVertices(int x, float y, int z) const {
    const float cx = static_cast<float>(TIC * ix + x) + s_centerOffset;
    const float cz = static_cast<float>(TIC * iz + z) + s_centerOffset;
    constexpr float h = 0.5f;
    Ring ring;
    // Point 0 is the centre. Points 1 to 8 go round the top from the far left corner by way of
    // far, right, near and left, with odd numbers at corners and even ones at middles. Adding 8
    // gives the point one level below.
    ring[0] = {cx, y, cz};
    const Vector3 outline[8] = {{cx - h, y, cz - h}, {cx, y, cz - h}, {cx + h, y, cz - h}, {cx + h, y, cz},
                                {cx + h, y, cz + h}, {cx, y, cz + h}, {cx - h, y, cz + h}, {cx - h, y, cz}};
    for (int i = 0; i < 8; ++i) {
        ring[static_cast<std::size_t>(1 + i)] = outline[i];
        ring[static_cast<std::size_t>(9 + i)] = {outline[i].x, y - 1, outline[i].z};
    }
    return ring;
}

void MapClusterBuilder::modifyVertices(Ring& list, int type, bool isLow) {
    // Shifts every point to the lower outline. A single exposed side, or two opposite ones, pulls
    // in the middle points, while two adjacent sides pull in their shared corner: left and far
    // exposed move point 1 by 0.125 on both axes. With three or four sides, each corner between
    // exposed sides moves.
    const std::size_t o = isLow ? 8 : 0;
    auto p = [&](int i) -> Vector3& { return list[static_cast<std::size_t>(i) + o]; };
    auto farLeft = [&] { p(1).x += ROUNDING, p(1).z += ROUNDING; };
    auto farRight = [&] { p(3).x -= ROUNDING, p(3).z += ROUNDING; };
    auto nearRight = [&] { p(5).x -= ROUNDING, p(5).z -= ROUNDING; };
    auto nearLeft = [&] { p(7).x += ROUNDING, p(7).z -= ROUNDING; };
    switch (type) {
    case EDGE_FAR:
        p(2).z += ROUNDING;
        break;
    case EDGE_NEAR:
        p(6).z -= ROUNDING;
        break;
    case EDGE_FAR_NEAR:
        p(2).z += ROUNDING, p(6).z -= ROUNDING;
        break;
    case EDGE_LEFT:
        p(8).x += ROUNDING;
        break;
    case EDGE_LEFT_FAR:
        farLeft();
        break;
    case EDGE_LEFT_NEAR:
        nearLeft();
        break;
    case EDGE_LEFT_CAPE:
        farLeft(), nearLeft();
        break;
    case EDGE_RIGHT:
        p(4).x -= ROUNDING;
        break;
    case EDGE_RIGHT_FAR:
        farRight();
        break;
    case EDGE_RIGHT_NEAR:
        nearRight();
        break;
    case EDGE_RIGHT_CAPE:
        farRight(), nearRight();
        break;
    case EDGE_LEFT_RIGHT:
        p(4).x -= ROUNDING, p(8).x += ROUNDING;
        break;
    case EDGE_FAR_CAPE:
        farLeft(), farRight();
        break;
    case EDGE_NEAR_CAPE:
        nearRight(), nearLeft();
        break;
    case EDGE_ISLAND:
        farLeft(), farRight(), nearRight(), nearLeft();
        break;
    default:
        break;
    }
}

int MapClusterBuilder::getEdgeStatus(int curX, int curZ, int, int, int y) {
    const bool left = isCliff(curX, curZ, -1, 0, y);
    const bool right = isCliff(curX, curZ, 1, 0, y);
    const bool far = isCliff(curX, curZ, 0, -1, y);
    const bool near = isCliff(curX, curZ, 0, 1, y);
    // The bits are combined so that the sum matches one of the case labels in modifyVertices; a
    // new side bit would need its combinations there.
    return (far ? EDGE_FAR : 0) | (near ? EDGE_NEAR : 0) | (left ? EDGE_LEFT : 0) | (right ? EDGE_RIGHT : 0);
}

int MapClusterBuilder::getEdgeStatusOther(int ofsx, int ofsz, int y) {
    return getEdgeStatus(currentX + ofsx, currentZ + ofsz, 0, 0, y);
}

bool MapClusterBuilder::isCliff(int curX, int curZ, int ofsx, int ofsz, int height) {
    const int nx = curX + ofsx, nz = curZ + ofsz;
    const int a = getHeightLocal(nx, nz);
    const int nChip = getAttribLocal(nx, nz);
    const int ownChip = getAttribLocal(curX, curZ);
    // A neighbour one level lower whose stair climbs to this cell covers the side with its slope,
    // so no wall is built there.
    if (a == height - 1) {
        const int st = owner->getStairStat(nx + TIC * ix, nz + TIC * iz);
        if (st != -1 && stairClimbsToward(ofsx, ofsz, st)) return false;
    }
    if (a < height) return true;
    // The cached flags spare two owner calls per test, but cover the cluster and its border only,
    // so both cells must be inside.
    const bool cached = cacheValid && inCache(nx, nz) && inCache(curX, curZ);
    const bool nLiquid = cached ? liquidAt(nx, nz) : owner->getTerrainLiquidArea(nChip);
    const bool ownLiquid = cached ? liquidAt(curX, curZ) : owner->getTerrainLiquidArea(ownChip);
    const bool exposedByLiquid = nLiquid && !ownLiquid;
    // A liquid surface lies a little below its level, which bares a strip of solid ground beside
    // it. With ground and water both 3 high, layer 3 counts as exposed and layer 2 does not.
    return exposedByLiquid && (a == height || height == currentHeight);
}

MapClusterBuilder::Color MapClusterBuilder::getColorByHeight(float height) {
    // Brightens by 0.03 per level: height 1 gives 0.73, and from height 10 on the value stays at
    // 1.
    const float g = std::min(0.03f * height + 0.7f, 1.0f);
    return {g, g, g, 1};
}

float MapClusterBuilder::getOcclude(int x, int z, int y, OCCLUDE_NORMAL nrm, int vidx) const {
    // Folds the lower points 9 to 16 onto 1 to 8, because the sample tables are written for the
    // upper ring.
    if (vidx >= 9) vidx -= 8;
    if (vidx < 0 || vidx > 8) return 1;
    const bool top = nrm == OCCLUDE_NORMAL::TOP;
    const Samples s = top ? TOP_SAMPLES[vidx] : sideSamples(nrm, vidx);
    // No samples means no shading, and returning here also avoids a division by zero.
    if (s.count == 0) return 1;
    int covered = 0, samples = 0;
    for (int i = 0; i < s.count; ++i) {
        const int h = getHeightLocal(x + s.dx[i], z + s.dz[i]);
        if (top) {
            covered += h > y;
            ++samples;
        } else {
            // Each cell is tested against the layer itself and the one above, so it can cover
            // twice. At a corner with two cells, one of them just level with y, one of four tests
            // is covered and the result is 0.75.
            covered += (h > y - 1) + (h > y);
            samples += 2;
        }
    }
    return 1.0f - static_cast<float>(covered) / static_cast<float>(samples);
}

std::array<MapClusterBuilder::Color, 9> MapClusterBuilder::getTopFaceColor(int x, int z, int refY) const {
    const Color shade = getColorByHeight(static_cast<float>(refY));
    std::array<Color, 9> colors;
    for (int k = 0; k < 9; ++k) {
        colors[static_cast<std::size_t>(k)] = scaled(shade, getOcclude(x, z, refY, OCCLUDE_NORMAL::TOP, k));
        // The shade arrives with alpha 1, so it is cleared here, as createSideFace does too. The
        // caps from addWorldEdgeLiquidCap keep theirs at 1.
        colors[static_cast<std::size_t>(k)].a = 0;
    }
    return colors;
}

void MapClusterBuilder::createTopFace(const Ring& ring, int index) {
    const Vector2 tl = owner->getTerrainTexCoordTopLeft(index, 0);
    const Vector2 br = owner->getTerrainTexCoordBottomRight(index, 0);
    const Vector2 w{br.x - tl.x, br.y - tl.y};
    // In ring order, so one index serves position, colour and texture. The coordinates ignore the
    // rounding: a pulled-in outline squeezes the picture slightly instead of cutting it.
    const Vector2 tc[9] = {{tl.x + 0.5f * w.x, tl.y + 0.5f * w.y},
                           {tl.x, tl.y},
                           {tl.x + 0.5f * w.x, tl.y},
                           {br.x, tl.y},
                           {br.x, tl.y + 0.5f * w.y},
                           {br.x, br.y},
                           {tl.x + 0.5f * w.x, br.y},
                           {tl.x, br.y},
                           {tl.x, tl.y + 0.5f * w.y}};
    const std::array<Color, 9> colors = getTopFaceColor(currentX, currentZ, currentY);
    const Vector2 tc2 = cellTc2();
    // Four triangles join the centre to the side middles, and four more fill the corners. Every
    // outline point is thus a vertex, and the top follows the rounded edge exactly.
    static constexpr int TRIANGLES[8][3] = {{0, 8, 2}, {0, 2, 4}, {0, 4, 6}, {0, 6, 8},
                                            {8, 1, 2}, {2, 3, 4}, {4, 5, 6}, {6, 7, 8}};
    for (const auto& t : TRIANGLES)
        for (int k : t) {
            const auto i = static_cast<std::size_t>(k);
            push(ring[i], colors[i], tc[k], tc2);
        }
}

void MapClusterBuilder::createSideFace(OCCLUDE_NORMAL nrm, const Ring& ring, int index) {
    // Slice 0 is the top picture, so walls start at 1 and count downwards: in a column of height
    // 3, layer 3 takes slice 1 and layer 1 takes slice 3.
    const int slice = currentHeight - currentY + 1;
    const Vector2 tl = owner->getTerrainTexCoordTopLeft(index, slice);
    const Vector2 br = owner->getTerrainTexCoordBottomRight(index, slice);
    const float mid = tl.x + 0.5f * (br.x - tl.x);
    // Listed in the order of SIDE_POINTS, upper and lower in turn, so the two tables have to
    // change together.
    const Vector2 tc[6] = {{br.x, tl.y}, {br.x, br.y}, {mid, tl.y}, {mid, br.y}, {tl.x, tl.y}, {tl.x, br.y}};
    const int* points = SIDE_POINTS[static_cast<int>(nrm)];
    const Vector2 tc2 = cellTc2();
    static constexpr int TRIANGLES[4][3] = {{0, 1, 3}, {3, 2, 0}, {4, 2, 3}, {3, 5, 4}};
    for (const auto& t : TRIANGLES)
        for (int s : t) {
            const int point = points[s];
            const Vector3& pos = ring[static_cast<std::size_t>(point)];
            const float occlusion =
                getOcclude(currentX, currentZ, point >= 9 ? currentY - 1 : currentY, nrm, point);
            Color color = scaled(getColorByHeight(pos.y), occlusion);
            color.a = 0;
            push(pos, color, tc[s], tc2);
        }
}

void MapClusterBuilder::createLiquidCap(const Ring& list) {
    // The pushed-out points go into a copy because the caller still builds the cell's own faces
    // from the ring.
    Ring copy = list;
    const int index = getAttribLocal(currentX, currentZ);
    const Vector2 tl = owner->getTerrainTexCoordTopLeft(index, 0);
    const Vector2 br = owner->getTerrainTexCoordBottomRight(index, 0);
    const Vector2 m{(tl.x + br.x) / 2, (tl.y + br.y) / 2};
    const std::array<Color, 9> colors = getTopFaceColor(currentX, currentZ, currentY);

    struct Side {
        int dx, dz;
        int middle;         // the ring point pushed out (and the one below it, + 8)
        float pushX, pushZ; // how far
        int first, last;    // the triangle's outer ring points
        Vector2 firstTc, lastTc;
        OCCLUDE_NORMAL face;
        int diag1x, diag1z, diag2x, diag2z;
    };
    const Side sides[4] = {
        {0, -1, 2, 0, -0.5f, 1, 3, {tl.x, br.y}, {br.x, br.y}, OCCLUDE_NORMAL::NEGZ, -1, -1, 1, -1},
        {0, 1, 6, 0, 0.5f, 5, 7, {tl.x, tl.y}, {br.x, tl.y}, OCCLUDE_NORMAL::POSZ, -1, 1, 1, 1},
        {-1, 0, 8, -0.5f, 0, 7, 1, {tl.x, br.y}, {tl.x, tl.y}, OCCLUDE_NORMAL::NEGX, -1, 1, -1, -1},
        {1, 0, 4, 0.5f, 0, 3, 5, {br.x, tl.y}, {br.x, br.y}, OCCLUDE_NORMAL::POSX, 1, 1, 1, -1},
    };
    for (std::size_t s = 0; s < 4; ++s) {
        const Side& side = sides[s];
        const int nx = currentX + side.dx, nz = currentZ + side.dz;
        const int nChip = getAttribLocal(nx, nz);
        // Caps are wanted against solid ground at least as high as this layer. With water at 3 and
        // ground at 2, layer 3 skips the side, layer 2 caps it, and layer 1 finds it already
        // capped.
        if (nChip == index || owner->getTerrainLiquidArea(nChip) || getHeightLocal(nx, nz) < currentY ||
            capped[s])
            continue;
        capped[s] = true;
        // Moves the middle half a cell into the neighbour, under the outline that is pulled in
        // there. The lower point goes along so that a side face built from the copy stays upright.
        for (int point : {side.middle, side.middle + 8}) {
            copy[static_cast<std::size_t>(point)].x += side.pushX;
            copy[static_cast<std::size_t>(point)].z += side.pushZ;
        }
        const auto first = static_cast<std::size_t>(side.first),
                   middle = static_cast<std::size_t>(side.middle), last = static_cast<std::size_t>(side.last);
        push(list[first], colors[first], side.firstTc, {});
        push(copy[middle], colors[middle], m, {});
        push(list[last], colors[last], side.lastTc, {});
        // The wedge needs a side of its own just where a diagonal cell is lower than this layer
        // and could leave it in view.
        if (getHeightLocal(currentX + side.diag1x, currentZ + side.diag1z) < currentY ||
            getHeightLocal(currentX + side.diag2x, currentZ + side.diag2z) < currentY)
            createSideFace(side.face, copy, index);
    }
}

void MapClusterBuilder::addWorldEdgeLiquidCap(int x, int z) {
    int wx = 0, wz = 0;
    getWorldPosition(x, z, wx, wz, false);
    const int bg = getBgChipIndex();
    const Vector2 tl = owner->getTerrainTexCoordTopLeft(bg, 0);
    const Vector2 br = owner->getTerrainTexCoordBottomRight(bg, 0);
    const Vector2 m{(tl.x + br.x) / 2, (tl.y + br.y) / 2};
    const Color color = getColorByHeight(static_cast<float>(currentY));
    // The same level that WaterMesh uses for a liquid background, so the two surfaces meet at the
    // border.
    constexpr float y = 0.9f;
    const float x0 = static_cast<float>(wx), z0 = static_cast<float>(wz);
    const Vector3 centre{x0 + 0.5f, y, z0 + 0.5f};
    // The four tests are independent, so a corner cell gets a wedge for each border it touches.
    // Each one runs from the border to the cell's centre, behind the rounded edge.
    if (wx == 0) {
        push({x0, y, z0}, color, tl, {});
        push(centre, color, m, {});
        push({x0, y, z0 + 1}, color, {tl.x, br.y}, {});
    }
    if (wx == data->Width() - 1) {
        push({x0 + 1, y, z0}, color, {br.x, tl.y}, {});
        push({x0 + 1, y, z0 + 1}, color, m, {});
        push(centre, color, br, {});
    }
    if (wz == 0) {
        push({x0, y, z0}, color, tl, {});
        push({x0 + 1, y, z0}, color, m, {});
        push(centre, color, {br.x, tl.y}, {});
    }
    if (wz == data->Height() - 1) {
        push({x0, y, z0 + 1}, color, {tl.x, br.y}, {});
        push(centre, color, m, {});
        push({x0 + 1, y, z0 + 1}, color, br, {});
    }
}

// ---- WaterMesh ----

WaterMesh::WaterMesh(MapData* owner) {
    Common::Resource::MapChip* bg = owner->getBgChip();
    // Without a background chip there is nothing to draw: vtx stays empty and this constructor
    // creates no vertex buffer.
    if (!bg) return;
    const int index = owner->getChipIndex(bg, true);
    const BrisalMath::Vector2 tl = owner->getTerrainTexCoordTopLeft(index, 0);
    const BrisalMath::Vector2 br = owner->getTerrainTexCoordBottomRight(index, 0);
    // A liquid lies 0.1 below the top of the first level; other chips lie level with it.
    const float b = bg->liquid ? 0.9f : 1.0f;
    const BrisalGfx::Color color = MapClusterBuilder::getColorByHeight(1);
    const BrisalMath::Vector3 up{0, 1, 0};
    vtx.reserve(static_cast<std::size_t>(TIC * TIC * 6));
    for (int z = 0; z < TIC; ++z)
        for (int x = 0; x < TIC; ++x) {
            // Positions start at 0 with no cluster offset, so the mesh has to be moved into place
            // when drawn. Each cell shows the chip's whole picture on two triangles.
            const float x0 = static_cast<float>(x), z0 = static_cast<float>(z);
            vtx.push_back({color, up, {x0, b, z0}, tl});
            vtx.push_back({color, up, {x0 + 1, b, z0}, {br.x, tl.y}});
            vtx.push_back({color, up, {x0 + 1, b, z0 + 1}, br});
            vtx.push_back({color, up, {x0 + 1, b, z0 + 1}, br});
            vtx.push_back({color, up, {x0, b, z0 + 1}, {tl.x, br.y}});
            vtx.push_back({color, up, {x0, b, z0}, tl});
        }
    vb = std::make_unique<BrisalGfx::VertexBuffer>();
    vb->setData(vtx);
}

} // namespace Morva::Engine
