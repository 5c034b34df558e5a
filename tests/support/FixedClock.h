#pragma once
// Fixes the game's calendar time and the time zone for one scope, so that save dates and the
// clock variables a test sees repeat; both are as they were again when it ends.
#include "platform/WallClock.h"

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace Morva::Test {

class FixedClock {
public:
    // `at` seconds since 1970 (UTC), read in the POSIX time zone `tz` ("UTC", "JST-9", ...).
    explicit FixedClock(std::time_t at, const char* tz = "UTC") {
        if (const char* old = std::getenv("TZ")) oldTz = old;
        setenv("TZ", tz, 1);
        Platform::WallClock::setFixedNow(at);
    }
    ~FixedClock() {
        Platform::WallClock::setFixedNow(std::nullopt);
        if (oldTz)
            setenv("TZ", oldTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    std::optional<std::string> oldTz;
};

} // namespace Morva::Test
