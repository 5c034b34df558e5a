#include "platform/Random.h"

#include <chrono>

namespace Morva::Platform {
namespace {

struct DefaultSeed {
    bool fixed = false;
    std::uint64_t seed = 0;
    std::uint64_t made = 0;
};

DefaultSeed& defaults() {
    static DefaultSeed d;
    return d;
}

// splitmix64: spreads nearby inputs (a seed plus a counter) over the whole seed space.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}

std::uint64_t nextDefaultSeed() {
    DefaultSeed& d = defaults();
    std::uint64_t n = d.made++;
    if (d.fixed) return mix(d.seed + n);
    auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return mix(static_cast<std::uint64_t>(now) + n);
}

} // namespace

Random::Random() {
    seed(nextDefaultSeed());
}

// The shared generator's seed stands apart from the counted ones, so that its first use (at any
// point of the run) does not shift the seeds of the generators made after it.
static std::uint64_t sharedSeed() {
    DefaultSeed& d = defaults();
    if (d.fixed) return mix(d.seed ^ 0x5851f42d4c957f2dull);
    return mix(
        static_cast<std::uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) ^
        0x5851f42d4c957f2dull);
}

Random& Random::shared() {
    static Random instance(sharedSeed());
    return instance;
}

void Random::setDefaultSeed(std::uint64_t seed) {
    DefaultSeed& d = defaults();
    d.fixed = true;
    d.seed = seed;
    d.made = 0;
    shared().seed(sharedSeed());
}

void Random::resetDefaultSeed() {
    defaults() = DefaultSeed{};
    shared().seed(sharedSeed());
}

int Random::range(int min, int max) {
    if (max <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    // Rejection keeps every value equally likely.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t x;
    do {
        x = engine_();
    } while (x >= limit);
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(x % span));
}

float Random::value() {
    return static_cast<float>(engine_() >> 40) * (1.0f / 16777216.0f);
}

double Random::fraction() {
    return static_cast<double>(engine_() >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace Morva::Platform
