#pragma once
// A hash multimap whose whole state lies in plain arrays and counters: any number of values per key,
// kept in the order they were added. Entries are only ever appended; each key's positions lie on its
// bucket's chain, newest first.
//
// Sections: the lookup (creation, operations, stored form); the lazy position walk; the per-key
// collections and groups.
//
// Works like SerializableDictionary (same capacity rules, messages, errors and stored-form checks) and
// is provided for the same key and value types. A lookup is made only through a derived type (see
// TestLookup.h) and cannot be copied or moved; the collections, groups and sequences it hands out refer
// to it and must not outlive it. Not safe to change from two threads at once.
#include "platform/Log.h"
#include "publisher/ContainerErrors.h"
#include "publisher/ContainerTraits.h"
#include "publisher/HashHelpers.h"
#include "publisher/SR.h"
#include "publisher/StoredFormReader.h"
#include "publisher/UntypedArray.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace com::varnok::playforge {

template <class TKey, class TElement> class SerializableLookup {
public:
    using HashHelpers = playforge::HashHelpers;
    using SR = playforge::SR;
    class PositionSequence;
    class LookupCollection;
    class Grouping;
    class GroupEnumerator;

    virtual ~SerializableLookup() = default;
    SerializableLookup(const SerializableLookup&) = delete;
    SerializableLookup& operator=(const SerializableLookup&) = delete;

    // The key equality used for every hash and key comparison; a derived type may replace it.
    virtual const IEqualityComparer<TKey>& Comparer() const { return EqualityComparer<TKey>::Default(); }

    // The number of stored values (not of distinct keys).
    std::int32_t Count() const { return count; }
    // Appends the pair, also when the key or the very pair is stored already.
    void Add(const TKey& key, const TElement& value) { insertWith(Comparer(), key, value); }
    // A snapshot of the key's values in insertion order (empty for a missing key). Throws
    // ArgumentNullException "key" without a key.
    LookupCollection Item(const TKey& key) const { return LookupCollection(this, key); }
    bool Contains(const TKey& key) const { return FindEntry(key) >= 0; }
    // True and the value added last for the key, or false and the empty value.
    bool TryGetValue(const TKey& key, TElement& value) const {
        std::int32_t i = FindEntry(key);
        if (i >= 0) {
            value = entriesValue[i];
            return true;
        }
        value = ContainerTraits<TElement>::empty();
        return false;
    }
    // Removes every value; the capacity stays.
    void Clear();
    // One group per distinct key, in the order of the keys' first insertion.
    GroupEnumerator GetEnumerator() const { return GroupEnumerator(this); }
    // Rebuilds the lookup with exactly Count() positions, keeping the groups' order and each key's values.
    void TrimExcess();
    // The key's positions, newest first, walked lazily; the key is checked at the first step.
    PositionSequence FindEntries(const TKey& key) const { return PositionSequence(this, key); }

    // The stored fields as a JSON object: buckets, count, entriesHashCode, entriesNext, entriesKey,
    // entriesValue.
    StoredJson toJson() const;
    // Takes over a stored form after checking it whole (equal array lengths, count within the capacity,
    // every used position on exactly one chain, its bucket's, and no loops). A form that fails is logged
    // and leaves the lookup empty (as newly made); returns false then. The version is 0 afterwards.
    bool loadJson(const StoredJson& stored);

    // ---- Lazy position walk ----

    class PositionSequence {
    public:
        class Enumerator {
        public:
            Enumerator(const SerializableLookup* lookup, TKey key) : lookup(lookup), key(std::move(key)) {}
            // Throws ArgumentNullException "key" at the first step without a key.
            bool MoveNext() {
                const SerializableLookup& l = *lookup;
                if (!started) {
                    started = true;
                    if (ContainerTraits<TKey>::isAbsent(key)) throw ArgumentNullException("key");
                    if (l.buckets.empty()) return false;
                    hashCode = positiveHash(l.Comparer(), key);
                    next = l.buckets[hashCode % l.capacity()];
                }
                const auto& cmp = l.Comparer();
                // A walk outlived by a change of the lookup stops instead of running off its arrays.
                while (next >= 0 && next < l.count && steps < l.count) {
                    std::int32_t p = next;
                    next = l.entriesNext[p];
                    ++steps;
                    if (l.entriesHashCode[p] == hashCode && cmp.Equals(l.entriesKey[p], key)) {
                        current = p;
                        return true;
                    }
                }
                next = -1;
                return false;
            }
            std::int32_t Current() const { return current; }
            // Throws NotSupportedException: the walk cannot be restarted.
            [[noreturn]] void Reset() { throw NotSupportedException(); }

        private:
            const SerializableLookup* lookup;
            TKey key;
            bool started = false;
            std::int32_t hashCode = 0;
            std::int32_t next = -1;
            std::int32_t steps = 0;
            std::int32_t current = -1;
        };

        PositionSequence(const SerializableLookup* lookup, TKey key) : lookup(lookup), key(std::move(key)) {}
        // Each call starts an independent walk.
        Enumerator GetEnumerator() const { return Enumerator(lookup, key); }

    private:
        const SerializableLookup* lookup;
        TKey key;
    };

    // ---- One key's values ----

    // The positions of one key's values in insertion order, taken when made. After any change of the
    // lookup, enumerating or searching it throws InvalidOperationException
    // "InvalidOperation_EnumFailedVersion" when it holds values, and CopyTo always does.
    class LookupCollection {
    public:
        class Enumerator {
        public:
            Enumerator(const SerializableLookup* lookup, std::int32_t version,
                       std::shared_ptr<const std::vector<std::int32_t>> indexes)
                : lookup(lookup), version(version), indexes(std::move(indexes)) {}
            bool MoveNext() {
                if (i >= indexes->size()) return false;
                std::int32_t p = (*indexes)[i];
                if (version != lookup->version || p >= lookup->count)
                    throw InvalidOperationException(SR::InvalidOperation_EnumFailedVersion);
                current = lookup->entriesValue[p];
                ++i;
                return true;
            }
            const TElement& Current() const { return current; }
            // Throws NotSupportedException.
            [[noreturn]] void Reset() { throw NotSupportedException(); }

        private:
            const SerializableLookup* lookup;
            std::int32_t version;
            std::shared_ptr<const std::vector<std::int32_t>> indexes;
            std::size_t i = 0;
            TElement current = ContainerTraits<TElement>::empty();
        };

        // Throws ArgumentNullException "key" without a key.
        LookupCollection(const SerializableLookup* lookup, const TKey& key)
            : lookup(lookup), version(lookup->version) {
            auto positions = std::make_shared<std::vector<std::int32_t>>();
            auto walk = lookup->FindEntries(key).GetEnumerator();
            while (walk.MoveNext())
                positions->push_back(walk.Current());
            std::reverse(positions->begin(), positions->end());
            indexes = std::move(positions);
        }

        std::int32_t Count() const { return static_cast<std::int32_t>(indexes->size()); }
        bool IsReadOnly() const { return true; }
        [[noreturn]] void Add(const TElement&) { throw NotSupportedException(); }
        [[noreturn]] bool Remove(const TElement&) { throw NotSupportedException(); }
        [[noreturn]] void Clear() { throw NotSupportedException(); }
        bool Contains(const TElement& value) const {
            auto e = GetEnumerator();
            while (e.MoveNext()) {
                if (ContainerTraits<TElement>::equals(e.Current(), value)) return true;
            }
            return false;
        }
        // The values in insertion order to the cells from `arrayIndex` on, after the version test and the
        // tests of the dictionary's CopyTo (ArgumentNullException "array", ArgumentOutOfRangeException
        // "index", "Arg_ArrayPlusOffTooSmall").
        void CopyTo(std::vector<TElement>* array, std::int32_t arrayIndex) const {
            if (version != lookup->version)
                throw InvalidOperationException(SR::InvalidOperation_EnumFailedVersion);
            checkCopyTarget(array != nullptr, array ? static_cast<std::int64_t>(array->size()) : 0,
                            arrayIndex, Count());
            auto e = GetEnumerator();
            while (e.MoveNext())
                (*array)[arrayIndex++] = e.Current();
        }
        Enumerator GetEnumerator() const { return Enumerator(lookup, version, indexes); }

    private:
        const SerializableLookup* lookup;
        std::int32_t version;
        std::shared_ptr<const std::vector<std::int32_t>> indexes;
    };

    // One key of the lookup; enumerating it enumerates a collection of the key's values made then.
    class Grouping {
    public:
        Grouping(const SerializableLookup* lookup, TKey key) : lookup(lookup), key(std::move(key)) {}
        const TKey& Key() const { return key; }
        typename LookupCollection::Enumerator GetEnumerator() const {
            return LookupCollection(lookup, key).GetEnumerator();
        }

    private:
        const SerializableLookup* lookup;
        TKey key;
    };

    // The groups. The distinct keys are taken at the first step, so a change of the lookup during the
    // walk does not change which groups come; there is no version test.
    class GroupEnumerator {
    public:
        explicit GroupEnumerator(const SerializableLookup* lookup) : lookup(lookup) {}
        bool MoveNext() {
            if (!started) {
                started = true;
                keys = lookup->groupKeys();
            }
            if (i >= keys.size()) return false;
            current = Grouping(lookup, keys[i++]);
            return true;
        }
        const Grouping& Current() const { return current; }
        // Throws NotSupportedException.
        [[noreturn]] void Reset() { throw NotSupportedException(); }

    private:
        const SerializableLookup* lookup;
        bool started = false;
        std::vector<TKey> keys;
        std::size_t i = 0;
        Grouping current{lookup, ContainerTraits<TKey>::empty()};
    };

protected:
    SerializableLookup() { Initialize(0); }
    // Throws ArgumentException "Arg_HTCapacityOverflow" for a negative capacity.
    explicit SerializableLookup(std::int32_t initialCapacity) { Initialize(initialCapacity); }

private:
    SerializableLookup(std::int32_t staticCapacity, bool forceSize) { Initialize(staticCapacity, forceSize); }

    std::int32_t capacity() const { return static_cast<std::int32_t>(buckets.size()); }
    static std::int32_t positiveHash(const IEqualityComparer<TKey>& cmp, const TKey& key) {
        return cmp.GetHashCode(key) & 0x7FFFFFFF;
    }

    void Initialize(std::int32_t capacity, bool forceSize = false) {
        std::int32_t size = forceSize ? capacity : HashHelpers::GetPrime(capacity);
        buckets.assign(static_cast<std::size_t>(size), -1);
        entriesHashCode.assign(static_cast<std::size_t>(size), 0);
        entriesNext.assign(static_cast<std::size_t>(size), -1);
        entriesKey.assign(static_cast<std::size_t>(size), ContainerTraits<TKey>::empty());
        entriesValue.assign(static_cast<std::size_t>(size), ContainerTraits<TElement>::empty());
    }

    // The newest position of the key, or -1.
    std::int32_t FindEntry(const TKey& key) const {
        if (ContainerTraits<TKey>::isAbsent(key)) throw ArgumentNullException("key");
        if (buckets.empty()) return -1;
        const auto& cmp = Comparer();
        std::int32_t hashCode = positiveHash(cmp, key);
        for (std::int32_t i = buckets[hashCode % capacity()]; i >= 0; i = entriesNext[i]) {
            if (entriesHashCode[i] == hashCode && cmp.Equals(entriesKey[i], key)) return i;
        }
        return -1;
    }

    void insertWith(const IEqualityComparer<TKey>& cmp, const TKey& key, const TElement& value);
    void Resize() { Resize(HashHelpers::ExpandPrime(count), false); }
    void Resize(std::int32_t newSize, bool forceNewHashCodes);
    // The distinct keys in the order of their first insertion.
    std::vector<TKey> groupKeys() const;

    // Stored fields.
    std::vector<std::int32_t> buckets;
    std::int32_t count = 0;
    std::vector<std::int32_t> entriesHashCode;
    std::vector<std::int32_t> entriesNext;
    std::vector<TKey> entriesKey;
    std::vector<TElement> entriesValue;
    // Not stored.
    std::int32_t version = 0;
};

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::insertWith(const IEqualityComparer<TKey>& cmp, const TKey& key,
                                                    const TElement& value) {
    if (ContainerTraits<TKey>::isAbsent(key)) throw ArgumentNullException("key");
    if (buckets.empty()) Initialize(0);
    std::int32_t hashCode = positiveHash(cmp, key);
    if (count == capacity()) Resize();
    std::int32_t index = count++;
    entriesHashCode[index] = hashCode;
    entriesKey[index] = key;
    entriesValue[index] = value;
    std::int32_t bucket = hashCode % capacity();
    entriesNext[index] = buckets[bucket];
    buckets[bucket] = index;
    ++version;
}

template <class TKey, class TElement> void SerializableLookup<TKey, TElement>::Clear() {
    if (count <= 0) return;
    std::fill(buckets.begin(), buckets.end(), -1);
    for (std::int32_t i = 0; i < count; ++i) {
        entriesHashCode[i] = 0;
        entriesNext[i] = 0;
        entriesKey[i] = ContainerTraits<TKey>::empty();
        entriesValue[i] = ContainerTraits<TElement>::empty();
    }
    count = 0;
    ++version;
}

template <class TKey, class TElement>
void SerializableLookup<TKey, TElement>::Resize(std::int32_t newSize, bool forceNewHashCodes) {
    const auto size = static_cast<std::size_t>(newSize);
    std::vector<std::int32_t> newBuckets(size, -1);
    std::vector<std::int32_t> newHash(size, 0);
    std::vector<std::int32_t> newNext(size, 0);
    std::vector<TKey> newKeys(size, ContainerTraits<TKey>::empty());
    std::vector<TElement> newValues(size, ContainerTraits<TElement>::empty());
    std::copy_n(entriesHashCode.begin(), count, newHash.begin());
    std::copy_n(entriesNext.begin(), count, newNext.begin());
    std::copy_n(entriesKey.begin(), count, newKeys.begin());
    std::copy_n(entriesValue.begin(), count, newValues.begin());
    if (forceNewHashCodes) {
        const auto& cmp = Comparer();
        for (std::int32_t i = 0; i < count; ++i) {
            if (newHash[i] != -1) newHash[i] = positiveHash(cmp, newKeys[i]);
        }
    }
    for (std::int32_t i = 0; i < count; ++i) {
        if (newHash[i] < 0) continue;
        std::int32_t bucket = newHash[i] % newSize;
        newNext[i] = newBuckets[bucket];
        newBuckets[bucket] = i;
    }
    buckets = std::move(newBuckets);
    entriesHashCode = std::move(newHash);
    entriesNext = std::move(newNext);
    entriesKey = std::move(newKeys);
    entriesValue = std::move(newValues);
}

template <class TKey, class TElement>
std::vector<TKey> SerializableLookup<TKey, TElement>::groupKeys() const {
    std::vector<TKey> keys;
    if (buckets.empty()) return keys;
    const auto& cmp = Comparer();
    for (std::int32_t p = 0; p < count; ++p) {
        // A key's first insertion is the one with no older equal key on its chain.
        bool seenBefore = false;
        for (std::int32_t q = buckets[entriesHashCode[p] % capacity()]; q >= 0 && !seenBefore;
             q = entriesNext[q]) {
            seenBefore =
                q < p && entriesHashCode[q] == entriesHashCode[p] && cmp.Equals(entriesKey[q], entriesKey[p]);
        }
        if (!seenBefore) keys.push_back(entriesKey[p]);
    }
    return keys;
}

template <class TKey, class TElement> void SerializableLookup<TKey, TElement>::TrimExcess() {
    // The rebuilt table hashes with this lookup's own Comparer, so that a derived type's equality still
    // finds its keys afterwards.
    SerializableLookup trimmed(Count(), true);
    const auto& cmp = Comparer();
    for (const TKey& key : groupKeys()) {
        LookupCollection values(this, key);
        auto e = values.GetEnumerator();
        while (e.MoveNext())
            trimmed.insertWith(cmp, key, e.Current());
    }
    buckets = std::move(trimmed.buckets);
    count = trimmed.count;
    entriesHashCode = std::move(trimmed.entriesHashCode);
    entriesKey = std::move(trimmed.entriesKey);
    entriesNext = std::move(trimmed.entriesNext);
    entriesValue = std::move(trimmed.entriesValue);
}

template <class TKey, class TElement> StoredJson SerializableLookup<TKey, TElement>::toJson() const {
    StoredJson keysJson = StoredJson::array();
    for (const TKey& k : entriesKey)
        keysJson.push_back(ContainerTraits<TKey>::toJson(k));
    StoredJson valuesJson = StoredJson::array();
    for (const TElement& v : entriesValue)
        valuesJson.push_back(ContainerTraits<TElement>::toJson(v));
    StoredJson j = StoredJson::object();
    j["buckets"] = buckets;
    j["count"] = count;
    j["entriesHashCode"] = entriesHashCode;
    j["entriesNext"] = entriesNext;
    j["entriesKey"] = std::move(keysJson);
    j["entriesValue"] = std::move(valuesJson);
    return j;
}

template <class TKey, class TElement>
bool SerializableLookup<TKey, TElement>::loadJson(const StoredJson& stored) {
    StoredFormReader reader(stored);
    std::vector<std::int32_t> b, h, n;
    std::vector<TKey> k;
    std::vector<TElement> v;
    std::int32_t c = 0;
    reader.readIntArray("buckets", b);
    reader.readInt("count", c);
    reader.readIntArray("entriesHashCode", h);
    reader.readIntArray("entriesNext", n);
    reader.readArray("entriesKey", k);
    reader.readArray("entriesValue", v);
    const std::size_t cap = b.size();
    if (reader.ok() && (h.size() != cap || n.size() != cap || k.size() != cap || v.size() != cap))
        reader.fail("the entry arrays and the buckets differ in length");
    if (reader.ok() && (c < 0 || static_cast<std::size_t>(c) > cap))
        reader.fail("count is outside the capacity");
    if (reader.ok()) {
        std::vector<char> marked;
        std::string why;
        std::int32_t onChains = checkChains(b, h, n, c, marked, why);
        if (onChains < 0)
            reader.fail(why);
        else if (onChains != c)
            reader.fail("some stored values are on no chain");
    }
    if (!reader.ok()) {
        Morva::Platform::Log::error("SerializableLookup: the stored form is damaged (" + reader.error() +
                                    "); starting empty");
        count = 0;
        Initialize(0);
        version = 0;
        return false;
    }
    buckets = std::move(b);
    count = c;
    entriesHashCode = std::move(h);
    entriesNext = std::move(n);
    entriesKey = std::move(k);
    entriesValue = std::move(v);
    version = 0;
    return true;
}

} // namespace com::varnok::playforge
