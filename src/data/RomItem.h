#pragma once
// The base of every database record: a GUID, a name, and the stored form through save and
// load. A record embeds a sub-record as a chunk: its byte count as an int32, then its bytes.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"

#include <memory>
#include <string>

namespace Morva::Common::Rom {

class RomItem {
public:
    RomItem() : guId(Guid::NewGuid()) {}
    virtual ~RomItem() = default;

    // Writes the header: the GUID, then the name.
    virtual void save(BinaryWriter& writer);
    // Reads the header; its order follows the reader's version: above
    // RomVersion::HEADER_GUID_FIRST_AFTER GUID then name, else name then GUID.
    virtual void load(BinaryReader& reader);
    virtual bool isOptionMatched(const std::string& option) { return false; }

    // Writes rom as a chunk: its byte count, then what its save writes.
    static void writeChunk(BinaryWriter& writer, RomItem& rom);
    // Reads a chunk into rom, through a reader of the same version. The sub-record reads only
    // the chunk's bytes: one that ends early
    // keeps its defaults for the rest (the end of data is logged), and the reader goes on right
    // after the chunk whatever the sub-record consumed. A count that is negative or beyond the
    // remaining data gives the sub-record what remains. Errors other than end of data pass on.
    static void readChunk(BinaryReader& reader, RomItem& rom);

    // This record becomes a copy of src (what src's kind saves, GUID and name included):
    // src is written and read back. Nothing happens when src is null.
    void copyFrom(RomItem* src);

    template <class T> static std::unique_ptr<T> Clone(RomItem* src) {
        auto copy = std::make_unique<T>();
        copy->copyFrom(src);
        return copy;
    }

    Guid guId;
    std::string name;

protected:
    RomItem(const RomItem&) = default;
    RomItem& operator=(const RomItem&) = default;
};

} // namespace Morva::Common::Rom
