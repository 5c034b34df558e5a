/*
 * Keeps a map object's collision grid, reads it from two record layouts and works out the object's
 * bounds from it. The grid is sparse: a list of cell keys with their contents, sorted by key,
 * without duplicates or empty cells, which lets a cell be found by binary search. Loading sets the
 * grid size first, as keys depend on it, then reads the cells and finally updates the bounds.
 * Changing a cell through setCell does not update the bounds, so updateMinMax must be called
 * afterwards.
 */
#include "data/resource/MapObject.h"

#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/RomVersion.h"
#include "data/Util.h"
#include "data/resource/MapChip.h"
#include "platform/Log.h"

#include <algorithm>
#include <limits>

namespace Morva::Common::Resource {

using Platform::Log;

namespace {

bool keyBefore(const std::pair<std::uint32_t, MapObject::CollisionInfo>& a, std::uint32_t key) {
    return a.first < key;
}

} // namespace

void MapObject::resetCollision(std::int32_t h) {
    const std::int32_t limit = MAX_GRID_SIZE / 2;
    if (h < 0 || h > limit) {
        Log::warning("map object " + name + ": collision half size " + std::to_string(h) + " cut to " +
                     std::to_string(std::clamp(h, 0, limit)));
        h = std::clamp(h, 0, limit);
    }
    heightMapHalfSize = h;
    // Keys are i * size + j, so old entries would name other cells under a new size: key 10 is
    // cell (1, 2) at size 8 but (2, 2) at size 4.
    collisionMap_.clear();
}

MapObject::CollisionInfo MapObject::cell(std::int32_t i, std::int32_t j) const {
    const std::int32_t size = gridSize();
    if (i < 0 || j < 0 || i >= size || j >= size) return {};
    const auto key = static_cast<std::uint32_t>(i * size + j);
    auto it = std::lower_bound(collisionMap_.begin(), collisionMap_.end(), key, keyBefore);
    // The search gives the first key not below the wanted one, which may belong to a later cell,
    // hence the check for equality.
    return it != collisionMap_.end() && it->first == key ? it->second : CollisionInfo{};
}

void MapObject::setCell(std::int32_t i, std::int32_t j, CollisionInfo info) {
    const std::int32_t size = gridSize();
    if (i < 0 || j < 0 || i >= size || j >= size) return;
    const auto key = static_cast<std::uint32_t>(i * size + j);
    auto it = std::lower_bound(collisionMap_.begin(), collisionMap_.end(), key, keyBefore);
    const bool present = it != collisionMap_.end() && it->first == key;
    // Storing an empty value removes the entry, since absence from the list is what marks a cell
    // as empty.
    if (info == CollisionInfo{}) {
        if (present) collisionMap_.erase(it);
    } else if (present) {
        it->second = info;
    } else {
        // Inserting at the position found keeps the list sorted.
        collisionMap_.insert(it, {key, info});
    }
}

std::vector<MapObject::Cell> MapObject::occupiedCells() const {
    // At least 1, so that the divisions below cannot divide by zero.
    const std::int32_t size = std::max(gridSize(), 1);
    std::vector<Cell> cells;
    cells.reserve(collisionMap_.size());
    for (const auto& [key, info] : collisionMap_)
        cells.push_back({static_cast<std::int32_t>(key) / size, static_cast<std::int32_t>(key) % size, info});
    return cells;
}

void MapObject::keepCellsInOrder() {
    // A later entry for the same cell wins; empty cells are not kept.
    std::stable_sort(collisionMap_.begin(), collisionMap_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::pair<std::uint32_t, CollisionInfo>> kept;
    kept.reserve(collisionMap_.size());
    for (const auto& entry : collisionMap_) {
        // The stable sort left entries with equal keys in the order they were read, so overwriting
        // the last one kept makes the latest win.
        if (!kept.empty() && kept.back().first == entry.first)
            kept.back() = entry;
        else
            kept.push_back(entry);
    }
    // Empty entries go only after duplicates are merged: a later empty entry for a cell thus also
    // removes an earlier filled one.
    std::erase_if(kept, [](const auto& e) { return e.second == CollisionInfo{}; });
    collisionMap_ = std::move(kept);
}

void MapObject::updateMinMax() {
    const std::int32_t h = heightMapHalfSize;
    maxx = maxz = maxy = 0;
    minx = minz = h;
    bool any = false;
    for (const Cell& c : occupiedCells()) {
        // A cell can be in the list with height 0, for instance with only its roof mark set; it
        // does not widen the bounds.
        if (c.info.height == 0) continue;
        any = true;
        minx = std::min(minx, c.i);
        minz = std::min(minz, c.j);
        maxx = std::max(maxx, c.i);
        maxz = std::max(maxz, c.j);
        maxy = std::max<std::int32_t>(maxy, c.info.height);
    }
    if (any) {
        // Turns grid indexes into offsets from the centre: with a half size of 4, cells at i = 2
        // and i = 5 give minx = -2 and maxx = 1.
        minx -= h;
        minz -= h;
        maxx -= h;
        maxz -= h;
    } else {
        // Without a cell of some height the bounds shrink to the origin, with a height of 1.
        minx = minz = maxx = maxz = 0;
        maxy = 1;
    }
}

void MapObject::save(BinaryWriter& w) {
    ResourceItem::save(w);
    w.WriteInt32(heightMapHalfSize);
    std::vector<Cell> cells = occupiedCells();
    // A cell with height 0 is not written, so a roof mark without height does not survive saving.
    std::erase_if(cells, [](const Cell& c) { return c.info.height == 0; });
    // An unsigned 16-bit count (see load); a full 256 × 256 grid keeps all but its last cell.
    const std::size_t count = std::min<std::size_t>(cells.size(), std::numeric_limits<std::uint16_t>::max());
    // The bits of the unsigned count are kept: 40000 is written as -25536, and load's cast turns
    // it back into 40000.
    w.WriteInt16(static_cast<std::int16_t>(static_cast<std::uint16_t>(count)));
    for (std::size_t k = 0; k < count; ++k) {
        w.WriteInt16(static_cast<std::int16_t>(cells[k].i));
        w.WriteInt16(static_cast<std::int16_t>(cells[k].j));
        // The low 16 bits hold the height and the next bit the roof mark: height 3 under a roof is
        // 0x10003.
        w.WriteInt32(
            static_cast<std::int32_t>(cells[k].info.height | (cells[k].info.isRoof ? 1u << 16 : 0u)));
    }
    // load reads one byte here and ignores it; without it the three flags would be read from the
    // wrong place.
    w.WriteByte(0);
    w.WriteBoolean(isAnimated);
    w.WriteBoolean(isBillboard);
    w.WriteBoolean(isFoothold);
}

// The stored half size is passed in because resetCollision may have cut the kept one, while the
// older layout has to be walked at its stored width.
void MapObject::readCollision(BinaryReader& r, std::int32_t stored) {
    const std::int32_t size = gridSize();
    if (r.romVersion() < RomVersion::MAPOBJECT_SPARSE_COLLISION_FROM) {
        // Every cell of the stored grid, row by row; rows and columns beyond the kept grid are
        // read past, and so are the cells that lie wholly in the zeros of a cut chunk. The loop
        // ends with the data at the latest.
        const std::int64_t storedSize = 2 * static_cast<std::int64_t>(std::max(stored, 0));
        const std::size_t rowBytes = 4 * static_cast<std::size_t>(storedSize);
        for (std::int64_t i = 0; i < storedSize && r.entryStored(storedSize - i, rowBytes); ++i)
            for (std::int64_t j = 0; j < storedSize && r.entryStored(storedSize - j, 4); ++j) {
                const std::int32_t v = r.ReadInt32();
                // This layout has no roof mark: the whole value is the height, and 70000 is cut to
                // 65535.
                if (i < size && j < size && v != 0)
                    setCell(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                            {static_cast<std::uint16_t>(std::clamp<std::int32_t>(v, 0, 0xFFFF)), false});
            }
    } else {
        // The count is an unsigned 16-bit number: a grid of 256 × 256 cells may hold more
        // occupied cells than a signed one can count.
        const auto count = static_cast<std::uint16_t>(r.ReadInt16());
        collisionMap_.reserve(r.countBound(count, 8));
        // The destructor also runs when a read throws, so the list is in order again before load
        // updates the bounds from the cells that were read.
        struct InOrder {
            MapObject& o;
            ~InOrder() { o.keepCellsInOrder(); }
        } inOrder{*this};
        for (std::uint32_t k = 0; k < count && r.entryStored(count - k, 8); ++k) {
            const std::int16_t i = r.ReadInt16();
            const std::int16_t j = r.ReadInt16();
            const std::int32_t v = r.ReadInt32();
            // Checked only after all three values are read, so that skipping a cell leaves the
            // reader at the start of the next.
            if (i < 0 || j < 0 || i >= size || j >= size) continue;
            // Entries are appended as they come, which leaves the list unsorted for now and avoids
            // moving later entries at each insertion. The guard above restores the order.
            collisionMap_.push_back({static_cast<std::uint32_t>(i * size + j),
                                     {static_cast<std::uint16_t>(v & 0xFFFF), (v & 0x10000) != 0}});
        }
    }
}

void MapObject::load(BinaryReader& r) {
    ResourceItem::load(r);
    const std::int32_t stored = r.ReadInt32();
    resetCollision(stored);

    // The bounds follow the cells read, also when the data ends among them.
    try {
        readCollision(r, stored);
    } catch (const EndOfData&) {
        // The data end is still passed on to the caller; the cells read before it stay in the
        // grid.
        updateMinMax();
        throw;
    }
    updateMinMax();

    r.ReadByte();
    isAnimated = r.ReadBoolean();
    isBillboard = r.ReadBoolean();
    isFoothold = r.ReadBoolean();
}

void MapObject::setPath(const std::string& p) {
    ResourceItem::setPath(p);
    category = categoryOf(p, isSystemResource());
}

std::vector<std::string> MapObject::getRelatedFiles() {
    std::vector<std::string> list{path, PathText::changeExtension(path, "def")};
    std::string motion = PathText::folder(FileUtil::removeRelativePathElement(path)) + "/motion";
    // The motion folder is optional, while the definition file is listed without a check that it
    // exists.
    if (Util::file.dirExists(motion))
        for (std::string& file : Util::file.getFiles(motion, "*", SearchOption::TopDirectoryOnly))
            list.push_back(std::move(file));
    return list;
}

} // namespace Morva::Common::Resource
