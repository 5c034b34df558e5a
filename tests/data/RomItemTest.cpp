// The record header, the chunk convention, copying and the dictionary substitution.
#include "CatalogTestSupport.h"
#include "RoundTrip.h"

#include "data/BinaryReaderWrapper.h"
#include "platform/Log.h"

#include <gtest/gtest.h>

namespace Morva::Test {
namespace {

using Common::BinaryReaderWrapper;
using Common::EndOfData;
using Common::FormatError;
using Common::Rom::IgnoreItem;
using Common::Rom::RomItem;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;

// Sets the version of "the file being read" for one test.
struct ReadingVersion {
    explicit ReadingVersion(int v) { Catalog::sRomVersion = v; }
    ~ReadingVersion() { Catalog::resetCurrentRomVersion(); }
};

const Guid kGuid = *Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");

TEST(RomItemHeader, OrderFollowsTheVersionOfTheFileBeingRead) {
    // Name "ab" and the GUID, in both orders.
    BinaryWriter guidFirst, nameFirst;
    guidFirst.WriteGuid(kGuid);
    guidFirst.WriteString("ab");
    nameFirst.WriteString("ab");
    nameFirst.WriteGuid(kGuid);

    struct Case {
        int version;
        BinaryWriter* bytes;
        bool setsCurrentGuid;
    };
    for (const Case& c : {Case{9, &guidFirst, true}, Case{6, &guidFirst, true}, Case{5, &nameFirst, false},
                          Case{0, &nameFirst, false}}) {
        SCOPED_TRACE(c.version);
        ReadingVersion v(c.version);
        BinaryReaderWrapper::currentGuid = Guid{};
        IgnoreItem item;
        BinaryReaderWrapper r(c.bytes->stream().bytes());
        item.load(r);
        EXPECT_EQ(item.guId, kGuid);
        EXPECT_EQ(item.name, "ab");
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(BinaryReaderWrapper::currentGuid, c.setsCurrentGuid ? kGuid : Guid{});
    }
}

// A record that holds one sub-record with a header of its own, as a chunk.
class Holder : public RomItem {
public:
    IgnoreItem inner;
    void save(BinaryWriter& w) override {
        RomItem::save(w);
        writeChunk(w, inner);
    }
    void load(Common::BinaryReader& r) override {
        RomItem::load(r);
        readChunk(r, inner);
    }
};

TEST(RomItemHeader, ASubRecordReadsInTheVersionOfItsFileNotTheCurrentOne) {
    // A version-5 file: both headers name first. While it is read "now" is version 9 again
    // (another file, a copy), yet the chunk's reader keeps the version of its own file.
    BinaryWriter w;
    w.WriteString("outer");
    w.WriteGuid(kGuid);
    Common::ChunkCount count(w);
    w.WriteString("inner");
    w.WriteGuid(kGuid);
    count.finish();
    ASSERT_EQ(Catalog::sRomVersion, 9);
    Holder h;
    BinaryReaderWrapper r(w.stream().bytes(), 5);
    h.load(r);
    EXPECT_EQ(h.name, "outer");
    EXPECT_EQ(h.inner.name, "inner");
    EXPECT_EQ(h.inner.guId, kGuid);
    EXPECT_TRUE(r.atEnd());
}

TEST(RomItemHeader, RoundTripHelperKeepsTheRecordUnderEveryGivenVersion) {
    Holder h;
    h.name = "outer";
    h.inner.name = "inner";
    auto copy = roundTrip(h, {9, 6}, [](const Holder& a, const Holder& b) {
        EXPECT_EQ(a.inner.guId, b.inner.guId);
        EXPECT_EQ(a.inner.name, b.inner.name);
    });
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->inner.name, "inner");
}

TEST(RomItemHeader, AfterAFileWhoseReadingFailedCopiesUseTheWritersLayoutAgain) {
    // A version 5 file (name before GUID) that ends inside a chunk header: its reading ends in
    // an error, and the version of the file must not outlive it.
    auto original = makeRecord("hero", 3);
    RawDatabase old(5);
    old.raw({1, 2, 3});
    MemoryStream s = old.stream();
    Catalog c;
    EXPECT_THROW(c.load(s, Catalog::NEVER), Common::EndOfData);
    EXPECT_EQ(Catalog::sRomVersion, 9);
    auto copy = RomItem::Clone<TestRecord>(original.get());
    EXPECT_EQ(copy->guId, original->guId);
    EXPECT_EQ(copy->name, "hero");
}

TEST(RomItemHeader, SaveWritesGuidThenName) {
    IgnoreItem item("x");
    item.guId = kGuid;
    BinaryWriter w;
    item.save(w);
    Bytes expected(kGuid.bytes.begin(), kGuid.bytes.end());
    expected.push_back(1);
    expected.push_back('x');
    EXPECT_EQ(w.stream().buffer(), expected);
}

TEST(RomItemHeader, NewRecordsHaveDistinctGuids) {
    IgnoreItem a, b;
    EXPECT_FALSE(a.guId.isEmpty());
    EXPECT_NE(a.guId, b.guId);
}

// The bytes of a TestRecord whose single part chunk is given by hand, followed by a marker
// int the outer reader must find right after the chunk.
Bytes recordWithPartChunk(const Bytes& partBytes, std::int32_t claimed, bool withMarker = true) {
    BinaryWriter w;
    w.WriteGuid(kGuid);
    w.WriteString("outer");
    w.WriteInt32(42);
    w.WriteString("text");
    w.WriteGuid(Guid{});
    w.WriteString("");
    w.WriteInt32(1);
    w.WriteInt32(claimed);
    w.WriteBytes(partBytes);
    if (withMarker) w.WriteSingle(2.5f);
    return w.stream().buffer();
}

Bytes partBytes(std::int32_t x, std::int32_t y, const std::string& label) {
    BinaryWriter w;
    w.WriteInt32(x);
    w.WriteInt32(y);
    w.WriteString(label);
    return w.stream().buffer();
}

TEST(Chunks, WrittenAsByteCountThenTheSubRecord) {
    TestPart part;
    part.x = 1;
    part.y = 2;
    part.label = "ab";
    BinaryWriter w;
    w.WriteByte(0xEE);
    RomItem::writeChunk(w, part);
    Bytes expected{0xEE, 11, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 2, 'a', 'b'};
    EXPECT_EQ(w.stream().buffer(), expected);
}

TEST(Chunks, SubRecordReadsOnlyItsBytesAndTheReaderResumesAfterTheChunk) {
    struct Case {
        const char* what;
        Bytes chunk;
        std::int32_t claimed;
        TestPart expected;
        bool logsEndOfData;
    };
    auto part = [](std::int32_t x, std::int32_t y, std::string label) {
        TestPart p;
        p.x = x;
        p.y = y;
        p.label = std::move(label);
        return p;
    };
    Bytes full = partBytes(3, 4, "cd");
    Bytes longer = full;
    longer.insert(longer.end(), {0xAA, 0xBB, 0xCC}); // written by a newer tool
    Bytes shorter(full.begin(), full.begin() + 4);   // written by an older tool: x only
    const std::vector<Case> cases = {
        {"exact", full, static_cast<std::int32_t>(full.size()), part(3, 4, "cd"), false},
        {"zero bytes", {}, 0, part(-1, -2, "default"), true},
        {"older, shorter layout", shorter, 4, part(3, -2, "default"), true},
        {"longer than its reader reads", longer, static_cast<std::int32_t>(longer.size()), part(3, 4, "cd"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        Bytes b = recordWithPartChunk(c.chunk, c.claimed);
        TestRecord rec;
        BinaryReaderWrapper r(b);
        rec.load(r);
        ASSERT_EQ(rec.parts.size(), 1u);
        EXPECT_EQ(rec.parts[0].x, c.expected.x);
        EXPECT_EQ(rec.parts[0].y, c.expected.y);
        EXPECT_EQ(rec.parts[0].label, c.expected.label);
        EXPECT_EQ(rec.scale, 2.5f) << "the outer reader must resume right after the chunk";
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(log.contains("beyond the end"), c.logsEndOfData);
    }
}

TEST(Chunks, ZeroByteChunkGivesAnEmptyGuidWithoutFailing) {
    // A sub-record that starts with a header: the GUID comes out empty, the name hits the end.
    BinaryWriter w;
    w.WriteInt32(0);
    w.WriteInt32(77);
    IgnoreItem sub("kept");
    Guid before = sub.guId;
    LogCapture log;
    BinaryReaderWrapper r(w.stream().bytes());
    RomItem::readChunk(r, sub);
    EXPECT_TRUE(sub.guId.isEmpty());
    EXPECT_NE(before, sub.guId);
    EXPECT_EQ(sub.name, "kept");
    EXPECT_EQ(r.ReadInt32(), 77);
    EXPECT_EQ(log.messages().size(), 1u);
}

TEST(Chunks, CountsThatAreNegativeOrBeyondTheDataReadWhatRemains) {
    // Neither may read past the enclosing data; the sub-record gets what is there and the
    // enclosing reader ends up at the end of it.
    Bytes full = partBytes(5, 6, "ef");
    for (std::int32_t claimed :
         {-1, std::numeric_limits<std::int32_t>::min(), 1000, std::numeric_limits<std::int32_t>::max()}) {
        SCOPED_TRACE(claimed);
        LogCapture log;
        Bytes b = recordWithPartChunk(full, claimed, false);
        TestRecord rec;
        BinaryReaderWrapper r(b);
        EXPECT_THROW(rec.load(r), EndOfData) << "the outer record's next field is past the data";
        ASSERT_EQ(rec.parts.size(), 1u);
        EXPECT_EQ(rec.parts[0].x, 5);
        EXPECT_EQ(rec.parts[0].y, 6);
        EXPECT_EQ(rec.parts[0].label, "ef");
        EXPECT_EQ(rec.scale, 1.5f);
        EXPECT_TRUE(r.atEnd());
        EXPECT_TRUE(log.contains("remain"));
    }
}

TEST(Chunks, ErrorsOtherThanEndOfDataPassThrough) {
    // A part whose label has an impossible length.
    Bytes bad{1, 0, 0, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
    Bytes b = recordWithPartChunk(bad, static_cast<std::int32_t>(bad.size()));
    TestRecord rec;
    BinaryReaderWrapper r(b);
    EXPECT_THROW(rec.load(r), FormatError);
}

TEST(Chunks, NestedChunksRoundTrip) {
    auto rec = makeRecord("nested", 9);
    for (int i = 0; i < 3; ++i) {
        TestPart p;
        p.x = i;
        p.y = i * 10;
        p.label = std::string(200, static_cast<char>('a' + i));
        rec->parts.push_back(p);
    }
    rec->ref = kGuid;
    rec->scale = -0.25f;
    BinaryWriter w;
    rec->save(w);
    TestRecord back;
    BinaryReaderWrapper r(w.stream().bytes());
    back.load(r);
    EXPECT_TRUE(r.atEnd());
    EXPECT_EQ(back.guId, rec->guId);
    EXPECT_EQ(back.name, "nested");
    EXPECT_EQ(back.value, 9);
    EXPECT_EQ(back.ref, kGuid);
    EXPECT_EQ(back.scale, -0.25f);
    ASSERT_EQ(back.parts.size(), 3u);
    EXPECT_EQ(back.parts[2].label, std::string(200, 'c'));
    EXPECT_EQ(back.parts[2].y, 20);
}

TEST(Copying, CopyFromNullLeavesTheRecordAsItWas) {
    auto rec = makeRecord("same", 4);
    Guid g = rec->guId;
    rec->copyFrom(nullptr);
    EXPECT_EQ(rec->guId, g);
    EXPECT_EQ(rec->name, "same");
    EXPECT_EQ(rec->value, 4);
}

TEST(Copying, CloneIsADistinctObjectWithTheSavedFields) {
    auto rec = makeRecord("orig", 11);
    rec->text = "hello";
    rec->parts.resize(2);
    rec->parts[1].label = "second";
    auto clone = RomItem::Clone<TestRecord>(rec.get());
    EXPECT_NE(clone.get(), rec.get());
    EXPECT_EQ(clone->guId, rec->guId);
    EXPECT_EQ(clone->name, "orig");
    EXPECT_EQ(clone->value, 11);
    EXPECT_EQ(clone->text, "hello");
    ASSERT_EQ(clone->parts.size(), 2u);
    EXPECT_EQ(clone->parts[1].label, "second");
    clone->value = 0;
    EXPECT_EQ(rec->value, 11);
}

TEST(Copying, CopyTakesOnlyWhatTheKindSaves) {
    // copyFrom writes and reads back, so a field the kind does not store is not copied.
    class WithTransient : public TestRecord {
    public:
        int transient = 0;
    };
    WithTransient src;
    src.transient = 5;
    src.value = 6;
    WithTransient dst;
    dst.copyFrom(&src);
    EXPECT_EQ(dst.value, 6);
    EXPECT_EQ(dst.transient, 0);
}

TEST(IgnoreItemRecord, StoresTheHeaderAlone) {
    IgnoreItem a("gone");
    BinaryWriter w;
    a.save(w);
    EXPECT_EQ(w.stream().length(), 16u + 1u + 4u);
    IgnoreItem b;
    BinaryReaderWrapper r(w.stream().bytes());
    b.load(r);
    EXPECT_EQ(b.guId, a.guId);
    EXPECT_EQ(b.name, "gone");
}

// ---- Dictionary substitution ----

class Dictionary : public ::testing::Test {
protected:
    void TearDown() override {
        BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::NOT_USE,
                                                std::shared_ptr<const BinaryReaderWrapper::UserDictionary>());
        BinaryReaderWrapper::currentGuid = Guid{};
    }
    static std::string readBack(const std::string& stored) {
        BinaryWriter w;
        w.WriteString(stored);
        BinaryReaderWrapper r(w.stream().bytes());
        return r.ReadString();
    }
};

TEST_F(Dictionary, OffByDefaultSoStringsReadAsStored) {
    EXPECT_EQ(BinaryReaderWrapper::dictType, BinaryReaderWrapper::DictionaryType::NOT_USE);
    EXPECT_EQ(readBack("abc\tdef"), "abc\tdef");
}

TEST_F(Dictionary, SystemWordDictionaryFromDicTxt) {
    GameFolder game;
    // The project folder's file; a repeated key keeps its first line; "\n" in the file is a
    // line break of the text.
    game.file("proj/dic.txt", "hello\tbonjour\r\nhello\tsalut\nline1\\nline2\tone\\ntwo\nsolo\n");
    game.mount();
    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::SYSTEM,
                                            std::string("assets/resources/proj"));
    ASSERT_TRUE(BinaryReaderWrapper::wordDic);
    EXPECT_EQ(BinaryReaderWrapper::wordDic->size(), 2u);
    EXPECT_EQ(readBack("hello"), "bonjour");
    EXPECT_EQ(readBack("unknown"), "unknown");
    // With TABs: every line of every part is looked up on its own.
    EXPECT_EQ(readBack("hello\tline1\\nline2\nhello\tx"), "bonjour\tone\\ntwo\nbonjour\tx");
}

TEST_F(Dictionary, SystemWithoutAFileHasNoDictionary) {
    GameFolder game;
    game.mount();
    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::SYSTEM,
                                            std::string("assets/resources/proj"));
    EXPECT_FALSE(BinaryReaderWrapper::wordDic);
    EXPECT_EQ(readBack("hello"), "hello");
}

TEST_F(Dictionary, UserDictionaryIsPerRecordUnlessTheTextHasTabs) {
    Guid other = Guid::NewGuid();
    auto dic = std::make_shared<BinaryReaderWrapper::UserDictionary>();
    dic->tryAdd({other, "yes"}, "oui (other)");
    dic->tryAdd({kGuid, "yes"}, "oui");
    dic->tryAdd({kGuid, "a\r\nb"}, "x\r\ny");
    BinaryReaderWrapper::SetToUseDictionary(BinaryReaderWrapper::DictionaryType::USER, dic);
    BinaryReaderWrapper::currentGuid = kGuid;
    EXPECT_EQ(readBack("yes"), "oui");
    EXPECT_EQ(readBack("no"), "no");
    // With TABs the first entry of that text wins, whatever its record.
    EXPECT_EQ(readBack("yes\ta\\nb\tno"), "oui (other)\tx\\ny\tno");
}

} // namespace
} // namespace Morva::Test
