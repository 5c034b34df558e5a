#pragma once
// A 2D cell animation that the effect player shows on the map and in battle: a timeline of
// key frames, each with keys for some of the effect's nodes (colour, position and scale, cell,
// rotation), screen and target flashes and a sound.
//
// Sections: the parts of a key (ColorDef .. NodeDef), the key frame (Frame), the effect.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/RomItem.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Morva::Common::Rom {

// The parts of an effect's keys, named Effect::ColorDef and so on. (Declared outside the
// class so that their defaults are usable inside it.)
namespace EffectParts {

// How a property moves from the previous key of the same part to this one.
enum class InterpolateType : std::int32_t {
    NONE = 0,
    LINEAR = 1,
    EASE_IN = 2,
    EASE_OUT = 3,
    EASE_IN_3X = 4,
    EASE_OUT_3X = 5
};

// Stored as the bytes r, g, b, a and the interpolate flag.
struct ColorDef {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool interpolate = false;
    void load(BinaryReader& reader);
    void save(BinaryWriter& writer) const;
    friend bool operator==(const ColorDef&, const ColorDef&) = default;
};

struct FlashDef {
    ColorDef color;
    void load(BinaryReader& reader) { color.load(reader); }
    void save(BinaryWriter& writer) const { color.save(writer); }
    friend bool operator==(const FlashDef&, const FlashDef&) = default;
};

struct PosScaleDef {
    // Offset of the cell's centre from the effect's origin, in pixels.
    std::int32_t x = 0, y = 0;
    // Cell size in percent.
    std::int32_t scaleX = 0, scaleY = 0;
    InterpolateType interpolate = InterpolateType::NONE;
    friend bool operator==(const PosScaleDef&, const PosScaleDef&) = default;
};

struct CellDef {
    // Bits 0-5 the column, bits 6-7 the source image (0 graphic, 1..3 the extra graphics).
    std::uint8_t srcX = 0;
    // The row.
    std::uint8_t srcY = 0;
    int column() const { return srcX & 0x3F; }
    int sourceImage() const { return srcX >> 6; }
    friend bool operator==(const CellDef&, const CellDef&) = default;
};

struct RotateDef {
    // Degrees.
    std::int32_t angle = 0;
    InterpolateType interpolate = InterpolateType::NONE;
    std::int32_t centerX = 0, centerY = 0;
    friend bool operator==(const RotateDef&, const RotateDef&) = default;
};

// One node's keys in a key frame: a missing part leaves that property to other keys.
// Stored inline as the index, the part flags, then each present part.
struct NodeDef {
    static constexpr std::uint8_t USE_COLOR = 1;
    static constexpr std::uint8_t USE_POSSCALE = 2;
    static constexpr std::uint8_t USE_CELL = 4;
    static constexpr std::uint8_t USE_ROTATE = 8;

    void load(BinaryReader& reader);
    void save(BinaryWriter& writer) const;

    // The node's slot, 0 .. nodeNum - 1.
    std::uint8_t index = 0;
    std::optional<ColorDef> color;
    std::optional<PosScaleDef> posScale;
    std::optional<CellDef> cell;
    std::optional<RotateDef> rotate;
    friend bool operator==(const NodeDef&, const NodeDef&) = default;
};

} // namespace EffectParts

class Effect : public RomItem {
public:
    enum class OrigPos : std::int32_t {
        ORIG_CENTER = 0, // the target's centre
        ORIG_FOOT = 1,   // the target's feet
        ORIG_SCREEN = 2  // the screen
    };
    using InterpolateType = EffectParts::InterpolateType;

    // ---- The parts of a key (see EffectParts) ----

    using ColorDef = EffectParts::ColorDef;
    using FlashDef = EffectParts::FlashDef;
    using PosScaleDef = EffectParts::PosScaleDef;
    using CellDef = EffectParts::CellDef;
    using RotateDef = EffectParts::RotateDef;
    using NodeDef = EffectParts::NodeDef;

    // ---- The key frame ----

    // Stored as a chunk without a record header: the timing, a flag word (the node count and
    // which of the flashes and the sound follow), those, then the nodes inline.
    class Frame : public RomItem {
    public:
        static constexpr std::uint32_t USE_SCR_FLASH = 0x10000000;
        static constexpr std::uint32_t USE_TGT_FLASH = 0x20000000;
        static constexpr std::uint32_t USE_SE = 0x40000000;
        static constexpr std::uint32_t NODENUM_MASK = 0x0FFFFFFF;

        void save(BinaryWriter& writer) override;
        // Keeps the nodes read whole when the data ends among them.
        void load(BinaryReader& reader) override;

        // The node of that index; with create a new node without parts is added (nodes stay
        // in index order). Null when there is none and create is false. The pointer holds
        // until the nodes change.
        NodeDef* getNode(std::uint8_t index, bool create);
        // The node of that index; else, without adding it, a node with a white opaque colour
        // and a zero position and scale.
        NodeDef getNodeForEngine(std::uint8_t index) const;
        // Nodes by ascending index.
        void sort();
        // Replaces the first node of the same index; nothing when there is none.
        void setNode(const NodeDef& node);
        // Removes the first node of that index.
        void removeNode(std::uint8_t index);

        // The key's frame on the 60-frames-per-second clock.
        std::int32_t timing = 0;
        std::optional<FlashDef> screenFlash;
        std::optional<FlashDef> targetFlash;
        // A sound effect played when the key is reached.
        Guid se;
        std::vector<NodeDef> nodes;
    };

    // ---- The effect ----

    void save(BinaryWriter& writer) override;
    void load(BinaryReader& reader) override;

    // The frame at that position; with create, frames are appended up to it, each one frame
    // after the last (the first at 0). Null for a negative index, or past the end without create.
    // Pointers into the timeline hold until it changes.
    Frame* getFrame(std::int32_t index, bool create);
    // The frame of that timing; with create a new one is inserted in timing order. Null for a
    // negative timing, or when there is none without create.
    Frame* getFrameByTiming(std::int32_t timing, bool create);
    // Gives the frame at index (made with getFrame) that timing and sorts the timeline; nothing
    // when another frame has that timing, or when a frame other than the first would get 0.
    void setTiming(std::int32_t index, std::int32_t value);

    // The cell sheet (an EffectSource): source image 0.
    Guid graphic;
    // Nodes, each one drawn cell.
    std::int32_t nodeNum = 1;
    std::int32_t numTiming = 0;
    // The key frames in ascending timing.
    std::vector<Frame> timeline;
    // Further cell sheets: source images 1, 2, 3 are the first three.
    std::vector<Guid> extraGraphic;
    OrigPos origPos = OrigPos::ORIG_CENTER;
};

} // namespace Morva::Common::Rom
