/*
 * Picks table sizes for hash containers: GetPrime scans the ascending prime table from the front
 * for the first entry that is large enough, and ExpandPrime doubles a size, caps it at
 * MaxPrimeArrayLength and hands the rest to GetPrime.
 */
#include "publisher/HashHelpers.h"

#include "publisher/ContainerErrors.h"
#include "publisher/SR.h"

namespace com::varnok::playforge {

const std::array<std::int32_t, 104> HashHelpers::primes = {
    3,          7,          11,         17,         23,         29,        37,        47,        59,
    71,         89,         107,        131,        163,        197,       239,       293,       353,
    431,        521,        631,        761,        919,        1103,      1327,      1597,      1931,
    2333,       2801,       3371,       4049,       4861,       5839,      7013,      8419,      10103,
    12143,      14591,      17519,      21023,      25229,      30293,     36353,     43627,     52361,
    62851,      75431,      90523,      108631,     130363,     156437,    187751,    225307,    270371,
    324449,     389357,     467237,     560689,     672827,     807403,    968897,    1162687,   1395263,
    1674319,    2009191,    2411033,    2893249,    3471899,    4166287,   4999559,   5999471,   7199369,
    8639249,    10367101,   12440537,   14928671,   17914409,   21497293,  25796759,  30956117,  37147349,
    44576837,   53492207,   64190669,   77028803,   92434613,   110921543, 133105859, 159727031, 191672443,
    230006941,  276008387,  331210079,  397452101,  476942527,  572331049, 686797261, 824156741, 988988137,
    1186785773, 1424142949, 1708971541, 2050765853, 2146435069,
};

std::int32_t HashHelpers::GetPrime(std::int32_t min) {
    if (min < 0) throw ArgumentException(SR::Arg_HTCapacityOverflow);
    // The scan relies on the ascending order: the first hit is also the smallest, so 10 gives 11
    // and 0 gives 3.
    for (std::int32_t prime : primes) {
        if (prime >= min) return prime;
    }
    return min;
}

std::int32_t HashHelpers::ExpandPrime(std::int32_t oldSize) {
    // Doubling in 32-bit arithmetic, as the stored sizes are 32-bit: it may wrap below 0.
    auto newSize = static_cast<std::int32_t>(static_cast<std::uint32_t>(oldSize) * 2u);
    // Comparing as unsigned makes a doubling that wrapped below 0 count as too large: 1186785773
    // doubled is 2373571546, so the result is MaxPrimeArrayLength. At MaxPrimeArrayLength itself
    // the second test fails, and the negative size reaches GetPrime, which throws.
    if (static_cast<std::uint32_t>(newSize) > static_cast<std::uint32_t>(MaxPrimeArrayLength) &&
        oldSize < MaxPrimeArrayLength)
        return MaxPrimeArrayLength;
    return GetPrime(newSize);
}

} // namespace com::varnok::playforge
