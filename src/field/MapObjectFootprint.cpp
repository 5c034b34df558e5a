/*
 * Turns an object's occupied cells by quarter turns, holds collision cells in a bounded square
 * window, and keeps the registry of which placed objects cover a cell. The indices from
 * turnFootprint are computed with the side it returns, so a HeightMapResult filled from them needs
 * that same side. The registry is a vector of entries plus a hash map from cell to vector
 * position; the two must change together, or lookups land on the wrong entry.
 */
#include "field/MapObjectFootprint.h"

#include <algorithm>

namespace Morva::Engine {

HeightMapResult::HeightMapResult(int side)
    : side_(std::max(side, SZ)), cells_(static_cast<std::size_t>(side_) * static_cast<std::size_t>(side_)) {}

HeightMapResult::CollisionInfo HeightMapResult::get(int idx) const {
    if (idx < 0 || static_cast<std::size_t>(idx) >= cells_.size()) return {};
    return cells_[static_cast<std::size_t>(idx)];
}

HeightMapResult::CollisionInfo HeightMapResult::get(int x, int y) const {
    // Each axis is tested by itself: with side 64, x = 64 and y = 0 would otherwise read index 64,
    // which is cell (0, 1).
    if (x < 0 || y < 0 || x >= side_ || y >= side_) return {};
    return cells_[static_cast<std::size_t>(x + side_ * y)];
}

void HeightMapResult::set(int idx, CollisionInfo info) {
    if (idx < 0 || static_cast<std::size_t>(idx) >= cells_.size()) return;
    cells_[static_cast<std::size_t>(idx)] = info;
}

void HeightMapResult::set(int x, int y, CollisionInfo info) {
    if (x < 0 || y < 0 || x >= side_ || y >= side_) return;
    cells_[static_cast<std::size_t>(x + side_ * y)] = info;
}

TurnedFootprint turnFootprint(const Common::Resource::MapObject& mo, int angle) {
    const int size = mo.gridSize();
    const int even = size & ~1;
    // The remainder keeps the sign of the angle, so -1 stays -1 here and becomes 3 below.
    int a = angle % 4;
    if (a < 0) a += 4;
    TurnedFootprint turned;
    turned.side = std::max(size, HeightMapResult::SZ);
    // Each occupied source cell (p, q) goes to the window cell whose source it is; the window
    // covers the grid's own size, so a cell turned beyond it falls away.
    for (const auto& cell : mo.occupiedCells()) {
        if (cell.info.height == 0) continue;
        const int p = cell.i, q = cell.j;
        int i = p, j = q;
        switch (a) {
        case 1:
            // For a grid of 4, source (1, 3) lands on (3, 3), while (0, 1) would land on (1, 4)
            // and is dropped below. The centre (2, 2) stays put.
            i = q, j = even - p;
            break;
        case 2:
            i = even - p, j = even - q;
            break;
        case 3:
            i = even - q, j = p;
            break;
        default:
            break;
        }
        if (i < 0 || j < 0 || i >= size || j >= size) continue;
        turned.cells.emplace_back(i + turned.side * j, cell.info);
    }
    // Turning breaks the source order, so the index order has to be restored here.
    std::sort(turned.cells.begin(), turned.cells.end(),
              [](const auto& l, const auto& r) { return l.first < r.first; });
    return turned;
}

std::pair<int, int> calculateMapObjectPosition(std::pair<int, int> p, int r) {
    switch (r) {
    case 0:
        return {p.first + 1, p.second};
    case 1:
        return {p.first, p.second - 1};
    case 2:
        return {p.first - 1, p.second};
    case 3:
        return {p.first, p.second + 1};
    default:
        return p;
    }
}

void MapObjectLIst::MapObjectsSamePositionXZ::addMapObject(MapObjectInstance* instance) {
    if (std::find(MapObjects.begin(), MapObjects.end(), instance) == MapObjects.end())
        MapObjects.push_back(instance);
}

const std::vector<MapObjectInstance*>* MapObjectLIst::getMapObjects(std::pair<int, int> positionXZ) const {
    auto it = byCell_.find(positionXZ);
    return it == byCell_.end() ? nullptr : &MapObjectsSamePosition[it->second].MapObjects;
}

MapObjectLIst::MapObjectsSamePositionXZ* MapObjectLIst::find(std::pair<int, int> positionXZ) {
    auto it = byCell_.find(positionXZ);
    return it == byCell_.end() ? nullptr : &MapObjectsSamePosition[it->second];
}

void MapObjectLIst::addNewPositonMapObject(std::pair<int, int> positionXZ, MapObjectInstance* instance) {
    // Growing the vector can move its entries, so pointers from find or getMapObjects must not be
    // kept across this call.
    MapObjectsSamePosition.push_back({positionXZ, {instance}});
    byCell_.try_emplace(positionXZ, MapObjectsSamePosition.size() - 1);
}

void MapObjectLIst::clearAll() {
    for (auto& entry : MapObjectsSamePosition)
        entry.MapObjects.clear();
    MapObjectsSamePosition.clear();
    byCell_.clear();
}

} // namespace Morva::Engine
