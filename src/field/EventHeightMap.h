#pragma once
// The per-cell occupancy grid of map characters, rebuilt every frame by the event logic: each
// cell holds slots naming the characters standing there with the height they block. Step rules
// and trigger detection read it. A freed slot (chr null) is taken again by the next entry of
// its cell, so the order of a cell's occupants is the order of its slots.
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
        // Not owned; null marks a free slot.
        const MapCharacter* chr = nullptr;
    };

    EventHeightMap() = default;
    EventHeightMap(int width, int depth) { resize(width, depth); }

    // An empty grid of that size (negative sizes count as 0).
    void resize(int width, int depth);
    // A width x depth grid whose cells start with capacity free slots.
    void init(int width, int depth, int capacity);
    int width() const { return width_; }
    int height() const { return depth_; }
    int depth() const { return depth_; }
    // Every slot becomes free.
    void clear();
    bool inside(int x, int z) const { return x >= 0 && z >= 0 && x < width_ && z < depth_; }
    // Puts the entry into the cell's first free slot (a full cell grows); nothing outside.
    void add(int x, int z, Entry entry);
    // The same for a character; with doExpand it is also entered, non-blocking, on the four
    // neighbours inside the grid (-x, +x, -z, +z), carrying the grid's depth as its height.
    void add(const MapCharacter* ev, bool collidable, float h, int x, int z, bool doExpand);
    // Frees the slots of that cell that hold chr.
    void remove(int x, int z, const MapCharacter* chr);
    // The slots of a cell (free ones included), in order; empty outside the grid.
    const std::vector<Entry>& get(int x, int z) const;

private:
    std::vector<Entry>& cell(int x, int z) {
        return cells_[static_cast<std::size_t>(x) * static_cast<std::size_t>(depth_) +
                      static_cast<std::size_t>(z)];
    }

    int width_ = 0, depth_ = 0;
    std::vector<std::vector<Entry>> cells_;
};

} // namespace Morva::Engine
