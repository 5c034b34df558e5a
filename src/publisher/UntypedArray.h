#pragma once
// An array for the containers' untyped copies: its element type is known only at run time, it may have
// several dimensions and its first index need not be 0. Its cells are untyped objects; an array "of
// general objects" has the element type std::any and takes anything.
#include <any>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace com::varnok::playforge {

class UntypedArray {
public:
    // A one-dimensional array of `length` cells of T (each an empty T; none for general objects).
    template <class T> static UntypedArray make(std::int32_t length, std::int32_t lowerBound = 0) {
        return UntypedArray(typeid(T), {length}, {lowerBound}, emptyCell<T>());
    }
    // An array with one length per dimension, every first index 0.
    template <class T> static UntypedArray makeMulti(std::vector<std::int32_t> lengths) {
        std::vector<std::int32_t> bounds(lengths.size(), 0);
        return UntypedArray(typeid(T), std::move(lengths), std::move(bounds), emptyCell<T>());
    }

    std::int32_t Rank() const { return static_cast<std::int32_t>(lengths_.size()); }
    // The number of cells over all dimensions.
    std::int32_t Length() const { return static_cast<std::int32_t>(cells_.size()); }
    std::int32_t GetLowerBound(std::int32_t dimension) const { return lowerBounds_.at(dimension); }
    std::type_index elementType() const { return elementType_; }
    template <class T> bool hasElementType() const { return elementType_ == std::type_index(typeid(T)); }

    // The cell at the 0-based position i of the flattened array.
    const std::any& cell(std::int32_t i) const { return cells_.at(static_cast<std::size_t>(i)); }
    std::any& cell(std::int32_t i) { return cells_.at(static_cast<std::size_t>(i)); }
    template <class T> const T* get(std::int32_t i) const { return std::any_cast<T>(&cell(i)); }

private:
    template <class T> static std::any emptyCell() {
        if constexpr (std::is_same_v<T, std::any>)
            return {};
        else
            return std::any(T{});
    }
    UntypedArray(const std::type_info& type, std::vector<std::int32_t> lengths,
                 std::vector<std::int32_t> bounds, std::any empty)
        : elementType_(type), lengths_(std::move(lengths)), lowerBounds_(std::move(bounds)) {
        std::size_t total = 1;
        for (std::int32_t n : lengths_)
            total *= static_cast<std::size_t>(n < 0 ? 0 : n);
        cells_.assign(total, empty);
    }

    std::type_index elementType_;
    std::vector<std::int32_t> lengths_;
    std::vector<std::int32_t> lowerBounds_;
    std::vector<std::any> cells_;
};

// The argument tests of every copy into an array, in their order. `hasArray` false: null-argument
// "array"; a start below 0 or beyond `length`: out-of-range "index"; fewer than `needed` cells from the
// start on: "Arg_ArrayPlusOffTooSmall".
void checkCopyTarget(bool hasArray, std::int64_t length, std::int32_t index, std::int32_t needed);
// The tests of a copy into an untyped array: the above, after the rank test
// ("Arg_RankMultiDimNotSupported") and the first-index test ("Arg_NonZeroLowerBound").
void checkUntypedCopyTarget(const UntypedArray* array, std::int32_t index, std::int32_t needed);

} // namespace com::varnok::playforge
