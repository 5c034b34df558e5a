// The meshes of stair and slope cells, their texture coordinates in the chip atlas, and the state
// a stair takes from the ground around it.
//
// Every mesh is written once, in a local cell frame (x and z 0..1 across the cell, y 0..1 above
// its base), rising toward -z (straight), with its high quarter at -x -z (ridge) or rising toward
// -x and -z (valley); a cell's state turns it about the cell's centre. Steps break at 0.33 and
// 0.66. A corner names a part of the stair chip (0 treads and slope surfaces, 1 risers and the
// slopes' sides and backs, 2 stepped side walls) and a pixel inside that part's 48 x 48 slot.
#include "field/MapClusterBuilder.h"
#include "field/MapData.h"
#include "host/adapter/Texture.h"

#include <span>

namespace Morva::Engine {

namespace {

using Vector2 = BrisalMath::Vector2;
using Vector3 = BrisalMath::Vector3;

struct Corner {
    float x, y, z;
    int part;
    int px, py;
};

enum class FaceKind {
    QUAD,       // a, b, c, d as (a, b, c), (c, d, a)
    TRIANGLE,   // a, b, c
    BACK,       // a, b, c, d as (a, b, c), (b, a, d)
    FAN,        // centre and P0..P6 as (C, Pk, Pk+1)
    FAN_REVERSE // centre and P0..P6 as (C, Pk+1, Pk)
};

// A fan lies in the plane where axis `fixedAxis` (0 x, 2 z) is `fixedValue`, "along" running on
// the other horizontal axis.
struct Face {
    FaceKind kind;
    Corner c[4];
    int fixedAxis = 0;
    float fixedValue = 0;
};

// The step profile of the side walls: (along, height) and pixel.
constexpr struct {
    float along, height;
    int px, py;
} PROFILE[7] = {{0, 1, 1, 1},           {0.33f, 1, 16, 1},  {0.33f, 0.66f, 16, 16}, {0.66f, 0.66f, 32, 16},
                {0.66f, 0.33f, 32, 32}, {1, 0.33f, 47, 32}, {1, 0, 47, 47}};

constexpr Face fan(FaceKind kind, int fixedAxis, float fixedValue, float cx, float cz) {
    return {kind, {{cx, 0, cz, 2, 1, 47}, {}, {}, {}}, fixedAxis, fixedValue};
}

// Straight stair: 26 triangles.
constexpr Face STRAIGHT_STAIR[] = {
    fan(FaceKind::FAN, 0, 0, 0, 0),
    fan(FaceKind::FAN_REVERSE, 0, 1, 1, 0),
    {FaceKind::QUAD,
     {{0, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 47, 1}, {1, 1, 0.33f, 0, 47, 16}, {0, 1, 0.33f, 0, 1, 16}}},
    {FaceKind::QUAD,
     {{0, 0.66f, 0.33f, 0, 1, 16},
      {1, 0.66f, 0.33f, 0, 47, 16},
      {1, 0.66f, 0.66f, 0, 47, 32},
      {0, 0.66f, 0.66f, 0, 1, 32}}},
    {FaceKind::QUAD,
     {{0, 0.33f, 0.66f, 0, 1, 32},
      {1, 0.33f, 0.66f, 0, 47, 32},
      {1, 0.33f, 1, 0, 47, 47},
      {0, 0.33f, 1, 0, 1, 47}}},
    {FaceKind::QUAD,
     {{0, 1, 0.33f, 1, 1, 1},
      {1, 1, 0.33f, 1, 47, 1},
      {1, 0.66f, 0.33f, 1, 47, 16},
      {0, 0.66f, 0.33f, 1, 1, 16}}},
    {FaceKind::QUAD,
     {{0, 0.66f, 0.66f, 1, 1, 16},
      {1, 0.66f, 0.66f, 1, 47, 16},
      {1, 0.33f, 0.66f, 1, 47, 32},
      {0, 0.33f, 0.66f, 1, 1, 32}}},
    {FaceKind::QUAD,
     {{0, 0.33f, 1, 1, 1, 32}, {1, 0.33f, 1, 1, 47, 32}, {1, 0, 1, 1, 47, 47}, {0, 0, 1, 1, 1, 47}}},
    {FaceKind::BACK, {{0, 0, 0, 0, 47, 16}, {1, 1, 0, 0, 1, 32}, {0, 1, 0, 0, 47, 32}, {1, 0, 0, 0, 1, 16}}},
};

// Ridge stair: 34 triangles.
constexpr Face RIDGE_STAIR[] = {
    {FaceKind::QUAD,
     {{0, 1, 0, 0, 1, 1}, {0.33f, 1, 0, 0, 16, 1}, {0.33f, 1, 0.33f, 0, 16, 16}, {0, 1, 0.33f, 0, 1, 16}}},
    {FaceKind::QUAD,
     {{0, 0.66f, 0.33f, 0, 1, 16},
      {0.33f, 0.66f, 0.33f, 0, 16, 16},
      {0.66f, 0.66f, 0.66f, 0, 32, 32},
      {0, 0.66f, 0.66f, 0, 1, 32}}},
    {FaceKind::QUAD,
     {{0.33f, 0.66f, 0.33f, 0, 32, 16},
      {0.33f, 0.66f, 0, 0, 47, 16},
      {0.66f, 0.66f, 0, 0, 47, 32},
      {0.66f, 0.66f, 0.66f, 0, 16, 32}}},
    {FaceKind::QUAD,
     {{0, 0.33f, 0.66f, 0, 1, 32},
      {0.66f, 0.33f, 0.66f, 0, 32, 32},
      {1, 0.33f, 1, 0, 47, 47},
      {0, 0.33f, 1, 0, 1, 47}}},
    {FaceKind::QUAD,
     {{0.66f, 0.33f, 0.66f, 0, 16, 32},
      {0.66f, 0.33f, 0, 0, 47, 32},
      {1, 0.33f, 0, 0, 47, 47},
      {1, 0.33f, 1, 0, 1, 47}}},
    {FaceKind::QUAD,
     {{0, 1, 0.33f, 1, 1, 1},
      {0.33f, 1, 0.33f, 1, 16, 1},
      {0.33f, 0.66f, 0.33f, 1, 16, 16},
      {0, 0.66f, 0.33f, 1, 1, 16}}},
    {FaceKind::QUAD,
     {{0.33f, 1, 0.33f, 1, 32, 1},
      {0.33f, 1, 0, 1, 47, 1},
      {0.33f, 0.66f, 0, 1, 47, 16},
      {0.33f, 0.66f, 0.33f, 1, 32, 16}}},
    {FaceKind::QUAD,
     {{0, 0.66f, 0.66f, 1, 1, 16},
      {0.66f, 0.66f, 0.66f, 1, 32, 16},
      {0.66f, 0.33f, 0.66f, 1, 32, 32},
      {0, 0.33f, 0.66f, 1, 1, 32}}},
    {FaceKind::QUAD,
     {{0.66f, 0.66f, 0.66f, 1, 16, 16},
      {0.66f, 0.66f, 0, 1, 47, 16},
      {0.66f, 0.33f, 0, 1, 47, 32},
      {0.66f, 0.33f, 0.66f, 1, 16, 32}}},
    {FaceKind::QUAD,
     {{0, 0.33f, 1, 1, 1, 32}, {1, 0.33f, 1, 1, 47, 32}, {1, 0, 1, 1, 47, 47}, {0, 0, 1, 1, 1, 47}}},
    {FaceKind::QUAD,
     {{1, 0.33f, 1, 1, 1, 32}, {1, 0.33f, 0, 1, 47, 32}, {1, 0, 0, 1, 47, 47}, {1, 0, 1, 1, 1, 47}}},
    fan(FaceKind::FAN, 0, 0, 0, 0),
    fan(FaceKind::FAN_REVERSE, 2, 0, 0, 0),
};

// Valley stair: 34 triangles.
constexpr Face VALLEY_STAIR[] = {
    {FaceKind::QUAD,
     {{0, 1, 1, 0, 1, 1}, {0, 1, 0, 0, 47, 1}, {0.33f, 1, 0.33f, 0, 32, 16}, {0.33f, 1, 1, 0, 1, 16}}},
    {FaceKind::QUAD,
     {{0, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 47, 1}, {1, 1, 0.33f, 0, 47, 16}, {0.33f, 1, 0.33f, 0, 16, 16}}},
    {FaceKind::QUAD,
     {{0.33f, 0.66f, 1, 0, 1, 16},
      {0.33f, 0.66f, 0.33f, 0, 32, 16},
      {0.66f, 0.66f, 0.66f, 0, 16, 32},
      {0.66f, 0.66f, 1, 0, 1, 32}}},
    {FaceKind::QUAD,
     {{0.33f, 0.66f, 0.33f, 0, 16, 16},
      {1, 0.66f, 0.33f, 0, 47, 16},
      {1, 0.66f, 0.66f, 0, 47, 32},
      {0.66f, 0.66f, 0.66f, 0, 32, 32}}},
    {FaceKind::QUAD,
     {{0.66f, 0.33f, 0.66f, 0, 32, 32},
      {1, 0.33f, 0.66f, 0, 47, 32},
      {1, 0.33f, 1, 0, 47, 47},
      {0.66f, 0.33f, 1, 0, 32, 47}}},
    {FaceKind::QUAD,
     {{0.33f, 1, 1, 1, 1, 1},
      {0.33f, 1, 0.33f, 1, 32, 1},
      {0.33f, 0.66f, 0.33f, 1, 32, 16},
      {0.33f, 0.66f, 1, 1, 1, 16}}},
    {FaceKind::QUAD,
     {{0.33f, 1, 0.33f, 1, 16, 1},
      {1, 1, 0.33f, 1, 47, 1},
      {1, 0.66f, 0.33f, 1, 47, 16},
      {0.33f, 0.66f, 0.33f, 1, 16, 16}}},
    {FaceKind::QUAD,
     {{0.66f, 0.66f, 1, 1, 1, 16},
      {0.66f, 0.66f, 0.66f, 1, 16, 16},
      {0.66f, 0.33f, 0.66f, 1, 16, 32},
      {0.66f, 0.33f, 1, 1, 1, 32}}},
    {FaceKind::QUAD,
     {{0.66f, 0.66f, 0.66f, 1, 32, 16},
      {1, 0.66f, 0.66f, 1, 47, 16},
      {1, 0.33f, 0.66f, 1, 47, 32},
      {0.66f, 0.33f, 0.66f, 1, 32, 32}}},
    fan(FaceKind::FAN_REVERSE, 0, 1, 1, 0),
    fan(FaceKind::FAN, 2, 1, 0, 1),
    {FaceKind::QUAD, {{0, 1, 1, 0, 1, 1}, {0, 0, 1, 0, 1, 1}, {0, 0, 0, 0, 1, 1}, {0, 1, 0, 0, 1, 1}}},
    {FaceKind::QUAD, {{0, 1, 0, 0, 1, 1}, {0, 0, 0, 0, 1, 1}, {1, 0, 0, 0, 1, 1}, {1, 1, 0, 0, 1, 1}}},
};

// Slopes: 6, 4 and 8 triangles.
constexpr Face STRAIGHT_SLOPE[] = {
    {FaceKind::TRIANGLE, {{0, 1, 0, 1, 1, 1}, {0, 0, 1, 1, 1, 47}, {0, 0, 0, 1, 47, 47}, {}}},
    {FaceKind::TRIANGLE, {{1, 1, 0, 1, 1, 1}, {1, 0, 0, 1, 47, 47}, {1, 0, 1, 1, 1, 47}, {}}},
    {FaceKind::QUAD, {{0, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 47, 1}, {1, 0, 1, 0, 47, 47}, {0, 0, 1, 0, 1, 47}}},
    {FaceKind::QUAD, {{0, 1, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 47}, {1, 0, 0, 1, 47, 47}, {1, 1, 0, 1, 47, 1}}},
};
constexpr Face RIDGE_SLOPE[] = {
    {FaceKind::QUAD, {{0, 1, 0, 0, 1, 1}, {1, 0, 0, 0, 47, 1}, {1, 0, 1, 0, 47, 47}, {0, 0, 1, 0, 1, 47}}},
    {FaceKind::TRIANGLE, {{0, 1, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 47}, {1, 0, 0, 1, 47, 47}, {}}},
    {FaceKind::TRIANGLE, {{0, 1, 0, 1, 1, 1}, {0, 0, 1, 1, 47, 47}, {0, 0, 0, 1, 1, 47}, {}}},
};
constexpr Face VALLEY_SLOPE[] = {
    {FaceKind::QUAD, {{0, 1, 0, 0, 1, 1}, {1, 1, 0, 0, 47, 1}, {1, 0, 1, 0, 47, 47}, {0, 1, 1, 0, 1, 47}}},
    {FaceKind::QUAD, {{0, 1, 1, 1, 1, 1}, {0, 0, 1, 1, 1, 47}, {0, 0, 0, 1, 47, 47}, {0, 1, 0, 1, 47, 1}}},
    {FaceKind::QUAD, {{0, 1, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 47}, {1, 0, 0, 1, 47, 47}, {1, 1, 0, 1, 47, 1}}},
    {FaceKind::TRIANGLE, {{0, 1, 1, 1, 1, 1}, {1, 0, 1, 1, 47, 47}, {0, 0, 1, 1, 1, 47}, {}}},
    {FaceKind::TRIANGLE, {{1, 1, 0, 1, 1, 1}, {1, 0, 0, 1, 1, 47}, {1, 0, 1, 1, 47, 47}, {}}},
};

// The corners of a fan: P0..P6 on its plane.
Corner profileCorner(const Face& f, int k) {
    const auto& p = PROFILE[k];
    Corner c{0, p.height, 0, 2, p.px, p.py};
    if (f.fixedAxis == 0) {
        c.x = f.fixedValue;
        c.z = p.along;
    } else {
        c.z = f.fixedValue;
        c.x = p.along;
    }
    return c;
}

// Every triangle corner of the mesh, three a triangle, in emission order.
template <class Emit> void forEachCorner(std::span<const Face> mesh, Emit&& emit) {
    for (const Face& f : mesh) {
        const Corner* c = f.c;
        switch (f.kind) {
        case FaceKind::QUAD:
            for (int i : {0, 1, 2, 2, 3, 0})
                emit(c[i]);
            break;
        case FaceKind::TRIANGLE:
            for (int i : {0, 1, 2})
                emit(c[i]);
            break;
        case FaceKind::BACK:
            for (int i : {0, 1, 2, 1, 0, 3})
                emit(c[i]);
            break;
        case FaceKind::FAN:
        case FaceKind::FAN_REVERSE:
            for (int k = 0; k < 6; ++k) {
                const bool reverse = f.kind == FaceKind::FAN_REVERSE;
                emit(c[0]);
                emit(profileCorner(f, reverse ? k + 1 : k));
                emit(profileCorner(f, reverse ? k : k + 1));
            }
            break;
        }
    }
}

// The corners of a mesh's faces as listed (a fan: its centre, then P0..P6).
std::vector<std::pair<int, Vector2>> listedCorners(std::span<const Face> mesh) {
    std::vector<std::pair<int, Vector2>> corners;
    for (const Face& f : mesh) {
        const int n = f.kind == FaceKind::TRIANGLE                                 ? 3
                      : f.kind == FaceKind::FAN || f.kind == FaceKind::FAN_REVERSE ? 1
                                                                                   : 4;
        for (int i = 0; i < n; ++i)
            corners.push_back({f.c[i].part, {static_cast<float>(f.c[i].px), static_cast<float>(f.c[i].py)}});
        if (n == 1)
            for (int k = 0; k < 7; ++k) {
                const Corner p = profileCorner(f, k);
                corners.push_back({p.part, {static_cast<float>(p.px), static_cast<float>(p.py)}});
            }
    }
    return corners;
}

// The four corners of parts 0 and 1 that the slope meshes use.
std::vector<std::pair<int, Vector2>> slopeCorners() {
    std::vector<std::pair<int, Vector2>> corners;
    for (int part : {0, 1})
        for (Vector2 p : {Vector2{1, 1}, Vector2{47, 1}, Vector2{47, 47}, Vector2{1, 47}})
            corners.push_back({part, p});
    return corners;
}

// Quarter turns of the canonical mesh by state modulo 4: (cos, sin) of pi, 0, pi/2, -pi/2.
constexpr int TURN[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};

} // namespace

// ---- Texture coordinates ----

const StairInfo* MapData::stairChipForTexture(int index) const {
    for (const StairInfo& stair : chipSetInfo.stairVariations)
        if (chipIndexOf(stair.info) == index) return &stair;
    return nullptr;
}

std::vector<Vector2> MapData::stairCorners(int index,
                                           const std::vector<std::pair<int, Vector2>>& corners) const {
    std::vector<Vector2> tcs(corners.size());
    const StairInfo* stair = stairChipForTexture(index);
    const BrisalGfx::Texture* atlas = maptexture.get();
    if (!stair || stair->uvlist.empty() || !atlas || atlas->getWidth() <= 0 || atlas->getHeight() <= 0)
        return tcs;
    const float wa = static_cast<float>(atlas->getWidth()), ha = static_cast<float>(atlas->getHeight());
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const auto [part, pixel] = corners[i];
        // A chip with fewer parts than the mesh asks for shows its first part there.
        const Vector2 slot = stair->uvlist[static_cast<std::size_t>(part) < stair->uvlist.size()
                                               ? static_cast<std::size_t>(part)
                                               : 0];
        tcs[i] = {(pixel.x + slot.x) / wa, 1 - (pixel.y + slot.y) / ha};
    }
    return tcs;
}

std::vector<Vector2> MapData::getStairTexCoord(int index) const {
    return stairCorners(index, listedCorners(STRAIGHT_STAIR));
}

std::vector<Vector2> MapData::getRidgeStairTexCoord(int index) const {
    return stairCorners(index, listedCorners(RIDGE_STAIR));
}

std::vector<Vector2> MapData::getValleyStairTexCoord(int index) const {
    return stairCorners(index, listedCorners(VALLEY_STAIR));
}

std::vector<Vector2> MapData::getSlopeTexCoord(int index) const {
    return stairCorners(index, slopeCorners());
}

bool MapData::isStair(int index) const {
    for (const StairInfo& stair : chipSetInfo.stairVariations)
        if (stair.index == index) return stair.info->stair;
    return false;
}

// ---- Stair meshes ----

bool MapClusterBuilder::createStair(int localx, int localz) {
    int wx = 0, wz = 0;
    if (!getWorldPosition(localx, localz, wx, wz, false)) return false;
    Common::Rom::Map::StairRef* sr = nullptr;
    const int s = owner->getStairStat(wx, wz, sr);
    if (s < 0 || s > 11 || !sr) return false;

    std::span<const Face> mesh;
    const bool stair = owner->isStair(sr->gfxId);
    if (s < 4)
        mesh = stair ? std::span<const Face>(STRAIGHT_STAIR) : std::span<const Face>(STRAIGHT_SLOPE);
    else if (s < 8)
        mesh = stair ? std::span<const Face>(RIDGE_STAIR) : std::span<const Face>(RIDGE_SLOPE);
    else
        mesh = stair ? std::span<const Face>(VALLEY_STAIR) : std::span<const Face>(VALLEY_SLOPE);

    // One coordinate per distinct (part, pixel), through the chip's slots.
    std::vector<std::pair<int, Vector2>> used;
    forEachCorner(mesh, [&](const Corner& c) {
        used.push_back({c.part, {static_cast<float>(c.px), static_cast<float>(c.py)}});
    });
    const std::vector<Vector2> tcs = owner->stairCorners(sr->gfxId, used);

    const int cosT = TURN[s % 4][0], sinT = TURN[s % 4][1];
    const float base = static_cast<float>(currentHeight);
    const Color color = getColorByHeight(base);
    const Vector2 tc2{0.998046875f, 0.998046875f};
    std::size_t i = 0;
    forEachCorner(mesh, [&](const Corner& c) {
        const float lx = c.x - 0.5f, lz = c.z - 0.5f;
        const Vector3 pos{static_cast<float>(wx) + 0.5f + lx * cosT - lz * sinT, base + c.y,
                          static_cast<float>(wz) + 0.5f + lx * sinT + lz * cosT};
        push(pos, color, tcs[i++], tc2);
    });
    return true;
}

// ---- Automatic stair state ----

int MapData::stairDirFromGround(int x, int z) const {
    const int a = static_cast<int>(getTerrainHeight(x, z));
    // Plain terrain heights: the ground without footholds, 1 outside the map.
    auto ground = [&](int cx, int cz) {
        if (!wrapCell(cx, cz)) return 1;
        return mapRom->getTerrainHeight(cx, cz);
    };
    const int h[8] = {ground(x, z + 1),     ground(x, z - 1),     ground(x + 1, z),     ground(x - 1, z),
                      ground(x + 1, z + 1), ground(x - 1, z - 1), ground(x - 1, z + 1), ground(x + 1, z - 1)};
    bool f[8];
    int j = 0, i = 0;
    for (int k = 0; k < 8; ++k) {
        f[k] = h[k] == a + 1;
        (k < 4 ? j : i) += f[k];
    }
    if (j == 3) return !f[0] ? 1 : !f[1] ? 0 : !f[2] ? 3 : 2;
    if (j == 1) return f[0] ? 0 : f[1] ? 1 : f[2] ? 2 : 3;
    if (j == 0 && i == 1) return f[4] ? 4 : f[5] ? 5 : f[6] ? 7 : 6;
    auto stairOn = [&](int cx, int cz) {
        Common::Rom::Map::StairRef* sr = nullptr;
        getStairStat(cx, cz, sr);
        return sr != nullptr;
    };
    const bool s0 = stairOn(x, z + 1), s1 = stairOn(x, z - 1), s2 = stairOn(x + 1, z), s3 = stairOn(x - 1, z);
    if (s0 + s1 + s2 + s3 == 2) {
        if (s0 && s2) return 9;
        if (s0 && s3) return 10;
        if (s1 && s2) return 11;
        if (s1 && s3) return 8;
    }
    for (int k = 0; k < 4; ++k)
        if (f[k]) return k;
    return 0;
}

int MapData::getStairDirAuto(int x, int z) {
    const int state = stairDirFromGround(x, z);
    updateMapHeightAndWalkableState(true);
    return state;
}

} // namespace Morva::Engine
