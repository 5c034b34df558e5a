/*
 * Derives a chip's category from its folder and its index, name and flags from its file name, and
 * packs the flags into the single byte that a record stores. Loading takes the flags from that
 * byte, or from the file name if the record has already ended. The category, name-splitting and
 * number rules are kept outside the class because other resource types use them too.
 */
#include "data/resource/MapChip.h"

#include "data/FileUtil.h"
#include "data/Util.h"

#include <charconv>

namespace Morva::Common::Resource {

std::string categoryOf(const std::string& path, bool systemResource) {
    std::string dir = Util::file.getDirName(path);
    std::size_t slash = dir.rfind('/');
    // "chips/terrain" gives "terrain"; a folder without a slash is the category as it stands.
    std::string category = slash == std::string::npos ? dir : dir.substr(slash + 1);
    if (systemResource) category += "_sys";
    return category;
}

ChipFileName::ChipFileName(std::string_view fileName) : name(fileName) {
    u1 = name.find('_');
    if (u1 == std::string_view::npos) return;
    u2 = name.find('_', u1 + 1);
    // "12_grass.png" has no second underscore, so the name part ends at the dot and is "grass".
    if (u2 == std::string_view::npos) u2 = name.find('.', u1 + 1);
}

std::string_view ChipFileName::namePart() const {
    if (u1 == std::string_view::npos) return {};
    std::size_t end = u2 == std::string_view::npos ? name.size() : u2;
    return name.substr(u1 + 1, end - (u1 + 1));
}

std::optional<std::int32_t> parseChipNumber(std::string_view text) {
    // std::from_chars accepts a minus sign but not a plus.
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "12a" stops at the "a" and gives none.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

void MapChip::getChipInfo() {
    walkable = true;
    const std::string fileName = Util::file.getFileName(path);
    // The parts are views into fileName, which must therefore outlive n.
    ChipFileName n(fileName);
    if (!n.hasUnderscore()) return;

    bool parsed = false;
    std::string_view number = n.numberPart();
    if (!number.empty()) {
        auto value = parseChipNumber(number);
        _index = value.value_or(0);
        parsed = value.has_value();
    }
    // Without a leading number the first part is itself the name: "grass_uw.png" is named "grass",
    // has base index 0 and is not walkable.
    std::string_view part = parsed ? n.namePart() : number;
    if (category == "artifact") _index += 100;
    if (part.empty()) return;

    name = std::string(part);
    type = ChipType::TERRAIN;
    // Starting after the first underscore keeps the start of the name from passing for a flag:
    // "12_stone.png" is no stair, although it contains "_st".
    const std::size_t from = parsed ? n.u1 + 1 : 0;
    walkable = !n.has("_uw", from);
    squareShape = n.has("_sq", from);
    liquid = n.has("_lq", from);
    wave = n.has("_wv", from);
    stair = n.has("_st", from);
    slope = n.has("_sl", from);
    if (slope || stair) type = ChipType::STAIR_OR_SLOPE;
}

std::uint8_t MapChip::flagByte() const {
    // A walkable slope gives 0x01 | 0x20 = 0x21. The bit 0x80 is not used, so one found in a
    // record is gone after the next save.
    return static_cast<std::uint8_t>((walkable ? FLAG_WALKABLE : 0) | (squareShape ? FLAG_SQUARE : 0) |
                                     (liquid ? FLAG_LIQUID : 0) | (wave ? FLAG_WAVE : 0) |
                                     (stair ? FLAG_STAIR : 0) | (slope ? FLAG_SLOPE : 0) |
                                     (poison ? FLAG_POISON : 0));
}

void MapChip::setFlagByte(std::uint8_t flags) {
    walkable = flags & FLAG_WALKABLE;
    squareShape = flags & FLAG_SQUARE;
    liquid = flags & FLAG_LIQUID;
    wave = flags & FLAG_WAVE;
    stair = flags & FLAG_STAIR;
    slope = flags & FLAG_SLOPE;
    poison = flags & FLAG_POISON;
    // The type is not stored but follows from the two flags, as in getChipInfo.
    type = stair || slope ? ChipType::STAIR_OR_SLOPE : ChipType::TERRAIN;
}

void MapChip::save(BinaryWriter& w) {
    ResourceItem::save(w);
    w.WriteByte(flagByte());
}

void MapChip::load(BinaryReader& r) {
    ResourceItem::load(r);
    if (r.atEnd())
        getChipInfo();
    else
        setFlagByte(r.ReadByte());
}

void MapChip::setPath(const std::string& p) {
    ResourceItem::setPath(p);
    category = categoryOf(p, isSystemResource());
}

} // namespace Morva::Common::Resource
