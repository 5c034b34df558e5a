#pragma once
// The parallel-array storage of SerializableDictionary and SerializableLookup: the buckets, the used
// position count and one array per entry field (stored hash, chain link, key, value), with what both
// containers do to them alike: finding a key, growing, clearing, and writing, reading and checking the
// stored form of these six fields. The containers inherit it privately and keep their own rules (free
// list, duplicates, versions) on top.
#include "platform/Log.h"
#include "publisher/ContainerErrors.h"
#include "publisher/ContainerTraits.h"
#include "publisher/HashHelpers.h"
#include "publisher/StoredFormReader.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace com::varnok::playforge {

template <class TKey, class TValue> struct HashEntries {
    // Stored fields.
    std::vector<std::int32_t> buckets;
    std::int32_t count = 0;
    std::vector<std::int32_t> entriesHashCode;
    std::vector<std::int32_t> entriesNext;
    std::vector<TKey> entriesKey;
    std::vector<TValue> entriesValue;

    std::int32_t capacity() const { return static_cast<std::int32_t>(buckets.size()); }
    static std::int32_t positiveHash(const IEqualityComparer<TKey>& cmp, const TKey& key) {
        return cmp.GetHashCode(key) & 0x7FFFFFFF;
    }

    // Fresh arrays of `size` positions, all unused; their chain links hold `unusedNext`. The count is
    // left to the caller.
    void allocate(std::int32_t size, std::int32_t unusedNext) {
        const auto n = static_cast<std::size_t>(size);
        buckets.assign(n, -1);
        entriesHashCode.assign(n, 0);
        entriesNext.assign(n, unusedNext);
        entriesKey.assign(n, ContainerTraits<TKey>::empty());
        entriesValue.assign(n, ContainerTraits<TValue>::empty());
    }

    // The first position of the key on its bucket's chain (the newest), or -1. Throws
    // ArgumentNullException "key" without a key.
    std::int32_t findEntry(const IEqualityComparer<TKey>& cmp, const TKey& key) const {
        if (ContainerTraits<TKey>::isAbsent(key)) throw ArgumentNullException("key");
        if (buckets.empty()) return -1;
        std::int32_t hashCode = positiveHash(cmp, key);
        for (std::int32_t i = buckets[hashCode % capacity()]; i >= 0; i = entriesNext[i]) {
            if (entriesHashCode[i] == hashCode && cmp.Equals(entriesKey[i], key)) return i;
        }
        return -1;
    }

    // Fills position `index` and puts it at the head of the chain of `bucket`.
    void place(std::int32_t index, std::int32_t hashCode, std::int32_t bucket, const TKey& key,
               const TValue& value) {
        entriesHashCode[index] = hashCode;
        entriesNext[index] = buckets[bucket];
        entriesKey[index] = key;
        entriesValue[index] = value;
        buckets[bucket] = index;
    }

    // Empties the used positions and every bucket; the capacity stays.
    void clearEntries() {
        std::fill(buckets.begin(), buckets.end(), -1);
        for (std::int32_t i = 0; i < count; ++i) {
            entriesHashCode[i] = 0;
            entriesNext[i] = 0;
            entriesKey[i] = ContainerTraits<TKey>::empty();
            entriesValue[i] = ContainerTraits<TValue>::empty();
        }
        count = 0;
    }

    // Takes `newSize` (>= count) positions: the used ones keep their cells (moved, not copied), the new
    // ones start unused, and the live positions are chained anew, in ascending order. With
    // forceNewHashCodes the live positions first get their hash anew from `cmp`. Nothing changes when
    // memory runs out or the comparer throws.
    void resizeEntries(std::int32_t newSize, bool forceNewHashCodes, const IEqualityComparer<TKey>& cmp) {
        const auto n = static_cast<std::size_t>(newSize);
        const auto used = static_cast<std::size_t>(count);
        std::vector<std::int32_t> rehashed;
        if (forceNewHashCodes) {
            rehashed.assign(entriesHashCode.begin(), entriesHashCode.begin() + count);
            for (std::size_t i = 0; i < used; ++i) {
                if (rehashed[i] != -1) rehashed[i] = positiveHash(cmp, entriesKey[i]);
            }
        }
        std::vector<std::int32_t> newBuckets(n, -1);
        entriesHashCode.reserve(n);
        entriesNext.reserve(n);
        entriesKey.reserve(n);
        entriesValue.reserve(n);
        entriesHashCode.resize(used);
        entriesHashCode.resize(n, 0);
        entriesNext.resize(used);
        entriesNext.resize(n, 0);
        entriesKey.resize(used, ContainerTraits<TKey>::empty());
        entriesKey.resize(n, ContainerTraits<TKey>::empty());
        entriesValue.resize(used, ContainerTraits<TValue>::empty());
        entriesValue.resize(n, ContainerTraits<TValue>::empty());
        if (forceNewHashCodes) std::copy(rehashed.begin(), rehashed.end(), entriesHashCode.begin());
        for (std::int32_t i = 0; i < count; ++i) {
            if (entriesHashCode[i] < 0) continue;
            std::int32_t bucket = entriesHashCode[i] % newSize;
            entriesNext[i] = newBuckets[bucket];
            newBuckets[bucket] = i;
        }
        buckets = std::move(newBuckets);
    }

    // Takes over the arrays and the count of `other`.
    void adoptEntries(HashEntries&& other) {
        buckets = std::move(other.buckets);
        count = other.count;
        entriesHashCode = std::move(other.entriesHashCode);
        entriesNext = std::move(other.entriesNext);
        entriesKey = std::move(other.entriesKey);
        entriesValue = std::move(other.entriesValue);
    }

    // The six fields into the JSON object `j`, in their stored order.
    void writeEntries(StoredJson& j) const {
        StoredJson keysJson = StoredJson::array();
        for (const TKey& k : entriesKey)
            keysJson.push_back(ContainerTraits<TKey>::toJson(k));
        StoredJson valuesJson = StoredJson::array();
        for (const TValue& v : entriesValue)
            valuesJson.push_back(ContainerTraits<TValue>::toJson(v));
        j["buckets"] = buckets;
        j["count"] = count;
        j["entriesHashCode"] = entriesHashCode;
        j["entriesNext"] = entriesNext;
        j["entriesKey"] = std::move(keysJson);
        j["entriesValue"] = std::move(valuesJson);
    }

    // The six fields of a stored form into this staging copy; failures go to `reader`.
    void readEntries(StoredFormReader& reader) {
        reader.readIntArray("buckets", buckets);
        reader.readInt("count", count);
        reader.readIntArray("entriesHashCode", entriesHashCode);
        reader.readIntArray("entriesNext", entriesNext);
        reader.readArray("entriesKey", entriesKey);
        reader.readArray("entriesValue", entriesValue);
    }

    // After readEntries: the arrays are equally long and the count lies within the capacity.
    void checkShape(StoredFormReader& reader) const {
        const std::size_t cap = buckets.size();
        if (reader.ok() && (entriesHashCode.size() != cap || entriesNext.size() != cap ||
                            entriesKey.size() != cap || entriesValue.size() != cap))
            reader.fail("the entry arrays and the buckets differ in length");
        if (reader.ok() && (count < 0 || static_cast<std::size_t>(count) > cap))
            reader.fail("count is outside the capacity");
    }

    // After checkShape: the chains are sound (see checkChains). Returns the number of positions on them,
    // marked in `onChain`, or -1 after failing `reader`.
    std::int32_t checkChainsOf(StoredFormReader& reader, std::vector<char>& onChain) const {
        std::string why;
        std::int32_t visited = checkChains(buckets, entriesHashCode, entriesNext, count, onChain, why);
        if (visited < 0) reader.fail(why);
        return visited;
    }

    static void logDamaged(const char* container, const StoredFormReader& reader) {
        Morva::Platform::Log::error(std::string(container) + ": the stored form is damaged (" +
                                    reader.error() + "); starting empty");
    }
};

} // namespace com::varnok::playforge
