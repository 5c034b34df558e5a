#include "data/RomItem.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/Util.h"
#include "platform/Log.h"

namespace Morva::Common::Rom {

void RomItem::save(BinaryWriter& writer) {
    writer.WriteGuid(guId);
    writer.WriteString(name);
}

void RomItem::load(BinaryReader& reader) {
    if (Catalog::sRomVersion > 5) {
        guId = Util::readGuid(reader);
        BinaryReaderWrapper::currentGuid = guId;
        name = reader.ReadString();
    } else {
        name = reader.ReadString();
        guId = Util::readGuid(reader);
    }
}

void RomItem::writeChunk(BinaryWriter& writer, RomItem& rom) {
    // The count goes in front once the sub-record's size is known.
    std::size_t countAt = writer.position();
    writer.WriteInt32(0);
    std::size_t start = writer.position();
    rom.save(writer);
    std::size_t end = writer.position();
    writer.setPosition(countAt);
    writer.WriteInt32(static_cast<std::int32_t>(end - start));
    writer.setPosition(end);
}

void RomItem::readChunk(BinaryReader& reader, RomItem& rom) {
    BinaryReaderWrapper sub(reader.readChunkPayload(reader.ReadInt32()));
    try {
        rom.load(sub);
    } catch (const EndOfData& e) {
        Platform::Log::warning(e.what());
    }
}

void RomItem::copyFrom(RomItem* src) {
    if (!src) return;
    BinaryWriter writer;
    src->save(writer);
    BinaryReader reader(writer.stream().bytes());
    load(reader);
}

} // namespace Morva::Common::Rom
