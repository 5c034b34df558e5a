// Lists whose stored count reaches into the zeros of a chunk cut short by the end of its file:
// the entries that lie wholly in the zeros are read past, never made, so a huge count costs
// nothing; an entry partly stored still reads with zero fill.
#include "RoundTrip.h"

#include "data/BinaryReader.h"
#include "data/BinaryReaderWrapper.h"
#include "data/GameSettings.h"
#include "data/rom/Effect.h"
#include "data/rom/Event.h"
#include "data/rom/Hero.h"
#include "data/rom/Monster.h"
#include "data/rom/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Morva::Test {
namespace {

using Common::BinaryReader;
using Common::ChunkBytes;
using Common::EndOfData;
using Bytes = std::vector<std::uint8_t>;

TEST(StoredList, EntriesWhollyInTheZerosAreReadPastAndPartlyStoredOnesRead) {
    // Two stored bytes, then a chunk that claims 100.
    const Bytes stored{1, 2};
    BinaryReader r(ChunkBytes{stored, 100});
    EXPECT_TRUE(r.entryStored(50, 4)) << "the next entry starts among stored bytes";
    EXPECT_EQ(r.ReadInt32(), 0x0201) << "read with zero fill";
    EXPECT_FALSE(r.entryStored(10, 4));
    EXPECT_EQ(r.position(), 44u) << "ten all-zero entries read past";
    EXPECT_FALSE(r.entryStored(14, 4));
    EXPECT_TRUE(r.atEnd()) << "exactly to the end";
    EXPECT_TRUE(r.entryStored(0, 4)) << "nothing left to read past";

    BinaryReader over(ChunkBytes{stored, 100});
    over.ReadInt16();
    EXPECT_THROW(over.entryStored(0x7FFFFFFF, 1u << 20), EndOfData) << "beyond the claimed end";
    EXPECT_TRUE(over.atEnd());
}

// A record kind with one count-driven list: makeOne gives a record whose list has one entry,
// listSize tells how many entries a record read holds.
struct ListCase {
    const char* name;
    std::function<std::unique_ptr<Common::Rom::RomItem>(bool withEntry)> make;
    std::function<std::size_t(const Common::Rom::RomItem&)> listSize;
};

template <class T, class Add, class Size> ListCase listCase(const char* name, Add add, Size size) {
    return {name,
            [add](bool withEntry) {
                auto rec = std::make_unique<T>();
                rec->guId = filledGuid(1); // a fresh record's own GUID differs every time
                if (withEntry) add(*rec);
                return std::unique_ptr<Common::Rom::RomItem>(std::move(rec));
            },
            [size](const Common::Rom::RomItem& rec) { return size(static_cast<const T&>(rec)); }};
}

TEST(StoredList, AHugeCountInACutChunkMakesNoEntriesOfItsZeros) {
    using namespace Common::Rom;
    const std::vector<ListCase> cases = {
        listCase<GameSettings>(
            "game settings party", [](GameSettings& g) { g.party.push_back(filledGuid(7)); },
            [](const GameSettings& g) { return g.party.size(); }),
        listCase<Hero>(
            "hero skills", [](Hero& h) { h.skillLearnLevelsList.emplace_back(filledGuid(7), 3); },
            [](const Hero& h) { return h.skillLearnLevelsList.size(); }),
        listCase<Monster>(
            "monster actions", [](Monster& m) { m.actionList.emplace_back(); },
            [](const Monster& m) { return m.actionList.size(); }),
        listCase<Effect>(
            "effect frames", [](Effect& e) { e.timeline.emplace_back(); },
            [](const Effect& e) { return e.timeline.size(); }),
        listCase<Event>(
            "event pages", [](Event& e) { e.sheetList.emplace_back(); },
            [](const Event& e) { return e.sheetList.size(); }),
        listCase<Script>(
            "script commands", [](Script& s) { s.commands.add(); },
            [](const Script& s) { return s.commands.size(); }),
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The count is where the record with one entry first differs from the one without.
        const Bytes none = savedBytes(*c.make(false));
        const Bytes one = savedBytes(*c.make(true));
        const auto diff = std::mismatch(none.begin(), none.end(), one.begin(), one.end());
        ASSERT_NE(diff.first, none.end());
        const std::size_t at = static_cast<std::size_t>(diff.first - none.begin());
        ASSERT_EQ(none[at], 0);
        ASSERT_EQ(one[at], 1) << "the low byte of the count";

        // The file ends right after a count of 0x7FFFFFFF, its chunk claiming almost 2 GB.
        Bytes cut(none.begin(), none.begin() + static_cast<std::ptrdiff_t>(at));
        const std::int32_t huge = 0x7FFFFFFF;
        cut.resize(at + 4);
        std::memcpy(cut.data() + at, &huge, 4);
        std::unique_ptr<Common::Rom::RomItem> rec = c.make(false);
        Common::BinaryReaderWrapper r(ChunkBytes{cut, 0x7FFF0000}, Common::RomVersion::CURRENT);
        try {
            rec->load(r);
        } catch (const EndOfData&) {
            // The entries reach beyond the claimed end.
        }
        EXPECT_EQ(c.listSize(*rec), 0u);
    }
}

} // namespace
} // namespace Morva::Test
