#pragma once
// The terrain and stair chips a map uses, packed into one texture, the chip atlas.
//
// A chip image is a grid of 48 x 48 tiles: each row is one part of the chip (part 0 at the top),
// each column one animation frame (frame 0 at the left). The atlas is 512 pixels wide and has
// room for ten 48 x 48 slots a row; the terrain chips' parts come first, in chip-table order,
// then the stair chips', each slot holding frame 0 of its part. The packing depends only on the
// map's two tables and the images' sizes, so a map packs the same way on every load (the
// geometry cache keeps lists whose texture coordinates point into it).
//
// An image narrower than 48 pixels, or lower, has no parts and gets no slots. A table entry that
// names no chip record is left out.
#include "data/resource/MapChip.h"
#include "host/adapter/BrisalMath.h"
#include "host/adapter/ColorValue.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace BrisalGfx {
class Texture;
}
namespace Morva::Common {
class Catalog;
struct Guid;
} // namespace Morva::Common
namespace Morva::Common::Rom {
class Map;
}

namespace Morva::Engine {

struct StairInfo {
    // The stair-table index.
    int index = 0;
    Common::Resource::MapChip* info = nullptr;
    // The atlas position of each part's slot in pixels, from the atlas's top-left.
    std::vector<BrisalMath::Vector2> uvlist;
    // The image's last pixel, made opaque; white before the pixels are read.
    BrisalGfx::ColorValue repColor{255, 255, 255, 255};
};

struct ChipInfo : StairInfo {
    // The frame the atlas shows.
    int animIndex = 0;
    // The whole image, packed pixels from the bottom row up (as Texture::getColor gives them).
    std::vector<std::uint32_t> srcdata;
    int width = 0, height = 0;
};

class ChipSetInfo {
public:
    static constexpr int GRID = Common::Resource::MapChip::MAPCHIP_GRID_SIZE;
    static constexpr int ATLAS_WIDTH = 512;
    static constexpr int SLOTS_PER_ROW = 10;
    // The atlas height allowed per row of slots (a row advances GRID pixels).
    static constexpr int ROW_ALLOWANCE = 64;
    static constexpr int EMPTY_ATLAS_SIZE = 256;

    ChipSetInfo() = default;
    ~ChipSetInfo();
    ChipSetInfo(const ChipSetInfo&) = delete;
    ChipSetInfo& operator=(const ChipSetInfo&) = delete;

    // Resets this set, loads the images of the map's chips (through catalog) and returns a new
    // atlas that the caller owns. Never null: a map without chips gets a blank 256 x 256 one.
    std::shared_ptr<BrisalGfx::Texture> build(Common::Rom::Map& map, const Common::Catalog* catalog);
    // Releases the loaded images and empties the lists.
    void Reset();

    // The record of the first terrain chip whose index is attr; null when none is.
    Common::Resource::MapChip* getInfo(int attr) const;
    // The representative colour of the first terrain chip, not a wave chip, with that record;
    // grey when none is.
    BrisalGfx::ColorValue getTerrainReplesentativeColor(const Common::Guid& guid) const;

    // Copies frame `frame` of every part of the chip into its slots.
    void showFrame(ChipInfo& chip, BrisalGfx::Texture& atlas, int frame) const;

    std::vector<ChipInfo> chipVariations;
    std::vector<StairInfo> stairVariations;
    std::vector<std::shared_ptr<BrisalGfx::Texture>> t_temp;
    std::vector<std::shared_ptr<BrisalGfx::Texture>> g_temp;
};

} // namespace Morva::Engine
