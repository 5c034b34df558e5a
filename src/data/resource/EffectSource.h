#pragma once
// An effect's image sheet of xDiv × yDiv cells.
#include "data/ResourceItem.h"

#include <cstdint>

namespace Morva::Common::Resource {

class EffectSource : public ResourceItem {
public:
    void save(BinaryWriter& writer) override {
        ResourceItem::save(writer);
        writer.WriteByte(xDiv);
        writer.WriteByte(yDiv);
    }
    void load(BinaryReader& reader) override {
        ResourceItem::load(reader);
        xDiv = reader.ReadByte();
        yDiv = reader.ReadByte();
    }

    // Cells across and down.
    std::uint8_t xDiv = 1;
    std::uint8_t yDiv = 1;
};

} // namespace Morva::Common::Resource
