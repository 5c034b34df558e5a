#pragma once
// A hash dictionary whose whole state lies in plain arrays and counters, so that its stored form is
// exactly those arrays: a loaded dictionary is live at once, with nothing rebuilt or rehashed.
//
// Sections: the dictionary (creation, typed face, pair-collection face, stored form); its enumerator;
// its key and value views; the untyped face; the debug views.
//
// Entries are spread over parallel arrays indexed by position (stored hash, chain link, key, value);
// every bucket heads a chain of positions, freed positions form a last-in-first-out free list, and
// enumeration runs in position order (insertion order until something is removed). Failures are
// raised as the exceptions of ContainerErrors.h, and a failing operation changes nothing.
//
// Provided for keys and values with ContainerTraits (ContainerTraits.h): std::int32_t, std::string,
// std::shared_ptr<T>. A dictionary is made only through a derived type (see TestDictionary.h); it
// cannot be copied or moved, because its views and enumerators refer to it. Not safe to change from
// two threads at once; SyncRoot() is the lock a sharing caller can take.
#include "publisher/ContainerErrors.h"
#include "publisher/ContainerTraits.h"
#include "publisher/HashEntries.h"
#include "publisher/HashHelpers.h"
#include "publisher/IUntypedDictionary.h"
#include "publisher/KeyValuePair.h"
#include "publisher/SR.h"
#include "publisher/StoredFormReader.h"
#include "publisher/UntypedArray.h"

#include <any>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace com::varnok::playforge {

template <class TKey, class TValue> class SerializableDictionary : private HashEntries<TKey, TValue> {
    template <bool IsKeys> class EntryView;
    using Entries = HashEntries<TKey, TValue>;

public:
    using Pair = playforge::KeyValuePair<TKey, TValue>;
    using HashHelpers = playforge::HashHelpers;
    using SR = playforge::SR;
    class Enumerator;
    using KeyCollection = EntryView<true>;
    using ValueCollection = EntryView<false>;

    virtual ~SerializableDictionary() { delete _syncRoot.load(); }
    SerializableDictionary(const SerializableDictionary&) = delete;
    SerializableDictionary& operator=(const SerializableDictionary&) = delete;

    // ---- Typed face ----

    // The key equality used for every hash and key comparison; a derived type may replace it.
    virtual const IEqualityComparer<TKey>& Comparer() const { return EqualityComparer<TKey>::Default(); }

    std::int32_t Count() const { return count - freeCount; }

    // The key's value; throws KeyNotFoundException for a missing key.
    TValue Item(const TKey& key) const {
        std::int32_t i = FindEntry(key);
        if (i < 0) throw KeyNotFoundException();
        return entriesValue[i];
    }
    // Replaces the value of a present key, else adds the pair.
    void Item(const TKey& key, const TValue& value) { Insert(key, value, false); }
    // Throws ArgumentException "Argument_AddingDuplicate" for a present key.
    void Add(const TKey& key, const TValue& value) { Insert(key, value, true); }
    bool ContainsKey(const TKey& key) const { return FindEntry(key) >= 0; }
    bool ContainsValue(const TValue& value) const {
        for (std::int32_t i = 0; i < count; ++i) {
            if (entriesHashCode[i] >= 0 && ContainerTraits<TValue>::equals(entriesValue[i], value))
                return true;
        }
        return false;
    }
    // True and the key's value, or false and the empty value.
    bool TryGetValue(const TKey& key, TValue& value) const {
        std::int32_t i = FindEntry(key);
        if (i >= 0) {
            value = entriesValue[i];
            return true;
        }
        value = ContainerTraits<TValue>::empty();
        return false;
    }
    // Whether a pair was removed.
    bool Remove(const TKey& key);
    // Removes every pair; the capacity stays.
    void Clear();
    // The live views, made on first request.
    KeyCollection& Keys() const {
        if (!keys) keys = std::make_unique<KeyCollection>(this);
        return *keys;
    }
    ValueCollection& Values() const {
        if (!values) values = std::make_unique<ValueCollection>(this);
        return *values;
    }
    Enumerator GetEnumerator() const { return Enumerator(this, Enumerator::KeyValuePair); }
    // Rebuilds the dictionary with exactly Count() positions.
    void TrimExcess();

    // ---- Pair-collection face ----

    void Add(const Pair& pair) { Add(pair.Key, pair.Value); }
    // Whether the key is present with an equal value.
    bool Contains(const Pair& pair) const {
        std::int32_t i = FindEntry(pair.Key);
        return i >= 0 && ContainerTraits<TValue>::equals(entriesValue[i], pair.Value);
    }
    bool Remove(const Pair& pair) { return Contains(pair) && Remove(pair.Key); }
    bool IsReadOnly() const { return false; }
    // The live pairs in position order to the cells from `index` on; `array` is not resized. Throws
    // ArgumentNullException "array", ArgumentOutOfRangeException "index" or "Arg_ArrayPlusOffTooSmall".
    void CopyTo(std::vector<Pair>* array, std::int32_t index) const {
        checkCopyTarget(array != nullptr, array ? static_cast<std::int64_t>(array->size()) : 0, index,
                        Count());
        for (std::int32_t i = 0; i < count; ++i) {
            if (entriesHashCode[i] >= 0) (*array)[index++] = Pair{entriesKey[i], entriesValue[i]};
        }
    }

    // ---- Untyped face and lock ----

    IUntypedDictionary& asUntyped() { return untypedFace; }
    const IUntypedDictionary& asUntyped() const { return untypedFace; }
    // Made on first request; concurrent first requests agree on one lock.
    std::mutex& SyncRoot() const {
        std::mutex* lock = _syncRoot.load();
        if (lock) return *lock;
        auto* made = new std::mutex;
        if (_syncRoot.compare_exchange_strong(lock, made)) return *made;
        delete made;
        return *lock;
    }

    // ---- Stored form ----

    // The stored fields as a JSON object: buckets, count, entriesHashCode, entriesNext, entriesKey,
    // entriesValue, freeCount, freeList.
    StoredJson toJson() const;
    // Takes over a stored form after checking it whole: equal array lengths, counts and positions in
    // range, chains without loops or shared positions, each live position on its bucket's chain, and a
    // free list of exactly freeCount freed positions. A form that fails is logged and leaves the
    // dictionary empty (as newly made); returns false then. The version is 0 afterwards.
    bool loadJson(const StoredJson& stored);

protected:
    SerializableDictionary() { Initialize(0); }
    // Throws ArgumentException "Arg_HTCapacityOverflow" for a negative capacity.
    explicit SerializableDictionary(std::int32_t initialCapacity) { Initialize(initialCapacity); }

private:
    SerializableDictionary(std::int32_t staticCapacity, bool forceSize) {
        Initialize(staticCapacity, forceSize);
    }

    using Entries::buckets;
    using Entries::capacity;
    using Entries::count;
    using Entries::entriesHashCode;
    using Entries::entriesKey;
    using Entries::entriesNext;
    using Entries::entriesValue;
    using Entries::positiveHash;

    void Initialize(std::int32_t capacity, bool forceSize = false) {
        this->allocate(forceSize ? capacity : HashHelpers::GetPrime(capacity), 0);
        freeList = -1;
    }

    std::int32_t FindEntry(const TKey& key) const { return this->findEntry(Comparer(), key); }

    void Insert(const TKey& key, const TValue& value, bool add) { insertWith(Comparer(), key, value, add); }
    void insertWith(const IEqualityComparer<TKey>& cmp, const TKey& key, const TValue& value, bool add);
    // The dictionary's own growth; the rehashing form is never used by it.
    void Resize() { Resize(HashHelpers::ExpandPrime(count), false); }
    void Resize(std::int32_t newSize, bool forceNewHashCodes) {
        this->resizeEntries(newSize, forceNewHashCodes, Comparer());
    }
    void resetToEmpty();

    // Stored fields beside the entry arrays.
    std::int32_t freeCount = 0;
    std::int32_t freeList = -1;
    // Not stored.
    std::int32_t version = 0;
    mutable std::unique_ptr<KeyCollection> keys;
    mutable std::unique_ptr<ValueCollection> values;
    mutable std::atomic<std::mutex*> _syncRoot{nullptr};

    class UntypedFace;

    // The walk under every enumerator: the live positions in order, stopped by any change of the
    // dictionary. Its index is 0 before the first advance and count + 1 after the end.
    class PositionWalk {
    protected:
        explicit PositionWalk(const SerializableDictionary* dictionary)
            : dictionary(dictionary), version(dictionary->version) {}
        // The next live position, or -1 at the end.
        std::int32_t advance() {
            checkVersion();
            while (static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(dictionary->count)) {
                const std::int32_t p = index++;
                if (dictionary->entriesHashCode[p] >= 0) return p;
            }
            index = dictionary->count + 1;
            return -1;
        }
        void restart() {
            checkVersion();
            index = 0;
        }
        // Throws InvalidOperationException "InvalidOperation_EnumOpCantHappen" before the first advance
        // and after the end.
        void checkOnItem() const {
            if (index == 0 || index == dictionary->count + 1)
                throw InvalidOperationException(SR::InvalidOperation_EnumOpCantHappen);
        }

        const SerializableDictionary* dictionary;

    private:
        void checkVersion() const {
            if (version != dictionary->version)
                throw InvalidOperationException(SR::InvalidOperation_EnumFailedVersion);
        }

        std::int32_t version;
        std::int32_t index = 0;
    };

public:
    // ---- Enumerator ----

    // Walks the live pairs in position order. Any change of the dictionary makes its next MoveNext or
    // Reset throw InvalidOperationException "InvalidOperation_EnumFailedVersion". The dictionary must
    // outlive it.
    class Enumerator final : public IUntypedDictionaryEnumerator, private PositionWalk {
    public:
        // What the untyped current item is: an untyped entry or a pair.
        static constexpr std::int32_t DictEntry = 1;
        static constexpr std::int32_t KeyValuePair = 2;

        Enumerator(const SerializableDictionary* dictionary, std::int32_t getEnumeratorRetType)
            : PositionWalk(dictionary), getEnumeratorRetType(getEnumeratorRetType) {}

        bool MoveNext() override {
            const std::int32_t p = this->advance();
            const SerializableDictionary& d = *this->dictionary;
            current = p < 0 ? emptyPair() : Pair{d.entriesKey[p], d.entriesValue[p]};
            return p >= 0;
        }
        // The current pair, without any test (an empty pair before the first advance and after the end).
        const Pair& Current() const { return current; }
        void Reset() override {
            this->restart();
            current = emptyPair();
        }
        void Dispose() {}

        // The untyped current item, entry, key and value throw InvalidOperationException
        // "InvalidOperation_EnumOpCantHappen" before the first advance and after the end.
        std::any UntypedCurrent() const override {
            this->checkOnItem();
            if (getEnumeratorRetType == DictEntry)
                return DictionaryEntry{box(current.Key), box(current.Value)};
            return current;
        }
        DictionaryEntry Entry() const override {
            this->checkOnItem();
            return DictionaryEntry{box(current.Key), box(current.Value)};
        }
        std::any UntypedKey() const override {
            this->checkOnItem();
            return box(current.Key);
        }
        std::any UntypedValue() const override {
            this->checkOnItem();
            return box(current.Value);
        }

    private:
        static Pair emptyPair() {
            return Pair{ContainerTraits<TKey>::empty(), ContainerTraits<TValue>::empty()};
        }

        Pair current = emptyPair();
        std::int32_t getEnumeratorRetType;
    };

private:
    // ---- Key and value views ----

    // A live read-only view of the keys (IsKeys) or the values, in position order.
    template <bool IsKeys> class EntryView final : public IUntypedCollection {
    public:
        using Item = std::conditional_t<IsKeys, TKey, TValue>;

        // Walks the live keys (values) like the dictionary's enumerator.
        class Enumerator : private PositionWalk {
        public:
            explicit Enumerator(const SerializableDictionary* dictionary) : PositionWalk(dictionary) {}
            bool MoveNext() {
                const std::int32_t p = this->advance();
                if (p < 0) {
                    current = ContainerTraits<Item>::empty();
                    return false;
                }
                current = cell(*this->dictionary, p);
                return true;
            }
            const Item& Current() const { return current; }
            std::any UntypedCurrent() const {
                this->checkOnItem();
                return box(current);
            }
            void Reset() {
                this->restart();
                current = ContainerTraits<Item>::empty();
            }
            void Dispose() {}

        private:
            Item current = ContainerTraits<Item>::empty();
        };

        // Throws ArgumentNullException "dictionary" without one.
        explicit EntryView(const SerializableDictionary* dictionary) : dictionary(dictionary) {
            if (!dictionary) throw ArgumentNullException("dictionary");
        }

        std::int32_t Count() const override { return dictionary->Count(); }
        bool Contains(const Item& item) const {
            if constexpr (IsKeys)
                return dictionary->ContainsKey(item);
            else
                return dictionary->ContainsValue(item);
        }
        // The tests of the dictionary's CopyTo, then the live items in position order.
        void CopyTo(std::vector<Item>* array, std::int32_t index) const {
            checkCopyTarget(array != nullptr, array ? static_cast<std::int64_t>(array->size()) : 0, index,
                            dictionary->Count());
            for (std::int32_t i = 0; i < dictionary->count; ++i) {
                if (dictionary->entriesHashCode[i] >= 0) (*array)[index++] = cell(*dictionary, i);
            }
        }
        // Takes an array of the item type or of general objects; any other throws ArgumentException
        // "Argument_InvalidArrayType" naming "array".
        void CopyTo(UntypedArray* array, std::int32_t index) const override {
            checkUntypedCopyTarget(array, index, dictionary->Count());
            const bool typed = array->hasElementType<Item>();
            if (!typed && !array->hasElementType<std::any>())
                throw ArgumentException(SR::Argument_InvalidArrayType, "array");
            for (std::int32_t i = 0; i < dictionary->count; ++i) {
                if (dictionary->entriesHashCode[i] < 0) continue;
                const Item& item = cell(*dictionary, i);
                array->cell(index++) = typed ? std::any(item) : box(item);
            }
        }
        Enumerator GetEnumerator() const { return Enumerator(dictionary); }

        bool IsReadOnly() const { return true; }
        [[noreturn]] void Add(const Item&) { throw NotSupportedException(setMessage()); }
        [[noreturn]] bool Remove(const Item&) { throw NotSupportedException(setMessage()); }
        [[noreturn]] void Clear() { throw NotSupportedException(setMessage()); }

        bool IsSynchronized() const override { return false; }
        std::mutex& SyncRoot() const override { return dictionary->SyncRoot(); }
        // How a debugger shows the view.
        std::string debuggerDisplay() const { return "Count = " + std::to_string(Count()); }

    private:
        static const Item& cell(const SerializableDictionary& d, std::int32_t i) {
            if constexpr (IsKeys)
                return d.entriesKey[i];
            else
                return d.entriesValue[i];
        }
        static const char* setMessage() {
            return IsKeys ? SR::NotSupported_KeyCollectionSet : SR::NotSupported_ValueCollectionSet;
        }
        const SerializableDictionary* dictionary;
    };

    // ---- Untyped face ----

    // Keys and values as untyped objects, checked against the dictionary's types.
    class UntypedFace final : public IUntypedDictionary {
    public:
        explicit UntypedFace(SerializableDictionary* d) : d(d) {}

        std::any Item(const std::any& key) const override {
            if (!IsCompatibleKey(key)) return {};
            TValue value;
            if (!d->TryGetValue(*unboxAs<TKey>(key), value)) return {};
            return box(value);
        }
        void Item(const std::any& key, const std::any& value) override {
            auto [k, v] = checkedPair(key, value);
            d->Item(k, v);
        }
        void Add(const std::any& key, const std::any& value) override {
            auto [k, v] = checkedPair(key, value);
            d->Add(k, v);
        }
        bool Contains(const std::any& key) const override {
            return IsCompatibleKey(key) && d->ContainsKey(*unboxAs<TKey>(key));
        }
        void Remove(const std::any& key) override {
            if (IsCompatibleKey(key)) d->Remove(*unboxAs<TKey>(key));
        }
        std::unique_ptr<IUntypedDictionaryEnumerator> GetEnumerator() const override {
            return std::make_unique<Enumerator>(d, Enumerator::DictEntry);
        }
        IUntypedCollection& Keys() const override { return d->Keys(); }
        IUntypedCollection& Values() const override { return d->Values(); }
        bool IsFixedSize() const override { return false; }
        bool IsReadOnly() const override { return false; }
        std::int32_t Count() const override { return d->Count(); }
        // Takes an array of pairs, of untyped entries or of general objects (which get pairs).
        void CopyTo(UntypedArray* array, std::int32_t index) const override {
            checkUntypedCopyTarget(array, index, d->Count());
            enum { Pairs, Entries, Objects } kind;
            if (array->hasElementType<Pair>())
                kind = Pairs;
            else if (array->hasElementType<DictionaryEntry>())
                kind = Entries;
            else if (array->hasElementType<std::any>())
                kind = Objects;
            else
                throw ArgumentException(SR::Argument_InvalidArrayType, "array");
            for (std::int32_t i = 0; i < d->count; ++i) {
                if (d->entriesHashCode[i] < 0) continue;
                Pair pair{d->entriesKey[i], d->entriesValue[i]};
                if (kind == Entries)
                    array->cell(index++) = DictionaryEntry{box(pair.Key), box(pair.Value)};
                else
                    array->cell(index++) = pair;
            }
        }
        bool IsSynchronized() const override { return false; }
        std::mutex& SyncRoot() const override { return d->SyncRoot(); }

    private:
        // Throws ArgumentNullException "key" for no key; else whether the key has the key type.
        static bool IsCompatibleKey(const std::any& key) {
            if (isNone<TKey>(key)) throw ArgumentNullException("key");
            return unboxAs<TKey>(key).has_value();
        }
        static std::pair<TKey, TValue> checkedPair(const std::any& key, const std::any& value) {
            if (isNone<TKey>(key)) throw ArgumentNullException("key");
            const bool noValue = isNone<TValue>(value);
            if (noValue && !ContainerTraits<TValue>::canBeAbsent) throw ArgumentNullException("value");
            auto k = unboxAs<TKey>(key);
            if (!k) throw ArgumentException(SR::Arg_WrongType, "key");
            if (noValue) return {std::move(*k), ContainerTraits<TValue>::empty()};
            auto v = unboxAs<TValue>(value);
            if (!v) throw ArgumentException(SR::Arg_WrongType, "value");
            return {std::move(*k), std::move(*v)};
        }
        SerializableDictionary* d;
    };

    UntypedFace untypedFace{this};
};

// ---- Debug views ----

// What a debugger shows of a dictionary: its live pairs.
template <class TKey, class TValue> class IDictionaryDebugView {
public:
    using Dictionary = SerializableDictionary<TKey, TValue>;
    // Throws ArgumentNullException "dictionary" without one.
    explicit IDictionaryDebugView(const Dictionary* dictionary) : _dict(dictionary) {
        if (!dictionary) throw ArgumentNullException("dictionary");
    }
    std::vector<typename Dictionary::Pair> Items() const {
        std::vector<typename Dictionary::Pair> items(static_cast<std::size_t>(_dict->Count()));
        _dict->CopyTo(&items, 0);
        return items;
    }

private:
    const Dictionary* _dict;
};

// What a debugger shows of a key view (IsKeys) or a value view: its items.
template <class TKey, class TValue, bool IsKeys> class DictionaryCollectionDebugView {
public:
    using Dictionary = SerializableDictionary<TKey, TValue>;
    using View =
        std::conditional_t<IsKeys, typename Dictionary::KeyCollection, typename Dictionary::ValueCollection>;
    using Item = std::conditional_t<IsKeys, TKey, TValue>;
    // Throws ArgumentNullException "collection" without one.
    explicit DictionaryCollectionDebugView(const View* collection) : _collection(collection) {
        if (!collection) throw ArgumentNullException("collection");
    }
    std::vector<Item> Items() const {
        std::vector<Item> items(static_cast<std::size_t>(_collection->Count()),
                                ContainerTraits<Item>::empty());
        _collection->CopyTo(&items, 0);
        return items;
    }

private:
    const View* _collection;
};
template <class TKey, class TValue>
using DictionaryKeyCollectionDebugView = DictionaryCollectionDebugView<TKey, TValue, true>;
template <class TKey, class TValue>
using DictionaryValueCollectionDebugView = DictionaryCollectionDebugView<TKey, TValue, false>;

// ---- Out-of-class members ----

template <class TKey, class TValue>
void SerializableDictionary<TKey, TValue>::insertWith(const IEqualityComparer<TKey>& cmp, const TKey& key,
                                                      const TValue& value, bool add) {
    if (ContainerTraits<TKey>::isAbsent(key)) throw ArgumentNullException("key");
    if (buckets.empty()) Initialize(0);
    std::int32_t hashCode = positiveHash(cmp, key);
    std::int32_t targetBucket = hashCode % capacity();
    for (std::int32_t i = buckets[targetBucket]; i >= 0; i = entriesNext[i]) {
        if (entriesHashCode[i] == hashCode && cmp.Equals(entriesKey[i], key)) {
            if (add)
                throw ArgumentException(
                    SR::Format(SR::Argument_AddingDuplicate, {ContainerTraits<TKey>::text(key)}));
            entriesValue[i] = value;
            ++version;
            return;
        }
    }
    std::int32_t index;
    if (freeCount > 0) {
        index = freeList;
        freeList = entriesNext[index];
        --freeCount;
    } else {
        if (count == capacity()) {
            Resize();
            targetBucket = hashCode % capacity();
        }
        index = count;
        ++count;
    }
    this->place(index, hashCode, targetBucket, key, value);
    ++version;
}

template <class TKey, class TValue> bool SerializableDictionary<TKey, TValue>::Remove(const TKey& key) {
    if (ContainerTraits<TKey>::isAbsent(key)) throw ArgumentNullException("key");
    if (buckets.empty()) return false;
    const auto& cmp = Comparer();
    std::int32_t hashCode = positiveHash(cmp, key);
    std::int32_t bucket = hashCode % capacity();
    std::int32_t last = -1;
    for (std::int32_t i = buckets[bucket]; i >= 0; last = i, i = entriesNext[i]) {
        if (entriesHashCode[i] != hashCode || !cmp.Equals(entriesKey[i], key)) continue;
        if (last < 0)
            buckets[bucket] = entriesNext[i];
        else
            entriesNext[last] = entriesNext[i];
        entriesHashCode[i] = -1;
        entriesNext[i] = freeList;
        entriesKey[i] = ContainerTraits<TKey>::empty();
        entriesValue[i] = ContainerTraits<TValue>::empty();
        freeList = i;
        ++freeCount;
        ++version;
        return true;
    }
    return false;
}

template <class TKey, class TValue> void SerializableDictionary<TKey, TValue>::Clear() {
    if (count <= 0) return;
    this->clearEntries();
    freeCount = 0;
    freeList = -1;
    ++version;
}

template <class TKey, class TValue> void SerializableDictionary<TKey, TValue>::TrimExcess() {
    // The rebuilt table hashes with this dictionary's own Comparer, so that a derived type's equality
    // still finds its keys afterwards.
    SerializableDictionary trimmed(Count(), true);
    const auto& cmp = Comparer();
    for (std::int32_t i = 0; i < count; ++i) {
        if (entriesHashCode[i] >= 0) trimmed.insertWith(cmp, entriesKey[i], entriesValue[i], true);
    }
    this->adoptEntries(std::move(static_cast<Entries&>(trimmed)));
    freeCount = trimmed.freeCount;
    freeList = trimmed.freeList;
}

template <class TKey, class TValue> StoredJson SerializableDictionary<TKey, TValue>::toJson() const {
    StoredJson j = StoredJson::object();
    this->writeEntries(j);
    j["freeCount"] = freeCount;
    j["freeList"] = freeList;
    return j;
}

template <class TKey, class TValue> void SerializableDictionary<TKey, TValue>::resetToEmpty() {
    count = 0;
    freeCount = 0;
    Initialize(0);
    version = 0;
}

template <class TKey, class TValue>
bool SerializableDictionary<TKey, TValue>::loadJson(const StoredJson& stored) {
    StoredFormReader reader(stored);
    Entries staged;
    std::int32_t fc = 0, fl = -1;
    staged.readEntries(reader);
    reader.readInt("freeCount", fc);
    reader.readInt("freeList", fl);
    staged.checkShape(reader);
    if (reader.ok() && (fc < 0 || fc > staged.count)) reader.fail("freeCount is outside 0..count");
    if (reader.ok()) {
        std::vector<char> marked;
        const std::int32_t live = staged.checkChainsOf(reader, marked);
        // The free list: exactly freeCount freed positions, each reached once, none of them live.
        std::int32_t steps = 0;
        for (std::int32_t p = fl; reader.ok() && p != -1; p = staged.entriesNext[p]) {
            if (p < 0 || p >= staged.count)
                reader.fail("the free list leads to position " + std::to_string(p) +
                            ", outside the used positions");
            else if (marked[p])
                reader.fail("the free list reaches position " + std::to_string(p) +
                            ", which is in use or listed twice");
            else if (staged.entriesHashCode[p] != -1)
                reader.fail("the free list holds position " + std::to_string(p) + ", which is not freed");
            else if (++steps > fc)
                reader.fail("the free list is longer than freeCount");
            else
                marked[p] = 1;
        }
        if (reader.ok() && steps != fc) reader.fail("the free list is shorter than freeCount");
        if (reader.ok() && live + fc != staged.count)
            reader.fail("some used positions are on no chain and not freed");
    }
    if (!reader.ok()) {
        Entries::logDamaged("SerializableDictionary", reader);
        resetToEmpty();
        return false;
    }
    this->adoptEntries(std::move(staged));
    freeCount = fc;
    freeList = fl;
    version = 0;
    return true;
}

} // namespace com::varnok::playforge
