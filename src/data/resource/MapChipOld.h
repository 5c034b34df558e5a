#pragma once
// An old-style chip set: a folder with "terrain", "artifact" and "stair" sub-folders of chip
// images named "<number>_<name>[_flags].png", and a 40 × 40 grid of attribute bytes. Maps made
// with old chip records build their chip lists from it.
#include "data/ResourceItem.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Morva::Common::Resource {

enum class ChipTypeOld : std::uint8_t { TERRAIN = 0, ARTIFACT = 1 };

struct ChipItemInfoOld {
    std::string path;
    std::string name;
    std::int32_t index = 0;
    bool squareShape = false;
    bool walkable = true;
    bool liquid = false;
    bool wave = false;
    ChipTypeOld type = ChipTypeOld::TERRAIN;
};

struct StairItemInfoOld {
    std::string path;
    std::string name;
    std::int32_t index = 0;
    bool stair = false;
};

class MapChipOld : public ResourceItem {
public:
    static constexpr std::size_t ATTRIBUTE_COUNT = 40 * 40;

    // The path, then the attribute count (always ATTRIBUTE_COUNT) and the bytes.
    void save(BinaryWriter& writer) override;
    // The stored bytes fill the grid from its start; bytes beyond it are read past.
    void load(BinaryReader& reader) override;

    // The chips of "terrain" (indexes from 0) and of "artifact" (from 100) below the path.
    std::vector<ChipItemInfoOld> getChipPathList();
    // The chip images of a folder, indexes counted from offset; files without a number and a
    // name are skipped. Nothing for a folder that does not exist.
    std::vector<ChipItemInfoOld> searchChips(const std::string& folder, std::int32_t offset,
                                             ChipTypeOld type);
    // The stair images of "stair" below the path.
    std::vector<StairItemInfoOld> getStairPathList();

    std::array<std::uint8_t, ATTRIBUTE_COUNT> attributes{};
};

} // namespace Morva::Common::Resource
