#include "platform/WallClock.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace Morva::Platform {
namespace {

std::optional<std::time_t>& fixedNow() {
    static std::optional<std::time_t> at;
    return at;
}

// MORVA_FIXED_TIME as a whole number of seconds, if it is one.
std::optional<std::time_t> environmentTime() {
    const char* text = std::getenv("MORVA_FIXED_TIME");
    if (!text || !*text) return std::nullopt;
    long long seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [at, ec] = std::from_chars(text, end, seconds);
    if (ec != std::errc() || at != end) return std::nullopt;
    return static_cast<std::time_t>(seconds);
}

} // namespace

std::time_t WallClock::now() {
    if (fixedNow()) return *fixedNow();
    if (const auto at = environmentTime()) return *at;
    return std::time(nullptr);
}

void WallClock::setFixedNow(std::optional<std::time_t> at) {
    fixedNow() = at;
}

bool WallClock::localTime(std::time_t at, std::tm& out) {
    // localtime_r need not look at TZ again by itself; tzset makes it.
    tzset();
    out = std::tm{};
    if (localtime_r(&at, &out)) return true;
    out = std::tm{};
    return false;
}

} // namespace Morva::Platform
