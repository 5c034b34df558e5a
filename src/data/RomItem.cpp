/*
 * Writes and reads the record header, and builds chunks, by which one record embeds another, out
 * of the same virtual save and load. A chunk is read through a reader of its own, so a sub-record
 * that ends early is logged while the outer reader goes on. Copying is a write to memory followed
 * by a read.
 */
#include "data/RomItem.h"

#include "data/BinaryReaderWrapper.h"
#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/RomVersion.h"
#include "platform/Log.h"

namespace Morva::Common::Rom {

void RomItem::save(BinaryWriter& writer) {
    writer.WriteGuid(guId);
    writer.WriteString(name);
}

void RomItem::load(BinaryReader& reader) {
    // A file of version 5 still has the name first; version 6 is the first with the GUID in front.
    if (reader.romVersion() > RomVersion::HEADER_GUID_FIRST_AFTER) {
        guId = reader.ReadGuid();
        // Noted before the name is read, so the GUID is already known if reading the name throws.
        BinaryReaderWrapper::currentGuid = guId;
        name = reader.ReadString();
    } else {
        name = reader.ReadString();
        guId = reader.ReadGuid();
    }
}

void RomItem::writeChunk(BinaryWriter& writer, RomItem& rom) {
    ChunkCount count(writer);
    rom.save(writer);
    count.finish();
}

void RomItem::readChunk(BinaryReader& reader, RomItem& rom) {
    BinaryReaderWrapper sub(reader.readChunkPayload(reader.ReadInt32()), reader.romVersion());
    sub.shareFile(reader.sharedFile());
    try {
        // The sub-record is filled in place, so the fields it read before the data ended stay in
        // it.
        rom.load(sub);
    } catch (const EndOfData& e) {
        warnReadInPart(rom, "A record ends early", "ends early", e.what());
    }
}

std::string RomItem::readingFileLabel() {
    const std::string& name = BinaryReaderWrapper::currentFileName;
    return name.empty() ? std::string("a database file") : "the database file \"" + name + "\"";
}

void RomItem::warnReadInPart(const RomItem& rom, std::string_view kind, std::string_view how,
                             std::string_view what) {
    std::string record = Catalog::getTypeFullName(RomType(typeid(rom)));
    if (!rom.name.empty()) record += " \"" + rom.name + "\"";
    if (!rom.guId.isEmpty()) record += " " + rom.guId.ToString();
    Platform::Log::repeatable(Platform::LogLevel::Warning, kind,
                              "In " + readingFileLabel() + " the record " + record + " " + std::string(how) +
                                  "; what was read is kept: " + std::string(what));
}

void RomItem::copyFrom(RomItem* src) {
    if (!src) return;
    BinaryWriter writer;
    src->save(writer);
    BinaryReader reader(writer.stream().bytes());
    load(reader);
}

} // namespace Morva::Common::Rom
