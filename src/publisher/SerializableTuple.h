#pragma once
// Tuples of two, three and four items with item-wise equality, hash and text, whose items are stored
// with their owner. A tuple is made only through a derived type; nothing changes its items after
// creation except loading a stored form.
//
// Items may be of any type with ContainerTraits (ContainerTraits.h); std::shared_ptr items may be
// absent, which counts as equal to another absent item, hashes to 0 and shows as an empty text.
// A derived type with a public default creation can itself be held by std::shared_ptr as a key or
// value of the serializable containers, which then compare such keys item by item.
#include "platform/Log.h"
#include "publisher/ContainerTraits.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

namespace com::varnok::playforge {

namespace tupleDetail {

template <class... T> class TupleBase {
public:
    virtual ~TupleBase() = default;

    // Item by item in order, stopping at the first difference.
    bool Equals(const TupleBase& other) const { return equalsFrom<0>(other); }

    // "(a, b)", "(a, b, c)" or "(a, b, c, d)" with each item's text.
    std::string ToString() const {
        std::string text = "(";
        std::apply(
            [&](const auto&... item) {
                std::size_t n = 0;
                ((text += (n++ ? ", " : "") + ContainerTraits<std::decay_t<decltype(item)>>::text(item)),
                 ...);
            },
            items);
        return text + ")";
    }

    // The items as {"item1": ..., "item2": ...}.
    StoredJson toJson() const {
        StoredJson j = StoredJson::object();
        std::apply(
            [&](const auto&... item) {
                std::size_t n = 0;
                ((j["item" + std::to_string(++n)] =
                      ContainerTraits<std::decay_t<decltype(item)>>::toJson(item)),
                 ...);
            },
            items);
        return j;
    }
    // Takes over the stored items when every one is present with its type; otherwise logs why, leaves
    // every item empty and returns false.
    bool loadJson(const StoredJson& stored) {
        std::tuple<T...> loaded;
        bool ok = stored.is_object() && std::apply(
                                            [&](auto&... item) {
                                                std::size_t n = 0;
                                                return (loadItem(stored, ++n, item) && ...);
                                            },
                                            loaded);
        if (!ok) {
            Morva::Platform::Log::error(
                "SerializableTuple: the stored form is damaged; the items start empty");
            items = std::tuple<T...>{ContainerTraits<T>::empty()...};
            return false;
        }
        items = std::move(loaded);
        return true;
    }

protected:
    TupleBase() : items(ContainerTraits<T>::empty()...) {}
    explicit TupleBase(T... values) : items(std::move(values)...) {}

    template <std::size_t I> const auto& item() const { return std::get<I>(items); }
    template <std::size_t I> std::int32_t itemHash() const {
        const auto& v = std::get<I>(items);
        return ContainerTraits<std::decay_t<decltype(v)>>::hash(v);
    }

private:
    template <std::size_t I> bool equalsFrom(const TupleBase& other) const {
        if constexpr (I == sizeof...(T)) {
            return true;
        } else {
            using Item = std::tuple_element_t<I, std::tuple<T...>>;
            return ContainerTraits<Item>::equals(std::get<I>(items), std::get<I>(other.items)) &&
                   equalsFrom<I + 1>(other);
        }
    }
    template <class Item> static bool loadItem(const StoredJson& stored, std::size_t n, Item& out) {
        auto it = stored.find("item" + std::to_string(n));
        return it != stored.end() && ContainerTraits<Item>::fromJson(*it, out);
    }

    // item1 .. item4
    std::tuple<T...> items;
};

// Products in wrapping 32-bit arithmetic.
inline std::int32_t times33(std::int32_t h) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(h) * 33u);
}

} // namespace tupleDetail

template <class... T> class SerializableTuple;

template <class T1, class T2> class SerializableTuple<T1, T2> : public tupleDetail::TupleBase<T1, T2> {
    using Base = tupleDetail::TupleBase<T1, T2>;

public:
    const T1& Item1() const { return this->template item<0>(); }
    const T2& Item2() const { return this->template item<1>(); }
    std::int32_t GetHashCode() const {
        return tupleDetail::times33(this->template itemHash<0>()) ^ this->template itemHash<1>();
    }

protected:
    SerializableTuple() = default;
    SerializableTuple(T1 item1, T2 item2) : Base(std::move(item1), std::move(item2)) {}
};

template <class T1, class T2, class T3>
class SerializableTuple<T1, T2, T3> : public tupleDetail::TupleBase<T1, T2, T3> {
    using Base = tupleDetail::TupleBase<T1, T2, T3>;

public:
    const T1& Item1() const { return this->template item<0>(); }
    const T2& Item2() const { return this->template item<1>(); }
    const T3& Item3() const { return this->template item<2>(); }
    std::int32_t GetHashCode() const {
        using tupleDetail::times33;
        return times33(times33(this->template itemHash<0>()) ^ this->template itemHash<1>()) ^
               this->template itemHash<2>();
    }

protected:
    SerializableTuple() = default;
    SerializableTuple(T1 item1, T2 item2, T3 item3)
        : Base(std::move(item1), std::move(item2), std::move(item3)) {}
};

template <class T1, class T2, class T3, class T4>
class SerializableTuple<T1, T2, T3, T4> : public tupleDetail::TupleBase<T1, T2, T3, T4> {
    using Base = tupleDetail::TupleBase<T1, T2, T3, T4>;

public:
    const T1& Item1() const { return this->template item<0>(); }
    const T2& Item2() const { return this->template item<1>(); }
    const T3& Item3() const { return this->template item<2>(); }
    const T4& Item4() const { return this->template item<3>(); }
    // The third hash is multiplied on its own rather than folded into the running value; stored hashes
    // depend on this formula, so it stays.
    std::int32_t GetHashCode() const {
        using tupleDetail::times33;
        return times33(times33(this->template itemHash<0>()) ^ this->template itemHash<1>()) ^
               times33(this->template itemHash<2>()) ^ this->template itemHash<3>();
    }

protected:
    SerializableTuple() = default;
    SerializableTuple(T1 item1, T2 item2, T3 item3, T4 item4)
        : Base(std::move(item1), std::move(item2), std::move(item3), std::move(item4)) {}
};

} // namespace com::varnok::playforge
