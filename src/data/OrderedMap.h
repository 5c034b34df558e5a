#pragma once
// A map that iterates in insertion order, for the dictionaries whose order shows in results
// (what a writer writes, what "the first entry" means). Entries are (key, value) pairs.
#include <tsl/ordered_map.h>

#include <cstddef>
#include <functional>
#include <utility>

namespace Morva::Common {

template <class K, class V, class Hash = std::hash<K>> class OrderedMap {
public:
    using value_type = std::pair<K, V>;

    bool contains(const K& key) const { return map_.find(key) != map_.end(); }
    std::size_t size() const { return map_.size(); }
    bool empty() const { return map_.empty(); }

    // The value under key; null when there is none.
    V* find(const K& key) {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it.value();
    }
    const V* find(const K& key) const {
        auto it = map_.find(key);
        return it == map_.end() ? nullptr : &it->second;
    }

    // Adds the entry unless the key is present; true when added.
    bool tryAdd(K key, V value) { return map_.try_emplace(std::move(key), std::move(value)).second; }

    // Sets the value; a new key goes to the end, an existing one keeps its place.
    void set(K key, V value) { map_.insert_or_assign(std::move(key), std::move(value)); }

    // Removes the entry; the others keep their order. False when the key is absent.
    bool erase(const K& key) { return map_.erase(key) != 0; }

    void clear() { map_.clear(); }

    // Iterates over const (key, value) pairs in insertion order.
    auto begin() const { return map_.cbegin(); }
    auto end() const { return map_.cend(); }

private:
    tsl::ordered_map<K, V, Hash> map_;
};

} // namespace Morva::Common
