/*
 * Pins down the behaviour of a hash dictionary whose internal layout is also its stored form. The
 * tests reach it through its typed face, its untyped face, its key and value views and its
 * enumerators, and compare exact error messages and parameter names. Many of them rest on position
 * order: entries are enumerated by the slot they occupy, and freed slots are used again. Others
 * use an enumerator opened beforehand as a probe, since it throws once the dictionary's version
 * has changed. The last tests write the layout to JSON, load it back, and damage it field by
 * field.
 */
#include "ContainerTestSupport.h"

#include "platform/Log.h"
#include "publisher/SerializableDictionary.h"
#include "publisher/TestDictionary.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <thread>

using namespace com::varnok::playforge;
using namespace containerTest;

namespace {

// The plain case, where neither key nor value can be absent. An untyped null is therefore an error
// on both sides.
struct IntDict : SerializableDictionary<std::string, std::int32_t> {
    IntDict() = default;
    explicit IntDict(std::int32_t capacity) : SerializableDictionary(capacity) {}
};
// Values may be null here, so an empty untyped value can be stored instead of refused.
struct RefDict : SerializableDictionary<std::string, std::shared_ptr<std::string>> {};
// Keys may be null as far as the type goes, which lets the tests show that the dictionary itself
// refuses them.
struct NullableKeyDict : SerializableDictionary<std::shared_ptr<std::string>, std::int32_t> {};

// Keys equal regardless of ASCII case.
class CaseInsensitive final : public IEqualityComparer<std::string> {
public:
    static std::string lower(std::string s) {
        // tolower is defined only for unsigned char values and EOF, so a negative char has to be
        // converted before the call.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    bool Equals(const std::string& a, const std::string& b) const override { return lower(a) == lower(b); }
    // Hashes the lowered text because keys that are equal must hash alike. Otherwise "Alpha" and
    // "ALPHA" could land in different buckets and Equals would not be asked.
    std::int32_t GetHashCode(const std::string& v) const override { return stableStringHash(lower(v)); }
};
struct CaseInsensitiveDict : SerializableDictionary<std::string, std::int32_t> {
    // The comparer is static because a reference to it is handed out and must outlive the call.
    const IEqualityComparer<std::string>& Comparer() const override {
        static const CaseInsensitive c;
        return c;
    }
};

// Lists keys in position order, not in the order of adding; the two differ once a freed position
// has been taken again.
template <class D> std::vector<std::string> keysOf(const D& d) {
    std::vector<std::string> out;
    auto e = d.GetEnumerator();
    while (e.MoveNext())
        out.push_back(e.Current().Key);
    return out;
}

// Values count up from 1 in list order, so {"a", "b", "c"} stores 1, 2 and 3. Later tests rely on
// these numbers.
void addAll(IntDict& d, std::initializer_list<const char*> keys) {
    std::int32_t v = 1;
    for (const char* k : keys)
        d.Add(k, v++);
}

} // namespace

TEST(HashHelpers, PrimeTableRunsByAboutAFifthFromThreeToTheLargestArray) {
    const auto& p = HashHelpers::primes;
    EXPECT_EQ(p.front(), 3);
    EXPECT_EQ(p[23], 1103);
    EXPECT_EQ(p.back(), HashHelpers::MaxPrimeArrayLength);
    EXPECT_EQ(HashHelpers::GetMinPrime(), 3);
    for (std::size_t i = 0; i < p.size(); ++i) {
        // Trial division can stop at the square root, since a larger divisor would have a smaller
        // partner that was already tried.
        for (std::int64_t d = 2; d * d <= p[i]; ++d)
            ASSERT_NE(p[i] % d, 0) << p[i] << " is not prime";
        if (i > 0) {
            ASSERT_GT(p[i], p[i - 1]);
            // The ratio is checked only after 1103, the prime at index 23. The small primes are
            // further apart, as 3 to 7 shows, while 1103 to 1327 is a factor of about 1.203.
            if (i > 23) {
                ASSERT_LE(static_cast<double>(p[i]) / p[i - 1], 1.21) << "at " << i;
            }
        }
    }
}

TEST(HashHelpers, SizeRules) {
    struct Case {
        std::int32_t in;
        // GetPrime picks the first table prime that is not below the request, so 4 gives 7 and
        // 1104 gives 1327. The last number is even and thus not a prime: a request above the table
        // comes back unchanged.
        std::int32_t prime;
    } cases[] = {{0, 3}, {3, 3}, {4, 7}, {20, 23}, {1104, 1327}, {2146435070, 2146435070}};
    for (auto c : cases)
        EXPECT_EQ(HashHelpers::GetPrime(c.in), c.prime) << c.in;

    // Growth doubles first and then looks up a prime: 3 becomes 6, which gives 7.
    EXPECT_EQ(HashHelpers::ExpandPrime(3), 7);
    // Twice 1100000000 is 2200000000, beyond the largest table size, so growth stops at that size
    // instead of failing.
    EXPECT_EQ(HashHelpers::ExpandPrime(1100000000), HashHelpers::MaxPrimeArrayLength);
    // Doubling the largest size wraps below 0 in 32 bits.
    for (std::int32_t bad : {-1, HashHelpers::MaxPrimeArrayLength}) {
        auto e = caught<ArgumentException>([&] {
            if (bad < 0)
                HashHelpers::GetPrime(bad);
            else
                HashHelpers::ExpandPrime(bad);
        });
        ASSERT_TRUE(e);
        EXPECT_STREQ(e->what(), "Arg_HTCapacityOverflow");
    }
}

TEST(SerializableDictionary, GrowsThroughTheTablePrimes) {
    TestDictionary d;
    std::vector<std::int32_t> capacities{capacityOf(d)};
    // 440 entries are enough to pass 431 and force the last step. Each step doubles and rounds up
    // to a prime: 7 to 14 to 17, 17 to 34 to 37, and finally 431 to 862 to 919.
    for (std::int32_t i = 0; i < 440; ++i) {
        d.Add("k" + std::to_string(i), i);
        if (capacityOf(d) != capacities.back()) capacities.push_back(capacityOf(d));
    }
    EXPECT_THAT(capacities, ::testing::ElementsAre(3, 7, 17, 37, 89, 197, 431, 919));
    // Growing changes the bucket an entry belongs to, so each key is looked up again after the
    // last resize.
    for (std::int32_t i = 0; i < 440; ++i)
        ASSERT_EQ(d.Item("k" + std::to_string(i)), i);
}

TEST(SerializableDictionary, InitialCapacities) {
    EXPECT_EQ(capacityOf(IntDict(20)), 23);
    EXPECT_EQ(capacityOf(IntDict(0)), 3);
    // A negative capacity is refused with the same message that HashHelpers gives, from within the
    // constructor.
    auto e = caught<ArgumentException>([] { IntDict d(-1); });
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->what(), "Arg_HTCapacityOverflow");
}

TEST(SerializableDictionary, TypedFace) {
    IntDict d;
    addAll(d, {"a", "b"});
    EXPECT_EQ(d.Count(), 2);
    EXPECT_EQ(d.Item("b"), 2);
    EXPECT_TRUE(d.ContainsKey("a"));
    EXPECT_FALSE(d.ContainsKey("z"));
    EXPECT_TRUE(d.ContainsValue(2));
    EXPECT_FALSE(d.ContainsValue(9));
    // Starts at 7 to show that a failed TryGetValue overwrites the output with the default 0 and
    // does not leave it alone.
    std::int32_t v = 7;
    EXPECT_FALSE(d.TryGetValue("z", v));
    EXPECT_EQ(v, 0);
    EXPECT_TRUE(d.TryGetValue("a", v));
    EXPECT_EQ(v, 1);
    EXPECT_THROW(d.Item("z"), KeyNotFoundException);
    EXPECT_FALSE(d.Remove("z"));
    EXPECT_TRUE(d.Remove("a"));
    EXPECT_FALSE(d.ContainsKey("a"));

    // Pair-collection face.
    using P = IntDict::Pair;
    EXPECT_TRUE(d.Contains(P{"b", 2}));
    EXPECT_FALSE(d.Contains(P{"b", 3}));
    // Removing a pair needs both key and value to match. With 3 against the stored 2 the entry
    // stays, although the key exists.
    EXPECT_FALSE(d.Remove(P{"b", 3}));
    EXPECT_TRUE(d.ContainsKey("b"));
    EXPECT_TRUE(d.Remove(P{"b", 2}));
    d.Add(P{"c", 5});
    EXPECT_EQ(d.Item("c"), 5);
    EXPECT_FALSE(d.IsReadOnly());
}

TEST(SerializableDictionary, DuplicateAddChangesNothingButItemWriteReplaces) {
    IntDict d;
    addAll(d, {"a"});
    // Opened before the failed add so that it can tell whether the version moved.
    auto open = d.GetEnumerator();
    auto e = caught<ArgumentException>([&] { d.Add("a", 9); });
    ASSERT_TRUE(e);
    EXPECT_STREQ(e->what(), "Argument_AddingDuplicate");
    EXPECT_EQ(d.Item("a"), 1);
    EXPECT_TRUE(open.MoveNext()); // the failed add left the version

    // Overwriting a value keeps the count at 1 but still changes the version, so the open
    // enumerator is stale for MoveNext and for Reset.
    d.Item("a", 9);
    EXPECT_EQ(d.Item("a"), 9);
    EXPECT_EQ(d.Count(), 1);
    auto stale = caught<InvalidOperationException>([&] { open.MoveNext(); });
    ASSERT_TRUE(stale);
    EXPECT_STREQ(stale->what(), "InvalidOperation_EnumFailedVersion");
    EXPECT_THROW(open.Reset(), InvalidOperationException);
}

// Freed positions form a stack. In the second case b frees position 1 and then c frees position 2,
// so x takes 2 and y takes 1, which gives a, y, x, d.
TEST(SerializableDictionary, FreedPositionsAreReusedLastFreedFirst) {
    struct Case {
        std::vector<const char*> add, remove, addAfter;
        std::vector<std::string> order;
    } cases[] = {
        {{"a", "b", "c"}, {"b"}, {"d"}, {"a", "d", "c"}},
        {{"a", "b", "c", "d"}, {"b", "c"}, {"x", "y"}, {"a", "y", "x", "d"}},
    };
    for (const auto& c : cases) {
        IntDict d;
        for (const char* k : c.add)
            d.Add(k, 0);
        for (const char* k : c.remove)
            d.Remove(k);
        EXPECT_EQ(d.Count(), static_cast<std::int32_t>(c.add.size() - c.remove.size()));
        // The stored count is the number of positions ever taken, freed ones included, unlike
        // Count(). After four adds and two removes it is still 4 while Count() is 2.
        EXPECT_EQ(d.toJson()["count"], c.add.size());
        for (const char* k : c.addAfter)
            d.Add(k, 0);
        EXPECT_EQ(keysOf(d), c.order);
        EXPECT_EQ(d.toJson()["count"], c.add.size()) << "no new position was taken";
    }
}

TEST(SerializableDictionary, ClearKeepsCapacityAndTouchesVersionOnlyWhenUsed) {
    IntDict empty;
    auto open = empty.GetEnumerator();
    // Clearing an unused dictionary leaves the version alone, so the open enumerator just ends
    // instead of throwing.
    empty.Clear();
    EXPECT_FALSE(open.MoveNext());

    IntDict d;
    addAll(d, {"a", "b", "c", "d"});
    auto before = d.GetEnumerator();
    d.Clear();
    EXPECT_EQ(d.Count(), 0);
    // The fourth add grew the capacity from 3 to 7, and Clear keeps that.
    EXPECT_EQ(capacityOf(d), 7);
    EXPECT_FALSE(d.ContainsKey("a"));
    EXPECT_THROW(before.MoveNext(), InvalidOperationException);
    d.Add("b", 1);
    EXPECT_EQ(keysOf(d), std::vector<std::string>{"b"});
}

TEST(SerializableDictionary, TrimExcess) {
    IntDict d;
    addAll(d, {"a", "b", "c", "d", "e", "f", "g"});
    d.Remove("b");
    d.Remove("f");
    // Opened after the removals, so that only the trim could make it stale.
    auto open = d.GetEnumerator();
    d.TrimExcess();
    // The capacity becomes the exact number of live entries, not a table prime: 5 is not in the
    // table, where 4 already leads to 7.
    EXPECT_EQ(capacityOf(d), 5);
    EXPECT_EQ(d.toJson()["freeCount"], 0);
    EXPECT_EQ(d.toJson()["freeList"], -1);
    // The live entries move together and keep their order, so no free positions remain and the
    // free list is empty, shown as -1.
    EXPECT_EQ(keysOf(d), (std::vector<std::string>{"a", "c", "d", "e", "g"}));
    EXPECT_EQ(d.Item("g"), 7);
    EXPECT_TRUE(open.MoveNext()) << "trimming leaves the version";
    d.Add("h", 8); // full at 5: grows
    // Twice 5 is 10, and the next table prime is 11.
    EXPECT_EQ(capacityOf(d), 11);

    IntDict e;
    // Trimming an empty dictionary leaves no buckets at all. Lookups and removals must then miss
    // without taking a remainder by 0, and the first add has to grow to 3 before it can store
    // anything.
    e.TrimExcess();
    EXPECT_EQ(capacityOf(e), 0);
    EXPECT_FALSE(e.ContainsKey("a"));
    EXPECT_FALSE(e.Remove("a"));
    EXPECT_THROW(e.Item("a"), KeyNotFoundException);
    e.Add("a", 1);
    EXPECT_EQ(capacityOf(e), 3);
    EXPECT_EQ(e.Item("a"), 1);
}

TEST(SerializableDictionary, TrimExcessKeepsADerivedComparer) {
    CaseInsensitiveDict d;
    d.Add("Alpha", 1);
    d.Add("beta", 2);
    // Removes "beta", since the comparer ignores case. That leaves an entry to drop, so the trim
    // has real work to do.
    d.Remove("BETA");
    d.TrimExcess();
    EXPECT_TRUE(d.ContainsKey("ALPHA"));
    EXPECT_THROW(d.Add("alpha", 3), ArgumentException);
}

TEST(SerializableDictionary, EnumeratorCurrentItems) {
    IntDict d;
    addAll(d, {"a"});
    auto e = d.GetEnumerator();
    // Before the first MoveNext the typed Current gives a default pair, while the untyped
    // accessors throw.
    EXPECT_EQ(e.Current(), (IntDict::Pair{"", 0}));
    auto before = caught<InvalidOperationException>([&] { e.UntypedCurrent(); });
    ASSERT_TRUE(before);
    EXPECT_STREQ(before->what(), "InvalidOperation_EnumOpCantHappen");
    EXPECT_THROW(e.Entry(), InvalidOperationException);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(std::any_cast<IntDict::Pair>(e.UntypedCurrent()), (IntDict::Pair{"a", 1}));
    EXPECT_EQ(std::any_cast<std::string>(e.UntypedKey()), "a");
    EXPECT_EQ(std::any_cast<std::int32_t>(e.UntypedValue()), 1);
    EXPECT_FALSE(e.MoveNext());
    // Past the end the untyped accessors throw again, just as they do before the start.
    EXPECT_THROW(e.UntypedKey(), InvalidOperationException);
    e.Reset();
    ASSERT_TRUE(e.MoveNext());

    // Through the untyped face the current item is a DictionaryEntry with type-erased key and
    // value, whereas the typed enumerator's UntypedCurrent gives a Pair.
    auto untyped = d.asUntyped().GetEnumerator();
    ASSERT_TRUE(untyped->MoveNext());
    auto entry = std::any_cast<DictionaryEntry>(untyped->UntypedCurrent());
    EXPECT_EQ(std::any_cast<std::string>(entry.Key), "a");
    EXPECT_EQ(std::any_cast<std::int32_t>(untyped->Entry().Value), 1);
}

TEST(SerializableDictionary, CopyToChecksItsTarget) {
    IntDict d;
    addAll(d, {"a", "b", "c"});
    using P = IntDict::Pair;
    // Three entries are copied each time. Start 2 in 4 cells would need 5 cells, start 5 lies
    // outside the target and is reported as a bad index, and start 1 fits exactly.
    struct Case {
        std::int32_t cells, start;
        const char* message; // null: succeeds
        const char* param;
    } cases[] = {
        {4, 2, "Arg_ArrayPlusOffTooSmall", ""},
        {4, 5, "ArgumentOutOfRange_Index", "index"},
        {4, -1, "ArgumentOutOfRange_Index", "index"},
        {4, 1, nullptr, nullptr},
        {3, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        std::vector<P> cells(static_cast<std::size_t>(c.cells));
        if (!c.message) {
            d.CopyTo(&cells, c.start);
            EXPECT_EQ(cells[c.start], (P{"a", 1}));
            EXPECT_EQ(cells[c.start + 2], (P{"c", 3}));
            continue;
        }
        auto e = caught<ArgumentException>([&] { d.CopyTo(&cells, c.start); });
        ASSERT_TRUE(e) << c.start;
        EXPECT_STREQ(e->what(), c.message);
        EXPECT_EQ(e->ParamName(), c.param);
        // A bad index also reports the start that was passed; the plain too-small error carries no
        // such value.
        if (auto* r = dynamic_cast<const ArgumentOutOfRangeException*>(&*e)) {
            EXPECT_EQ(r->ActualValue(), c.start);
        }
    }
    // The cast gives the null pointer the type of the pair target.
    auto none = caught<ArgumentNullException>([&] { d.CopyTo(static_cast<std::vector<P>*>(nullptr), 0); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ParamName(), "array");
}

TEST(SerializableDictionary, UntypedReadsWritesAndTheirErrors) {
    IntDict d;
    addAll(d, {"a"});
    IUntypedDictionary& u = d.asUntyped();
    EXPECT_EQ(std::any_cast<std::int32_t>(u.Item(std::string("a"))), 1);
    EXPECT_EQ(std::any_cast<std::int32_t>(u.Item("a")), 1) << "a C string is a string key";
    // An untyped read answers a miss or a key of the wrong type with an empty any, where the typed
    // Item throws for a missing key.
    EXPECT_FALSE(u.Item(5).has_value()) << "a key of another type reads none";
    EXPECT_FALSE(u.Item(std::string("z")).has_value());
    EXPECT_FALSE(u.Contains(5));
    EXPECT_TRUE(u.Contains(std::string("a")));
    // Removing a key of the wrong type does nothing, since no such entry can exist.
    u.Remove(5);
    EXPECT_EQ(d.Count(), 1);
    u.Add(std::string("b"), 2);
    u.Item(std::string("b"), std::any(std::int32_t{3}));
    EXPECT_EQ(d.Item("b"), 3);
    EXPECT_FALSE(u.IsFixedSize());
    EXPECT_FALSE(u.IsReadOnly());
    EXPECT_FALSE(u.IsSynchronized());
    // Both faces must share one mutex, or callers locking through different faces would not
    // exclude each other.
    EXPECT_EQ(&u.SyncRoot(), &d.SyncRoot());
    EXPECT_EQ(u.Keys().Count(), 2);

    // Writes are stricter than reads. An absent key or value is a null-argument error, a wrong
    // type is refused without conversion (the text "1" does not become 1), and a pair of the right
    // types still meets the duplicate check.
    struct Case {
        std::any key, value;
        bool add;
        const char* message; // null for a null-argument error
        const char* param;
    } cases[] = {
        {std::any(), std::any(std::int32_t{1}), true, nullptr, "key"},
        {std::string("c"), std::any(), true, nullptr, "value"},
        {std::string("c"), std::any(), false, nullptr, "value"},
        {5, std::any(std::int32_t{1}), false, "Arg_WrongType", "key"},
        {std::string("c"), std::string("1"), true, "Arg_WrongType", "value"},
        {std::string("a"), std::any(std::int32_t{1}), true, "Argument_AddingDuplicate", ""},
    };
    for (const auto& c : cases) {
        auto e = caught<ArgumentException>([&] { c.add ? u.Add(c.key, c.value) : u.Item(c.key, c.value); });
        ASSERT_TRUE(e) << c.param;
        if (c.message)
            EXPECT_STREQ(e->what(), c.message);
        else
            EXPECT_NE(dynamic_cast<const ArgumentNullException*>(&*e), nullptr);
        EXPECT_EQ(e->ParamName(), c.param);
    }
    // Only "a" and "b" remain, so no refused write left "c" behind.
    EXPECT_EQ(d.Count(), 2);
    // An empty key is an error even for reads and removals, unlike a key of the wrong type, which
    // simply misses.
    for (auto op : {0, 1, 2}) {
        auto e = caught<ArgumentNullException>([&] {
            if (op == 0)
                u.Item(std::any());
            else if (op == 1)
                u.Contains(std::any());
            else
                u.Remove(std::any());
        });
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ParamName(), "key");
    }
}

TEST(SerializableDictionary, AbsentKeysAndValues) {
    RefDict r;
    // The value type can hold null, so an empty any is stored as a null pointer.
    r.asUntyped().Add(std::string("none"), std::any());
    r.Add("x", ref("1"));
    EXPECT_TRUE(r.ContainsKey("none"));
    EXPECT_EQ(r.Item("none"), nullptr);
    EXPECT_TRUE(r.ContainsValue(nullptr));
    EXPECT_TRUE(r.ContainsValue(ref("1"))) << "values compare by content";
    // A stored null reads the same as a missing key here. Only ContainsKey tells them apart.
    EXPECT_FALSE(r.asUntyped().Item(std::string("none")).has_value());

    NullableKeyDict n;
    n.Add(ref("k"), 1);
    // The lookup uses a separately made key with the same text, so the match does not depend on
    // the pointer.
    EXPECT_EQ(n.Item(ref("k")), 1);
    // A null key throws even in ContainsKey and Remove, instead of counting as absent.
    for (auto op : {0, 1, 2, 3}) {
        auto e = caught<ArgumentNullException>([&] {
            if (op == 0)
                n.Add(nullptr, 1);
            else if (op == 1)
                n.ContainsKey(nullptr);
            else if (op == 2)
                n.Remove(nullptr);
            else
                n.asUntyped().Add(std::shared_ptr<std::string>(), std::any(std::int32_t{1}));
        });
        ASSERT_TRUE(e) << op;
        EXPECT_EQ(e->ParamName(), "key");
    }
}

TEST(SerializableDictionary, UntypedCopyTo) {
    IntDict d;
    addAll(d, {"a", "b"});
    // Frees position 0, which the next add takes, so that the copies below show position order and
    // not the order of adding.
    d.Remove("a");
    d.Add("c", 3);
    const IUntypedDictionary& u = d.asUntyped();

    // Three cell types are accepted: pairs, dictionary entries and type-erased cells, which
    // receive pairs.
    auto pairs = UntypedArray::make<IntDict::Pair>(3);
    u.CopyTo(&pairs, 1);
    EXPECT_EQ(*pairs.get<IntDict::Pair>(1), (IntDict::Pair{"c", 3})) << "position order: c took a's place";
    EXPECT_EQ(*pairs.get<IntDict::Pair>(2), (IntDict::Pair{"b", 2}));
    auto entries = UntypedArray::make<DictionaryEntry>(2);
    u.CopyTo(&entries, 0);
    EXPECT_EQ(std::any_cast<std::string>(entries.get<DictionaryEntry>(1)->Key), "b");
    auto objects = UntypedArray::make<std::any>(2);
    u.CopyTo(&objects, 0);
    EXPECT_EQ(std::any_cast<IntDict::Pair>(objects.cell(0)), (IntDict::Pair{"c", 3}));

    // Each target breaks one demand: a single dimension, a lower bound of 0, a start inside the
    // array, room for both entries (1 + 2 is more than 2), and a cell type that can hold an entry.
    struct Case {
        UntypedArray array;
        std::int32_t start;
        const char* message;
        const char* param;
    } cases[] = {
        {UntypedArray::makeMulti<std::any>({2, 2}), 0, "Arg_RankMultiDimNotSupported", "array"},
        {UntypedArray::make<std::any>(4, 1), 0, "Arg_NonZeroLowerBound", "array"},
        {UntypedArray::make<std::any>(2), 3, "ArgumentOutOfRange_Index", "index"},
        {UntypedArray::make<std::any>(2), 1, "Arg_ArrayPlusOffTooSmall", ""},
        {UntypedArray::make<std::int32_t>(2), 0, "Argument_InvalidArrayType", "array"},
    };
    for (auto& c : cases) {
        auto e = caught<ArgumentException>([&] { u.CopyTo(&c.array, c.start); });
        ASSERT_TRUE(e) << c.message;
        EXPECT_STREQ(e->what(), c.message);
        EXPECT_EQ(e->ParamName(), c.param);
    }
    auto none = caught<ArgumentNullException>([&] { u.CopyTo(nullptr, 0); });
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ParamName(), "array");
}

TEST(SerializableDictionary, KeyAndValueViews) {
    IntDict d;
    auto& keys = d.Keys();
    auto& values = d.Values();
    // Repeated calls return the same view, so references taken earlier stay in step with the
    // dictionary.
    EXPECT_EQ(&keys, &d.Keys());
    addAll(d, {"a", "b"});
    EXPECT_EQ(keys.Count(), 2) << "a view made before an add shows it";
    EXPECT_TRUE(keys.Contains("b"));
    EXPECT_TRUE(values.Contains(2));
    EXPECT_TRUE(keys.IsReadOnly());
    EXPECT_EQ(keys.debuggerDisplay(), "Count = 2");

    // The views refuse changes, and the message says which kind of view refused.
    auto k = caught<NotSupportedException>([&] { keys.Add("c"); });
    ASSERT_TRUE(k);
    EXPECT_STREQ(k->what(), "NotSupported_KeyCollectionSet");
    EXPECT_THROW(keys.Remove("a"), NotSupportedException);
    auto v = caught<NotSupportedException>([&] { values.Clear(); });
    ASSERT_TRUE(v);
    EXPECT_STREQ(v->what(), "NotSupported_ValueCollectionSet");
    EXPECT_EQ(d.Count(), 2);

    auto e = values.GetEnumerator();
    EXPECT_THROW(e.UntypedCurrent(), InvalidOperationException);
    ASSERT_TRUE(e.MoveNext());
    EXPECT_EQ(e.Current(), 1);
    // A removal counts as a change too, so an enumerator over a view goes stale like one over the
    // dictionary.
    d.Remove("a");
    EXPECT_THROW(e.MoveNext(), InvalidOperationException);

    std::vector<std::string> cells(3);
    keys.CopyTo(&cells, 1);
    // Only "b" is left. It goes to cell 1 and the cells around it are not touched.
    EXPECT_EQ(cells, (std::vector<std::string>{"", "b", ""}));
    // Starting at 3 in 3 cells leaves no room for the one key.
    EXPECT_THROW(keys.CopyTo(&cells, 3), ArgumentException);
    auto objects = UntypedArray::make<std::any>(1);
    keys.CopyTo(&objects, 0);
    EXPECT_EQ(std::any_cast<std::string>(objects.cell(0)), "b");
    // Untyped targets must match the view's element type: the string keys do not fit integer
    // cells, but the values do.
    auto wrong = UntypedArray::make<std::int32_t>(1);
    EXPECT_THROW(keys.CopyTo(&wrong, 0), ArgumentException);
    auto ints = UntypedArray::make<std::int32_t>(1);
    values.CopyTo(&ints, 0);
    EXPECT_EQ(*ints.get<std::int32_t>(0), 2);
    EXPECT_EQ(&keys.SyncRoot(), &d.SyncRoot());

    auto noDict = caught<ArgumentNullException>([] { IntDict::KeyCollection view(nullptr); });
    ASSERT_TRUE(noDict);
    EXPECT_EQ(noDict->ParamName(), "dictionary");
}

TEST(SerializableDictionary, DebugViews) {
    IntDict d;
    addAll(d, {"a", "b"});
    using DictView = IDictionaryDebugView<std::string, std::int32_t>;
    using KeysView = DictionaryKeyCollectionDebugView<std::string, std::int32_t>;
    using ValuesView = DictionaryValueCollectionDebugView<std::string, std::int32_t>;
    // Only the size is compared for the pair view; the two views below are compared item by item,
    // in position order.
    EXPECT_EQ(DictView(&d).Items().size(), 2u);
    EXPECT_EQ(KeysView(&d.Keys()).Items(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ValuesView(&d.Values()).Items(), (std::vector<std::int32_t>{1, 2}));
    auto e = caught<ArgumentNullException>([] { DictView v(nullptr); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->ParamName(), "dictionary");
    auto c = caught<ArgumentNullException>([] { KeysView v(nullptr); });
    ASSERT_TRUE(c);
    EXPECT_EQ(c->ParamName(), "collection");
}

TEST(SerializableDictionary, ConcurrentFirstLockRequestsAgree) {
    IntDict d;
    // Sized up front so that each thread writes its own element, which needs no lock and never
    // moves the storage.
    std::vector<std::mutex*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&, i] { seen[i] = &d.SyncRoot(); });
    // All threads must have finished before their results are read.
    for (auto& t : threads)
        t.join();
    // A set drops duplicates, so size 1 means that all eight threads got the same mutex.
    EXPECT_EQ(std::set<std::mutex*>(seen.begin(), seen.end()).size(), 1u);
}

// The hash must be the same in each run, because hash codes and buckets are part of the stored
// form. These are the published FNV-1a values; for empty text that is the starting value itself.
TEST(SerializableDictionary, StringHashesAreFnv1a) {
    EXPECT_EQ(static_cast<std::uint32_t>(stableStringHash("")), 0x811c9dc5u);
    EXPECT_EQ(static_cast<std::uint32_t>(stableStringHash("a")), 0xe40c292cu);
    EXPECT_EQ(static_cast<std::uint32_t>(stableStringHash("foobar")), 0xbf9cf968u);
    IntDict d;
    d.Add("a", 1);
    // The stored hash has its top bit cleared, so 0xe40c292c becomes 0x640c292c. This keeps the
    // remainder that picks a bucket from being negative.
    EXPECT_EQ(d.toJson()["entriesHashCode"][0], 0xe40c292c & 0x7fffffff);
}

TEST(SerializableDictionary, StoredFormRoundTripsAndIsLiveAtOnce) {
    // Four states to store: untouched, with freed positions, trimmed to capacity 0, and cleared
    // after use.
    std::vector<std::function<void(IntDict&)>> fills = {
        [](IntDict&) {},
        [](IntDict& d) {
            // Leaves two freed positions linked in the free list, between and beside live entries.
            addAll(d, {"a", "b", "c", "d", "e"}), d.Remove("b"), d.Remove("d");
        },
        [](IntDict& d) { d.TrimExcess(); },
        [](IntDict& d) {
            addAll(d, {"a", "b"}), d.Clear();
        },
    };
    for (const auto& fill : fills) {
        IntDict d;
        fill(d);
        StoredJson saved = d.toJson();
        IntDict loaded;
        // An entry from before the load must vanish, which shows that loading replaces the content
        // instead of merging.
        loaded.Add("old", 1);
        ASSERT_TRUE(loaded.loadJson(saved)) << saved.dump();
        // Comparing the dumps covers the whole layout, including freed positions and links that a
        // lookup would not reveal.
        EXPECT_EQ(loaded.toJson().dump(), saved.dump());
        EXPECT_EQ(keysOf(loaded), keysOf(d));
    }

    IntDict d;
    addAll(d, {"a", "b", "c"});
    d.Remove("b");
    IntDict loaded;
    // Goes through text this time, as real storage would.
    ASSERT_TRUE(loaded.loadJson(StoredJson::parse(d.toJson().dump())));
    EXPECT_EQ(loaded.Item("c"), 3);
    EXPECT_FALSE(loaded.ContainsKey("b"));
    loaded.Add("d", 4);
    // "d" takes position 1, which "b" left, so the free list works straight after loading.
    EXPECT_EQ(keysOf(loaded), (std::vector<std::string>{"a", "d", "c"}));
}

TEST(SerializableDictionary, DamagedStoredFormsLoadEmpty) {
    IntDict good;
    addAll(good, {"a", "b", "c"});
    good.Remove("b");
    const StoredJson saved = good.toJson();
    // Positions 0 ("a") and 2 ("c") are live, 1 is freed.
    const std::int32_t aBucket = saved["entriesHashCode"][0].get<std::int32_t>() % 3;
    // The damages cover array lengths, links, counters and field types. A link from a position to
    // itself would make a walk endless, and 4294967296 is 2 to the power of 32, which would become
    // 0 if it were cut to 32 bits.
    struct Case {
        const char* name;
        std::function<void(StoredJson&)> damage;
    } cases[] = {
        {"cut entry array", [](StoredJson& j) { j["entriesKey"].erase(2); }},
        {"cut buckets", [](StoredJson& j) { j["buckets"].erase(0); }},
        {"bucket out of range", [&](StoredJson& j) { j["buckets"][aBucket] = 99; }},
        {"chain past count",
         [](StoredJson& j) {
             // With count cut to 2 only positions 0 and 1 are in use, yet the chain from "a" leads
             // to 2. The free list is emptied so that it does not point into the shortened range.
             j["entriesNext"][0] = 2, j["count"] = 2, j["freeCount"] = 0, j["freeList"] = -1;
         }},
        {"looping chain", [](StoredJson& j) { j["entriesNext"][0] = 0; }},
        {"free list at a used entry", [](StoredJson& j) { j["freeList"] = 0; }},
        {"looping free list", [](StoredJson& j) { j["entriesNext"][1] = 1; }},
        {"free count too high", [](StoredJson& j) { j["freeCount"] = 2; }},
        {"count above capacity", [](StoredJson& j) { j["count"] = 4; }},
        {"negative count", [](StoredJson& j) { j["count"] = -1; }},
        {"freed entry off the free list", [](StoredJson& j) { j["freeCount"] = 0, j["freeList"] = -1; }},
        {"key of the wrong type", [](StoredJson& j) { j["entriesKey"][0] = 5; }},
        {"value beyond 32 bits", [](StoredJson& j) { j["entriesValue"][0] = 4294967296LL; }},
        {"missing field", [](StoredJson& j) { j.erase("freeList"); }},
        {"not an object", [](StoredJson& j) { j = StoredJson::array(); }},
    };
    for (const auto& c : cases) {
        // Damages a copy, so each case starts from the intact form.
        StoredJson damaged = saved;
        c.damage(damaged);
        Morva::Platform::LogCapture log;
        IntDict d;
        // Gives the failed load something to discard: the old entry must not survive it.
        d.Add("x", 1);
        EXPECT_FALSE(d.loadJson(damaged)) << c.name;
        EXPECT_EQ(d.Count(), 0) << c.name;
        // A refused load leaves the starting capacity of 3, as in a new dictionary, and logs a
        // single message that names the type.
        EXPECT_EQ(capacityOf(d), 3) << c.name;
        EXPECT_EQ(log.messages().size(), 1u) << c.name;
        EXPECT_TRUE(log.contains("SerializableDictionary")) << c.name;
        d.Add("a", 1); // and it works
        EXPECT_EQ(d.Item("a"), 1);
    }
}
