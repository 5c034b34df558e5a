#pragma once
// The untyped faces of the containers, for callers that do not know the key and value types: keys and
// values travel as std::any, an empty std::any being "none".
#include "publisher/UntypedArray.h"

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>

namespace com::varnok::playforge {

// An untyped entry of a key and its value.
struct DictionaryEntry {
    std::any Key;
    std::any Value;
};

class IUntypedCollection {
public:
    virtual ~IUntypedCollection() = default;
    virtual std::int32_t Count() const = 0;
    // Copies the items to consecutive cells from `index` on; throws on a bad array (see UntypedArray.h).
    virtual void CopyTo(UntypedArray* array, std::int32_t index) const = 0;
    virtual bool IsSynchronized() const = 0;
    // The lock a caller can take to share the collection between threads.
    virtual std::mutex& SyncRoot() const = 0;
};

class IUntypedEnumerator {
public:
    virtual ~IUntypedEnumerator() = default;
    virtual bool MoveNext() = 0;
    virtual void Reset() = 0;
    // The current item as an untyped object; throws InvalidOperationException before the first advance
    // and after the end.
    virtual std::any UntypedCurrent() const = 0;
};

class IUntypedDictionaryEnumerator : public IUntypedEnumerator {
public:
    virtual DictionaryEntry Entry() const = 0;
    virtual std::any UntypedKey() const = 0;
    virtual std::any UntypedValue() const = 0;
};

class IUntypedDictionary : public IUntypedCollection {
public:
    // The key's value, or none for no such key (and for a key of another type).
    virtual std::any Item(const std::any& key) const = 0;
    virtual void Item(const std::any& key, const std::any& value) = 0;
    virtual void Add(const std::any& key, const std::any& value) = 0;
    virtual bool Contains(const std::any& key) const = 0;
    virtual void Remove(const std::any& key) = 0;
    virtual std::unique_ptr<IUntypedDictionaryEnumerator> GetEnumerator() const = 0;
    virtual IUntypedCollection& Keys() const = 0;
    virtual IUntypedCollection& Values() const = 0;
    virtual bool IsFixedSize() const = 0;
    virtual bool IsReadOnly() const = 0;
};

} // namespace com::varnok::playforge
