#pragma once
// What the serializable containers need to know of their key, value and item types: whether a value can
// be absent, its empty value, its standard equality and hash, its text and its stored (JSON) form.
//
// Provided for:
//   std::int32_t      never absent, empty 0, hash is the value itself;
//   std::string       never absent (C++ strings cannot be null), empty "", hash FNV-1a over the UTF-8 bytes;
//   std::shared_ptr<T> a reference that may be absent (empty = none); equality, hash, text and stored form
//                     are those of T, with none equal only to none, hashing to 0 and showing as "";
//   class types with  GetHashCode(), Equals(const T&), ToString(), toJson() and loadJson(json) (the tuples).
// Hashes are the same on every run and machine, because stored containers keep them.
#include <any>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace com::varnok::playforge {

// The stored form of every container: a JSON object whose members keep the fields' declaration order.
using StoredJson = nlohmann::ordered_json;

// FNV-1a (32-bit) over the bytes, read as a signed 32-bit hash.
constexpr std::int32_t stableStringHash(std::string_view text) {
    std::uint32_t h = 2166136261u;
    for (char c : text) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

template <class T> struct ContainerTraits;

template <> struct ContainerTraits<std::int32_t> {
    static constexpr bool canBeAbsent = false;
    static std::int32_t empty() { return 0; }
    static bool isAbsent(std::int32_t) { return false; }
    static bool equals(std::int32_t a, std::int32_t b) { return a == b; }
    static std::int32_t hash(std::int32_t v) { return v; }
    static std::string text(std::int32_t v) { return std::to_string(v); }
    static StoredJson toJson(std::int32_t v) { return v; }
    // False (and `out` untouched) unless `j` is an integer within 32 bits.
    static bool fromJson(const StoredJson& j, std::int32_t& out) {
        if (j.is_number_unsigned()) {
            auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
            out = static_cast<std::int32_t>(v);
            return true;
        }
        if (!j.is_number_integer()) return false;
        auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
            return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    // The value held by an untyped object, or null when it holds another type.
    static const std::int32_t* unbox(const std::any& o) { return std::any_cast<std::int32_t>(&o); }
};

template <> struct ContainerTraits<std::string> {
    static constexpr bool canBeAbsent = false;
    static std::string empty() { return {}; }
    static bool isAbsent(const std::string&) { return false; }
    static bool equals(const std::string& a, const std::string& b) { return a == b; }
    static std::int32_t hash(const std::string& v) { return stableStringHash(v); }
    static std::string text(const std::string& v) { return v; }
    static StoredJson toJson(const std::string& v) { return v; }
    static bool fromJson(const StoredJson& j, std::string& out) {
        if (!j.is_string()) return false;
        out = j.get<std::string>();
        return true;
    }
    static const std::string* unbox(const std::any& o) { return std::any_cast<std::string>(&o); }
};

// Class types that carry their own equality, hash, text and stored form.
template <class T>
concept StoredObject = requires(const T& a, T& b, const StoredJson& j) {
    { a.GetHashCode() } -> std::convertible_to<std::int32_t>;
    { a.Equals(a) } -> std::convertible_to<bool>;
    { a.ToString() } -> std::convertible_to<std::string>;
    { a.toJson() } -> std::convertible_to<StoredJson>;
    { b.loadJson(j) } -> std::convertible_to<bool>;
};

template <StoredObject T> struct ContainerTraits<T> {
    static bool equals(const T& a, const T& b) { return a.Equals(b); }
    static std::int32_t hash(const T& v) { return v.GetHashCode(); }
    static std::string text(const T& v) { return v.ToString(); }
    static StoredJson toJson(const T& v) { return v.toJson(); }
    static bool fromJson(const StoredJson& j, T& out) { return out.loadJson(j); }
};

template <class T> struct ContainerTraits<std::shared_ptr<T>> {
    using Ptr = std::shared_ptr<T>;
    static constexpr bool canBeAbsent = true;
    static Ptr empty() { return nullptr; }
    static bool isAbsent(const Ptr& v) { return !v; }
    static bool equals(const Ptr& a, const Ptr& b) {
        if (!a || !b) return !a && !b;
        return a == b || ContainerTraits<T>::equals(*a, *b);
    }
    static std::int32_t hash(const Ptr& v) { return v ? ContainerTraits<T>::hash(*v) : 0; }
    static std::string text(const Ptr& v) { return v ? ContainerTraits<T>::text(*v) : std::string(); }
    static StoredJson toJson(const Ptr& v) { return v ? ContainerTraits<T>::toJson(*v) : StoredJson(); }
    static bool fromJson(const StoredJson& j, Ptr& out) requires std::default_initializable<T> {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        auto made = std::make_shared<T>();
        if (!ContainerTraits<T>::fromJson(j, *made)) return false;
        out = std::move(made);
        return true;
    }
    static const Ptr* unbox(const std::any& o) { return std::any_cast<Ptr>(&o); }
};

// The key of an untyped call as the key type: the held value when it has that type (a C string counts
// as a string), else nothing.
template <class T> std::optional<T> unboxAs(const std::any& o) {
    if (const T* v = ContainerTraits<T>::unbox(o)) return *v;
    if constexpr (std::same_as<T, std::string>) {
        if (auto* c = std::any_cast<const char*>(&o); c && *c) return std::string(*c);
    }
    return std::nullopt;
}

// A value as an untyped object: none for an absent value.
template <class T> std::any box(const T& v) {
    if (ContainerTraits<T>::isAbsent(v)) return {};
    return std::any(v);
}

// Whether an untyped object is "no value": nothing at all, or an absent value of type T.
template <class T> bool isNone(const std::any& o) {
    if (!o.has_value()) return true;
    if constexpr (ContainerTraits<T>::canBeAbsent) {
        if (const T* v = ContainerTraits<T>::unbox(o)) return ContainerTraits<T>::isAbsent(*v);
    }
    if (auto* c = std::any_cast<const char*>(&o)) return *c == nullptr;
    return false;
}

// The key equality of a container: equals and hash. Containers ask for it anew at each use.
template <class T> class IEqualityComparer {
public:
    virtual ~IEqualityComparer() = default;
    virtual bool Equals(const T& a, const T& b) const = 0;
    virtual std::int32_t GetHashCode(const T& v) const = 0;
};

// The type's standard equality and hash.
template <class T> class EqualityComparer final : public IEqualityComparer<T> {
public:
    static const EqualityComparer& Default() {
        static const EqualityComparer instance;
        return instance;
    }
    bool Equals(const T& a, const T& b) const override { return ContainerTraits<T>::equals(a, b); }
    std::int32_t GetHashCode(const T& v) const override { return ContainerTraits<T>::hash(v); }
};

} // namespace com::varnok::playforge
