/*
 * Checks that a seed fixes a generator's whole sequence and that draws keep to their bounds.
 * Sequences are compared as runs of draws, so generators match when both seed and position agree.
 * The default seed is shared state that generators made later, and the shared one, start from.
 */
#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace Morva::Platform;

namespace {

std::vector<int> draws(Random& r, int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(r.range(0, 1000));
    return out;
}

TEST(RandomTest, OneSeedGivesOneSequence) {
    Random a(42), b(42), c(43);
    auto first = draws(a, 20);
    EXPECT_EQ(first, draws(b, 20));
    EXPECT_NE(first, draws(c, 20));
    a.seed(42);
    EXPECT_EQ(draws(a, 20), first);
}

TEST(RandomTest, DefaultSeedMakesAWholeRunRepeat) {
    Random::setDefaultSeed(7);
    Random scene1, battle1;
    auto s1 = draws(scene1, 10), b1 = draws(battle1, 10);
    auto shared1 = draws(Random::shared(), 10);
    // Setting the default seed again also restarts the order of creation, so the first and second
    // generators made now match the first and second made before.
    Random::setDefaultSeed(7);
    Random scene2, battle2;
    EXPECT_EQ(draws(scene2, 10), s1);
    EXPECT_EQ(draws(battle2, 10), b1);
    EXPECT_EQ(draws(Random::shared(), 10), shared1);
    EXPECT_NE(s1, b1); // generators made one after the other differ
}

TEST(RandomTest, RangesStayInsideTheirBoundsAndReachEveryValue) {
    Random r(1);
    std::array<int, 6> seen{};
    for (int i = 0; i < 6000; ++i) {
        int v = r.range(-2, 4);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 4);
        // Values -2 to 3 map to slots 0 to 5; 6000 draws average 1000 a slot, well above the bound
        // of 800.
        ++seen[static_cast<size_t>(v + 2)];
    }
    for (int count : seen)
        EXPECT_GT(count, 800);
    for (int i = 0; i < 1000; ++i) {
        float f = r.value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        double d = r.fraction();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        float g = r.range(2.0f, 3.0f);
        ASSERT_GE(g, 2.0f);
        ASSERT_LE(g, 3.0f);
    }
    // Empty and reversed ranges give the lower bound; the widest range works.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 1), 5);
    EXPECT_EQ(r.below(0), 0);
    // This span is wider than an int can hold, so a plain signed subtraction of the bounds would
    // overflow.
    int wide = r.range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

} // namespace
