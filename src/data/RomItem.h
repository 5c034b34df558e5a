#pragma once
// The base of every database record: a GUID, a name, and the stored form through save and
// load. A record embeds a sub-record as a chunk: its byte count as an int32, then its bytes.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

namespace Morva::Common::Rom {

class RomItem {
public:
    // Picks the constructor for a record that is about to be read: it takes its GUID from the
    // stored bytes, so none is drawn for it (the GUID stays empty until then).
    struct ForLoading {
        explicit ForLoading() = default;
    };
    static constexpr ForLoading forLoading{};

    // A new record: a fresh random GUID.
    RomItem() : guId(Guid::NewGuid()) {}
    explicit RomItem(ForLoading) noexcept {}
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
    // keeps its defaults for the rest (logged by warnReadInPart), and the reader goes on right
    // after the chunk whatever the sub-record consumed. A count that is negative or beyond the
    // remaining data gives the sub-record what remains. Errors other than end of data pass on.
    static void readChunk(BinaryReader& reader, RomItem& rom);
    // Logs that rom was read only in part (how: "ends early", ...; what: the reader's message),
    // naming the file being read and the record; a bounded number of times per kind and file.
    static void warnReadInPart(const RomItem& rom, std::string_view kind, std::string_view how,
                               std::string_view what);
    // The database file being read, as messages name it.
    static std::string readingFileLabel();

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

// A new T for the catalog's file reader to fill: through T's loading constructor when the kind
// offers one, else through its parameterless one.
template <class T> std::unique_ptr<RomItem> makeForLoading() {
    if constexpr (std::is_constructible_v<T, RomItem::ForLoading>)
        return std::unique_ptr<RomItem>(new T(RomItem::forLoading));
    else
        return std::unique_ptr<RomItem>(new T());
}

} // namespace Morva::Common::Rom
