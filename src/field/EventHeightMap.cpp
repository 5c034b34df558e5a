/*
 * Keeps the grid as one flat array of slot lists, column by column along z. Adding fills a free
 * slot or grows the list; removing and clearing only null chr, so lists never shrink until the
 * next init.
 */
#include "field/EventHeightMap.h"

#include <algorithm>

namespace Morva::Engine {

void EventHeightMap::resize(int width, int depth) {
    init(width, depth, 0);
}

void EventHeightMap::init(int width, int depth, int capacity) {
    width_ = std::max(0, width);
    depth_ = std::max(0, depth);
    std::vector<Entry> empty(static_cast<std::size_t>(std::max(0, capacity)));
    cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_), empty);
}

// Height and collidable keep their old values, so readers must test chr before using a slot.
void EventHeightMap::clear() {
    for (auto& c : cells_)
        for (Entry& e : c)
            e.chr = nullptr;
}

void EventHeightMap::add(int x, int z, Entry entry) {
    if (!inside(x, z)) return;
    std::vector<Entry>& slots = cell(x, z);
    auto free = std::find_if(slots.begin(), slots.end(), [](const Entry& e) { return !e.chr; });
    if (free != slots.end())
        *free = entry;
    else
        slots.push_back(entry);
}

// Each cell is bounds-checked separately: at x = -1 the character itself is dropped, yet its
// neighbour (0, z) is still entered.
void EventHeightMap::add(const MapCharacter* ev, bool collidable, float h, int x, int z, bool doExpand) {
    add(x, z, Entry{h, collidable, ev});
    if (!doExpand) return;
    const int around[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
    for (const auto& n : around)
        add(n[0], n[1], Entry{static_cast<float>(depth_), false, ev});
}

// Entries that doExpand put on neighbouring cells stay; each needs its own call.
void EventHeightMap::remove(int x, int z, const MapCharacter* chr) {
    if (!inside(x, z)) return;
    for (Entry& e : cell(x, z))
        if (e.chr == chr) e.chr = nullptr;
}

const std::vector<EventHeightMap::Entry>& EventHeightMap::get(int x, int z) const {
    static const std::vector<Entry> none;
    if (!inside(x, z)) return none;
    // With depth 2, cell (2, 1) is index 2 * 2 + 1 = 5.
    return cells_[static_cast<std::size_t>(x) * static_cast<std::size_t>(depth_) +
                  static_cast<std::size_t>(z)];
}

} // namespace Morva::Engine
