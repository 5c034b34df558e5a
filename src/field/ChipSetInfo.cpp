/*
 * Builds the atlas in two passes: the first resolves both chip tables, loads the images and counts
 * their parts, because the texture's height must be known before any tile is placed. The second
 * walks the same lists with one slot cursor, recording each slot and copying frame 0 into it. The
 * info lists and the image lists run in parallel, so an index means the same chip in both. Later
 * frame changes and colour or record lookups rely on what the last build left here.
 */
#include "field/ChipSetInfo.h"

#include "data/Catalog.h"
#include "data/rom/Map.h"
#include "host/adapter/Texture.h"

#include <span>

namespace Morva::Engine {

namespace {

using Common::Resource::MapChip;

// The image's parts: its tile rows, none when it is narrower or lower than a tile.
int partsOf(const BrisalGfx::Texture& image) {
    if (image.getWidth() < ChipSetInfo::GRID) return 0;
    return image.getHeight() / ChipSetInfo::GRID;
}

// Hands out the atlas slots left to right, ten a row.
struct SlotCursor {
    int x = 0, y = 0;
    BrisalMath::Vector2 next() {
        const BrisalMath::Vector2 slot(static_cast<float>(x), static_cast<float>(y));
        // Moves on only if another whole tile fits after this one: from x = 384, 384 + 95 = 479 is
        // below 512, so x becomes 432; from 432 the sum is 527, so the next slot starts a new row.
        if (x + 2 * ChipSetInfo::GRID - 1 < ChipSetInfo::ATLAS_WIDTH) {
            x += ChipSetInfo::GRID;
        } else {
            x = 0;
            y += ChipSetInfo::GRID;
        }
        return slot;
    }
};

// Copies the tile of (frame, part) of a packed image into the slot.
void copyTile(BrisalGfx::Texture& atlas, std::span<const std::uint32_t> pixels, int width, int height,
              int frame, int part, BrisalMath::Vector2 slot) {
    constexpr int g = ChipSetInfo::GRID;
    // Pixel rows count from the bottom, so part 0 has the highest start row. An image 100 high
    // holds two parts: part 0 starts at row 96 - 48 = 48, part 1 at row 0, and the top four rows
    // go unused.
    const int sourceRow = (height / g) * g - g - g * part;
    const int x = static_cast<int>(slot.x);
    // Slots count from the top but the texture is written from the bottom: in an atlas 128 high,
    // slot y 48 becomes 128 - 48 - 48 = 32.
    const int y = atlas.getHeight() - static_cast<int>(slot.y) - g;
    atlas.storeSubPixel2D(x, y, g, g, pixels, BrisalGfx::TEXTUREFFORMAT::kRGBA, g * frame, sourceRow, width);
}

// Reads the whole image's packed pixels.
std::vector<std::uint32_t> pixelsOf(const MapChip& chip, const BrisalGfx::Texture& image) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(image.getWidth()) *
                                      static_cast<std::size_t>(image.getHeight()));
    BrisalGfx::Texture::getColor(chip.path, pixels);
    return pixels;
}

BrisalGfx::ColorValue opaque(std::uint32_t packed) {
    // The lowest byte, the stored alpha, is dropped in favour of 255.
    return {static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
            static_cast<std::uint8_t>(packed >> 8), 255};
}

} // namespace

ChipSetInfo::~ChipSetInfo() {
    Reset();
}

void ChipSetInfo::Reset() {
    for (auto& image : t_temp)
        if (image) image->Release();
    for (auto& image : g_temp)
        if (image) image->Release();
    chipVariations.clear();
    stairVariations.clear();
    t_temp.clear();
    g_temp.clear();
}

std::shared_ptr<BrisalGfx::Texture> ChipSetInfo::build(Common::Rom::Map& map,
                                                       const Common::Catalog* catalog) {
    Reset();
    auto atlas = std::make_shared<BrisalGfx::Texture>();
    const auto& chips = map.getChipList();
    const auto& stairs = map.getStairList();
    if (chips.empty() && stairs.empty()) {
        atlas->create(EMPTY_ATLAS_SIZE, EMPTY_ATLAS_SIZE);
        return atlas;
    }

    int parts = 0;
    auto loadTable = [&](const auto& table, auto& infos, auto& images) {
        for (const auto& [index, guid] : table) {
            auto* chip = catalog ? catalog->getItemFromGuid<MapChip>(guid) : nullptr;
            if (!chip) continue;
            auto image = BrisalGfx::Texture::load(chip->path);
            // An image that fails to load drops its entry before either list grows, which keeps
            // the two lists aligned.
            if (!image) continue;
            parts += partsOf(*image);
            images.push_back(std::move(image));
            auto& info = infos.emplace_back();
            info.index = index;
            info.info = chip;
        }
    };
    loadTable(chips, chipVariations, t_temp);
    loadTable(stairs, stairVariations, g_temp);

    // Rounds up, so 11 parts take (11 + 9) / 10 = 2 rows.
    const int rows = (parts + SLOTS_PER_ROW - 1) / SLOTS_PER_ROW;
    atlas->create(ATLAS_WIDTH, rows * ROW_ALLOWANCE);

    SlotCursor cursor;
    for (std::size_t i = 0; i < chipVariations.size(); ++i) {
        ChipInfo& chip = chipVariations[i];
        const BrisalGfx::Texture& image = *t_temp[i];
        const int count = partsOf(image);
        // The entry stays listed without slots or pixels, and its colour stays white.
        if (count == 0) continue;
        chip.width = image.getWidth();
        chip.height = image.getHeight();
        chip.srcdata = pixelsOf(*chip.info, image);
        chip.repColor = opaque(chip.srcdata.back());
        for (int p = 0; p < count; ++p) {
            chip.uvlist.push_back(cursor.next());
            copyTile(*atlas, chip.srcdata, chip.width, chip.height, 0, p, chip.uvlist.back());
        }
    }
    for (std::size_t i = 0; i < stairVariations.size(); ++i) {
        StairInfo& stair = stairVariations[i];
        const BrisalGfx::Texture& image = *g_temp[i];
        const int count = partsOf(image);
        if (count == 0) continue;
        // Stair pixels are not kept after the copy, so stairs stay on frame 0.
        const std::vector<std::uint32_t> pixels = pixelsOf(*stair.info, image);
        stair.repColor = opaque(pixels.back());
        for (int p = 0; p < count; ++p) {
            stair.uvlist.push_back(cursor.next());
            copyTile(*atlas, pixels, image.getWidth(), image.getHeight(), 0, p, stair.uvlist.back());
        }
    }
    return atlas;
}

void ChipSetInfo::showFrame(ChipInfo& chip, BrisalGfx::Texture& atlas, int frame) const {
    // Chips without parts have no pixels to copy. The atlas must be the one built with these
    // slots, and frame must lie below width / 48; animIndex is left to the caller.
    if (chip.srcdata.empty()) return;
    for (std::size_t p = 0; p < chip.uvlist.size(); ++p)
        copyTile(atlas, chip.srcdata, chip.width, chip.height, frame, static_cast<int>(p), chip.uvlist[p]);
}

MapChip* ChipSetInfo::getInfo(int attr) const {
    // Compares the stored table index, not the list position, since skipped entries make the two
    // differ.
    for (const ChipInfo& chip : chipVariations)
        if (chip.index == attr) return chip.info;
    return nullptr;
}

BrisalGfx::ColorValue ChipSetInfo::getTerrainReplesentativeColor(const Common::Guid& guid) const {
    for (const ChipInfo& chip : chipVariations)
        if (!chip.info->wave && chip.info->guId == guid) return chip.repColor;
    return {128, 128, 128, 255};
}

} // namespace Morva::Engine
