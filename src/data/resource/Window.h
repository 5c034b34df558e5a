/*
 * Stores a window skin as the base resource record followed by five int32s, the four border sizes
 * and then the fill type, which load reads back in the order save wrote them.
 */
#pragma once
// A window skin image with the sizes of its borders.
#include "data/ResourceItem.h"

#include <cstdint>

namespace Morva::Common::Resource {

class Window : public ResourceItem {
public:
    // Stored by number, so existing values must keep theirs.
    enum class FillType : std::int32_t { FILL_STREATCH = 0, FILL_REPEAT = 1 };

    void save(BinaryWriter& writer) override {
        ResourceItem::save(writer);
        writer.WriteInt32(top);
        writer.WriteInt32(bottom);
        writer.WriteInt32(left);
        writer.WriteInt32(right);
        writer.WriteInt32(static_cast<std::int32_t>(fillType));
    }
    void load(BinaryReader& reader) override {
        ResourceItem::load(reader);
        // Nothing in the data names these fields: swapping two reads here without the same swap in
        // save would exchange borders.
        top = reader.ReadInt32();
        bottom = reader.ReadInt32();
        left = reader.ReadInt32();
        right = reader.ReadInt32();
        fillType = static_cast<FillType>(reader.ReadInt32());
    }

    FillType fillType = FillType::FILL_STREATCH;
    std::int32_t top = 0;
    std::int32_t bottom = 0;
    std::int32_t left = 0;
    std::int32_t right = 0;
};

} // namespace Morva::Common::Resource
