// The container file: reading one file into the catalog, and writing one.
#include "data/Catalog.h"

#include "data/BinaryReaderWrapper.h"
#include "data/CatalogKinds.h"
#include "data/Exceptions.h"
#include "data/GameSettings.h"
#include "data/ResourceItem.h"
#include "platform/Log.h"

#include <cstring>

namespace Morva::Common {

using Platform::Log;
using Resource::ResourceItem;
using Rom::GameSettings;
using Rom::RomItem;

namespace {

// sRomVersion is the version of the file being read only while it is read.
struct RomVersionScope {
    ~RomVersionScope() { Catalog::resetCurrentRomVersion(); }
};

} // namespace

// ---- Reading one container file ----

int Catalog::load(MemoryStream& stream, OVERWRITE_RULES overwrite) {
    RomVersionScope versionScope;
    Platform::LogRepeatLimit repeats(RomItem::readingFileLabel());
    const std::size_t start = std::min(stream.position(), stream.length());
    // The records may keep views into the file (a script's texts) instead of copying them:
    // the stream's bytes become a buffer the records share, moved there, not copied.
    const SharedBytes file = stream.share();
    BinaryReaderWrapper reader(stream);
    reader.shareFile(&file);
    struct Advance {
        MemoryStream& s;
        std::size_t start;
        BinaryReader& r;
        ~Advance() { s.setPosition(start + r.position()); }
    } advance{stream, start, reader};

    auto tag = reader.readSpan(5);
    if (tag.size() != 5 || std::memcmp(tag.data(), ROM_HEADER, 5) != 0) return RESULT_ERROR;

    // The system chunk. Most files end its payload after lastUsedSwitch, without the
    // missing-resource list, which is no news; running out of bytes before that or inside the list
    // is. Any other error (a name of impossible length in the list) refuses the whole file and goes
    // to the caller.
    try {
        std::int32_t len0 = reader.ReadInt32();
        reader.ReadInt16();
        BinaryReaderWrapper sys(reader.readChunkPayload(len0), reader.romVersion());
        std::int16_t version = sys.ReadInt16();
        sRomVersion = version;
        romVersion = version;
        lastUsedSwitch = sys.ReadInt32();
        const std::int32_t count = sys.atEnd() ? 0 : sys.ReadInt32();
        // Each entry takes at least a GUID and two empty strings.
        for (std::int32_t i = 0; i < count && sys.entryStored(count - i, 18); ++i) {
            sys.ReadGuid();
            sys.ReadString();
            sys.ReadString();
        }
    } catch (const EndOfData& e) {
        Log::warning("In " + RomItem::readingFileLabel() +
                     " the system chunk ends early; what was read is kept: " + e.what());
    }

    if (sRomVersion > ROM_VERSION) return RESULT_ERROR;

    const auto& kinds = signatureTable().romSignatureToTypeDic;
    // Room for the records a file of this size usually holds, bounded by its size.
    itemDic.reserve(itemDic.size() + reader.remaining() / 512);
    while (!reader.atEnd()) {
        if (reader.remaining() < 6) {
            // The records read so far stay; the caller hears of the damage.
            std::size_t left = reader.remaining();
            reader.setPosition(reader.length());
            if (auto* settings = findFirstItem<GameSettings>()) gameSettings = settings;
            throw EndOfData("A database file ends inside a chunk header (" + std::to_string(left) +
                            " bytes); the records before it are kept.");
        }
        std::int32_t n = reader.ReadInt32();
        std::int16_t signature = reader.ReadInt16();
        auto payload = reader.readChunkPayload(n);

        auto kind = kinds.find(signature);
        if (kind == kinds.end() || !kind->second.create) continue;
        std::unique_ptr<RomItem> item = kind->second.create();

        BinaryReaderWrapper chunk(payload, sRomVersion);
        chunk.shareFile(&file);
        try {
            item->load(chunk);
        } catch (const EndOfData& e) {
            RomItem::warnReadInPart(*item, "A record ends early", "ends early", e.what());
        } catch (const FormatError& e) {
            RomItem::warnReadInPart(*item, "A record cannot be read whole", "cannot be read whole", e.what());
        } catch (const FileNotFound& e) {
            Log::repeatable(Platform::LogLevel::Warning, "A resource file is missing",
                            item->name + " : " + e.what());
            if (auto* res = dynamic_cast<ResourceItem*>(item.get());
                res && !missingItemDic.contains(res->guId)) {
                item.release();
                missingItemDic.tryAdd(res->guId, std::unique_ptr<ResourceItem>(res));
            }
            continue;
        }
        addItem(std::move(item), overwrite);
    }

    if (auto* settings = findFirstItem<GameSettings>()) gameSettings = settings;
    return RESULT_NOERROR;
}

// ---- Writing ----

int Catalog::save(const std::vector<RomItem*>& romList, MemoryStream& stream, bool writeMissingRomList) {
    if (!stream.canWrite()) {
        Log::error("A database file cannot be written into a read-only stream.");
        return RESULT_ERROR;
    }
    BinaryWriter writer(stream);
    writer.WriteBytes(ROM_HEADER, 5);

    ChunkCount system(writer);
    writer.WriteInt16(SIGNATURE_ROOT);
    system.beginPayload();
    writer.WriteInt16(ROM_VERSION);
    writer.WriteInt32(lastUsedSwitch);
    if (writeMissingRomList) {
        writer.WriteInt32(static_cast<std::int32_t>(missingItemDic.size()));
        for (const auto& [guid, res] : missingItemDic) {
            writer.WriteGuid(guid);
            writer.WriteString(res->name);
            writer.WriteString(res->path);
        }
    }
    system.finish();

    for (RomItem* rom : romList) {
        if (!rom) {
            Log::warning("不正なROMデータがあります");
            continue;
        }
        RomType type(typeid(*rom));
        auto signature = findSignature(type);
        if (!signature) {
            Log::warning("カテゴリ " + getTypeFullName(type) + " は未対応です。");
            continue;
        }
        ChunkCount chunk(writer);
        writer.WriteInt16(*signature);
        chunk.beginPayload();
        rom->save(writer);
        chunk.finish();
    }
    return RESULT_NOERROR;
}

} // namespace Morva::Common
