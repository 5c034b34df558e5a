// The insertion-ordered map: order through adding, replacing and erasing.
#include "data/OrderedMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Morva::Common {
namespace {

// Checks that walking the map yields its keys in first-insertion order while entries are added,
// replaced and erased, and that it can own move-only values. The helper below reduces a map to its
// key sequence, so one vector comparison covers both order and content.
template <class M> std::vector<std::string> keys(const M& m) {
    std::vector<std::string> out;
    for (const auto& [k, v] : m)
        out.push_back(k);
    return out;
}

TEST(OrderedMapOrder, AddingSettingAndErasingKeepInsertionOrder) {
    OrderedMap<std::string, int> m;
    for (const char* k : {"d", "a", "c", "b", "e"})
        EXPECT_TRUE(m.tryAdd(k, 1));
    EXPECT_FALSE(m.tryAdd("a", 2)) << "a present key keeps its value";
    EXPECT_EQ(*m.find("a"), 1);
    // Setting a present key replaces the value in place, while setting an absent one appends, so c
    // stays third and f goes last.
    m.set("c", 3);
    m.set("f", 4);
    EXPECT_EQ(keys(m), (std::vector<std::string>{"d", "a", "c", "b", "e", "f"}));
    EXPECT_EQ(*m.find("c"), 3);
    EXPECT_TRUE(m.erase("a"));
    EXPECT_FALSE(m.erase("a"));
    // After an erase from the middle, this one takes the front entry, which shifts every remaining
    // position.
    EXPECT_TRUE(m.erase("d"));
    EXPECT_EQ(keys(m), (std::vector<std::string>{"c", "b", "e", "f"}));
    // Later look-ups still find the entries that moved up.
    EXPECT_EQ(*m.find("f"), 4);
    EXPECT_EQ(m.find("d"), nullptr);
    EXPECT_EQ(m.size(), 4u);
}

TEST(OrderedMapOrder, HoldsMoveOnlyValues) {
    OrderedMap<int, std::unique_ptr<std::string>> m;
    m.tryAdd(2, std::make_unique<std::string>("two"));
    m.tryAdd(1, std::make_unique<std::string>("one"));
    EXPECT_EQ(**m.find(1), "one");
    m.clear();
    EXPECT_TRUE(m.empty());
}

} // namespace
} // namespace Morva::Common
