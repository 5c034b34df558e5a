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
#include "publisher/ContainerErrors.h"
#include "publisher/ContainerTraits.h"
#include "publisher/HashEntries.h"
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

template <class TKey, class TElement> class SerializableLookup : private HashEntries<TKey, TElement> {
    using Entries = HashEntries<TKey, TElement>;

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

    using Entries::buckets;
    using Entries::capacity;
    using Entries::count;
    using Entries::entriesHashCode;
    using Entries::entriesKey;
    using Entries::entriesNext;
    using Entries::entriesValue;
    using Entries::positiveHash;

    void Initialize(std::int32_t capacity, bool forceSize = false) {
        this->allocate(forceSize ? capacity : HashHelpers::GetPrime(capacity), -1);
    }

    // The newest position of the key, or -1.
    std::int32_t FindEntry(const TKey& key) const { return this->findEntry(Comparer(), key); }

    void insertWith(const IEqualityComparer<TKey>& cmp, const TKey& key, const TElement& value);
    void Resize() { Resize(HashHelpers::ExpandPrime(count), false); }
    void Resize(std::int32_t newSize, bool forceNewHashCodes) {
        this->resizeEntries(newSize, forceNewHashCodes, Comparer());
    }
    // The distinct keys in the order of their first insertion.
    std::vector<TKey> groupKeys() const;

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
    this->place(index, hashCode, hashCode % capacity(), key, value);
    ++version;
}

template <class TKey, class TElement> void SerializableLookup<TKey, TElement>::Clear() {
    if (count <= 0) return;
    this->clearEntries();
    ++version;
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
    this->adoptEntries(std::move(static_cast<Entries&>(trimmed)));
}

template <class TKey, class TElement> StoredJson SerializableLookup<TKey, TElement>::toJson() const {
    StoredJson j = StoredJson::object();
    this->writeEntries(j);
    return j;
}

template <class TKey, class TElement>
bool SerializableLookup<TKey, TElement>::loadJson(const StoredJson& stored) {
    StoredFormReader reader(stored);
    Entries staged;
    staged.readEntries(reader);
    staged.checkShape(reader);
    if (reader.ok()) {
        std::vector<char> marked;
        const std::int32_t onChains = staged.checkChainsOf(reader, marked);
        if (onChains >= 0 && onChains != staged.count) reader.fail("some stored values are on no chain");
    }
    if (!reader.ok()) {
        Entries::logDamaged("SerializableLookup", reader);
        count = 0;
        Initialize(0);
        version = 0;
        return false;
    }
    this->adoptEntries(std::move(staged));
    version = 0;
    return true;
}

} // namespace com::varnok::playforge
