#pragma once
// A key with its value, as the typed containers hand them out.
namespace com::varnok::playforge {

template <class TKey, class TValue> struct KeyValuePair {
    TKey Key{};
    TValue Value{};
    bool operator==(const KeyValuePair&) const = default;
};

} // namespace com::varnok::playforge
