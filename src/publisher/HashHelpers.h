#pragma once
// Capacity rules shared by the serializable dictionary and lookup: table sizes are primes, and growth
// takes the first table prime at or above twice the old size.
#include <array>
#include <cstdint>

namespace com::varnok::playforge {

struct HashHelpers {
    static constexpr std::int32_t MaxPrimeArrayLength = 2146435069;
    // 104 ascending primes, each about a fifth above the one before, ending at MaxPrimeArrayLength.
    static const std::array<std::int32_t, 104> primes;

    // The first table prime >= min, or min itself when it is above the table. Throws ArgumentException
    // "Arg_HTCapacityOverflow" for a negative min.
    static std::int32_t GetPrime(std::int32_t min);
    // The size after growing from oldSize: MaxPrimeArrayLength when doubling passes it, else GetPrime of
    // the doubled size (which throws when the doubling wrapped below 0).
    static std::int32_t ExpandPrime(std::int32_t oldSize);
    static std::int32_t GetMinPrime() { return primes[0]; }
};

} // namespace com::varnok::playforge
