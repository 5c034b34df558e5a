#pragma once
// Helpers shared by the container tests.
#include "publisher/ContainerTraits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace containerTest {

using com::varnok::playforge::StoredJson;

// The exception of type E that a call threw, kept alive whole (not sliced to E).
template <class E> struct Caught {
    std::exception_ptr held;
    const E* error = nullptr;
    explicit operator bool() const { return error != nullptr; }
    const E* operator->() const { return error; }
    const E& operator*() const { return *error; }
};

// The exception of type E that `f` throws (another exception, or none, fails the test).
template <class E, class F> Caught<E> caught(F&& f) {
    Caught<E> c;
    try {
        f();
    } catch (const E& e) {
        c.held = std::current_exception(); // the same object, so `error` stays valid
        c.error = &e;
        return c;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "threw another error: " << e.what();
        return c;
    }
    ADD_FAILURE() << "threw nothing";
    return c;
}

// The table size, as the stored form shows it.
template <class C> std::int32_t capacityOf(const C& c) {
    return static_cast<std::int32_t>(c.toJson()["buckets"].size());
}

inline std::shared_ptr<std::string> ref(const char* text) {
    return std::make_shared<std::string>(text);
}

} // namespace containerTest
