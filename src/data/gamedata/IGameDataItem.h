#pragma once
// The interface of every record of the saved game state, and the reads they share.
//
// Saved records are read strictly: a value or GUID that runs past the end of its chunk raises
// EndOfData (the chunk reader keeps what was read so far), and bytes that cannot be what they
// claim raise FormatError (the slot is damaged and is not used).
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Exceptions.h"
#include "data/Guid.h"

namespace Morva::Common {
class Catalog;
}

namespace Morva::Common::GameData {

class IGameDataItem {
public:
    virtual ~IGameDataItem() = default;
    virtual void save(BinaryWriter& writer) const = 0;
    // Record GUIDs are looked up in catalog.
    virtual void load(Catalog& catalog, BinaryReader& reader) = 0;
};

// 16 bytes as a GUID; EndOfData when fewer remain (unlike the database reader, whose short GUID
// reads as empty: a list of GUIDs must not read on past the end of its chunk).
inline Guid readGuid(BinaryReader& reader) {
    if (reader.remaining() < 16) {
        reader.setPosition(reader.length());
        throw EndOfData();
    }
    return reader.ReadGuid();
}

} // namespace Morva::Common::GameData
