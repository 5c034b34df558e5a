/*
 * Checks a lookup that keeps several values under one key, from adding and reading to its capacity
 * and its JSON form. The tests mostly start from the four pairs added by fill, so expected
 * positions such as 3, 1, 0 count places in that order of adding. drain and groupsOf turn
 * enumerators into vectors that compare whole. Much depends on when a view reads the lookup:
 * collections from Item refuse to be walked after a change, while groups and FindEntries do their
 * work only when stepped.
 */
#include "ContainerTestSupport.h"

#include "platform/Log.h"
#include "publisher/TestLookup.h"

#include <functional>

using namespace com::varnok::playforge;
using namespace containerTest;

namespace {

// A pointer key can be null, which a std::string key cannot, so the null-key checks need this
// type.
struct RefLookup : SerializableLookup<std::shared_ptr<std::string>, std::int32_t> {};
struct SizedLookup : SerializableLookup<std::string, std::int32_t> {
    explicit SizedLookup(std::int32_t capacity) : SerializableLookup(capacity) {}
};

// Steps before the first read, because an enumerator starts in front of its first element.
// Exceptions are not caught here, so one thrown by a step reaches the caught or EXPECT_THROW
// around the call.
template <class E> std::vector<std::int32_t> drain(E e) {
    std::vector<std::int32_t> out;
    while (e.MoveNext())
        out.push_back(e.Current());
    return out;
}

// Keys come out in the order they were first added: after fill the result is a, b, although the
// last pair added belongs to a.
std::vector<std::string> groupsOf(const TestLookup& l) {
    std::vector<std::string> out;
    auto g = l.GetEnumerator();
    while (g.MoveNext())
        out.push_back(g.Current().Key());
    return out;
}

// (a, 1), (a, 2), (b, 3), (a, 1)
void fill(TestLookup& l) {
    l.Add("a", 1);
    l.Add("a", 2);
    l.Add("b", 3);
    // Repeats the first pair to show that duplicates are kept, and puts an a behind b: the values
    // of a sit at positions 0, 1 and 3, with b at 2.
    l.Add("a", 1);
}

} // namespace

TEST(SerializableLookup, KeepsEveryValueInOrder) {
    TestLookup l;
    fill(l);
    EXPECT_EQ(l.Count(), 4);
    EXPECT_EQ(drain(l.Item("a").GetEnumerator()), (std::vector<std::int32_t>{1, 2, 1}));
    EXPECT_EQ(l.Item("a").Count(), 3);
    std::int32_t v = 0;
    // TryGetValue yields the newest value of a key, here the 1 at position 3, whereas Item lists
    // the values oldest first.
    EXPECT_TRUE(l.TryGetValue("a", v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(l.TryGetValue("b", v));
    EXPECT_EQ(v, 3);
    // A miss also overwrites the output: v still held 3 from b and must come back as 0.
    EXPECT_FALSE(l.TryGetValue("z", v));
    EXPECT_EQ(v, 0);
    EXPECT_EQ(groupsOf(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(l.Item("z").Count(), 0);
    EXPECT_FALSE(l.Contains("z"));
    EXPECT_TRUE(l.Contains("b"));
    EXPECT_TRUE(l.Item("a").Contains(2));
    EXPECT_FALSE(l.Item("a").Contains(3));

    // The group is taken while a has three values, and the fourth is added before it is walked.
    // Unlike a collection from Item, it neither fails nor misses the new value.
    auto g = l.GetEnumerator();
    ASSERT_TRUE(g.MoveNext());
    const auto group = g.Current();
    l.Add("a", 4);
    EXPECT_EQ(drain(group.GetEnumerator()), (std::vector<std::int32_t>{1, 2, 1, 4}))
        << "a group collects its values when enumerated";
}

TEST(SerializableLookup, CollectionsAreSnapshotsCheckedAgainstChanges) {
    TestLookup l;
    fill(l);
    auto a = l.Item("a");
    auto z = l.Item("z");
    // Adding under an unrelated key is enough to make both collections stale, since the version
    // belongs to the whole lookup and not to a key.
    l.Add("c", 5);
    auto stale = caught<InvalidOperationException>([&] { drain(a.GetEnumerator()); });
    ASSERT_TRUE(stale);
    EXPECT_STREQ(stale->what(), "InvalidOperation_EnumFailedVersion");
    EXPECT_THROW(a.Contains(1), InvalidOperationException);
    // Count still answers on a stale collection, with the 3 values found when it was made.
    EXPECT_EQ(a.Count(), 3);
    EXPECT_TRUE(drain(z.GetEnumerator()).empty()) << "an empty collection never fails";
    EXPECT_FALSE(z.Contains(1));
    std::vector<std::int32_t> cells(2);
    EXPECT_THROW(z.CopyTo(&cells, 0), InvalidOperationException) << "CopyTo always tests the version";

    EXPECT_TRUE(a.IsReadOnly());
    EXPECT_THROW(a.Add(1), NotSupportedException);
    EXPECT_THROW(a.Remove(1), NotSupportedException);
    EXPECT_THROW(a.Clear(), NotSupportedException);
    auto fresh = l.Item("a").GetEnumerator();
    EXPECT_THROW(fresh.Reset(), NotSupportedException);
    auto groups = l.GetEnumerator();
    EXPECT_THROW(groups.Reset(), NotSupportedException);
}

TEST(SerializableLookup, CollectionCopyTo) {
    TestLookup l;
    fill(l);
    std::vector<std::int32_t> cells(5, -1);
    // Three values from index 2 fill the five cells exactly, 2 + 3 = 5, and the cells in front
    // keep their -1.
    l.Item("a").CopyTo(&cells, 2);
    EXPECT_EQ(cells, (std::vector<std::int32_t>{-1, -1, 1, 2, 1}));
    struct Case {
        std::int32_t start;
        const char* message;
    } cases[] = {
        {3, "Arg_ArrayPlusOffTooSmall"}, {6, "ArgumentOutOfRange_Index"}, {-1, "ArgumentOutOfRange_Index"}};
    // Start 3 is a valid index but needs 3 + 3 = 6 cells of 5, so it gets the message about space.
    // Starts 6 and -1 lie outside the array and are reported as bad indexes.
    for (auto c : cases) {
        auto e = caught<ArgumentException>([&] { l.Item("a").CopyTo(&cells, c.start); });
        ASSERT_TRUE(e) << c.start;
        EXPECT_STREQ(e->what(), c.message);
    }
    auto none = caught<ArgumentNullException>([&] { l.Item("a").CopyTo(nullptr, 0); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ParamName(), "array");
}

TEST(SerializableLookup, FindEntriesWalksLazilyNewestFirst) {
    TestLookup l;
    fill(l);
    auto walk = l.FindEntries("a");
    // The walk yields positions, not values. It runs from the newest entry of the key back to the
    // oldest, skipping b at position 2.
    EXPECT_EQ(drain(walk.GetEnumerator()), (std::vector<std::int32_t>{3, 1, 0}));
    auto first = walk.GetEnumerator();
    auto second = walk.GetEnumerator();
    // Both enumerators come from one walk, yet each keeps its own place: two steps lead to
    // position 1, one step only to 3.
    ASSERT_TRUE(first.MoveNext());
    ASSERT_TRUE(first.MoveNext());
    ASSERT_TRUE(second.MoveNext());
    EXPECT_EQ(first.Current(), 1);
    EXPECT_EQ(second.Current(), 3);
    EXPECT_THROW(first.Reset(), NotSupportedException);

    RefLookup r;
    auto lazy = r.FindEntries(nullptr); // no error until the first step
    auto e = lazy.GetEnumerator();
    auto noKey = caught<ArgumentNullException>([&] { e.MoveNext(); });
    ASSERT_TRUE(noKey);
    EXPECT_EQ(noKey->ParamName(), "key");
    // Unlike FindEntries, these four calls reject a null key at once, and the count checked after
    // the loop shows that the refused Add left nothing behind.
    for (auto op : {0, 1, 2, 3}) {
        auto err = caught<ArgumentNullException>([&] {
            std::int32_t v;
            if (op == 0)
                r.Add(nullptr, 1);
            else if (op == 1)
                r.Item(nullptr);
            else if (op == 2)
                r.Contains(nullptr);
            else
                r.TryGetValue(nullptr, v);
        });
        ASSERT_TRUE(err) << op;
        EXPECT_EQ(err->ParamName(), "key");
    }
    EXPECT_EQ(r.Count(), 0);
}

TEST(SerializableLookup, CapacityGrowthTrimAndClear) {
    TestLookup l;
    EXPECT_EQ(capacityOf(l), 3);
    EXPECT_TRUE(groupsOf(l).empty());
    fill(l);
    // The fourth value does not fit the initial capacity of 3, so the lookup has grown to 7.
    EXPECT_EQ(capacityOf(l), 7);
    auto e = caught<ArgumentException>([] { SizedLookup s(-1); });
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->what(), "Arg_HTCapacityOverflow");
    // A requested capacity is a minimum: 20 is raised to 23.
    EXPECT_EQ(capacityOf(SizedLookup(20)), 23);

    // Interleave the keys, so that trimming has to regroup them.
    l.Add("b", 6);
    l.Add("a", 7);
    auto before = l.Item("b");
    l.TrimExcess();
    // Trimming fits the capacity to the count exactly, 4 + 2 = 6, without the rounding up seen for
    // 20. The order of keys and of the values within a key must survive the regrouping.
    EXPECT_EQ(capacityOf(l), 6);
    EXPECT_EQ(groupsOf(l), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(drain(l.Item("a").GetEnumerator()), (std::vector<std::int32_t>{1, 2, 1, 7}));
    EXPECT_EQ(drain(l.Item("b").GetEnumerator()), (std::vector<std::int32_t>{3, 6}));
    std::int32_t v = 0;
    EXPECT_TRUE(l.TryGetValue("a", v));
    // The newest value of a must still be the one found first after its entries have moved.
    EXPECT_EQ(v, 7);
    EXPECT_EQ(before.Count(), 2) << "trimming leaves the version";

    TestLookup four;
    fill(four);
    four.TrimExcess();
    EXPECT_EQ(capacityOf(four), 4);

    TestLookup empty;
    auto z = empty.Item("z");
    std::vector<std::int32_t> cells;
    empty.Clear();
    z.CopyTo(&cells, 0); // clearing nothing leaves the version
    empty.TrimExcess();
    // With nothing stored, trimming goes down to capacity 0. Searches must cope with having no
    // buckets, and the next Add has to bring the capacity back to 3.
    EXPECT_EQ(capacityOf(empty), 0);
    EXPECT_FALSE(empty.Contains("z"));
    EXPECT_EQ(empty.Item("z").Count(), 0);
    empty.Add("z", 1);
    EXPECT_EQ(capacityOf(empty), 3);

    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_TRUE(groupsOf(l).empty());
    // Clear drops the values but keeps the room, so the trimmed capacity of 6 stays.
    EXPECT_EQ(capacityOf(l), 6);
    EXPECT_FALSE(l.Contains("a"));
}

TEST(SerializableLookup, StoredFormRoundTripsAndIsLiveAtOnce) {
    std::vector<std::function<void(TestLookup&)>> fills = {
        [](TestLookup&) {},
        [](TestLookup& l) { fill(l); },
        [](TestLookup& l) { fill(l), l.TrimExcess(); },
        [](TestLookup& l) { l.TrimExcess(); },
        [](TestLookup& l) { fill(l), l.Clear(); },
    };
    // The lookups saved are untouched, filled, trimmed to size, trimmed to capacity 0, and cleared
    // after use. Comparing the dumps covers the whole stored form, not just the values that can be
    // read back.
    for (const auto& f : fills) {
        TestLookup l;
        f(l);
        const StoredJson saved = l.toJson();
        TestLookup loaded;
        // Loading replaces the content, so this value must not show up in the dump or among the
        // groups.
        loaded.Add("old", 1);
        ASSERT_TRUE(loaded.loadJson(saved)) << saved.dump();
        EXPECT_EQ(loaded.toJson().dump(), saved.dump());
        EXPECT_EQ(groupsOf(loaded), groupsOf(l));
    }
    TestLookup l;
    fill(l);
    TestLookup loaded;
    ASSERT_TRUE(loaded.loadJson(StoredJson::parse(l.toJson().dump())));
    // Adding straight after a load through text shows that the new value joins the restored chain
    // of a at its newest end.
    loaded.Add("a", 9);
    EXPECT_EQ(drain(loaded.Item("a").GetEnumerator()), (std::vector<std::int32_t>{1, 2, 1, 9}));
}

TEST(SerializableLookup, DamagedStoredFormsLoadEmpty) {
    TestLookup good;
    fill(good);
    const StoredJson saved = good.toJson(); // capacity 7, positions 0..3 used
    // The bucket of b is its stored hash modulo the capacity. b is taken from position 2, where
    // fill put it.
    const std::int32_t bBucket = saved["entriesHashCode"][2].get<std::int32_t>() % 7;
    // Each case breaks one rule of the stored form. Entry arrays must be as long as the capacity,
    // 7. Buckets hold positions 0 to 6, or -1 for none. The chain of a runs 3, 1, 0, so pointing
    // position 0 back at 3 would make a walk endless.
    struct Case {
        const char* name;
        std::function<void(StoredJson&)> damage;
    } cases[] = {
        {"cut entry array", [](StoredJson& j) { j["entriesValue"].erase(6); }},
        {"bucket out of range", [&](StoredJson& j) { j["buckets"][bBucket] = 7; }},
        {"looping chain", [](StoredJson& j) { j["entriesNext"][0] = 3; }},
        {"value on no chain", [&](StoredJson& j) { j["buckets"][bBucket] = -1; }},
        {"count above capacity", [](StoredJson& j) { j["count"] = 8; }},
        {"hash of the wrong type", [](StoredJson& j) { j["entriesHashCode"][0] = "x"; }},
        {"missing field", [](StoredJson& j) { j.erase("entriesKey"); }},
    };
    for (const auto& c : cases) {
        StoredJson damaged = saved;
        c.damage(damaged);
        Morva::Platform::LogCapture log;
        TestLookup l;
        // The earlier value must vanish too: a failed load leaves an empty lookup of capacity 3
        // that can be used again, not the old content.
        l.Add("x", 1);
        EXPECT_FALSE(l.loadJson(damaged)) << c.name;
        EXPECT_EQ(l.Count(), 0) << c.name;
        EXPECT_EQ(capacityOf(l), 3) << c.name;
        EXPECT_TRUE(log.contains("SerializableLookup")) << c.name;
        l.Add("a", 1);
        EXPECT_EQ(l.Item("a").Count(), 1);
    }
}

TEST(SerializableLookup, ACollectionOutlivingALoadReadsNothingStale) {
    TestLookup small;
    small.Add("a", 1);
    TestLookup l;
    fill(l);
    l.Add("a", 5);
    l.Add("a", 6);
    l.Add("a", 7);
    ASSERT_TRUE(l.loadJson(l.toJson()));     // a loaded lookup has version 0
    auto a = l.Item("a");                    // noted version 0, positions up to 6
    ASSERT_TRUE(l.loadJson(small.toJson())); // version 0 again, one value left
    // The version test alone would pass here, 0 against 0, although only position 0 is still in
    // use. The walk must notice that its positions no longer fit and throw instead of reading
    // them.
    EXPECT_THROW(drain(a.GetEnumerator()), InvalidOperationException);
}
