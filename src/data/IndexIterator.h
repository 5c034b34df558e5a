#pragma once
// The forward iterator of the lists that hand out their elements by value through
// operator[] (views over packed storage): it holds the list and a position.
#include <cstddef>
#include <iterator>

namespace Morva::Common {

// List may be const; Value is what (*list)[i] gives.
template <class List, class Value> class IndexIterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using reference = Value;
    using pointer = void;

    IndexIterator() = default;
    IndexIterator(List* list, std::size_t i) : list_(list), i_(i) {}

    Value operator*() const { return (*list_)[i_]; }
    IndexIterator& operator++() {
        ++i_;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator old = *this;
        ++i_;
        return old;
    }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.i_ == b.i_; }

private:
    List* list_ = nullptr;
    std::size_t i_ = 0;
};

} // namespace Morva::Common
