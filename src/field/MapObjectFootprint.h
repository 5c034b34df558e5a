#pragma once
// Where placed map objects stand: an object's collision footprint turned by a placement's
// rotation, and the registry of which placed objects cover which cells along their length.
//
// A footprint is the square grid of a MapObject (side 2h, h its heightMapHalfSize) whose cell
// (a, b) lies on map cell (object x + a - h, object z + b - h); (h, h) is the object's own cell.
// A turned footprint is handed out as a copy that its holder owns: holding any number of them at
// once is safe, and changing one changes nothing else.
#include "data/Guid.h"
#include "data/resource/MapObject.h"

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Morva::Engine {

class MapObjectInstance;

// A turned footprint: a square window of CollisionInfo, at least SZ cells on a side (larger when
// the footprint is), entry (x, y) at x + side * y.
class HeightMapResult {
public:
    using CollisionInfo = Common::Resource::MapObject::CollisionInfo;
    static constexpr int SZ = 64;
    static constexpr int BLOCK_OFFSET = SZ * SZ;

    // An empty window of SZ x SZ cells.
    HeightMapResult() : HeightMapResult(SZ) {}
    // An empty window of max(side, SZ) cells on a side.
    explicit HeightMapResult(int side);

    // A fresh, empty window of SZ x SZ cells.
    static HeightMapResult getBuffer() { return HeightMapResult(); }

    int side() const { return side_; }
    // An empty cell for an index outside the window; writes there are ignored.
    CollisionInfo get(int idx) const;
    CollisionInfo get(int x, int y) const;
    void set(int idx, CollisionInfo info);
    void set(int x, int y, CollisionInfo info);

private:
    int side_;
    std::vector<CollisionInfo> cells_;
};

// The non-empty cells of a turned footprint as (window index, cell) pairs, in index order, for a
// window of `side` cells on a side.
struct TurnedFootprint {
    int side = HeightMapResult::SZ;
    std::vector<std::pair<int, HeightMapResult::CollisionInfo>> cells;
};

// Turns the object's footprint by `angle` quarter turns (brought into 0..3). The grid's source
// cell of window cell (i, j) is, with E the grid side rounded down to even: 0 -> (i, j),
// 1 -> (E - j, i), 2 -> (E - i, E - j), 3 -> (j, E - i); sources outside the grid are empty.
TurnedFootprint turnFootprint(const Common::Resource::MapObject& mo, int angle);

// The next cell along a placed object turned by r quarter turns: 0 -> +x, 1 -> -z, 2 -> -x,
// 3 -> +z; any other r stays on the cell.
std::pair<int, int> calculateMapObjectPosition(std::pair<int, int> positionXZ, int mapObjectRotation);

// Which placed objects cover which cell. Entries keep the order in which their cells were first
// registered; an entry holds each instance once, in registration order. Instances are not owned.
class MapObjectLIst {
public:
    struct MapObjectsSamePositionXZ {
        std::pair<int, int> MapPositionXZ;
        std::vector<MapObjectInstance*> MapObjects;
        // Adds the instance unless the entry holds it already.
        void addMapObject(MapObjectInstance* instance);
    };

    std::vector<MapObjectsSamePositionXZ> MapObjectsSamePosition;

    // The instances registered on that cell; null when none is.
    const std::vector<MapObjectInstance*>* getMapObjects(std::pair<int, int> positionXZ) const;
    // The entry of that cell; null when there is none.
    MapObjectsSamePositionXZ* find(std::pair<int, int> positionXZ);
    // Appends a new entry for the cell holding the instance.
    void addNewPositonMapObject(std::pair<int, int> positionXZ, MapObjectInstance* instance);
    void clearAll();

private:
    struct PairHash {
        std::size_t operator()(std::pair<int, int> p) const noexcept {
            return std::hash<std::int64_t>{}((static_cast<std::int64_t>(p.first) << 32) ^
                                             static_cast<std::uint32_t>(p.second));
        }
    };
    // Cell to its entry's position in MapObjectsSamePosition (the first entry of the cell).
    std::unordered_map<std::pair<int, int>, std::size_t, PairHash> byCell_;
};

} // namespace Morva::Engine
