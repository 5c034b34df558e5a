// The container file, the signature table, the overwrite rules and the queries.
#include "CatalogTestSupport.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Morva::Test {
namespace {

using Common::RomType;
using Common::Resource::ResourceItem;
using Common::Rom::GameSettings;
using Common::Rom::IgnoreItem;
using Common::Rom::RomItem;
using Platform::LogCapture;
using Bytes = std::vector<std::uint8_t>;
using Rules = Catalog::OVERWRITE_RULES;

// The catalog keeps its signature table, the version of the file being read, the resource root and
// the DLC dictionary in static members, so one test can disturb the next. The tests fill a local
// Catalog through addItem or from a byte image through loadBytes, then compare names in load
// order, lookups, return codes and captured log lines.
class CatalogTest : public ::testing::Test {
protected:
    // The signature table is static, so one registration serves the whole suite; without it the
    // SIG_TEST_ chunks below would be unknown to the reader.
    static void SetUpTestSuite() { registerTestKinds(); }
    // Runs after each test, including those whose load is refused or throws: whichever way a load
    // ends, the static version has to be back at 9, or records handled later would be treated as
    // belonging to another file version.
    void TearDown() override { EXPECT_EQ(Catalog::sRomVersion, 9) << "no file is being read"; }

    // The stream exists for this one call. Tests that look at the read position afterwards, or
    // expect load to throw, make their own stream instead.
    static int loadBytes(Catalog& c, const Bytes& bytes, Rules rule = Catalog::NEVER) {
        MemoryStream s(bytes);
        return c.load(s, rule);
    }
};

// ---- The signature table ----

TEST_F(CatalogTest, SignatureTableAnswersBothWays) {
    EXPECT_EQ(Catalog::getSignatureFromType(typeid(IgnoreItem)), 0x1200);
    EXPECT_EQ(Catalog::getTypeFromSignature(0x1200), RomType(typeid(IgnoreItem)));
    EXPECT_EQ(Catalog::getTypeFromSignature(SIG_TEST_RECORD), RomType(typeid(TestRecord)));
    // An unregistered signature throws here, while getType below meets the same value 0x1110 in a
    // stream and answers with nullopt. Unknown data in a file is expected; asking the table
    // directly for an entry it lacks is not.
    EXPECT_THROW(Catalog::getTypeFromSignature(0x1110), std::out_of_range);
    EXPECT_THROW(Catalog::getSignatureFromType(typeid(TestPart)), std::out_of_range);
    EXPECT_EQ(Catalog::getRomFileName(typeid(IgnoreItem)), "IgnoreItem.lmr");
    EXPECT_EQ(Catalog::getTypeFullName(typeid(IgnoreItem)), "Morva.Common.Rom.IgnoreItem");

    BinaryWriter w;
    Catalog::writeType(w, typeid(IgnoreItem));
    w.WriteInt16(0x1110);
    // The buffer holds two 16-bit signatures, one known and one not. The second getType call
    // reaches 0x1110 only because the first consumed exactly its own two bytes.
    BinaryReader r(w.stream().bytes());
    EXPECT_EQ(Catalog::getType(r), RomType(typeid(IgnoreItem)));
    EXPECT_EQ(Catalog::getType(r), std::nullopt);

    // Registering the same pair again is harmless; a taken signature is a programming error.
    EXPECT_NO_THROW(Catalog::registerRomKind<TestRecord>(SIG_TEST_RECORD, "TestRecord"));
    // TestRecord already has SIG_TEST_RECORD, so a second signature for it is refused. The next
    // line is the reverse clash: a new kind asking for a signature that is in use. The table has
    // to stay one to one for lookups in both directions.
    EXPECT_THROW(Catalog::registerRomKind<TestRecord>(0x7E7F, "TestRecord"), std::logic_error);
    EXPECT_THROW(Catalog::registerRomKind<TestPart>(SIG_TEST_RECORD, "TestPart"), std::logic_error);
}

TEST_F(CatalogTest, CreateItemMakesRecordKindsOnly) {
    auto ignore = Catalog::createItem<IgnoreItem>();
    ASSERT_TRUE(ignore);
    EXPECT_NE(dynamic_cast<IgnoreItem*>(ignore.get()), nullptr);
    // Neither part kind gives an item, for different reasons: TestMapPart has a signature but is
    // not a record, TestPart has no signature. Both come back as null here, whereas
    // getSignatureFromType throws for TestPart.
    EXPECT_FALSE(Catalog::createItem<TestMapPart>()) << "a part kind is no record";
    EXPECT_FALSE(Catalog::createItem<TestPart>()) << "not in the table";
    LogCapture log;
    // nullopt is what getType returns for an unknown signature. Passing it on gives null and a log
    // line, not an exception.
    EXPECT_FALSE(Catalog::createItem(std::nullopt));
    EXPECT_TRUE(log.contains("未対応のカテゴリのアイテムを追加しようとしました"));
}

// ---- The container file ----

TEST_F(CatalogTest, WrittenDatabaseReadsBackAndWritesAgainByteIdentical) {
    Catalog source;
    source.lastUsedSwitch = 123;
    auto rec = makeRecord("hero", 5);
    rec->text = "日本語のテキスト";
    rec->parts.resize(2);
    // A length of 300 does not fit in one seven-bit group, so the length prefix takes two bytes
    // (0xAC 0x02). The short strings elsewhere exercise just the one-byte form.
    rec->parts[0].label = std::string(300, 'z');
    // The GUID is copied out now because addItem takes ownership and leaves rec empty.
    Guid recGuid = rec->guId;
    source.addItem(std::move(rec), Catalog::NEVER);
    source.addItem(makeIgnore(Guid::NewGuid(), "tomb"), Catalog::NEVER);
    auto derived = std::make_unique<TestRecordDerived>();
    derived->name = "derived";
    source.addItem(std::move(derived), Catalog::NEVER);
    source.addItem(makeResource("res", "res/a.png"), Catalog::NEVER);

    MemoryStream first = MemoryStream::forWriting();
    ASSERT_EQ(source.save(first), Catalog::RESULT_NOERROR);
    EXPECT_EQ(asText(Bytes(first.buffer().begin(), first.buffer().begin() + 5)), "MORVA");

    Catalog back;
    // Saving left the position at the end of the same stream, so it is rewound before reading. The
    // check after the load shows that the reader consumes the file to its last byte.
    first.setPosition(0);
    ASSERT_EQ(back.load(first, Catalog::NEVER), Catalog::RESULT_NOERROR);
    EXPECT_EQ(first.position(), first.length());
    EXPECT_EQ(back.romVersion, 9);
    EXPECT_EQ(back.lastUsedSwitch, 123);
    EXPECT_EQ(names(back.getFullList()), (std::vector<std::string>{"hero", "tomb", "derived", "res"}));
    auto* hero = back.getItemFromGuid<TestRecord>(recGuid);
    ASSERT_TRUE(hero);
    EXPECT_EQ(hero->text, "日本語のテキスト");
    ASSERT_EQ(hero->parts.size(), 2u);
    EXPECT_EQ(hero->parts[0].label, std::string(300, 'z'));
    // Compares the exact dynamic type. A reader that created the base TestRecord for the derived
    // signature would still pass the name check above.
    EXPECT_EQ(typeid(*back.getFullList()[2]), typeid(TestRecordDerived));

    MemoryStream second = MemoryStream::forWriting();
    back.save(second);
    // Equal bytes mean that nothing was lost or reordered on the way through, including fields
    // that the checks above do not look at.
    EXPECT_EQ(second.buffer(), first.buffer());
}

TEST_F(CatalogTest, WriterSkipsNullEntriesAndKindsWithoutSignature) {
    Catalog c;
    auto rec = makeRecord("kept");
    TestPart unsignedKind;
    LogCapture log;
    MemoryStream out = MemoryStream::forWriting();
    // This overload writes the pointers it is given, not the catalog's own records. The null entry
    // and the kind without a signature are each logged and left out, the good record between them
    // is written, and the result is still 0.
    EXPECT_EQ(c.save({nullptr, rec.get(), &unsignedKind}, out, false), 0);
    EXPECT_TRUE(log.contains("不正なROMデータがあります"));
    EXPECT_TRUE(log.contains("カテゴリ Morva.Test.TestPart は未対応です。"));
    Catalog back;
    out.setPosition(0);
    back.load(out, Catalog::NEVER);
    EXPECT_EQ(names(back.getFullList()), (std::vector<std::string>{"kept"}));
}

TEST_F(CatalogTest, WritingIntoAReadOnlyStreamIsAnError) {
    Catalog c;
    c.addItem(makeRecord("r"), Catalog::NEVER);
    // A default-constructed MemoryStream cannot be written to, unlike one from forWriting. save
    // has to report that through its return value and leave the stream empty.
    MemoryStream readOnly;
    LogCapture log;
    EXPECT_EQ(c.save(readOnly), Catalog::RESULT_ERROR);
    EXPECT_EQ(readOnly.length(), 0u);
}

TEST_F(CatalogTest, MissingResourceListIsWrittenAndSkippedOnReading) {
    Catalog c;
    auto present = makeResource("present", "res/a.png");
    // Loading a resource whose file is not found makes the catalog remember its GUID, name and
    // path. That memory is what the save below writes into the system chunk.
    loadBytes(c, RawDatabase().chunk(SIG_TEST_RESOURCE, *makeResource("gone", "missing/b.png")).bytes());
    MemoryStream out = MemoryStream::forWriting();
    // The record list comes from the argument, but the missing-resource entry comes from c itself,
    // so the file holds "present" as a record and "gone" as a list entry.
    c.save({present.get()}, out, true);

    // The system chunk: version, lastUsedSwitch, one entry {GUID, name, path}.
    BinaryReader r(out.bytes());
    // Steps over the five tag bytes "MORVA"; the length of the system chunk follows directly.
    r.readSpan(5);
    std::int32_t len0 = r.ReadInt32();
    // Version 2, lastUsedSwitch 4, entry count 4, GUID 16, then the strings with a one-byte length
    // each: "gone" is 1 + 4 and "missing/b.png" is 1 + 13. The sum is 45.
    EXPECT_EQ(len0, 2 + 4 + 4 + 16 + 5 + 14);

    Catalog back;
    out.setPosition(0);
    LogCapture log;
    EXPECT_EQ(back.load(out, Catalog::NEVER), 0);
    EXPECT_EQ(names(back.getFullList()), (std::vector<std::string>{"present"}));
    EXPECT_FALSE(log.contains("beyond the end")) << "a system chunk with its list is read to its end";
}

TEST_F(CatalogTest, BadTagIsRefusedAndLeavesTheCatalogAsItWas) {
    Catalog c;
    c.addItem(makeRecord("before"), Catalog::NEVER);
    auto rec = makeRecord("never");
    // The three inputs are a complete file with a bad tag, a file that stops after three letters
    // of the tag, and an empty file. The same catalog takes them in turn, so a leftover from one
    // refusal would show in the next check.
    for (const Bytes& bytes :
         {RawDatabase(9, false).chunk(SIG_TEST_RECORD, *rec).bytes(), Bytes{'M', 'O', 'R'}, Bytes{}}) {
        EXPECT_EQ(loadBytes(c, bytes), Catalog::RESULT_ERROR);
        EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"before"}));
    }
}

TEST_F(CatalogTest, VersionAboveNineIsRefusedAndTheVersionIsNineAgain) {
    Catalog c;
    auto rec = makeRecord("future");
    EXPECT_EQ(loadBytes(c, RawDatabase(10).chunk(SIG_TEST_RECORD, *rec).bytes()), Catalog::RESULT_ERROR);
    EXPECT_TRUE(c.getFullList().empty());
    EXPECT_EQ(Catalog::sRomVersion, 9);
    // The member keeps the version that the refused file stated, while the static one is reset to
    // 9. Callers can therefore still tell which version was turned down.
    EXPECT_EQ(c.romVersion, 10);
}

TEST_F(CatalogTest, OldFilesReadTheHeaderNameFirst) {
    // A version-5 file: the record header is name, then GUID.
    Guid g = Guid::NewGuid();
    // Written by hand because save produces the current layout. The payload is 4 bytes of name and
    // 16 of GUID; a reader taking the GUID first would build it from the name and the first 12
    // GUID bytes, and the lookup by g would then fail.
    BinaryWriter payload;
    payload.WriteString("old");
    payload.WriteGuid(g);
    Catalog c;
    EXPECT_EQ(
        loadBytes(c, RawDatabase(5).chunk(Catalog::SIGNATURE_IGNORE, payload.stream().buffer()).bytes()), 0);
    // The record is an IgnoreItem, which the GUID lookup hides unless the second argument is true.
    auto* item = c.getItemFromGuid(g, true);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->name, "old");
    EXPECT_EQ(c.romVersion, 5);
}

TEST_F(CatalogTest, ShortOrHugeSystemChunksAreSurvived) {
    auto rec = makeRecord("rec");
    {
        // A system chunk without lastUsedSwitch (version 9 alone): logged, the records are still read.
        Catalog c;
        LogCapture log;
        // The claimed length 2 matches the payload, so lastUsedSwitch lies outside the system
        // chunk. The reader must not borrow its four bytes from the record chunk that follows, or
        // "rec" would no longer be found.
        EXPECT_EQ(loadBytes(c, RawDatabase(2, {9, 0}).chunk(SIG_TEST_RECORD, *rec).bytes()), 0);
        EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"rec"}));
        EXPECT_TRUE(log.contains("beyond the end"));
    }
    // len0 is the length written in the file, payload the bytes that really follow it. The two
    // disagree on purpose.
    struct Cut {
        std::int32_t len0;
        Bytes payload;
    };
    // A negative length behaves like a huge one. In the first two cases lastUsedSwitch is stored
    // in full as 77, 0, 0, 0; in the third just the low byte 77 is there and three zeros are
    // supplied, which gives 77 again.
    for (const Cut& k :
         {Cut{-5, {9, 0, 77, 0, 0, 0}}, Cut{1 << 30, {9, 0, 77, 0, 0, 0}}, Cut{1 << 30, {9, 0, 77}}}) {
        // A system chunk claiming more than the file: its missing bytes read as zeros (so a
        // lastUsedSwitch cut in half keeps its stored low bytes), then the file ends.
        SCOPED_TRACE(k.len0);
        Catalog c;
        LogCapture log;
        EXPECT_EQ(loadBytes(c, RawDatabase(k.len0, k.payload).bytes()), 0);
        EXPECT_EQ(c.lastUsedSwitch, 77);
        EXPECT_EQ(c.romVersion, 9);
        EXPECT_TRUE(c.getFullList().empty());
    }
    {
        // A missing-resource count far beyond the data allocates nothing and is only logged.
        Catalog c;
        // The length 10 covers version 2, lastUsedSwitch 4 and count 4, so the chunk ends right
        // after a count of 0x7FFFFFFF. The records are found because the chunk length, not the
        // entry count, decides where the next chunk starts.
        EXPECT_EQ(loadBytes(c, RawDatabase(10, {9, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F})
                                   .chunk(SIG_TEST_RECORD, *rec)
                                   .bytes()),
                  0);
        EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"rec"}));
    }
}

TEST_F(CatalogTest, MalformedMissingResourceListRefusesTheFile) {
    // One entry whose name has an impossible length: no end of data, so the error goes to the
    // caller and none of the file's records is added.
    Bytes sys{9, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    sys.insert(sys.end(), 16, 0xAB);                                // the entry's GUID
    // The length is stored in groups of seven bits: four bytes of 0xFF give 28 one-bits and 0x0F
    // gives four more. All 32 bits set is -1 as a signed 32-bit number, which no string can have.
    // The zeros after it keep the failure from being an end of data.
    sys.insert(sys.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0}); // its name
    auto rec = makeRecord("rec");
    Catalog c;
    c.addItem(makeRecord("before"), Catalog::NEVER);
    MemoryStream s(
        RawDatabase(static_cast<std::int32_t>(sys.size()), sys).chunk(SIG_TEST_RECORD, *rec).bytes());
    // Compare the short system chunks above, where running out of data is logged and reading goes
    // on. A format error in the system chunk is thrown before the record chunks are reached.
    EXPECT_THROW(c.load(s, Catalog::NEVER), Common::FormatError);
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"before"}));
}

TEST_F(CatalogTest, ChunksOfUnknownSignaturesOrPartKindsAreSkippedSilently) {
    auto a = makeRecord("a");
    auto b = makeRecord("b");
    // Seven bytes that belong to no record layout. The reader has to step over them by the chunk
    // length; a wrong step would lose record "b" at the end.
    Bytes junk{1, 2, 3, 4, 5, 6, 7};
    Catalog c;
    LogCapture log;
    EXPECT_EQ(loadBytes(c, RawDatabase()
                               .chunk(SIG_TEST_RECORD, *a)
                               .chunk(Catalog::SIGNATURE_SYSTEM_IMG, junk)
                               .chunk(Catalog::SIGNATURE_MAPOBJECT_REF, junk)
                               .chunk(Catalog::SIGNATURE_ROOT, junk)
                               .chunk(SIG_TEST_MAP_PART, junk)
                               .chunk(Catalog::SIGNATURE_STAIR_REF, junk)
                               .chunk(SIG_TEST_RECORD, *b)
                               .bytes()),
              0);
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"a", "b"}));
    // createItem logs when it is given nullopt, so an unknown signature has to be dropped before
    // it gets that far.
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(CatalogTest, DamagedRecordsAreAddedWithTheirDefaults) {
    // An older tool's record lacks its trailing float; another meets a format error.
    auto full = makeRecord("older", 8);
    BinaryWriter p;
    full->save(p);
    Bytes shorter(p.stream().buffer().begin(), p.stream().buffer().end() - 4);
    TestBroken broken;
    broken.name = "broken";
    Catalog c;
    LogCapture log;
    // The short record comes first on purpose. Its missing float must not be taken from the chunk
    // behind it, and the second record must still be read from its proper start.
    EXPECT_EQ(
        loadBytes(c, RawDatabase().chunk(SIG_TEST_RECORD, shorter).chunk(SIG_TEST_BROKEN, broken).bytes()),
        0);
    auto* older = c.getItemFromGuid<TestRecord>(full->guId);
    ASSERT_TRUE(older);
    EXPECT_EQ(older->value, 8);
    // The read stops before scale is assigned, so the value from construction remains.
    EXPECT_EQ(older->scale, 1.5f);
    auto* b = c.getItemFromGuid<TestBroken>(broken.guId);
    ASSERT_TRUE(b);
    // The name is read before the bad value is met, and what was read up to that point is kept.
    // This is why a damaged record can still be found by its GUID.
    EXPECT_EQ(b->name, "broken");
    // One line per damaged record: the first ran out of data, the second held a bad value.
    EXPECT_EQ(log.messages().size(), 2u);
    EXPECT_TRUE(log.contains("beyond the end"));
    EXPECT_TRUE(log.contains("a bad value in the test record"));
}

TEST_F(CatalogTest, RecordChunkCutByTheEndOfTheFileReadsZerosThenTheFileEnds) {
    auto a = makeRecord("a", 1);
    auto b = makeRecord("b", 2);
    b->parts.resize(1);
    BinaryWriter p;
    b->save(p);
    // The header and the value are there; the text, the reference, the option, the part list
    // and the scale are cut off.
    Bytes partial(p.stream().buffer().begin(), p.stream().buffer().begin() + 16 + 2 + 4);
    // partial is 22 bytes: GUID 16, the name "b" with its length byte 2, and the value 4. claimed
    // is the length written in front of those bytes.
    struct Case {
        std::int32_t claimed;
        const char* text; // what the cut text field reads as
        float scale;
    };
    // A claim larger than the file has the missing bytes supplied as zeros, so the text gets
    // length 0 and scale becomes 0.0. With a claim of -1 nothing is supplied: reading ends after
    // the value, and text and scale keep the defaults "none" and 1.5.
    for (Case k : {Case{1000, "", 0.0f}, Case{0x7FFFFFFF, "", 0.0f}, Case{-1, "none", 1.5f}}) {
        SCOPED_TRACE(k.claimed);
        Catalog c;
        LogCapture log;
        EXPECT_EQ(
            loadBytes(
                c,
                RawDatabase().chunk(SIG_TEST_RECORD, *a).chunk(SIG_TEST_RECORD, partial, k.claimed).bytes()),
            0);
        EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"a", "b"}));
        auto* read = c.getItemFromGuid<TestRecord>(b->guId);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->value, 2);
        EXPECT_EQ(read->text, k.text);
        EXPECT_EQ(read->scale, k.scale);
        EXPECT_TRUE(read->parts.empty());
    }

    // Written back, the record read from zeros has all its fields, each at its zero form.
    Catalog c;
    loadBytes(c, RawDatabase().chunk(SIG_TEST_RECORD, partial, 1000).bytes());
    auto* read = c.getItemFromGuid<TestRecord>(b->guId);
    ASSERT_TRUE(read);
    // text and scale are set by hand because their defaults, "none" and 1.5, are not the zero
    // form. The fields left alone here are written the same way as those read from zeros, as the
    // byte comparison shows.
    TestRecord zeros;
    zeros.guId = b->guId;
    zeros.name = "b";
    zeros.value = 2;
    zeros.text = "";
    zeros.scale = 0.0f;
    BinaryWriter expected, actual;
    zeros.save(expected);
    read->save(actual);
    EXPECT_EQ(actual.stream().buffer(), expected.stream().buffer());
}

TEST_F(CatalogTest, CutChunkStillHoldsLengthsToTheBytesReallyThere) {
    // A string whose length prefix is stored but whose bytes lie past the end of the file is
    // the end of the data, not a string of zeros.
    auto rec = makeRecord("a", 3);
    BinaryWriter p;
    rec->save(p);
    Bytes partial(p.stream().buffer().begin(), p.stream().buffer().begin() + 16 + 2 + 4);
    // Four groups of seven one-bits make 2^28 - 1 = 268435455. The chunk's own claim of 0x7FFFFFFF
    // is larger still, so checking the text against that claim would let it through; it has to be
    // checked against the bytes present. text then keeps its default.
    partial.insert(partial.end(), {0xFF, 0xFF, 0xFF, 0x7F}); // the text claims 256 MiB
    Catalog c;
    LogCapture log;
    EXPECT_EQ(loadBytes(c, RawDatabase().chunk(SIG_TEST_RECORD, partial, 0x7FFFFFFF).bytes()), 0);
    auto* read = c.getItemFromGuid<TestRecord>(rec->guId);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->value, 3);
    EXPECT_EQ(read->text, "none");
    EXPECT_TRUE(log.contains("beyond the end"));
}

TEST_F(CatalogTest, PartialChunkHeaderAtTheEndKeepsTheRecordsReadSoFarAndTellsTheCaller) {
    auto a = makeRecord("a");
    // A chunk header is six bytes, a 16-bit signature and a 32-bit length. One to five bytes are
    // therefore an incomplete header, while zero extra bytes would be a normal end of file.
    for (std::size_t extra = 1; extra < 6; ++extra) {
        SCOPED_TRACE(extra);
        Catalog c;
        MemoryStream s(RawDatabase().chunk(SIG_TEST_RECORD, *a).raw(Bytes(extra, 0x11)).bytes());
        EXPECT_THROW(c.load(s, Catalog::NEVER), Common::EndOfData);
        // Unlike a bad tag or a malformed system chunk, this failure comes after records were
        // added, and they stay. A caller that catches EndOfData holds a partly filled catalog.
        EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"a"}));
        EXPECT_EQ(s.position(), s.length());
    }
}

TEST_F(CatalogTest, MissingResourceFilesAreRememberedNotAdded) {
    auto gone = makeResource("gone", "missing/x.png");
    auto again = makeResource("gone again", "missing/y.png");
    // Sharing the GUID makes the second missing resource a duplicate. The remembered entry must
    // keep the name "gone" and not be overwritten by "gone again".
    again->guId = gone->guId;
    auto here = makeResource("here", "res/z.png");
    Catalog c;
    LogCapture log;
    loadBytes(c, RawDatabase()
                     .chunk(SIG_TEST_RESOURCE, *gone)
                     .chunk(SIG_TEST_RESOURCE, *again)
                     .chunk(SIG_TEST_RESOURCE, *here)
                     .bytes());
    // Passing true rules out a hidden IgnoreItem as well: a resource without its file leaves no
    // record at all, just the entry that getRemovedRomInfo returns.
    EXPECT_EQ(c.getItemFromGuid(gone->guId, true), nullptr);
    ASSERT_TRUE(c.getRemovedRomInfo(gone->guId));
    EXPECT_EQ(c.getRemovedRomInfo(gone->guId)->name, "gone") << "the first one per GUID";
    EXPECT_EQ(c.getRemovedRomInfo(here->guId), nullptr);
    EXPECT_TRUE(log.contains("gone : TestResource / missing/x.png is not found."));
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"here"}));
}

// ---- Overwrite rules ----

TEST_F(CatalogTest, OverwriteRulesDecideWhetherALaterRecordReplaces) {
    struct Case {
        bool existingIsIgnore;
        Rules rule;
        bool replaced;
    };
    // EQUAL_TO_IGNOREITEM is the one rule whose outcome depends on the existing record: it
    // replaces an IgnoreItem and leaves a real record alone. NEVER and ALWAYS give the same result
    // for both.
    const std::vector<Case> cases = {
        {true, Catalog::NEVER, false},
        {true, Catalog::ALWAYS, true},
        {true, Catalog::EQUAL_TO_IGNOREITEM, true},
        {false, Catalog::NEVER, false},
        {false, Catalog::ALWAYS, true},
        {false, Catalog::EQUAL_TO_IGNOREITEM, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ignore=" << c.existingIsIgnore << " rule=" << static_cast<int>(c.rule));
        Catalog cat;
        Guid g = Guid::NewGuid();
        if (c.existingIsIgnore) {
            cat.addItem(makeIgnore(g, "first"), Catalog::NEVER);
        } else {
            auto r = makeRecord("first");
            r->guId = g;
            cat.addItem(std::move(r), Catalog::NEVER);
        }
        // A neighbour is needed to see the order. Without it, a record replaced in place and one
        // moved to the end would give the same list.
        cat.addItem(makeRecord("other"), Catalog::NEVER);
        auto later = makeRecord("later");
        later->guId = g;
        cat.addItem(std::move(later), c.rule);
        EXPECT_EQ(cat.getItemFromGuid(g, true)->name, c.replaced ? "later" : "first");
        // A replacing record goes to the end of the load order.
        EXPECT_EQ(names(cat.getFullList()), c.replaced ? (std::vector<std::string>{"other", "later"})
                                                       : (std::vector<std::string>{"first", "other"}));
        // Two in both outcomes: a replaced record must also leave the lists kept by kind, and a
        // rejected one must not enter them.
        EXPECT_EQ(cat.getFilteredItemList<RomItem>().size(), 2u);
    }
}

TEST_F(CatalogTest, FirstFileWinsUnderNever) {
    auto a = makeRecord("from first", 1);
    auto b = makeRecord("from second", 2);
    b->guId = a->guId;
    Catalog c;
    loadBytes(c, RawDatabase().chunk(SIG_TEST_RECORD, *a).bytes());
    // The second file goes into the same catalog with the default rule NEVER, so its record is
    // dropped because the GUID is taken.
    loadBytes(c, RawDatabase().chunk(SIG_TEST_RECORD, *b).bytes());
    EXPECT_EQ(c.getItemFromGuid(a->guId)->name, "from first");
    EXPECT_EQ(c.getFullList().size(), 1u);
}

TEST_F(CatalogTest, EmptyGuidIsNeverAdded) {
    Catalog c;
    auto r = makeRecord("nobody");
    r->guId = Guid{};
    // ALWAYS is the most permissive rule, and even that does not let a record without a GUID in.
    c.addItem(std::move(r), Catalog::ALWAYS);
    EXPECT_TRUE(c.getFullList().empty());
}

TEST_F(CatalogTest, IgnoreItemHidesItsGuidFromLookups) {
    Catalog c;
    Guid g = Guid::NewGuid();
    c.addItem(makeIgnore(g, "tomb"), Catalog::NEVER);
    c.addItem(makeRecord("plain"), Catalog::NEVER);
    // The plain lookup treats an ignored GUID as absent; passing true shows the IgnoreItem that
    // stands in its place. Lookups by name or kind do not hide it.
    EXPECT_EQ(c.getItemFromGuid(g), nullptr);
    ASSERT_TRUE(c.getItemFromGuid(g, true));
    EXPECT_EQ(c.getItemFromGuid(g, true)->name, "tomb");
    // Still a record of its own kind for the kind queries.
    EXPECT_EQ(names(c.getFilteredItemList<IgnoreItem>()), (std::vector<std::string>{"tomb"}));
    EXPECT_EQ(names(c.getFilteredItemList<RomItem>()), (std::vector<std::string>{"tomb", "plain"}));
    EXPECT_EQ(c.getItemFromName<IgnoreItem>("tomb")->guId, g);
    EXPECT_EQ(c.getItemFromName<RomItem>("tomb")->guId, g);
}

// ---- Queries ----

TEST_F(CatalogTest, KindQueriesIncludeDerivedKindsInLoadOrder) {
    Catalog c;
    c.addItem(makeRecord("r1"), Catalog::NEVER);
    auto d1 = std::make_unique<TestRecordDerived>();
    d1->name = "d1";
    d1->option = "grass";
    c.addItem(std::move(d1), Catalog::NEVER);
    c.addItem(makeIgnore(Guid::NewGuid(), "i1"), Catalog::NEVER);
    auto r2 = makeRecord("r2");
    r2->option = "grass";
    c.addItem(std::move(r2), Catalog::NEVER);
    c.addItem(makeResource("res", "res/a.png"), Catalog::NEVER);

    EXPECT_EQ(names(c.getFilteredItemList<TestRecord>()), (std::vector<std::string>{"r1", "d1", "r2"}));
    EXPECT_EQ(names(c.getFilteredItemList<TestRecordDerived>()), (std::vector<std::string>{"d1"}));
    EXPECT_EQ(names(c.getFilteredItemList<ResourceItem>()), (std::vector<std::string>{"res"}));
    EXPECT_EQ(names(c.getFilteredItemList<RomItem>()), names(c.getFullList()));
    // Asking by kind does not create the default settings; getGameSettings does that.
    EXPECT_TRUE(c.getFilteredItemList<GameSettings>().empty());
    // The string argument narrows the kind query to records whose option equals it. d1 and r2 have
    // "grass", r1 has not, and load order is kept.
    EXPECT_EQ(names(c.getFilteredItemList<TestRecord>(std::string("grass"))),
              (std::vector<std::string>{"d1", "r2"}));
    EXPECT_TRUE(c.getFilteredItemList<TestRecord>(std::string("sand")).empty());

    EXPECT_EQ(c.findFirstItem<TestRecord>()->name, "r1");
    EXPECT_EQ(c.findFirstItem<TestRecordDerived>()->name, "d1");
    EXPECT_EQ(c.findFirstItem<RomItem>()->name, "r1");
    EXPECT_EQ(c.findFirstItem<GameSettings>(), nullptr);

    EXPECT_EQ(c.getItemFromIndex(3)->name, "r2");
    EXPECT_EQ(c.getItemFromIndex(-1), nullptr);
    // Five records have indexes 0 to 4, so 5 is the first one past the end.
    EXPECT_EQ(c.getItemFromIndex(5), nullptr);

    // After a replacement the moved record answers last.
    auto moved = makeRecord("r1 again");
    moved->guId = c.findFirstItem<TestRecord>()->guId;
    c.addItem(std::move(moved), Catalog::ALWAYS);
    EXPECT_EQ(names(c.getFilteredItemList<TestRecord>()), (std::vector<std::string>{"d1", "r2", "r1 again"}));
    EXPECT_EQ(c.findFirstItem<TestRecord>()->name, "d1");
}

TEST_F(CatalogTest, NameLookupIsExactAndByKind) {
    Catalog c;
    c.addItem(makeIgnore(Guid::NewGuid(), "Slime"), Catalog::NEVER);
    c.addItem(makeRecord("Slime", 1), Catalog::NEVER);
    c.addItem(makeRecord("Slime", 2), Catalog::NEVER);
    // The IgnoreItem was added first and has the same name, but the requested kind passes over it.
    // Of the two TestRecords the earlier in load order answers.
    EXPECT_EQ(c.getItemFromName<TestRecord>("Slime")->value, 1);
    EXPECT_EQ(c.getItemFromName<TestRecord>("slime"), nullptr);
    EXPECT_EQ(c.getItemFromName<TestRecordDerived>("Slime"), nullptr);
    EXPECT_NE(c.getItemFromName<IgnoreItem>("Slime"), nullptr);
    // Records added after the first lookup are found too, and a removal is seen.
    c.addItem(makeRecord("Bat", 3), Catalog::NEVER);
    EXPECT_EQ(c.getItemFromName<TestRecord>("Bat")->value, 3);
    c.deleteItem(c.getItemFromName<TestRecord>("Slime"));
    // The name index has to keep duplicates: with the first "Slime" gone, the second must answer
    // and not null.
    EXPECT_EQ(c.getItemFromName<TestRecord>("Slime")->value, 2);
}

TEST_F(CatalogTest, GuidLookupOfAnotherKindIsAbsentForTheCaller) {
    Catalog c;
    auto r = makeRecord("hero");
    Guid g = r->guId;
    c.addItem(std::move(r), Catalog::NEVER);
    EXPECT_NE(c.getItemFromGuid(g), nullptr);
    // The GUID exists but belongs to a TestRecord, so asking for a TestResource gives null, not a
    // wrongly typed pointer.
    EXPECT_EQ(c.getItemFromGuid<TestResource>(g), nullptr);
    EXPECT_EQ(c.getItemFromGuid(Guid::NewGuid()), nullptr);
}

TEST_F(CatalogTest, PathLookupComparesAbsoluteUpperCasedPaths) {
    std::string savedRoot = Catalog::sResourceDir;
    // The root is static and shared with other tests, so its former value is kept for the end of
    // this one.
    Catalog::sResourceDir = "assets/resources/";
    Catalog c;
    // Once made absolute and upper-cased, with both kinds of slash treated alike, this path and
    // "res/icon/A.PNG" below are the same key. The first in load order answers for both.
    c.addItem(makeResource("a", ".\\res\\Icon\\a.png"), Catalog::NEVER);
    c.addItem(makeResource("a twin", "res/icon/A.PNG"), Catalog::NEVER);
    c.addItem(makeRecord("not a resource"), Catalog::NEVER);
    // A path that already begins with the resource root is not given the root again, so it finds
    // the same record as the relative form on the next line.
    EXPECT_EQ(c.getItemFromPath("assets/resources/res/icon/A.png")->name, "a");
    EXPECT_EQ(c.getItemFromPath("res/ICON/a.png")->name, "a");
    EXPECT_EQ(c.getItemFromPath("res/icon/b.png"), nullptr);
    // The lookup just before found nothing for this path. That miss must not be remembered once a
    // matching resource is added.
    c.addItem(makeResource("b", "res/icon/b.png"), Catalog::NEVER);
    EXPECT_EQ(c.getItemFromPath("res/icon/b.png")->name, "b");
    c.deleteItem(c.getItemFromPath("res/icon/a.png"));
    EXPECT_EQ(c.getItemFromPath("res/icon/a.png")->name, "a twin");
    Catalog::sResourceDir = savedRoot;
}

TEST_F(CatalogTest, LookupsFollowRecordsRenamedOrGivenNewPathsAfterTheyWereAdded) {
    Catalog c;
    c.addItem(makeRecord("Slime", 1), Catalog::NEVER);
    c.addItem(makeRecord("Bat", 2), Catalog::NEVER);
    c.addItem(makeResource("icon", "res/icon/a.png"), Catalog::NEVER);
    c.addItem(makeResource("later", "res/icon/c.png"), Catalog::NEVER);
    auto* slime = c.getItemFromName<TestRecord>("Slime"); // the indexes are built now
    auto* bat = c.getItemFromName<TestRecord>("Bat");
    auto* icon = c.getItemFromPath("res/icon/a.png");
    ASSERT_TRUE(slime && bat && icon);

    // The name is changed through the pointer, without a call to the catalog. An index entry built
    // for "Slime" is now out of date, so a lookup has to notice the new name both ways: the old
    // one fails, the new one is found.
    slime->name = "King Slime";
    EXPECT_EQ(c.getItemFromName<TestRecord>("Slime"), nullptr);
    EXPECT_EQ(c.getItemFromName<TestRecord>("King Slime"), slime);
    bat->name = "Slime";
    EXPECT_EQ(c.getItemFromName<TestRecord>("Slime"), bat);
    c.deleteItem(slime);
    // Deleting the record once indexed as "Slime" must not take away bat, which has that name now.
    EXPECT_EQ(c.getItemFromName<TestRecord>("Slime"), bat);
    EXPECT_EQ(c.getItemFromName<TestRecord>("King Slime"), nullptr);

    icon->path = "res/icon/b.png";
    EXPECT_EQ(c.getItemFromPath("res/icon/a.png"), nullptr);
    EXPECT_EQ(c.getItemFromPath("res/icon/b.png"), icon);
    // Two resources now share one path. icon was added first and keeps answering until it is
    // deleted; then "later" takes over.
    static_cast<TestResource*>(c.getItemFromPath("res/icon/c.png"))->path = "res/icon/b.png";
    EXPECT_EQ(c.getItemFromPath("res/icon/b.png"), icon);
    c.deleteItem(icon);
    EXPECT_EQ(c.getItemFromPath("res/icon/b.png")->name, "later");
}

TEST_F(CatalogTest, RemovalsKeepTheLoadOrderOfEveryList) {
    Catalog c;
    std::vector<Guid> guids;
    for (const char* n : {"a", "b", "c", "d", "e"}) {
        auto r = makeRecord(n);
        guids.push_back(r->guId);
        c.addItem(std::move(r), Catalog::NEVER);
    }
    c.addItem(makeResource("res", "res/r.png"), Catalog::NEVER);
    // From a, b, c, d, e, res the two removals leave b, d, e, res. Replacing b moves it to the
    // end, and removing e leaves d, res, "b again".
    c.deleteItem(guids[0]);
    c.deleteItem(guids[2]);
    EXPECT_EQ(c.getItemFromIndex(0)->name, "b");
    EXPECT_EQ(c.findFirstItem<TestRecord>()->name, "b");
    auto replacement = makeRecord("b again");
    replacement->guId = guids[1];
    c.addItem(std::move(replacement), Catalog::ALWAYS);
    c.deleteItem(guids[4]);
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"d", "res", "b again"}));
    EXPECT_EQ(names(c.getFilteredItemList<TestRecord>()), (std::vector<std::string>{"d", "b again"}));
    EXPECT_EQ(c.getItemFromIndex(2)->name, "b again");
    EXPECT_EQ(c.getItemFromIndex(3), nullptr);
    EXPECT_EQ(c.getItemFromGuid(guids[2]), nullptr);
    // Sorting one kind takes its records out and puts them back in order at the end of the list:
    // res stays in front, followed by "b again" and "d".
    c.sort<TestRecord>();
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"res", "b again", "d"}));
}

TEST_F(CatalogTest, GameSettingsDefaultIsCreatedCachedAndAddedOnce) {
    Catalog c;
    GameSettings* first = c.getGameSettings();
    ASSERT_TRUE(first);
    // The first call made a default record and added it to the catalog. Later calls must return
    // that same object, or there would be a new settings record per call.
    EXPECT_EQ(c.getGameSettings(), first);
    EXPECT_EQ(c.getFullList().size(), 1u);
    EXPECT_EQ(c.getItemFromGuid(first->guId), first);
}

TEST_F(CatalogTest, FirstSettingsRecordOfAFileBecomesTheCache) {
    TestSettings a, b;
    a.name = "a";
    b.name = "b";
    Catalog c;
    loadBytes(c, RawDatabase().chunk(SIG_TEST_SETTINGS, a).chunk(SIG_TEST_SETTINGS, b).bytes());
    EXPECT_EQ(c.getGameSettings()->name, "a");
    // A replacing settings record becomes the cache...
    auto a2 = std::make_unique<TestSettings>();
    a2->guId = a.guId;
    a2->name = "a2";
    // a2 takes the place of a at the end of the load order, so the order is now b, a2 while the
    // cache points at a2.
    c.addItem(std::move(a2), Catalog::ALWAYS);
    EXPECT_EQ(c.getGameSettings()->name, "a2");
    // ...until a file is read: then the first settings record in load order is.
    auto a3 = std::make_unique<TestSettings>();
    a3->guId = a.guId;
    a3->name = "a3";
    // a3 replaces a2 and the order is b, a3. Finishing a file read picks the cache anew from the
    // front of the list, which gives b even though a3 is the newest.
    loadBytes(c, RawDatabase().chunk(SIG_TEST_SETTINGS, *a3).bytes(), Catalog::ALWAYS);
    EXPECT_EQ(c.getGameSettings()->name, "b");
}

TEST_F(CatalogTest, UsingDlcInfoListFollowsTheSettingsOnceEach) {
    Guid x = Guid::NewGuid(), y = Guid::NewGuid(), unknown = Guid::NewGuid();
    // The dictionary is static, so its contents are moved aside and the test works with two known
    // entries.
    auto saved = std::move(Catalog::sDlcDictionary);
    Catalog::sDlcDictionary.clear();
    Catalog::sDlcDictionary.tryAdd(x, Common::DlcInfo{x, "p/x", "X", true, std::nullopt});
    Catalog::sDlcDictionary.tryAdd(y, Common::DlcInfo{y, "p/y", "Y", true, std::nullopt});
    Catalog c;
    // The list decides the order, not the dictionary, where x was put in first. The unknown GUID
    // is skipped and the second y is dropped, leaving Y and X.
    c.getGameSettings()->dlcList = {y, unknown, x, y};
    auto list = c.getUsingDlcInfoList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Y");
    EXPECT_EQ(list[1].name, "X");
    Catalog::sDlcDictionary = std::move(saved);
}

// ---- Adding and removing ----

TEST_F(CatalogTest, DeleteAndIgnoreLeavesATombstone) {
    Catalog c;
    auto r = makeRecord("doomed");
    Guid g = r->guId;
    RomItem* raw = r.get();
    c.addItem(std::move(r), Catalog::NEVER);
    // The record is replaced by an IgnoreItem with the same GUID and name, so the list keeps one
    // entry for it. The null call further down changes nothing.
    c.deleteAndIgnoreItem(raw);
    EXPECT_EQ(c.getItemFromGuid(g), nullptr);
    auto* tomb = c.getItemFromGuid<IgnoreItem>(g);
    EXPECT_EQ(tomb, nullptr) << "the typed lookup hides IgnoreItems as well";
    auto* ignore = dynamic_cast<IgnoreItem*>(c.getItemFromGuid(g, true));
    ASSERT_TRUE(ignore);
    EXPECT_EQ(ignore->name, "doomed");
    c.deleteAndIgnoreItem(nullptr);
    EXPECT_EQ(c.getFullList().size(), 1u);
}

TEST_F(CatalogTest, AppendReplacesAndAddNewItemVerifies) {
    // verify is the hook through which a resource can refuse to be added. This one refuses with a
    // known error so that the return value can be compared.
    class Refused : public TestResource {
    public:
        ErrorType verify() override { return ErrorType::INVALID_ICON; }
    };
    Catalog c;
    auto old = makeRecord("old");
    RomItem* oldRaw = old.get();
    c.addItem(std::move(old), Catalog::NEVER);
    c.appendItem(oldRaw, makeRecord("new"));
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"new"}));

    auto res = makeResource("res", "res/a.png");
    Guid g = res->guId;
    EXPECT_EQ(c.addNewItem(std::move(res), false), 0);
    auto dup = makeResource("dup", "res/b.png");
    dup->guId = g;
    // With false the existing record stays and the result is still 0, so 0 does not prove that the
    // item was added. With true, below, the new item replaces it.
    EXPECT_EQ(c.addNewItem(std::move(dup), false), 0);
    EXPECT_EQ(c.getItemFromGuid(g)->name, "res");
    auto dup2 = makeResource("dup2", "res/b.png");
    dup2->guId = g;
    EXPECT_EQ(c.addNewItem(std::move(dup2), true), 0);
    EXPECT_EQ(c.getItemFromGuid(g)->name, "dup2");
    auto refused = std::make_unique<Refused>();
    EXPECT_EQ(c.addNewItem(std::move(refused), false),
              static_cast<int>(Common::Resource::ErrorType::INVALID_ICON));
    // "new" and "dup2" are left. The refused resource was not added; its error came back as an
    // int.
    EXPECT_EQ(c.getFullList().size(), 2u);
}

TEST_F(CatalogTest, ClearUserResourcesOnlyKeepsSystemResourcesAndRecords) {
    Catalog c;
    c.addItem(makeRecord("record"), Catalog::NEVER);
    auto sys = makeResource("system", "res/s.png");
    sys->source = Common::Resource::ResourceSource::RES_SYSTEM;
    c.addItem(std::move(sys), Catalog::NEVER);
    c.addItem(makeResource("user", "res/u.png"), Catalog::NEVER);
    RomItem* settings = c.getGameSettings();
    c.clear(true);
    // The last, nameless entry is the default settings record that getGameSettings made.
    // clear(true) removed just the resource that was not marked RES_SYSTEM.
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"record", "system", ""}));
    // The cached settings pointer has to survive a partial clear, because its record is still in
    // the list.
    EXPECT_EQ(c.getGameSettings(), settings);
    EXPECT_EQ(c.getItemFromName<TestResource>("user"), nullptr);
    c.clear(false);
    EXPECT_TRUE(c.getFullList().empty());
}

TEST_F(CatalogTest, SortOrdersAKindBySignatureDescendingThenName) {
    Catalog c;
    c.addItem(makeRecord("b"), Catalog::NEVER);
    c.addItem(makeIgnore(Guid::NewGuid(), "i"), Catalog::NEVER);
    auto d = std::make_unique<TestRecordDerived>();
    d->name = "z";
    c.addItem(std::move(d), Catalog::NEVER);
    c.addItem(makeRecord("a"), Catalog::NEVER);
    c.sort<TestRecord>();
    // TestRecordDerived's signature is above TestRecord's.
    EXPECT_EQ(names(c.getFullList()), (std::vector<std::string>{"i", "z", "a", "b"}));
    EXPECT_EQ(c.findFirstItem<TestRecord>()->name, "z");
    EXPECT_EQ(names(c.getFilteredItemList<TestRecord>()), (std::vector<std::string>{"z", "a", "b"}));
}

TEST_F(CatalogTest, RemovedRecordsStayValidForHoldersOfPointers) {
    Catalog c;
    auto r = makeRecord("held", 17);
    // A raw pointer like those that callers get from lookups. After the replacement the catalog no
    // longer lists this record, yet it has to keep the object alive: held still reads 17, not the
    // new record's value.
    auto* held = r.get();
    c.addItem(std::move(r), Catalog::NEVER);
    auto replacement = makeRecord("new");
    replacement->guId = held->guId;
    c.addItem(std::move(replacement), Catalog::ALWAYS);
    EXPECT_EQ(held->value, 17); // read under the sanitizers: no use after free
}

} // namespace
} // namespace Morva::Test
