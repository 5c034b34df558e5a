#pragma once
// The calendar time of the game's dates (a save slot's date, a script's clock variables): the
// real clock, or a time a test fixes so that the frames and slots that show a date repeat, in
// the process (setFixedNow) or for a whole run of the program (the environment variable
// MORVA_FIXED_TIME, seconds since 1970 in UTC; a value that is not a whole number is ignored).
// Process-wide, main thread only; the run-state reset goes back to the real clock.
#include <ctime>
#include <optional>

namespace Morva::Platform {

class WallClock {
public:
    // The time now: the fixed time while one is set, else MORVA_FIXED_TIME's, else the system's.
    static std::time_t now();
    // Fixes now at `at`; none goes back to the real clock.
    static void setFixedNow(std::optional<std::time_t> at);
    // `at` as local time by the TZ variable as it is now (read again at each call, so a change
    // of it is heard). False, and `out` zeroed, when the time cannot be broken down.
    static bool localTime(std::time_t at, std::tm& out);
};

} // namespace Morva::Platform
