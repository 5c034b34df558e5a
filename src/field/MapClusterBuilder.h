#pragma once
// The triangles of one 16 x 16-cell terrain cluster, and the water sheet laid around a map whose
// outside is its background chip.
//
// A cluster's list holds, for every column of cells, the top face (or the stair in its place,
// StairGeometry.cpp), the side faces where a layer stands higher than its neighbour, lowered
// liquid surfaces with the strips that close them under higher ground, and the strips along the
// world's edge; three vertices a triangle, positions in map coordinates, flat normals. Texture
// coordinates point into the map's chip atlas; each vertex's grey shade brightens with height and
// darkens where higher ground crowds it.
//
// Sections: constants; life and geometry; cell queries; face builders; fields; WaterMesh.
//
// Cells are addressed in the cluster's local coordinates (0..15, and -1 or 16 for neighbours).
#include "host/adapter/BrisalMath.h"
#include "host/adapter/Color.h"
#include "host/adapter/DrawInfo.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Morva::Common::Rom {
class Map;
}

namespace Morva::Engine {

class MapData;

class MapClusterBuilder {
public:
    using Vertex = BrisalGfx::VertexPositionNormalTexture2Color;
    using VertexList = std::vector<Vertex>;
    using Vector2 = BrisalMath::Vector2;
    using Vector3 = BrisalMath::Vector3;
    using Color = BrisalGfx::Color;
    // The 17 points of a layer: 0 the centre of the top, 1..8 around the top outline from the
    // far-left corner, 9..16 the same one unit lower.
    using Ring = std::array<Vector3, 17>;

    // ---- Constants ----

    static constexpr float s_centerOffset = 0.5f;
    static constexpr float WATER_TOP_OFFST = 0.1f;
    // Columns are built up to this height; a taller one (damaged data) is built as this tall.
    static constexpr int MAX_BUILD_HEIGHT = 64;

    // The exposed sides of a layer: far 1, near 2, left 4, right 8.
    enum EdgeStatus : int {
        EDGE_NONE = 0,
        EDGE_FAR = 1,
        EDGE_NEAR = 2,
        EDGE_FAR_NEAR = 3,
        EDGE_LEFT = 4,
        EDGE_LEFT_FAR = 5,
        EDGE_LEFT_NEAR = 6,
        EDGE_LEFT_CAPE = 7,
        EDGE_RIGHT = 8,
        EDGE_RIGHT_FAR = 9,
        EDGE_RIGHT_NEAR = 10,
        EDGE_RIGHT_CAPE = 11,
        EDGE_LEFT_RIGHT = 12,
        EDGE_FAR_CAPE = 13,
        EDGE_NEAR_CAPE = 14,
        EDGE_ISLAND = 15,
    };
    enum class OCCLUDE_NORMAL { TOP = 0, POSX = 1, POSZ = 2, NEGX = 3, NEGZ = 4 };

    // ---- Life and geometry ----

    // The builder of cluster (x, z); takes its list from the map's geometry cache when one is
    // stored (then it is clean), else starts empty and invalid. Neither pointer is owned.
    MapClusterBuilder(int x, int z, MapData* owner, Common::Rom::Map* dat);
    ~MapClusterBuilder();
    MapClusterBuilder(const MapClusterBuilder&) = delete;
    MapClusterBuilder& operator=(const MapClusterBuilder&) = delete;

    void geomInvalidate() { geomInvalid = true; }
    // Rebuilds an invalid cluster, stores its list in the geometry cache and fills vb.
    void updateGeometry();
    // Hands the list to vb; an empty list leaves vb as it was.
    void createBuffer();
    void Dispose();
    const VertexList& vertices() const { return *op_vlist; }

    // ---- Cell queries ----

    // The map cell of a local cell, wrapped once on a repeating map unless strict; true inside.
    bool getWorldPosition(int localx, int localz, int& wx, int& wz, bool strict) const;
    // The terrain height; outside the map 1 when the outside is the background chip, else 0.
    int getHeightLocal(int x, int z) const {
        if (cacheValid && inCache(x, z)) return heightCache[cacheIndex(x, z)];
        return readHeight(x, z);
    }
    // The chip index; outside the map the background chip's index (outside MAPCHIP) or -1.
    int getAttribLocal(int x, int z) {
        if (cacheValid && inCache(x, z)) return attribCache[cacheIndex(x, z)];
        return readAttrib(x, z);
    }
    // The background chip's index, looked up (and added to the map) on first need.
    int getBgChipIndex();
    float getHeightScore(int x, int z, float refY) const { return getHeightLocal(x, z) > refY ? 1.0f : 0.0f; }

    // ---- Face builders ----

    Ring createBaseVertices(int x, float y, int z) const;
    // Rounds the outline by the edge code: ring points 1..8, or 9..16 when isLow.
    static void modifyVertices(Ring& list, int type, bool isLow);
    // The exposed sides of the current cell's layer at height y (x and z are not used).
    int getEdgeStatus(int curX, int curZ, int x, int z, int y);
    int getEdgeStatusOther(int ofsx, int ofsz, int y);
    bool isCliff(int curX, int curZ, int ofsx, int ofsz, int height);
    static Color getColorByHeight(float height);
    float getOcclude(int x, int z, int y, OCCLUDE_NORMAL nrm, int vidx) const;
    std::array<Color, 9> getTopFaceColor(int x, int z, int refY) const;
    void createTopFace(const Ring& positionlist, int index);
    void createSideFace(OCCLUDE_NORMAL nrm, const Ring& positionlist, int index);
    void createLiquidCap(const Ring& list);
    void addWorldEdgeLiquidCap(int x, int z);
    // Appends the stair of the cell in place of its top face; false when it has none.
    bool createStair(int localx, int localz);

    // ---- Fields ----

    // Shared with the map's geometry cache once stored there.
    std::shared_ptr<VertexList> op_vlist;
    MapData* owner;
    Common::Rom::Map* data;
    int ix, iz;
    int currentX = 0, currentZ = 0, currentY = 0, currentHeight = 0;
    // far, near, left, right
    std::array<bool, 4> capped{};
    std::unique_ptr<BrisalGfx::VertexBuffer> vb;
    std::unique_ptr<BrisalGfx::VertexBuffer> avb;
    bool geomInvalid = true;
    int bgChipIndex = -1;

private:
    // The cells a build reads: the cluster and a ring of one cell around it.
    static constexpr int CACHE_SIDE = 18;

    void updateInternal();
    void fillCellCache();
    int readHeight(int x, int z) const;
    int readAttrib(int x, int z);
    // Whether the chip of the cell is liquid, the cell lying in the cache.
    bool liquidAt(int x, int z) const { return liquidCache[cacheIndex(x, z)] != 0; }
    static std::size_t cacheIndex(int x, int z) {
        return static_cast<std::size_t>((z + 1) * CACHE_SIDE + (x + 1));
    }
    static bool inCache(int x, int z) { return x >= -1 && z >= -1 && x <= 16 && z <= 16; }
    // Adds a vertex; every third closes a triangle, which is appended with its face normal.
    void push(const Vector3& pos, const Color& color, Vector2 tc, Vector2 tc2) {
        pending[static_cast<std::size_t>(pendingCount++)] = Vertex{color, Vector3{}, pos, tc, tc2};
        if (pendingCount == 3) closeTriangle();
    }
    void closeTriangle();
    Vector2 cellTc2() const;

    // Heights and chip indexes of the cells a build reads, filled when it starts.
    bool cacheValid = false;
    std::array<int, CACHE_SIDE * CACHE_SIDE> heightCache{};
    std::array<int, CACHE_SIDE * CACHE_SIDE> attribCache{};
    std::array<std::uint8_t, CACHE_SIDE * CACHE_SIDE> liquidCache{};
    std::array<Vertex, 3> pending{};
    int pendingCount = 0;
};

// The flat sheet of the background chip, one cluster in size, that the renderer lays around a
// map whose outside is the background chip: 16 x 16 quads at 0.9 (a liquid chip) or 1.0,
// positions relative to the sheet's origin. Without a background chip it has no buffer.
class WaterMesh {
public:
    explicit WaterMesh(MapData* owner);
    void Reset() { vb.reset(); }

    std::vector<BrisalGfx::VertexPositionNormalTextureColor> vtx;
    std::unique_ptr<BrisalGfx::VertexBuffer> vb;
};

} // namespace Morva::Engine
