#include "field/EventHeightMap.h"

#include <algorithm>

namespace Morva::Engine {

void EventHeightMap::resize(int width, int depth) {
    width_ = std::max(0, width);
    depth_ = std::max(0, depth);
    cells_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(depth_), {});
}

void EventHeightMap::clear() {
    for (auto& cell : cells_)
        cell.clear();
}

void EventHeightMap::add(int x, int z, Entry entry) {
    if (!inside(x, z)) return;
    cells_[static_cast<std::size_t>(x) * static_cast<std::size_t>(depth_) + static_cast<std::size_t>(z)]
        .push_back(entry);
}

const std::vector<EventHeightMap::Entry>& EventHeightMap::get(int x, int z) const {
    static const std::vector<Entry> none;
    if (!inside(x, z)) return none;
    return cells_[static_cast<std::size_t>(x) * static_cast<std::size_t>(depth_) +
                  static_cast<std::size_t>(z)];
}

} // namespace Morva::Engine
