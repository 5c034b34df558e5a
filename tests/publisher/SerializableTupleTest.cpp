/*
 * Checks tuples of two to four items: their text, equality, hash values, JSON form and use as
 * dictionary keys. Small derived types fix the item types, mostly string pointers so that an item
 * can be null. Expected hashes are rebuilt from h and times33, which pins the exact way item
 * hashes are combined and not merely that equal tuples agree.
 */
#include "ContainerTestSupport.h"

#include "platform/Log.h"
#include "publisher/SerializableDictionary.h"
#include "publisher/SerializableTuple.h"

using namespace com::varnok::playforge;
using namespace containerTest;

namespace {

using Ref = std::shared_ptr<std::string>;

struct Tuple2 : SerializableTuple<Ref, Ref> {
    Tuple2() = default;
    Tuple2(Ref a, Ref b) : SerializableTuple(std::move(a), std::move(b)) {}
};
struct Tuple3 : SerializableTuple<Ref, Ref, Ref> {
    Tuple3() = default;
    Tuple3(Ref a, Ref b, Ref c) : SerializableTuple(std::move(a), std::move(b), std::move(c)) {}
};
// The last item is a plain string, so it can be empty but not null, and pointer and value items
// meet in one tuple.
struct Tuple4 : SerializableTuple<Ref, Ref, Ref, std::string> {
    Tuple4() = default;
    Tuple4(Ref a, Ref b, Ref c, std::string d)
        : SerializableTuple(std::move(a), std::move(b), std::move(c), std::move(d)) {}
};

std::int32_t h(const char* s) {
    return stableStringHash(s);
}
// Multiplies as unsigned because a signed overflow is undefined in C++, while the hash is meant to
// wrap around at 32 bits.
std::int32_t times33(std::int32_t v) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) * 33u);
}

struct TupleKeyDict : SerializableDictionary<std::shared_ptr<Tuple2>, std::int32_t> {};

} // namespace

TEST(SerializableTuple, Text) {
    // The texts are made while the table is built, so tuples of different types can share it. A
    // null item prints as nothing but keeps its separator.
    struct Case {
        std::string text, expected;
    } cases[] = {
        {Tuple2(ref("x"), ref("y")).ToString(), "(x, y)"},
        {Tuple2(ref("x"), nullptr).ToString(), "(x, )"},
        {Tuple2().ToString(), "(, )"},
        {Tuple3(ref("x"), nullptr, ref("z")).ToString(), "(x, , z)"},
        {Tuple4(ref("a"), ref("b"), ref("c"), "d").ToString(), "(a, b, c, d)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

TEST(SerializableTuple, EqualityAndHashes) {
    Tuple2 xy(ref("x"), ref("y"));
    EXPECT_TRUE(xy.Equals(Tuple2(ref("x"), ref("y"))));
    EXPECT_EQ(xy.GetHashCode(), Tuple2(ref("x"), ref("y")).GetHashCode());
    EXPECT_FALSE(xy.Equals(Tuple2(ref("x"), ref("z"))));
    EXPECT_FALSE(xy.Equals(Tuple2(ref("x"), nullptr)));
    EXPECT_TRUE(Tuple2(nullptr, ref("y")).Equals(Tuple2(nullptr, ref("y"))));
    EXPECT_FALSE(Tuple4(ref("a"), ref("b"), ref("c"), "d").Equals(Tuple4(ref("a"), ref("b"), ref("c"), "e")));
    EXPECT_EQ(*xy.Item1(), "x");
    EXPECT_EQ(*xy.Item2(), "y");

    EXPECT_EQ(xy.GetHashCode(), times33(h("x")) ^ h("y"));
    // A null item counts as hash 0, and XOR with 0 leaves the first part unchanged.
    EXPECT_EQ(Tuple2(ref("x"), nullptr).GetHashCode(), times33(h("x")));
    // Three items fold from the left: the combined hash of a and b is multiplied by 33 and joined
    // with c.
    EXPECT_EQ(Tuple3(ref("a"), ref("b"), ref("c")).GetHashCode(), times33(times33(h("a")) ^ h("b")) ^ h("c"));
    const std::int32_t four = Tuple4(ref("a"), ref("b"), ref("c"), "d").GetHashCode();
    // Four items are combined as two pairs, (a, b) and (c, d), whose hashes are then combined. The
    // check after it rules out the left fold used for three.
    EXPECT_EQ(four, times33(times33(h("a")) ^ h("b")) ^ times33(h("c")) ^ h("d"));
    EXPECT_NE(four, times33(times33(times33(h("a")) ^ h("b")) ^ h("c")) ^ h("d"));
}

TEST(SerializableTuple, StoredFormAndUseAsAKey) {
    Tuple4 t(ref("a"), nullptr, ref("c"), "d");
    const StoredJson saved = t.toJson();
    EXPECT_EQ(saved.dump(), R"({"item1":"a","item2":null,"item3":"c","item4":"d"})");
    Tuple4 loaded;
    ASSERT_TRUE(loaded.loadJson(saved));
    EXPECT_TRUE(loaded.Equals(t));
    EXPECT_EQ(loaded.toJson().dump(), saved.dump());

    Morva::Platform::LogCapture log;
    Tuple4 damaged(ref("a"), ref("b"), ref("c"), "d");
    EXPECT_FALSE(damaged.loadJson(StoredJson::parse(R"({"item1":"a","item2":3})")));
    // The first item was readable, yet it is not kept: a failed load empties every item, including
    // those set before.
    EXPECT_EQ(damaged.ToString(), "(, , , )");
    EXPECT_TRUE(log.contains("SerializableTuple"));

    // Keys compare item by item, also across a store and load.
    TupleKeyDict d;
    d.Add(std::make_shared<Tuple2>(ref("x"), ref("y")), 1);
    d.Add(std::make_shared<Tuple2>(ref("x"), nullptr), 2);
    // The dictionary holds pointers, but a newly made tuple with equal items finds the entry, so
    // keys are compared by content and not by address. For the same reason the next Add is refused
    // as a duplicate.
    EXPECT_EQ(d.Item(std::make_shared<Tuple2>(ref("x"), ref("y"))), 1);
    EXPECT_THROW(d.Add(std::make_shared<Tuple2>(ref("x"), ref("y")), 3), ArgumentException);
    TupleKeyDict back;
    ASSERT_TRUE(back.loadJson(StoredJson::parse(d.toJson().dump())));
    EXPECT_EQ(back.toJson().dump(), d.toJson().dump());
    EXPECT_EQ(back.Item(std::make_shared<Tuple2>(ref("x"), nullptr)), 2);
}
