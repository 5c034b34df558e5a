// The calendar time of the game's dates: the real clock, a time fixed in the process or by the
// environment, and local time by the time zone as it is at each reading.
#include "support/FixedClock.h"

#include "platform/RunState.h"
#include "platform/WallClock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace Morva::Test {
namespace {

using Platform::WallClock;

// 2026-12-27 23:45:06 UTC, a Sunday.
constexpr std::time_t kSunday = 1798415106;

TEST(WallClock, AFixedTimeHoldsUntilClearedOrReset) {
    const std::time_t before = std::time(nullptr);
    EXPECT_GE(WallClock::now(), before) << "the real clock by default";
    WallClock::setFixedNow(kSunday);
    EXPECT_EQ(WallClock::now(), kSunday);
    EXPECT_EQ(WallClock::now(), kSunday) << "it does not run on";
    WallClock::setFixedNow(std::nullopt);
    EXPECT_GE(WallClock::now(), before);
    WallClock::setFixedNow(kSunday);
    Platform::resetRunState();
    EXPECT_GE(WallClock::now(), before) << "a new run starts on the real clock";
}

// A run of the program fixes it through its environment; a fixed time in the process comes first.
TEST(WallClock, TheEnvironmentFixesTheTimeForAWholeRun) {
    const std::time_t before = std::time(nullptr);
    setenv("MORVA_FIXED_TIME", "1798415106", 1);
    EXPECT_EQ(WallClock::now(), kSunday);
    WallClock::setFixedNow(kSunday + 5);
    EXPECT_EQ(WallClock::now(), kSunday + 5);
    WallClock::setFixedNow(std::nullopt);
    for (const char* notANumber : {"", "soon", "1798415106s", " 1798415106", "99999999999999999999"}) {
        setenv("MORVA_FIXED_TIME", notANumber, 1);
        EXPECT_GE(WallClock::now(), before) << "\"" << notANumber << "\" leaves the real clock";
    }
    unsetenv("MORVA_FIXED_TIME");
}

TEST(WallClock, LocalTimeFollowsTheTimeZoneSetLast) {
    std::tm t{};
    {
        FixedClock clock(kSunday, "UTC");
        ASSERT_TRUE(WallClock::localTime(WallClock::now(), t));
        EXPECT_EQ(t.tm_year + 1900, 2026);
        EXPECT_EQ(t.tm_mon + 1, 12);
        EXPECT_EQ(t.tm_mday, 27);
        EXPECT_EQ(t.tm_wday, 0);
        EXPECT_EQ(t.tm_hour, 23);
        EXPECT_EQ(t.tm_min, 45);
        EXPECT_EQ(t.tm_sec, 6);
    }
    {
        // Nine hours east of UTC it is already Monday morning; the zone changed after the first
        // reading, and this one hears it.
        FixedClock clock(kSunday, "JST-9");
        ASSERT_TRUE(WallClock::localTime(WallClock::now(), t));
        EXPECT_EQ(t.tm_mday, 28);
        EXPECT_EQ(t.tm_wday, 1);
        EXPECT_EQ(t.tm_hour, 8);
    }
}

} // namespace
} // namespace Morva::Test
