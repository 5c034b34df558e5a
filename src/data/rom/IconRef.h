#pragma once
// A reference to one 32 x 32 cell of an icon sheet (an Icon resource record), stored inside
// other records as the sheet's GUID and the cell's column and row bytes.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"

#include <cstdint>

namespace Morva::Common::Resource {

struct IconRef {
    static constexpr int ICON_WIDTH = 32;
    static constexpr int ICON_HEIGHT = 32;

    IconRef() = default;
    IconRef(const Guid& sheet, std::uint8_t x, std::uint8_t y) : guId(sheet), x(x), y(y) {}
    // Reads one at once.
    explicit IconRef(BinaryReader& r) { load(r); }

    void load(BinaryReader& r) {
        guId = r.ReadGuid();
        x = r.ReadByte();
        y = r.ReadByte();
    }
    void save(BinaryWriter& w) const {
        w.WriteGuid(guId);
        w.WriteByte(x);
        w.WriteByte(y);
    }

    friend bool operator==(const IconRef&, const IconRef&) = default;

    // The sheet; empty for no icon.
    Guid guId;
    // Column and row of the cell.
    std::uint8_t x = 0;
    std::uint8_t y = 0;
};

} // namespace Morva::Common::Resource
