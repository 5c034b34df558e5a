#pragma once
// The round trip every record kind is tested through: the record is written, read back under
// each stored version given, and written again. The second writing must equal the first byte
// for byte, and an optional check compares the fields of the original and the copy.
#include "data/BinaryReaderWrapper.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/Guid.h"
#include "data/MemoryStream.h"
#include "data/RomVersion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Morva::Test {

// A GUID whose sixteen bytes are all n: distinct, readable test GUIDs.
inline Common::Guid filledGuid(std::uint8_t n) {
    Common::Guid id;
    id.bytes.fill(n);
    return id;
}

// What the writer holds, from its first byte.
inline std::vector<std::uint8_t> writtenBytes(Common::BinaryWriter& w) {
    auto b = w.stream().bytes();
    return {b.begin(), b.end()};
}

// The record header as a file of that version stores it: the GUID first above
// RomVersion::HEADER_GUID_FIRST_AFTER, else the name first.
inline void writeStoredHeader(Common::BinaryWriter& w, int version, const Common::Guid& guid,
                              const std::string& name) {
    if (version > Common::RomVersion::HEADER_GUID_FIRST_AFTER) {
        w.WriteGuid(guid);
        w.WriteString(name);
    } else {
        w.WriteString(name);
        w.WriteGuid(guid);
    }
}

inline std::vector<std::uint8_t> savedBytes(Common::Rom::RomItem& rom) {
    Common::BinaryWriter w;
    rom.save(w);
    auto b = w.stream().bytes();
    return {b.begin(), b.end()};
}

// Reads bytes as a record of kind T stored by a file of that version (the reader the catalog
// would hand it). Whatever the load throws passes on.
template <class T>
std::unique_ptr<T> loadAs(const std::vector<std::uint8_t>& bytes,
                          std::int32_t version = Common::RomVersion::CURRENT) {
    auto rom = std::make_unique<T>();
    Common::BinaryReaderWrapper r(std::span<const std::uint8_t>(bytes), version);
    rom->load(r);
    return rom;
}

// Writes record, reads it under each version, writes the copy again: the bytes must be the same
// and the reader must have consumed them all. checkFields(original, copy) adds the kind's own
// field comparisons. Returns the copy read under the last version.
template <class T>
std::unique_ptr<T>
roundTrip(T& record, std::initializer_list<std::int32_t> versions = {Common::RomVersion::CURRENT},
          const std::type_identity_t<std::function<void(const T&, const T&)>>& checkFields = {}) {
    const std::vector<std::uint8_t> first = savedBytes(record);
    std::unique_ptr<T> copy;
    for (std::int32_t version : versions) {
        SCOPED_TRACE("read as version " + std::to_string(version));
        copy = std::make_unique<T>();
        Common::BinaryReaderWrapper r(std::span<const std::uint8_t>(first), version);
        copy->load(r);
        EXPECT_TRUE(r.atEnd()) << r.remaining() << " bytes were left unread";
        EXPECT_EQ(copy->guId, record.guId);
        EXPECT_EQ(copy->name, record.name);
        EXPECT_EQ(savedBytes(*copy), first) << "written again, the record differs";
        if (checkFields) checkFields(record, *copy);
    }
    return copy;
}

// The same through a container file: the record goes into a catalog file under its kind's
// signature and comes back through Catalog::load. Returns the loaded record (owned by catalog).
template <class T> T* roundTripInCatalog(Common::Catalog& catalog, T& record) {
    Common::Catalog writer;
    Common::MemoryStream out = Common::MemoryStream::forWriting();
    EXPECT_EQ(writer.save({&record}, out, false), Common::Catalog::RESULT_NOERROR);
    out.setPosition(0);
    EXPECT_EQ(catalog.load(out, Common::Catalog::ALWAYS), Common::Catalog::RESULT_NOERROR);
    T* loaded = catalog.getItemFromGuid<T>(record.guId);
    EXPECT_NE(loaded, nullptr) << "the record did not come back from its file";
    if (loaded) {
        EXPECT_EQ(savedBytes(*loaded), savedBytes(record));
    }
    return loaded;
}

} // namespace Morva::Test
