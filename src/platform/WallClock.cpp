#include "platform/WallClock.h"

namespace Morva::Platform {
namespace {

std::optional<std::time_t>& fixedNow() {
    static std::optional<std::time_t> at;
    return at;
}

} // namespace

std::time_t WallClock::now() {
    return fixedNow() ? *fixedNow() : std::time(nullptr);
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
