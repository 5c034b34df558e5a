// The stored value encodings, the GUID value type and the bounds of the reader.
#include "data/BinaryReader.h"
#include "data/BinaryReaderWrapper.h"
#include "data/BinaryWriter.h"
#include "data/Guid.h"
#include "data/Util.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <set>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace Morva::Common {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs one write callback on a fresh writer and returns the stored bytes by value, so the result
// outlives the writer and can back a BinaryReader.
Bytes written(const std::function<void(BinaryWriter&)>& write) {
    BinaryWriter w;
    write(w);
    return w.stream().buffer();
}

// Each row goes through the same path: write the value, compare the exact bytes, then read them
// back. Comparing bytes as well as values catches a change made to writer and reader alike, which
// a round trip alone would pass.
TEST(Encodings, EachValueHasItsLittleEndianBytesAndReadsBack) {
    struct Case {
        const char* what;
        std::function<void(BinaryWriter&)> write;
        Bytes bytes;
        std::function<void(BinaryReader&)> check;
    };
    const std::vector<Case> cases = {
        {"bool true",
         [](auto& w) { w.WriteBoolean(true); },
         {1},
         [](auto& r) { EXPECT_TRUE(r.ReadBoolean()); }},
        {"bool false",
         [](auto& w) { w.WriteBoolean(false); },
         {0},
         [](auto& r) { EXPECT_FALSE(r.ReadBoolean()); }},
        {"byte", [](auto& w) { w.WriteByte(0xFE); }, {0xFE}, [](auto& r) { EXPECT_EQ(r.ReadByte(), 0xFE); }},
        {"int16",
         [](auto& w) { w.WriteInt16(-2); },
         {0xFE, 0xFF},
         [](auto& r) { EXPECT_EQ(r.ReadInt16(), -2); }},
        {"int32",
         [](auto& w) { w.WriteInt32(0x12345678); },
         {0x78, 0x56, 0x34, 0x12},
         [](auto& r) { EXPECT_EQ(r.ReadInt32(), 0x12345678); }},
        {"int32 min",
         [](auto& w) { w.WriteInt32(std::numeric_limits<std::int32_t>::min()); },
         {0, 0, 0, 0x80},
         [](auto& r) { EXPECT_EQ(r.ReadInt32(), std::numeric_limits<std::int32_t>::min()); }},
        {"uint32 colour",
         [](auto& w) { w.WriteUInt32(0xFF102030u); },
         {0x30, 0x20, 0x10, 0xFF},
         [](auto& r) { EXPECT_EQ(r.ReadUInt32(), 0xFF102030u); }},
        {"int64",
         [](auto& w) { w.WriteInt64(-3); },
         {0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](auto& r) { EXPECT_EQ(r.ReadInt64(), -3); }},
        {"float32",
         [](auto& w) { w.WriteSingle(1.0f); },
         {0x00, 0x00, 0x80, 0x3F},
         [](auto& r) { EXPECT_EQ(r.ReadSingle(), 1.0f); }},
        {"empty string",
         [](auto& w) { w.WriteString(""); },
         {0},
         [](auto& r) { EXPECT_EQ(r.ReadString(), ""); }},
        {"utf-8 string",
         [](auto& w) { w.WriteString("é"); },
         {2, 0xC3, 0xA9},
         [](auto& r) { EXPECT_EQ(r.ReadString(), "é"); }},
        {"raw bytes",
         [](auto& w) {
             w.WriteBytes(Bytes{9, 8, 7});
         },
         {9, 8, 7},
         [](auto& r) {
             // Raw bytes carry no length prefix, unlike strings, so the caller has to supply the
             // count of 3.
             EXPECT_EQ(r.ReadBytes(3), (Bytes{9, 8, 7}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader only views these bytes, so they need a named variable that lives as long as
        // the reader.
        Bytes b = written(c.write);
        EXPECT_EQ(b, c.bytes);
        BinaryReader r(b);
        c.check(r);
        // Catches a read that returns the right value but consumes too few bytes, which would
        // shift every later field of a file.
        EXPECT_TRUE(r.atEnd());
    }
}

// Both bytes have their lowest bit clear, so a reader that compared with 1 or tested only that bit
// would fail here.
TEST(Encodings, AnyNonZeroByteReadsAsTrue) {
    Bytes b{0x02, 0x80};
    BinaryReader r(b);
    EXPECT_TRUE(r.ReadBoolean());
    EXPECT_TRUE(r.ReadBoolean());
}

// The length goes out seven bits at a time, lowest first, and the high bit of a byte says that
// another follows. For 200 the low seven bits are 72, stored as 0xC8 with the high bit set, and
// the remaining 1 follows as 0x01.
TEST(Encodings, StringLengthIsSevenBitEncoded) {
    struct Case {
        std::size_t length;
        Bytes prefix;
    };
    // 127 is the largest length that fits one byte, 128 the first that needs two and 16384 the
    // first that needs three.
    for (const auto& c : std::vector<Case>{
             {127, {0x7F}}, {128, {0x80, 0x01}}, {200, {0xC8, 0x01}}, {16384, {0x80, 0x80, 0x01}}}) {
        SCOPED_TRACE(c.length);
        std::string s(c.length, 'a');
        Bytes b = written([&](auto& w) { w.WriteString(s); });
        // Must stop the test on failure: the next line builds a range from the prefix size, which
        // would run past a shorter buffer.
        ASSERT_EQ(b.size(), c.prefix.size() + c.length);
        EXPECT_EQ(Bytes(b.begin(), b.begin() + static_cast<long>(c.prefix.size())), c.prefix);
        BinaryReader r(b);
        EXPECT_EQ(r.ReadString(), s);
    }
}

// Two kinds of failure are kept apart: a prefix that is no valid length is a FormatError, while a
// valid length larger than the data is EndOfData.
TEST(Encodings, BadStringLengthsFailWithoutReadingPastTheData) {
    {
        // Six length bytes: no valid 7-bit int32.
        Bytes b{0x80, 0x80, 0x80, 0x80, 0x80, 0x01};
        BinaryReader r(b);
        EXPECT_THROW(r.ReadString(), FormatError);
    }
    {
        // Five bytes that decode to a negative length.
        Bytes b{0xFF, 0xFF, 0xFF, 0xFF, 0x0F};
        // Four bytes of 0xFF supply 28 one bits and 0x0F fills the top four, which makes -1 as an
        // int32.
        BinaryReader r(b);
        EXPECT_THROW(r.ReadString(), FormatError);
    }
    {
        // A length of two gigabytes over three bytes of data: end of data, nothing allocated.
        Bytes b{0xFE, 0xFF, 0xFF, 0xFF, 0x07, 'a', 'b', 'c'};
        // The prefix decodes to 0x7FFFFFFE, a valid positive int32, so only the comparison with
        // the remaining data can reject it.
        BinaryReader r(b);
        EXPECT_THROW(r.ReadString(), EndOfData);
        // The failed read leaves the reader at the end, so the three leftover bytes cannot be
        // taken for another value.
        EXPECT_TRUE(r.atEnd());
    }
}

TEST(Encodings, ValuesPastTheEndRaiseEndOfDataAndRawBytesReturnWhatRemains) {
    Bytes b{1, 2, 3};
    {
        BinaryReader r(b);
        EXPECT_THROW(r.ReadInt32(), EndOfData);
        // An int32 needs four bytes and only three are there; the failed read uses them up.
        EXPECT_TRUE(r.atEnd());
    }
    {
        BinaryReader r(b);
        // Asking for 10 bytes yields the 3 that exist, without an exception, so callers that need
        // an exact size have to check it.
        EXPECT_EQ(r.ReadBytes(10), b);
        EXPECT_THROW(r.ReadByte(), EndOfData);
        // A negative count is a format error even when the reader already stands at the end.
        EXPECT_THROW(r.ReadBytes(-1), FormatError);
    }
}

// Limits a count read from a file to the number of elements the remaining bytes can hold: with 100
// bytes and 4 per element, at most 25. A negative count becomes 0, and an element size of 0 sets
// no limit and must not cause a division.
TEST(Encodings, CountBoundNeverExceedsWhatTheDataCanHold) {
    Bytes b(100);
    BinaryReader r(b);
    EXPECT_EQ(r.countBound(10, 4), 10u);
    EXPECT_EQ(r.countBound(0x7FFFFFFF, 4), 25u);
    EXPECT_EQ(r.countBound(-3, 4), 0u);
    EXPECT_EQ(r.countBound(5, 0), 5u);
}

TEST(Encodings, ACutChunkReadsZerosPastItsBytesButHoldsCountsToThem) {
    Bytes stored{7, 0, 0x2A, 3}; // an int16, then half of an int32... and a length prefix
    {
        // Four bytes are stored, but the chunk claims 2^30. Fixed-size values read as zeros
        // between the two limits.
        BinaryReader r(ChunkBytes{stored, 1u << 30});
        EXPECT_EQ(r.ReadInt16(), 7);
        // The int16 took two bytes, so 0x2A and 0x03 are left and two zeros complete the value:
        // 0x0000032A.
        EXPECT_EQ(r.ReadInt32(), 0x032A) << "stored low bytes, zeros above";
        EXPECT_EQ(r.ReadString(), "") << "a zero length prefix";
        EXPECT_EQ(r.ReadGuid(), Guid{});
        EXPECT_EQ(r.ReadSingle(), 0.0f);
        EXPECT_EQ(r.countBound(1000, 1), 0u) << "zeros are not stored bytes";
        // No bytes are returned for the zero region, yet the position still moves by the full 100,
        // as the next check shows.
        EXPECT_TRUE(r.ReadBytes(100).empty());
        EXPECT_EQ(r.position(), 2u + 4 + 1 + 16 + 4 + 100);
        EXPECT_FALSE(r.atEnd());
        // A chunk inside the zeros is cut the same way; one past them ends this reader.
        BinaryReader inner(r.readChunkPayload(8));
        EXPECT_EQ(inner.ReadInt64(), 0);
        // The requested size exceeds what is left of the claimed 2^30, so the outer reader is used
        // up while the payload still reads as zeros.
        BinaryReader last(r.readChunkPayload(0x7FFFFFFF));
        EXPECT_TRUE(r.atEnd());
        EXPECT_EQ(last.ReadInt32(), 0);
        EXPECT_THROW(r.ReadByte(), EndOfData);
    }
    {
        // A length prefix that is stored but whose bytes are not: the end of the data.
        Bytes prefix{0x05, 'a', 'b'};
        // The claimed size of 100 would cover the five characters, but only two are stored. String
        // contents are not padded with zeros the way numbers are.
        BinaryReader r(ChunkBytes{prefix, 100});
        EXPECT_THROW(r.ReadString(), EndOfData);
        EXPECT_TRUE(r.atEnd());
    }
    {
        // countBound and ReadBytes count the stored bytes, then what the chunk claims ends reads.
        BinaryReader r(ChunkBytes{stored, 6});
        // The limit is the 4 stored bytes, not the 6 claimed ones.
        EXPECT_EQ(r.countBound(100, 1), 4u);
        EXPECT_EQ(r.ReadBytes(100), stored);
        // ReadBytes returned four bytes but moved past all six claimed ones.
        EXPECT_TRUE(r.atEnd());
    }
}

// A reader never owns its bytes: temporaries are refused where the compiler can see them.
static_assert(std::is_constructible_v<BinaryReader, const Bytes&>);
static_assert(std::is_constructible_v<BinaryReader, std::span<const std::uint8_t>>);
static_assert(std::is_constructible_v<BinaryReader, const MemoryStream&>);
// The vector would be destroyed at the end of the statement that creates the reader, leaving it
// with a dangling view.
static_assert(!std::is_constructible_v<BinaryReader, Bytes&&>);
static_assert(!std::is_constructible_v<BinaryReader, std::array<std::uint8_t, 4>&&>);
static_assert(!std::is_constructible_v<BinaryReader, std::basic_string<std::uint8_t>&&>);
static_assert(!std::is_constructible_v<BinaryReader, MemoryStream&&>);
static_assert(!std::is_constructible_v<BinaryReaderWrapper, Bytes&&>);
static_assert(!std::is_constructible_v<BinaryReaderWrapper, MemoryStream&&>);
// The same rule applies one step earlier, since a ChunkBytes made from a temporary would carry the
// dangling view into the reader.
static_assert(!std::is_constructible_v<ChunkBytes, Bytes&&, std::size_t>);
static_assert(std::is_constructible_v<ChunkBytes, const Bytes&, std::size_t>);

TEST(Encodings, ReaderOverAStreamStartsAtItsPosition) {
    MemoryStream s(Bytes{1, 0, 0, 0, 2, 0, 0, 0});
    // Skips the first int32, so reading 2 rather than 1 proves that the reader honours the stream
    // position.
    s.setPosition(4);
    BinaryReader r(s);
    EXPECT_EQ(r.ReadInt32(), 2);
    EXPECT_TRUE(r.atEnd());
}

TEST(Streams, SharedBytesNeverChangeAndMoveOutOnlyWhenNobodyElseHoldsThem) {
    MemoryStream s(Bytes{1, 2, 3, 4}, true);
    const std::uint8_t* before = s.data();
    Common::SharedBytes shared = s.share();
    EXPECT_EQ(shared->data(), before); // moved, not copied
    // Sharing again hands out the same block instead of making a second one.
    EXPECT_EQ(s.share(), shared);
    s.setPosition(1);
    std::uint8_t b = 0;
    EXPECT_EQ(s.read(&b, 1), 1u);
    EXPECT_EQ(b, 2);

    // Writing gives the stream bytes of its own.
    s.setPosition(0);
    s.write("\x09", 1);
    EXPECT_EQ(Bytes(shared->begin(), shared->end()), (Bytes{1, 2, 3, 4}));
    EXPECT_EQ(s.buffer(), (Bytes{9, 2, 3, 4}));

    // Taken while shared: a copy; taken when the stream alone holds them: the bytes themselves.
    MemoryStream t(Bytes{5, 6});
    // This handle has to stay alive across takeBuffer, otherwise the stream would be the only
    // holder and no copy would be needed.
    Common::SharedBytes held = t.share();
    EXPECT_EQ(t.takeBuffer(), (Bytes{5, 6}));
    EXPECT_EQ(Bytes(held->begin(), held->end()), (Bytes{5, 6}));
    MemoryStream u(Bytes{7, 8});
    // The temporary handle is gone after this statement, so the stream is the sole holder again
    // and can give up the block at this same address.
    const std::uint8_t* own = u.share()->data();
    Bytes out = u.takeBuffer();
    EXPECT_EQ(out.data(), own);
    EXPECT_EQ(u.length(), 0u);
}

// The first three groups are stored with their bytes reversed, the last two as written: 00112233
// becomes 33 22 11 00, while 8899 stays 88 99.
TEST(GuidValue, StoredByteOrderIsMixedEndian) {
    auto g = Guid::Parse("00112233-4455-6677-8899-aabbccddeeff");
    ASSERT_TRUE(g);
    const Bytes expected{0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66,
                         0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
    EXPECT_EQ(Bytes(g->bytes.begin(), g->bytes.end()), expected);
    EXPECT_EQ(written([&](auto& w) { w.WriteGuid(*g); }), expected);
    EXPECT_EQ(g->ToString(), "00112233-4455-6677-8899-aabbccddeeff");

    BinaryReader r(expected);
    EXPECT_EQ(Util::readGuid(r), *g);
}

TEST(GuidValue, ParseAcceptsTheUsualFormsAndRejectsTheRest) {
    const std::string d = "24920c6f-8426-4cfa-bc8b-f79518e982d6";
    auto expected = Guid::Parse(d);
    ASSERT_TRUE(expected);
    for (const char* ok : {"24920C6F-8426-4CFA-BC8B-F79518E982D6", "{24920c6f-8426-4cfa-bc8b-f79518e982d6}",
                           "(24920c6f-8426-4cfa-bc8b-f79518e982d6)", "24920c6f84264cfabc8bf79518e982d6",
                           "\n  24920c6f-8426-4cfa-bc8b-f79518e982d6  \n"}) {
        SCOPED_TRACE(ok);
        auto g = Guid::Parse(ok);
        ASSERT_TRUE(g);
        EXPECT_EQ(*g, *expected);
    }
    // Besides plain nonsense, these are one digit short, end in a non-hex digit, have a plus sign
    // for a hyphen, or open a brace without closing it.
    for (const char* bad :
         {"", "not a guid", "24920c6f-8426-4cfa-bc8b-f79518e982d", "24920c6f-8426-4cfa-bc8b-f79518e982dz",
          "24920c6f+8426-4cfa-bc8b-f79518e982d6", "{24920c6f-8426-4cfa-bc8b-f79518e982d6"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Guid::Parse(bad));
    }
}

TEST(GuidValue, NewGuidsAreRandomVersionFourAndNeverEmpty) {
    std::set<Guid> seen;
    for (int i = 0; i < 1000; ++i) {
        Guid g = Guid::NewGuid();
        EXPECT_FALSE(g.isEmpty());
        // Eight digits, a hyphen, four digits and another hyphen come first, so index 14 is the
        // leading digit of the third group, which holds the version.
        EXPECT_EQ(g.ToString()[14], '4');
        seen.insert(g);
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_TRUE(Guid{}.isEmpty());
    EXPECT_EQ(Guid{}.ToString(), "00000000-0000-0000-0000-000000000000");
}

// Ten bytes cannot fill the 16 of a GUID. The result is the empty GUID, not a partly filled one,
// and no exception is raised, even on the second call at the very end.
TEST(GuidValue, ReadGuidOverTooFewBytesIsEmptyAndConsumesThem) {
    Bytes b(10, 0xAB);
    BinaryReader r(b);
    EXPECT_TRUE(Util::readGuid(r).isEmpty());
    EXPECT_EQ(r.position(), 10u);
    EXPECT_TRUE(Util::readGuid(r).isEmpty());
}

} // namespace
} // namespace Morva::Common
