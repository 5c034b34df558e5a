#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>

using namespace Morva::Platform;

namespace {

std::size_t countOf(const LogCapture& log, std::string_view text) {
    std::size_t n = 0;
    for (const auto& m : log.messages())
        n += m.find(text) != std::string::npos;
    return n;
}

// A message repeated once per record is written a bounded number of times per load, each kind
// on its own, and the rest are counted in one line when the load ends.
TEST(LogRepeatLimitTest, EachKindIsWrittenABoundedNumberOfTimesThenCountedOnce) {
    constexpr int kShown = LogRepeatLimit::kShown;
    LogCapture log;
    {
        LogRepeatLimit limit("the file \"a.lmr\"");
        for (int i = 0; i < 1000; ++i)
            Log::repeatable(LogLevel::Warning, "Wrong line", "Wrong line : " + std::to_string(i));
        for (int i = 0; i < 3; ++i)
            Log::repeatable(LogLevel::Warning, "Not found", "Not found : " + std::to_string(i));
        {
            // An inner load counts on its own.
            LogRepeatLimit inner;
            for (int i = 0; i < kShown + 1; ++i)
                Log::repeatable(LogLevel::Warning, "Wrong line", "inner wrong line");
        }
        EXPECT_EQ(countOf(log, "inner wrong line"), static_cast<std::size_t>(kShown));
        EXPECT_TRUE(log.contains("Wrong line: 1 more like this not shown"));
        EXPECT_FALSE(log.contains("(the file"));
    }
    EXPECT_EQ(countOf(log, "Wrong line : "), static_cast<std::size_t>(kShown));
    EXPECT_TRUE(log.contains("Wrong line : 0"));
    EXPECT_EQ(countOf(log, "Not found : "), 3u);
    EXPECT_TRUE(log.contains("Wrong line: " + std::to_string(1000 - kShown) +
                             " more like this not shown (the file \"a.lmr\")"));
    EXPECT_FALSE(log.contains("Not found:"));

    // Without a limit every message is written.
    for (int i = 0; i < kShown + 5; ++i)
        Log::repeatable(LogLevel::Warning, "Wrong line", "unbounded");
    EXPECT_EQ(countOf(log, "unbounded"), static_cast<std::size_t>(kShown + 5));
}

} // namespace
