#pragma once
// The pseudo-random generator: a 64-bit Mersenne Twister with portable range mapping, so that one seed
// gives the same numbers on every machine.
//
// A generator made without a seed takes the default seed: the clock, or, after
// setDefaultSeed(S) (the --seed option), a seed derived from S and the number of generators made so
// far, so that a whole run repeats. shared() is the process-wide generator.
#include <cstdint>
#include <random>

namespace Morva::Platform {

class Random {
public:
    Random();
    explicit Random(std::uint64_t seed) { this->seed(seed); }

    static Random& shared();
    // Fixes the default seed of generators made from now on, and reseeds shared() with it.
    static void setDefaultSeed(std::uint64_t seed);
    // Back to the start of a run: generators are seeded from the clock again, and so is shared().
    static void resetDefaultSeed();

    void seed(std::uint64_t seed) { engine_.seed(seed); }

    // A whole number r with min <= r < max; min when max <= min.
    int range(int min, int max);
    // A whole number from 0 to n - 1; 0 when n <= 0.
    int below(int n) { return range(0, n); }
    // A float from 0 (inclusive) to 1 (exclusive).
    float value();
    // A double from 0 (inclusive) to 1 (exclusive).
    double fraction();
    // A float between min and max (min inclusive).
    float range(float min, float max) { return min + (max - min) * value(); }

    std::uint64_t next() { return engine_(); }

private:
    std::mt19937_64 engine_;
};

} // namespace Morva::Platform
