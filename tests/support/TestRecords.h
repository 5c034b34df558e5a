#pragma once
// Record kinds for the database's tests, fuzz targets and benchmarks (no test framework
// here): a record with a nested list of sub-records stored as chunks and a field added
// "later", a kind derived from it, one whose reader always fails, a resource whose file may
// be missing, settings with the fields the catalog reads, a part kind, a record nesting
// records like itself, and a stand-in for scripts. Their readers bound every loop over a
// stored count by countBound, as record kinds do.
#include "data/BinaryReader.h"
#include "data/BinaryWriter.h"
#include "data/Catalog.h"
#include "data/Exceptions.h"
#include "data/GameSettings.h"
#include "data/IgnoreItem.h"
#include "data/MemoryStream.h"
#include "data/ResourceItem.h"
#include "data/RomItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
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
        ref = r.ReadGuid();
        option = r.ReadString();
        // Each part takes at least its chunk's count.
        std::size_t n = r.countBound(r.ReadInt32(), 4);
        for (std::size_t i = 0; i < n; ++i) {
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
        for (std::size_t i = 0, n = r.countBound(r.ReadInt32(), 16); i < n; ++i)
            notAllowExportResources.push_back(r.ReadGuid());
        for (std::size_t i = 0, n = r.countBound(r.ReadInt32(), 16); i < n; ++i)
            dlcList.push_back(r.ReadGuid());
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

// A record of plain values and two lists of chunks, the second of records like itself.
class TestTree : public Common::Rom::RomItem {
public:
    bool flag = false;
    float f = 0;
    std::int64_t big = 0;
    Guid ref;
    std::vector<TestPart> parts;
    std::vector<TestTree> children;

    void save(BinaryWriter& w) override {
        RomItem::save(w);
        w.WriteBoolean(flag);
        w.WriteSingle(f);
        w.WriteInt64(big);
        w.WriteGuid(ref);
        w.WriteInt32(static_cast<std::int32_t>(parts.size()));
        for (auto& p : parts)
            writeChunk(w, p);
        w.WriteInt32(static_cast<std::int32_t>(children.size()));
        for (auto& c : children)
            writeChunk(w, c);
    }
    void load(BinaryReader& r) override {
        RomItem::load(r);
        flag = r.ReadBoolean();
        f = r.ReadSingle();
        big = r.ReadInt64();
        ref = r.ReadGuid();
        for (std::size_t i = 0, n = r.countBound(r.ReadInt32(), 4); i < n; ++i) {
            parts.emplace_back();
            readChunk(r, parts.back());
        }
        for (std::size_t i = 0, n = r.countBound(r.ReadInt32(), 4); i < n; ++i) {
            children.emplace_back();
            readChunk(r, children.back());
        }
    }
};

// A stand-in for script records: commands of tagged attributes, each command a chunk.
class TestScript : public Common::Rom::RomItem {
public:
    using Attr = std::variant<std::int32_t, Guid, std::string>;
    struct Command {
        std::int32_t type = 0;
        std::int32_t indent = 0;
        std::vector<Attr> attrList;
    };
    std::int32_t trigger = 0;
    std::vector<Command> commands;

    void save(BinaryWriter& w) override {
        RomItem::save(w);
        w.WriteInt32(trigger);
        w.WriteInt32(static_cast<std::int32_t>(commands.size()));
        CommandChunk chunk;
        for (Command& c : commands) {
            chunk.c_ = &c;
            writeChunk(w, chunk);
        }
    }
    void load(BinaryReader& r) override {
        RomItem::load(r);
        trigger = r.ReadInt32();
        // Every command takes at least its chunk's count: never more than the data holds.
        std::size_t n = r.countBound(r.ReadInt32(), 4);
        commands.reserve(n);
        CommandChunk chunk;
        for (std::size_t i = 0; i < n; ++i) {
            chunk.c_ = &commands.emplace_back();
            readChunk(r, chunk);
        }
    }

private:
    // One command as a chunk: kind, indent, then the tagged attributes. One instance reads
    // or writes every command of a script in turn.
    class CommandChunk : public Common::Rom::RomItem {
    public:
        Command* c_ = nullptr;
        void save(BinaryWriter& w) override {
            w.WriteInt32(c_->type);
            w.WriteInt32(c_->indent);
            w.WriteInt32(static_cast<std::int32_t>(c_->attrList.size()));
            for (const Attr& a : c_->attrList) {
                w.WriteByte(static_cast<std::uint8_t>(a.index() + 1));
                if (auto* i = std::get_if<std::int32_t>(&a))
                    w.WriteInt32(*i);
                else if (auto* g = std::get_if<Guid>(&a))
                    w.WriteGuid(*g);
                else
                    w.WriteString(std::get<std::string>(a));
            }
        }
        void load(BinaryReader& r) override {
            c_->type = r.ReadInt32();
            c_->indent = r.ReadInt32();
            // Each attribute takes at least its tag and one byte.
            std::size_t n = r.countBound(r.ReadInt32(), 2);
            c_->attrList.reserve(n);
            for (std::size_t i = 0; i < n; ++i) {
                switch (r.ReadByte()) {
                case 1:
                    c_->attrList.emplace_back(r.ReadInt32());
                    break;
                case 2:
                    c_->attrList.emplace_back(r.ReadGuid());
                    break;
                default:
                    c_->attrList.emplace_back(r.ReadString());
                    break;
                }
            }
        }
    };
};

constexpr std::int16_t SIG_TEST_TREE = 0x7F01;
constexpr std::int16_t SIG_TEST_SCRIPT = 0x7D10;

// Makes every kind above a record kind of the catalog (the map part a part kind). Again is harmless.
inline void registerTestKinds() {
    Catalog::registerRomKind<TestRecord>(SIG_TEST_RECORD, "TestRecord");
    Catalog::registerRomKind<TestRecordDerived>(SIG_TEST_DERIVED, "TestRecordDerived");
    Catalog::registerRomKind<TestResource>(SIG_TEST_RESOURCE, "TestResource");
    Catalog::registerRomKind<TestSettings>(SIG_TEST_SETTINGS, "TestSettings");
    Catalog::registerRomKind<TestBroken>(SIG_TEST_BROKEN, "TestBroken");
    Catalog::registerPartKind<TestMapPart>(SIG_TEST_MAP_PART);
    Catalog::registerRomKind<TestTree>(SIG_TEST_TREE, "TestTree");
    Catalog::registerRomKind<TestScript>(SIG_TEST_SCRIPT, "TestScript");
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

} // namespace Morva::Test
