#pragma once
// A terrain chip texture with its flags. Its category is the folder it lies in ("terrain",
// with "_sys" for a system chip). A chip record stores its flags in one byte after the path;
// an old record without that byte takes them, with its index and name, from the file name
// ("012_grass_uw_sq.png": index 12, named grass, not walkable, square).
#include "data/ResourceItem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Morva::Common::Resource {

class MapChip : public ResourceItem {
public:
    enum class ChipType : std::uint8_t { TERRAIN = 0, STAIR_OR_SLOPE = 1 };

    static constexpr std::int32_t MAPCHIP_GRID_SIZE = 48;

    // Bits of the stored flag byte.
    static constexpr std::uint8_t FLAG_WALKABLE = 0x01;
    static constexpr std::uint8_t FLAG_SQUARE = 0x02;
    static constexpr std::uint8_t FLAG_LIQUID = 0x04;
    static constexpr std::uint8_t FLAG_WAVE = 0x08;
    static constexpr std::uint8_t FLAG_STAIR = 0x10;
    static constexpr std::uint8_t FLAG_SLOPE = 0x20;
    static constexpr std::uint8_t FLAG_POISON = 0x40;

    MapChip() { getChipInfo(); }

    void save(BinaryWriter& writer) override;
    void load(BinaryReader& reader) override;
    // Resolves the path, then takes the category from its folder.
    void setPath(const std::string& p) override;
    bool isOptionMatched(const std::string& option) override { return category == option; }
    ErrorType verify() override { return ErrorType::NONE; }

    // Index, name and flags from the file name (see the file comment); the flags of
    // "_uw" (not walkable), "_sq", "_lq", "_wv", "_st", "_sl"; a chip in the "artifact"
    // category counts its index from 100.
    void getChipInfo();

    // The stored flag byte.
    std::uint8_t flagByte() const;
    void setFlagByte(std::uint8_t flags);

    ChipType type = ChipType::TERRAIN;
    std::string category;
    std::int32_t _index = 0;
    bool squareShape = false;
    bool walkable = true;
    bool liquid = false;
    bool wave = false;
    bool stair = false;
    bool slope = false;
    bool poison = false;
};

// The category of a resource in the folder of path: the folder's last element in lower case,
// followed by "_sys" for a system resource.
std::string categoryOf(const std::string& path, bool systemResource);

// The parts of a chip file name "<number>_<name>[_flags].png": u1 is the first "_", u2 the
// next "_" after it or else the next "." (the end when neither).
struct ChipFileName {
    explicit ChipFileName(std::string_view fileName);
    bool hasUnderscore() const { return u1 != std::string_view::npos; }
    // The text before the first "_".
    std::string_view numberPart() const { return name.substr(0, u1); }
    // The text between u1 and u2.
    std::string_view namePart() const;
    // Whether the text from just after u1 (or from `from`) holds the marker.
    bool has(std::string_view marker, std::size_t from) const {
        return name.find(marker, from) != std::string_view::npos;
    }

    std::string_view name;
    std::size_t u1 = std::string_view::npos;
    std::size_t u2 = std::string_view::npos;
};

// A whole decimal integer with an optional sign; none for anything else or out of range.
std::optional<std::int32_t> parseChipNumber(std::string_view text);

} // namespace Morva::Common::Resource
