/*
 * Replays a queue of prepared values in push order and logs each request. Both kinds of draw
 * record the request with value 0 first and fill in the value once it has passed the check, so a
 * failed draw shows as 0 in draws with a note in errors.
 */
#include "battle/BattleRandom.h"

namespace Morva::Engine {

int ScriptedBattleRandom::Next(int n) {
    draws.push_back({n, 0});
    if (queued.empty()) {
        errors.push_back("no draw queued for a draw below " + std::to_string(n));
        return 0;
    }
    const double v = queued.front();
    queued.pop_front();
    // The value has already left the queue, so a bad one is used up. For n = 6, the values 6 and
    // 2.5 both fail.
    if (n <= 0 || !(v >= 0 && v < n) || v != static_cast<int>(v)) {
        errors.push_back("queued " + std::to_string(v) + " for a draw below " + std::to_string(n));
        return 0;
    }
    draws.back().value = v;
    return static_cast<int>(v);
}

double ScriptedBattleRandom::NextDouble() {
    draws.push_back({0, 0});
    if (queued.empty()) {
        errors.push_back("no draw queued for a fraction draw");
        return 0;
    }
    const double v = queued.front();
    queued.pop_front();
    if (!(v >= 0 && v < 1)) {
        errors.push_back("queued " + std::to_string(v) + " for a fraction draw");
        return 0;
    }
    draws.back().value = v;
    return v;
}

} // namespace Morva::Engine
