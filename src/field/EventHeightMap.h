#pragma once
// The per-cell occupancy grid of map characters, rebuilt every frame by the event logic: each
// cell lists the characters standing there with the height they block. Step rules and trigger
// detection read it.
#include <cstddef>
#include <vector>

namespace Morva::Engine {

class MapCharacter;

class EventHeightMap {
public:
    struct Entry {
        // The height the character blocks above its feet.
        float h = 0;
        bool collidable = false;
        // Not owned.
        const MapCharacter* chr = nullptr;
    };

    EventHeightMap() = default;
    EventHeightMap(int width, int depth) { resize(width, depth); }

    // An empty grid of that size (negative sizes count as 0).
    void resize(int width, int depth);
    void clear();
    bool inside(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < depth_; }
    int width() const { return width_; }
    int depth() const { return depth_; }
    // Adds an entry to a cell inside the grid; nothing outside.
    void add(int x, int z, Entry entry);
    // The entries of a cell, in the order they were added; empty outside the grid.
    const std::vector<Entry>& get(int x, int z) const;

private:
    int width_ = 0, depth_ = 0;
    std::vector<std::vector<Entry>> cells_;
};

} // namespace Morva::Engine
