#pragma once
// An icon sheet of 32 × 32 cells, and the reference to one of its cells that other records
// store.
#include "data/ResourceItem.h"

#include <cstdint>

namespace Morva::Common::Resource {

class Icon : public ResourceItem {
public:
    static constexpr std::int32_t ICON_WIDTH = 32;
    static constexpr std::int32_t ICON_HEIGHT = 32;

    // A pixel rectangle of the sheet.
    struct Rect {
        std::int32_t x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    // One cell of an icon sheet: stored as the Icon's GUID, then the column and row bytes.
    struct Ref {
        Ref() = default;
        Ref(const Guid& sheet, std::uint8_t x, std::uint8_t y) : guId(sheet), x(x), y(y) {}
        // Read at once from the reader.
        explicit Ref(BinaryReader& reader) { load(reader); }

        void load(BinaryReader& reader) {
            guId = reader.ReadGuid();
            x = reader.ReadByte();
            y = reader.ReadByte();
        }
        void save(BinaryWriter& writer) const {
            writer.WriteGuid(guId);
            writer.WriteByte(x);
            writer.WriteByte(y);
        }
        // The cell's source rectangle.
        Rect getRect() const { return {x * ICON_WIDTH, y * ICON_HEIGHT, ICON_WIDTH, ICON_HEIGHT}; }

        Guid guId;
        std::uint8_t x = 0;
        std::uint8_t y = 0;
        friend bool operator==(const Ref&, const Ref&) = default;
    };

    ErrorType verify() override { return ErrorType::NONE; }
};

} // namespace Morva::Common::Resource
