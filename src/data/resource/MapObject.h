#pragma once
// A map object's model with its collision grid: 2h × 2h cells around the centre cell (h, h),
// each with a height and a roof flag, and the bounds of the occupied cells relative to the
// centre. Its category is the folder it lies in, as for chips.
//
// Only occupied cells are kept (most of a grid is empty); cell() answers for any cell.
#include "data/ResourceItem.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Morva::Common::Resource {

class MapObject : public ResourceItem {
public:
    struct CollisionInfo {
        std::uint16_t height = 0;
        bool isRoof = false;
        friend bool operator==(const CollisionInfo&, const CollisionInfo&) = default;
    };

    // The widest grid kept: a stored half size above half of it is cut to it, and the cells
    // outside are skipped.
    static constexpr std::int32_t MAX_GRID_SIZE = 256;

    void save(BinaryWriter& writer) override;
    // Before RomVersion::MAPOBJECT_SPARSE_COLLISION_FROM every cell's height is stored in row
    // order; from it, the occupied cells with their positions. Cells outside the grid are
    // skipped.
    void load(BinaryReader& reader) override;
    // Resolves the path, then takes the category from its folder.
    void setPath(const std::string& p) override;
    bool isOptionMatched(const std::string& option) override { return category == option; }
    // The model, its definition file, and every file of the folder "motion" beside it.
    std::vector<std::string> getRelatedFiles() override;
    ErrorType verify() override { return ErrorType::NONE; }
    ErrorType getModelError(const std::string&) { return ErrorType::NONE; }

    // The grid's width and depth: 2 × heightMapHalfSize.
    std::int32_t gridSize() const { return 2 * heightMapHalfSize; }
    // The cell at (i, j), i the first index; an empty cell outside the grid.
    CollisionInfo cell(std::int32_t i, std::int32_t j) const;
    // Sets a cell inside the grid; nothing outside it.
    void setCell(std::int32_t i, std::int32_t j, CollisionInfo info);
    // A new, empty grid of half size h (cut to 0 .. MAX_GRID_SIZE / 2).
    void resetCollision(std::int32_t h);
    // The occupied cells, in row order (i outer): ((i, j), cell).
    struct Cell {
        std::int32_t i, j;
        CollisionInfo info;
    };
    std::vector<Cell> occupiedCells() const;
    // Recomputes the bounds from the grid.
    void updateMinMax();

    std::int32_t heightMapHalfSize = 32;
    std::int32_t maxx = 0;
    std::int32_t maxz = 0;
    std::int32_t maxy = 1;
    std::int32_t minx = 0;
    std::int32_t minz = 0;
    bool isAnimated = true;
    bool isBillboard = false;
    bool isFoothold = false;
    std::string category;

private:
    void readCollision(BinaryReader& reader, std::int32_t storedHalfSize);
    void keepCellsInOrder();
    // Non-empty cells keyed by i × gridSize() + j, ascending.
    std::vector<std::pair<std::uint32_t, CollisionInfo>> collisionMap_;
};

} // namespace Morva::Common::Resource
