#pragma once
// Small record kinds and helpers for the database tests: a record with a nested list of
// sub-records stored as chunks and a field added "later", a resource whose file may be
// missing, and a settings record with the fields the catalog reads.
#include "PackagedFolder.h"
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/CatalogDirs.h"
#include "data/Exceptions.h"
#include "data/FileUtil.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/ResourceItem.h"
#include "data/RomItem.h"
#include "data/Util.h"
#include "platform/AssetStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Morva::Test {

using Common::BinaryReader;
using Common::BinaryWriter;
using Common::Catalog;
using Common::Guid;
using Common::MemoryStream;

// A sub-record without a header of its own: two ints and a text.
class TestPart : public Common::Rom::RomItem {
public:
    std::int32_t x = -1;
    std::int32_t y = -2;
    std::string label = "default";

    void save(BinaryWriter& w) override {
        w.WriteInt32(x);
        w.WriteInt32(y);
        w.WriteString(label);
    }
    void load(BinaryReader& r) override {
        x = r.ReadInt32();
        y = r.ReadInt32();
        label = r.ReadString();
    }
};

// A record: header, an int, a text, a reference, a list of parts as chunks, and a trailing
// float that older files lack.
class TestRecord : public Common::Rom::RomItem {
public:
    std::int32_t value = 7;
    std::string text = "none";
    Guid ref;
    std::vector<TestPart> parts;
    float scale = 1.5f;
    std::string option; // what isOptionMatched answers to

    void save(BinaryWriter& w) override {
        RomItem::save(w);
        w.WriteInt32(value);
        w.WriteString(text);
        w.WriteGuid(ref);
        w.WriteString(option);
        w.WriteInt32(static_cast<std::int32_t>(parts.size()));
        for (auto& p : parts)
            writeChunk(w, p);
        w.WriteSingle(scale);
    }
    void load(BinaryReader& r) override {
        RomItem::load(r);
        value = r.ReadInt32();
        text = r.ReadString();
        ref = Common::Util::readGuid(r);
        option = r.ReadString();
        std::int32_t n = r.ReadInt32();
        for (std::int32_t i = 0; i < n; ++i) {
            parts.emplace_back();
            readChunk(r, parts.back());
        }
        scale = r.ReadSingle();
    }
    bool isOptionMatched(const std::string& o) override { return o == option; }
};

// A kind derived from another record kind, to check "this kind or derived".
class TestRecordDerived : public TestRecord {};

// A record whose reader meets a bad length after its header.
class TestBroken : public Common::Rom::RomItem {
public:
    std::int32_t value = 5;
    void save(BinaryWriter& w) override {
        RomItem::save(w);
        w.WriteInt32(value);
    }
    void load(BinaryReader& r) override {
        RomItem::load(r);
        throw Common::FormatError("a bad value in the test record");
    }
};

// A resource: header and a path; a path beginning with "missing" is a file that is not packaged.
class TestResource : public Common::Resource::ResourceItem {
public:
    std::string option;
    void save(BinaryWriter& w) override {
        RomItem::save(w);
        w.WriteString(path);
    }
    void load(BinaryReader& r) override {
        RomItem::load(r);
        path = r.ReadString();
        source = sCurrentSourceMode;
        if (path.starts_with("missing"))
            throw Common::FileNotFound("TestResource / " + path + " is not found.");
    }
};

// Game settings with the fields the catalog reads.
class TestSettings : public Common::Rom::GameSettings {
public:
    void save(BinaryWriter& w) override {
        RomItem::save(w);
        w.WriteBoolean(allowExport);
        w.WriteInt32(static_cast<std::int32_t>(notAllowExportResources.size()));
        for (auto& g : notAllowExportResources)
            w.WriteGuid(g);
        w.WriteInt32(static_cast<std::int32_t>(dlcList.size()));
        for (auto& g : dlcList)
            w.WriteGuid(g);
    }
    void load(BinaryReader& r) override {
        RomItem::load(r);
        allowExport = r.ReadBoolean();
        for (std::int32_t i = 0, n = r.ReadInt32(); i < n; ++i)
            notAllowExportResources.push_back(Common::Util::readGuid(r));
        for (std::int32_t i = 0, n = r.ReadInt32(); i < n; ++i)
            dlcList.push_back(Common::Util::readGuid(r));
    }
};

// A map part: has a signature, is not a record of its own.
class TestMapPart : public Common::Rom::RomItem {};

constexpr std::int16_t SIG_TEST_RECORD = 0x7E01;
constexpr std::int16_t SIG_TEST_DERIVED = 0x7E02;
constexpr std::int16_t SIG_TEST_RESOURCE = 0x7E03;
constexpr std::int16_t SIG_TEST_SETTINGS = 0x7E04;
constexpr std::int16_t SIG_TEST_BROKEN = 0x7E05;
constexpr std::int16_t SIG_TEST_MAP_PART = 0x7E06;

inline void registerTestKinds() {
    Catalog::registerRomKind<TestRecord>(SIG_TEST_RECORD, "TestRecord");
    Catalog::registerRomKind<TestRecordDerived>(SIG_TEST_DERIVED, "TestRecordDerived");
    Catalog::registerRomKind<TestResource>(SIG_TEST_RESOURCE, "TestResource");
    Catalog::registerRomKind<TestSettings>(SIG_TEST_SETTINGS, "TestSettings");
    Catalog::registerRomKind<TestBroken>(SIG_TEST_BROKEN, "TestBroken");
    Catalog::registerPartKind<TestMapPart>(SIG_TEST_MAP_PART);
}

inline std::unique_ptr<TestRecord> makeRecord(std::string name, std::int32_t value = 1) {
    auto r = std::make_unique<TestRecord>();
    r->name = std::move(name);
    r->value = value;
    return r;
}

inline std::unique_ptr<TestResource> makeResource(std::string name, std::string path) {
    auto r = std::make_unique<TestResource>();
    r->name = std::move(name);
    r->path = std::move(path);
    return r;
}

inline std::unique_ptr<Common::Rom::IgnoreItem> makeIgnore(const Guid& guid, std::string name = "deleted") {
    auto r = std::make_unique<Common::Rom::IgnoreItem>(std::move(name));
    r->guId = guid;
    return r;
}

// The bytes of a container file holding the given records, as the catalog writes them.
inline std::vector<std::uint8_t> databaseBytes(const std::vector<Common::Rom::RomItem*>& records) {
    Catalog writerCatalog;
    MemoryStream out = MemoryStream::forWriting();
    writerCatalog.save(records, out, false);
    return out.takeBuffer();
}

// The records' names, in list order.
template <class T> std::vector<std::string> names(const std::vector<T*>& list) {
    std::vector<std::string> out;
    for (const T* r : list)
        out.push_back(r->name);
    return out;
}

inline std::string asText(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Builds container files by hand, for the damaged and unusual layouts writers never make.
class RawDatabase {
public:
    explicit RawDatabase(std::int16_t version = 9, bool tag = true) {
        w_.WriteBytes(tag ? "MORVA" : "LUMOX", 5);
        // With an empty missing-resource list, so the system chunk reads to its end unlogged.
        w_.WriteInt32(10);
        w_.WriteInt16(Catalog::SIGNATURE_ROOT);
        w_.WriteInt16(version);
        w_.WriteInt32(0);
        w_.WriteInt32(0);
    }
    // A file whose system chunk claims len0 bytes and holds the given payload.
    RawDatabase(std::int32_t len0, const std::vector<std::uint8_t>& systemPayload) {
        w_.WriteBytes("MORVA", 5);
        w_.WriteInt32(len0);
        w_.WriteInt16(Catalog::SIGNATURE_ROOT);
        w_.WriteBytes(systemPayload);
    }
    // A record chunk with its true length.
    RawDatabase& chunk(std::int16_t signature, Common::Rom::RomItem& record) {
        BinaryWriter payload;
        record.save(payload);
        return chunk(signature, payload.stream().buffer());
    }
    RawDatabase& chunk(std::int16_t signature, const std::vector<std::uint8_t>& payload) {
        return chunk(signature, payload, static_cast<std::int32_t>(payload.size()));
    }
    RawDatabase& chunk(std::int16_t signature, const std::vector<std::uint8_t>& payload,
                       std::int32_t claimed) {
        w_.WriteInt32(claimed);
        w_.WriteInt16(signature);
        w_.WriteBytes(payload);
        return *this;
    }
    RawDatabase& raw(const std::vector<std::uint8_t>& bytes) {
        w_.WriteBytes(bytes);
        return *this;
    }
    MemoryStream stream() { return MemoryStream(w_.stream().buffer()); }
    std::vector<std::uint8_t> bytes() { return w_.stream().buffer(); }

private:
    BinaryWriter w_;
};

// A throw-away game folder mounted as the asset store, with the resource root at the store
// root and an "assets" index listing what was added.
class GameFolder {
public:
    GameFolder() {
        savedRoot_ = Catalog::sResourceDir;
        savedCommon_ = Catalog::sCommonResourceDir;
        savedDlc_ = Catalog::sDlcDir;
        Catalog::sResourceDir = "assets/resources/";
        Catalog::sCommonResourceDir = "assets/resources/samples/common/";
        Catalog::sDlcDir = "assets/resources/samples/";
    }
    ~GameFolder() {
        Platform::AssetStore::unmount();
        Common::FileUtil::initializeFromText({});
        Catalog::sResourceDir = savedRoot_;
        Catalog::sCommonResourceDir = savedCommon_;
        Catalog::sDlcDir = savedDlc_;
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // A file at a lower-case path below the resource root, listed in the index. XML files are
    // stored without their extension, as the store names them.
    void file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        std::string stored = path;
        if (stored.ends_with(".xml")) stored.resize(stored.size() - 4);
        folder_.add(stored, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        auto slash = path.rfind('/');
        index_ += "F\t" + path + "\t" + (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "\n";
    }
    void file(const std::string& path, std::string_view text) {
        file(path, std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    void folder(const std::string& path) { index_ += "D\t" + path + "\n"; }

    // Writes the index, mounts the folder and builds the file index.
    void mount() {
        folder_.add("assets", index_);
        folder_.mount();
        Common::FileUtil::initialize();
    }

private:
    PackagedFolder folder_;
    std::string index_;
    std::string savedRoot_;
    std::optional<std::string> savedCommon_;
    std::string savedDlc_;
};

} // namespace Morva::Test
